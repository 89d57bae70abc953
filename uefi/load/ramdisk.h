// The initial RAM disk, which a boot manager offers as a file on a device path of our own.
#pragma once

#include "uefi/firmware/types.h"

// Loads it into pages at or below `highest`. Address and size are 0 if none is offered, and stay
// untouched on failure.
Status fetch_ramdisk_via_vendor_path(uint32_t* address, uint32_t* size, uint32_t highest);
