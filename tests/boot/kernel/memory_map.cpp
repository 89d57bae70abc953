/*
 * Reads the final memory map through raw descriptor offsets and answers questions about it.
 * inspect_memory_map has to come first: it takes the map's place from "/chosen" and checks the
 * stride, on which the descriptor reads and the division in region_count depend. The lookups then
 * scan the descriptors one by one, for a physical page or for a virtual address.
 */
#include "tests/boot/kernel/memory_map.h"

#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/tree.h"

namespace {

constexpr uint32_t PAGE_SIZE = 0x1000;
constexpr uint32_t RUNTIME_MAP_ORIGIN = 0x20000000;

struct Region {
    RegionType type;
    uint64_t start;
    uint64_t virtual_start;
    uint64_t size;
    bool runtime;
};

uint32_t region_count(const MemoryMap& map) {
    return map.size / map.stride;
}

// Steps by the map's own stride, which may exceed the 40 bytes read here. Sizes are counted in
// pages, and the top attribute bit marks a runtime region.
Region region_at(const MemoryMap& map, uint32_t index) {
    const uint32_t descriptor = map.address + index * map.stride;
    return {.type = read<RegionType>(descriptor),
            .start = read<uint64_t>(descriptor + 8),
            .virtual_start = read<uint64_t>(descriptor + 16),
            .size = read<uint64_t>(descriptor + 24) * PAGE_SIZE,
            .runtime = read<uint64_t>(descriptor + 32) >> 63 != 0};
}

// The runtime regions either stay where they are, or follow one another from the origin upwards,
// each keeping its offset within 64 KiB, or its 2 MiB alignment if it is that large.
void inspect_virtual_addresses(const MemoryMap& map) {
    bool identity = true;
    bool packed = true;
    uint64_t next = RUNTIME_MAP_ORIGIN;
    for (uint32_t index = 0; index < region_count(map); ++index) {
        const Region region = region_at(map, index);
        if (!region.runtime) continue;
        const bool large = region.size >= 0x200000 && region.start % 0x200000 == 0;
        // From 0x20000000, a 0x5000-byte region at 0x40003000 belongs at 0x20003000 and moves next
        // to 0x20008000; one at 0x40021000 then belongs at 0x20011000.
        next = round_up(next, large ? 0x200000 : 0x10000) + region.start % 0x10000;
        packed = packed && region.virtual_start == next;
        identity = identity && region.virtual_start == region.start;
        next += region.size;
    }
    // Without runtime regions both flags stay true, and with addresses that fit neither layout
    // both end up false, so equal flags mean failure either way.
    require(identity != packed, "there are runtime regions, mapped to themselves or packed");
    if (identity)
        report("runtime map", "identity");
    else
        report("runtime map", "packed from ", Hex{RUNTIME_MAP_ORIGIN});
}

bool page_has_type(const MemoryMap& map, uint32_t page, RegionType type) {
    for (uint32_t index = 0; index < region_count(map); ++index) {
        const Region region = region_at(map, index);
        // The subtraction is unsigned and 64 bits wide, so a page below the region wraps to a huge
        // value and fails the same comparison.
        if (page - region.start < region.size) return region.type == type;
    }
    return false;
}

} // namespace

MemoryMap inspect_memory_map(const void* tree) {
    const MemoryMap map = {.address = chosen_number(tree, "varnox,uefi-mmap-start", 2),
                           .size = chosen_number(tree, "varnox,uefi-mmap-size", 1),
                           .stride = chosen_number(tree, "varnox,uefi-mmap-desc-size", 1)};
    require(chosen_number(tree, "varnox,uefi-mmap-desc-ver", 1) == 1,
            "the descriptors have version 1");
    // The lower bound also keeps a stride of 0 from reaching the remainder.
    require(map.stride >= 40 && map.size % map.stride == 0, "the map holds whole descriptors");
    report("memory map", region_count(map), " descriptors of ", map.stride, " bytes");

    require(has_type(map, map.address, map.size, RegionType::loader_data),
            "the map lies in loader data");
    inspect_virtual_addresses(map);
    return map;
}

// Works page by page from the one that holds the first byte: 0x1000 bytes at 0x40001800 touch the
// pages 0x40001000 and 0x40002000. A page that no region covers counts as a mismatch.
bool has_type(const MemoryMap& map, uint32_t address, uint32_t size, RegionType type) {
    for (uint32_t page = round_down(address, PAGE_SIZE); page < address + size; page += PAGE_SIZE)
        if (!page_has_type(map, page, type)) return false;
    return true;
}

uint32_t physical_address(const MemoryMap& map, uint32_t virtual_address) {
    for (uint32_t index = 0; index < region_count(map); ++index) {
        const Region region = region_at(map, index);
        const uint64_t offset = virtual_address - region.virtual_start;
        if (region.runtime && offset < region.size)
            return static_cast<uint32_t>(region.start + offset);
    }
    fail("the firmware has moved to the map's virtual addresses");
}
