#include "uefi/exit/runtime_map.h"

#include "lib/address.h"
#include "uefi/firmware/memory.h"
#include "uefi/options/options.h"

#include <string.h>

[[gnu::used]] uint64_t runtime_map_origin = 0x2000'0000;
[[gnu::used]] bool identity_runtime_mapping = false;

namespace {

// A region keeps its place within a large page, or a whole block, so that it can be mapped by one.
constexpr uint32_t LARGE_PAGE_SIZE = 0x1'0000;
constexpr uint32_t BLOCK_SIZE = 0x20'0000;

template <typename Visit>
void for_each_runtime_region(MemoryDescriptor* map, uint32_t map_size, uint32_t descriptor_size,
                             Visit visit) {
    for (uint32_t offset = 0; offset < map_size; offset += descriptor_size) {
        MemoryDescriptor& region = descriptor_at(map, offset);
        if ((region.Attribute & EFI_MEMORY_RUNTIME) != 0) visit(region);
    }
}

uint64_t take_virtual_range(uint64_t& next_free, const MemoryDescriptor& region) {
    const uint64_t offset = region.PhysicalStart % LARGE_PAGE_SIZE;
    const uint64_t size = region.NumberOfPages * EFI_PAGE_SIZE + offset;
    const bool holds_a_block = size >= BLOCK_SIZE && region.PhysicalStart % BLOCK_SIZE == 0;

    const uint64_t base = round_up(next_free, holds_a_block ? BLOCK_SIZE : LARGE_PAGE_SIZE);
    next_free = base + size;
    return base + offset;
}

} // namespace

void assign_runtime_virtual_addresses(MemoryDescriptor* map, uint32_t map_size,
                                      uint32_t descriptor_size, MemoryDescriptor* runtime_map,
                                      uint32_t& count) {
    uint64_t next_free = runtime_map_origin;
    uint32_t written = 0;
    for_each_runtime_region(map, map_size, descriptor_size, [&](MemoryDescriptor& region) {
        region.VirtualStart = region.PhysicalStart;
        if (skip_virtual_address_map) return;
        if (!identity_runtime_mapping) region.VirtualStart = take_virtual_range(next_free, region);

        memcpy(&descriptor_at(runtime_map, written), &region, descriptor_size);
        written += descriptor_size;
        ++count;
    });
}

uint32_t runtime_map_size(MemoryDescriptor* map, uint32_t map_size, uint32_t descriptor_size) {
    uint32_t size = 0;
    for_each_runtime_region(map, map_size, descriptor_size,
                            [&](MemoryDescriptor&) { size += descriptor_size; });
    return skip_virtual_address_map ? 0 : size;
}

void clear_runtime_virtual_addresses(MemoryDescriptor* map, uint32_t map_size,
                                     uint32_t descriptor_size) {
    for_each_runtime_region(map, map_size, descriptor_size,
                            [](MemoryDescriptor& region) { region.VirtualStart = 0; });
}
