// A random seed for the kernel.
#pragma once

#include "uefi/firmware/types.h"

constexpr Guid BOOT_ENTROPY_TABLE_GUID = make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b");

struct BootEntropyTable {
    uint32_t size;
    uint8_t seed[];
};

// Publishes fresh bytes, followed by the seed of an earlier boot stage, which is then wiped. On
// failure the earlier table stays as it was.
Status install_boot_entropy_table();

// Fills the buffer by the firmware's default algorithm.
Status read_firmware_random(uint32_t size, uint8_t* buffer);
