// The end of the boot services.
#pragma once

#include "uefi/firmware/memory.h"

// Builds the kernel's tree, leaves the boot services and installs the runtime map. The command line
// and the source tree may be null. On failure it holds no pages, and `kernel_tree` must not be
// used.
Status build_device_tree_and_exit_boot_services(Handle image, uint32_t& kernel_tree,
                                                uint64_t initrd_address, uint64_t initrd_size,
                                                const char* command_line, const void* source_tree,
                                                uint32_t source_size);

// Runs between GetMemoryMap and ExitBootServices, perhaps twice. Anything that it asked of the
// firmware, even a message, could make the map stale.
using FinalMapCallback = Status (*)(const MemoryMapSlots& slots, void* context);

// Fetches the final map, shows it to the callback and exits with its key. No slot may be null.
Status exit_boot_services_with_map(Handle image, const MemoryMapSlots& slots, void* context,
                                   FinalMapCallback callback);

struct FinalMapContext {
    MemoryDescriptor* virtual_map_buffer;
    uint32_t* virtual_map_count;
    void* device_tree;
    uint32_t virtual_map_capacity; // in bytes
};

// The callback for a FinalMapContext: builds the runtime map and points the tree at the final map.
Status record_final_memory_map(const MemoryMapSlots& slots, void* context);
