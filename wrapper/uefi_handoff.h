// All that the UEFI stub knows of the wrapper.
#pragma once

#include <cstdint>

// Unpacks the kernel to the destination and enters it with this device tree. The boot services have
// ended, and the destination and the 16 KiB below it are reserved.
extern "C" [[noreturn]] void uefi_stub_handoff(uint32_t destination, const void* tree,
                                               uint32_t tree_size);
