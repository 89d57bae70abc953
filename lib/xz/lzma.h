// LZMA's symbols: literals, matches, and repeats of a recent match's distance.
#pragma once

#include "lib/xz/range_decoder.h"

#include <cstdint>

namespace xz {

constexpr uint32_t MAX_POSITION_BITS = 4;        // pb
constexpr uint32_t MAX_LITERAL_CONTEXT_BITS = 4; // lc + lp
constexpr uint32_t POSITIONS = 1 << MAX_POSITION_BITS;
constexpr uint32_t STATES = 12;

// A corrupt chunk may be read this far past its end before the decoder notices. The longest symbol
// has 22 modelled bits, which cost 6.05 bits each at worst, and 26 direct ones: 20 bytes. One more
// closes the chunk.
constexpr uint32_t LZMA_OVERREAD = 21;

// Where a copy takes its distance from.
struct CopyModel {
    Probability is_repeat;
    Probability skips_first; // of the recent distances
    Probability skips_second;
    Probability skips_third;
};

struct LengthModel {
    Probability beyond_short;
    Probability beyond_medium;
    Probability short_tree[POSITIONS][8];
    Probability medium_tree[POSITIONS][8];
    Probability long_tree[256];
};

struct DistanceModel {
    Probability slot_tree[4][64]; // by length
    Probability near_trees[128];  // each slot's tree starts at the slot's first distance
    Probability align_tree[16];
};

struct LiteralModel {
    Probability plain_tree[256];
    Probability guided[512]; // by the guide's bits down to the one being decoded, behind a 1
};

// The busiest come first, within reach of a load's constant offset.
struct Model {
    CopyModel copy[STATES];
    Probability is_copy[STATES][POSITIONS]; // or else a literal
    Probability is_long[STATES][POSITIONS]; // or else a single repeated byte
    LengthModel match_length;
    LengthModel repeat_length;
    DistanceModel distance;
    LiteralModel literal[1 << MAX_LITERAL_CONTEXT_BITS];
};

// What lasts from one chunk to the next. It holds no pointer: on a 64-bit host those need more
// alignment than heap_alloc gives.
struct Lzma {
    uint32_t position_mask;
    uint32_t literal_mask;  // picks a literal's context out of (position << 8 | previous byte)
    uint32_t literal_shift; // and brings it down to bit 0
    uint32_t state;
    uint32_t recent[4]; // the last distances, the newest first; 1 is the previous byte
    Model model;
};

// The output, as far back as a match may reach.
struct Dictionary {
    uint8_t* next;
    uint32_t filled; // bytes since the last reset
    uint32_t size;
};

// Takes lc, lp and pb from their byte; false if LZMA2 doesn't allow them. A reset must follow.
[[nodiscard]] bool set_lzma_properties(Lzma& lzma, uint32_t properties);

void reset_lzma(Lzma& lzma);

// Turns exactly `packed_size` bytes into exactly `size` bytes at dictionary.next, or returns false.
// LZMA_OVERREAD more bytes must be readable behind the packed ones.
[[nodiscard]] bool decode_lzma(Lzma& lzma, const uint8_t* packed, uint32_t packed_size,
                               const Dictionary& dictionary, uint32_t size);

} // namespace xz
