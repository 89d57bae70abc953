// The memory map, and whole pages of EfiLoaderData below 4 GiB.
#pragma once

#include "uefi/firmware/types.h"

constexpr uint32_t MEMORY_MAP_SPARE_DESCRIPTORS = 8;

// The caller's variables that one fetch fills.
struct MemoryMapSlots {
    MemoryDescriptor** map; // null after a failure
    uint32_t* map_size;
    uint32_t* descriptor_size;
    uint32_t* descriptor_version; // may be null
    uint32_t* map_key;            // may be null
    uint32_t* buffer_size;
};

// Reads the map into a pool buffer, the caller's to free, that has room for at least
// MEMORY_MAP_SPARE_DESCRIPTORS more.
Status fetch_memory_map(const MemoryMapSlots& slots);

// The firmware may pad its descriptors, so a map is walked by its stride and not by sizeof.
inline MemoryDescriptor& descriptor_at(MemoryDescriptor* map, uint32_t offset) {
    return *reinterpret_cast<MemoryDescriptor*>(reinterpret_cast<uint8_t*>(map) + offset);
}

constexpr uint32_t pages_covering(uint32_t size) {
    return size / EFI_PAGE_SIZE + (size % EFI_PAGE_SIZE != 0 ? 1 : 0);
}

// Each claim takes the pages that cover `size` bytes, and stores an address on success only.
Status claim_pages_at(uint32_t size, uint32_t address);
Status claim_pages_under_limit(uint32_t size, uint32_t& address, uint32_t highest);

// Takes the first place in the map's order that fits. The alignment is a power of two.
Status claim_first_fitting_pages(uint32_t size, uint32_t alignment, uint32_t& address,
                                 uint32_t lowest);

// A size of 0 releases nothing.
void free_pages_of_size(uint32_t size, uint32_t address);
