// What a boot through UEFI adds to the device tree and leaves in memory.
#pragma once

#include "tests/boot/kernel/memory_map.h"

void inspect_uefi_boot(const void* tree, uint32_t kernel_address);

// Its steps in other files.
void inspect_configuration_tables(const MemoryMap& map, uint32_t system_table);
void inspect_measurement_log(const MemoryMap& map, uint32_t table);
void inspect_pci_bridge(const void* tree);
