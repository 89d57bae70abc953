// The device tree that the kernel receives.
#pragma once

#include "uefi/firmware/memory.h"

constexpr uint32_t NEW_DEVICE_TREE_SIZE = 0x20'0000;

struct KernelTreeContents {
    const void* source;       // null: start from an empty tree
    uint32_t source_size;     // 0: unknown
    const char* command_line; // may be null
    uint64_t initrd_address;
    uint64_t initrd_size; // 0: there is none
};

// Builds the packed tree in a buffer of NEW_DEVICE_TREE_SIZE bytes, with placeholders for the
// memory map.
bool build_kernel_tree(void* tree, const KernelTreeContents& contents);

// Overwrites the placeholders. The tree neither grows nor moves.
bool write_memory_map_properties(void* tree, const MemoryMapSlots& slots);
