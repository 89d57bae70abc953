// The virtual addresses at which the kernel will call the runtime services.
#pragma once

#include "uefi/firmware/types.h"

extern uint64_t runtime_map_origin;   // the first virtual address given out
extern bool identity_runtime_mapping; // the regions have to keep their physical addresses

// Gives each runtime region of the map its VirtualStart. Unless skip_virtual_address_map is set, it
// also copies each to `runtime_map` and adds it to `count`.
void assign_runtime_virtual_addresses(MemoryDescriptor* map, uint32_t map_size,
                                      uint32_t descriptor_size, MemoryDescriptor* runtime_map,
                                      uint32_t& count);

// How many bytes that writes to `runtime_map`.
uint32_t runtime_map_size(MemoryDescriptor* map, uint32_t map_size, uint32_t descriptor_size);

// Tells the kernel that the firmware did not take the addresses.
void clear_runtime_virtual_addresses(MemoryDescriptor* map, uint32_t map_size,
                                     uint32_t descriptor_size);
