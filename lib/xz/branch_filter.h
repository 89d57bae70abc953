#pragma once

#include <cstdint>

namespace xz {

// Undoes the ARM branch filter over one whole block. The encoder made the target of every BL
// absolute, so that calls to one function look alike; this makes them relative again.
void restore_arm_branches(uint8_t* block, uint32_t size);

} // namespace xz
