#include "uefi/firmware/memory.h"

#include "lib/address.h"
#include "uefi/firmware/system_table.h"

#include <algorithm>

namespace {

constexpr uint32_t FIRST_MAP_DESCRIPTORS = 32;
constexpr uint64_t ADDRESS_SPACE_END = uint64_t{1} << 32;

// A map that fits, but without the spare room, counts as too large.
Status read_map_with_room(const MemoryMapSlots& slots, MemoryDescriptor* buffer) {
    uint32_t key = 0;
    uint32_t version = 0;
    *slots.descriptor_size = 0;
    const Status status =
        boot_services().GetMemoryMap(slots.map_size, buffer, &key, slots.descriptor_size, &version);
    if (failed(status)) return status;

    const uint32_t spare = (*slots.buffer_size - *slots.map_size) / *slots.descriptor_size;
    if (spare < MEMORY_MAP_SPARE_DESCRIPTORS) return Status::buffer_too_small;

    if (slots.map_key != nullptr) *slots.map_key = key;
    if (slots.descriptor_version != nullptr) *slots.descriptor_version = version;
    *slots.map = buffer;
    return Status::success;
}

bool claim_in_region(const MemoryDescriptor& region, uint32_t size, uint32_t alignment,
                     uint32_t& address, uint32_t lowest) {
    const uint64_t pages = pages_covering(size);
    if (region.Type != EfiConventionalMemory || region.NumberOfPages < pages ||
        region.PhysicalStart >= ADDRESS_SPACE_END)
        return false;

    const uint64_t start = round_up(std::max<uint64_t>(region.PhysicalStart, lowest), alignment);
    const uint64_t end =
        std::min(region.PhysicalStart + region.NumberOfPages * EFI_PAGE_SIZE, ADDRESS_SPACE_END);
    if (start == ADDRESS_SPACE_END || start + pages * EFI_PAGE_SIZE > end) return false;
    if (failed(claim_pages_at(size, static_cast<uint32_t>(start)))) return false;

    address = static_cast<uint32_t>(start);
    return true;
}

} // namespace

Status fetch_memory_map(const MemoryMapSlots& slots) {
    *slots.map = nullptr;
    *slots.descriptor_size = sizeof(MemoryDescriptor);
    *slots.map_size = FIRST_MAP_DESCRIPTORS * *slots.descriptor_size;

    for (;;) {
        *slots.buffer_size = *slots.map_size;
        MemoryDescriptor* buffer = nullptr;
        Status status = allocate_pool(EfiLoaderData, *slots.buffer_size, buffer);
        if (failed(status)) return status;

        status = read_map_with_room(slots, buffer);
        if (failed(status)) free_pool(buffer);
        if (status != Status::buffer_too_small) return status;

        *slots.map_size += MEMORY_MAP_SPARE_DESCRIPTORS * *slots.descriptor_size;
    }
}

Status claim_pages_at(uint32_t size, uint32_t address) {
    PhysicalAddress start = address;
    return boot_services().AllocatePages(AllocateAddress, EfiLoaderData, pages_covering(size),
                                         &start);
}

Status claim_pages_under_limit(uint32_t size, uint32_t& address, uint32_t highest) {
    // The limit goes in as the last byte of a whole page, and the address comes back in its place.
    PhysicalAddress memory = round_down(highest + 1, EFI_PAGE_SIZE) - 1;
    const Status status = boot_services().AllocatePages(AllocateMaxAddress, EfiLoaderData,
                                                        pages_covering(size), &memory);
    if (!failed(status)) address = static_cast<uint32_t>(memory);
    return status;
}

Status claim_first_fitting_pages(uint32_t size, uint32_t alignment, uint32_t& address,
                                 uint32_t lowest) {
    MemoryDescriptor* map = nullptr;
    uint32_t map_size = 0;
    uint32_t descriptor_size = 0;
    uint32_t buffer_size = 0;
    const Status status =
        fetch_memory_map({&map, &map_size, &descriptor_size, nullptr, nullptr, &buffer_size});
    if (failed(status)) return status;

    alignment = std::max(alignment, EFI_PAGE_SIZE);
    bool claimed = false;
    for (uint32_t offset = 0; offset < map_size && !claimed; offset += descriptor_size)
        claimed = claim_in_region(descriptor_at(map, offset), size, alignment, address, lowest);

    free_pool(map);
    return claimed ? Status::success : Status::not_found;
}

void free_pages_of_size(uint32_t size, uint32_t address) {
    if (size != 0) ignore(boot_services().FreePages(address, pages_covering(size)));
}
