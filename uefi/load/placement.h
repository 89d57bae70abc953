// Where the kernel goes.
#pragma once

#include "uefi/firmware/types.h"

// Reserves the memory into which the wrapper will unpack the kernel once the boot services have
// ended, its translation table included. On failure nothing is stored and nothing is held.
Status place_kernel_image(uint32_t& destination, uint32_t& reservation, uint32_t& reservation_size);

// Copies an image into new pages, at the preferred address or else at the first place that fits,
// and updates its address. The old memory stays as it is.
Status relocate_image(uint32_t* image_address, uint32_t image_size, uint32_t allocation_size,
                      uint32_t preferred_address, uint32_t alignment, uint32_t lowest);
