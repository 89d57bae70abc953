// Copying for matches and stored chunks, with aligned accesses only and never a byte too many.
#pragma once

#include "lib/xz/tuning.h"

#include <cstdint>

namespace xz {

// Copies a word at a time whatever the alignments. The areas must not overlap, or else the source
// must lie at least MIN_COPY_DISTANCE below the target, and then it repeats.
constexpr uint32_t MIN_COPY_DISTANCE = 8;
void copy_forward(uint8_t* target, const uint8_t* source, uint32_t size);

// From this length on, whole words pay for the call and the ragged ends.
constexpr uint32_t LONG_MATCH = 32;
void copy_long_match(uint8_t* target, uint32_t distance, uint32_t length);

XZ_INLINE void copy_byte(uint8_t*& target, const uint8_t*& source) {
    *target++ = *source++;
    target = pinned(target);
    source = pinned(source);
}

// Appends `length` bytes, at least one, from `distance` back.
XZ_INLINE void copy_match(uint8_t*& output, uint32_t distance, uint32_t length) {
    if (length >= LONG_MATCH) [[unlikely]] {
        copy_long_match(output, distance, length);
        output += length;
        return;
    }
    const uint8_t* source = pinned(output - distance);
    const uint8_t* const end = pinned(output + length);
    // An odd byte and then pairs. If there is none, the first pair writes it again.
    *output = *source;
    output += length % 2;
    source += length % 2;
    while (output != end) {
        copy_byte(output, source);
        copy_byte(output, source);
    }
}

} // namespace xz
