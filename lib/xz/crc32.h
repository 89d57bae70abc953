// The reflected CRC-32 of IEEE 802.3. Needs xz_fill_crc32_lookup to have run.
#pragma once

#include <cstdint>

namespace xz {

// For headers: a byte at a time.
uint32_t crc32(const uint8_t* bytes, uint32_t size);

// What each of three slices of a word, 11, 11 and 10 bits wide, adds to the remainder.
struct WideCrcTables {
    uint32_t low[1 << 11];
    uint32_t middle[1 << 11];
    uint32_t high[1 << 10];
};

// For a block's data: a word at a time, with three look-ups that don't wait for each other.
// Overwrites `scratch`.
uint32_t bulk_crc32(const uint8_t* bytes, uint32_t size, WideCrcTables& scratch);

} // namespace xz
