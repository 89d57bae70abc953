// UEFI's final memory map.
#pragma once

#include <cstdint>

enum class RegionType : uint32_t {
    loader_data = 2,
    runtime_services_data = 6,
    acpi_reclaim = 9,
};

struct MemoryMap {
    uint32_t address;
    uint32_t size;
    uint32_t stride;
};

// Finds the map through "/chosen", and checks and reports its virtual addresses.
MemoryMap inspect_memory_map(const void* tree);

// Whether the map gives every byte of a range that type.
bool has_type(const MemoryMap& map, uint32_t address, uint32_t size, RegionType type);

// Where a virtual address of the runtime services lies in memory. It has to be one.
uint32_t physical_address(const MemoryMap& map, uint32_t virtual_address);
