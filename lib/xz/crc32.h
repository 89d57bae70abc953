#pragma once

#include <cstdint>

namespace xz {

// The reflected CRC-32 of IEEE 802.3. Needs xz_fill_crc32_lookup to have run.
uint32_t crc32(const uint8_t* bytes, uint32_t size);

} // namespace xz
