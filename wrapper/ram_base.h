#pragma once

#include <cstdint>

// Returns where RAM starts: the guess if it lies in a memory bank of the boot loader's device tree,
// else the lowest bank, rounded up to 2 MiB. Without a usable tree the guess stands.
extern "C" uint32_t validate_ram_base(uint32_t guess, const void* tree);
