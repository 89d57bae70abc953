// The binary range decoder under LZMA. Nearly all of the boot's time is spent in these few lines,
// so they are always inlined, and a RangeDecoder is a local that lives in three registers.
//
// Nothing here tests the end of the input: the caller does, once for each symbol.
#pragma once

#include <cstdint>

#define XZ_INLINE [[gnu::always_inline]] inline

namespace xz {

// How likely the next bit is to be 0, in 2048ths. Each use moves it a 32nd of the way towards the
// bit that came.
using Probability = uint16_t;
constexpr uint32_t PROBABILITY_BITS = 11;
constexpr uint32_t CERTAIN = 1 << PROBABILITY_BITS;
constexpr Probability EVEN_ODDS = CERTAIN / 2;
constexpr uint32_t ADAPTATION_SHIFT = 5;

struct RangeDecoder {
    const uint8_t* input;
    uint32_t range;
    uint32_t code;
};

// A zero byte, and the first code.
constexpr uint32_t RANGE_PREAMBLE_SIZE = 5;

XZ_INLINE RangeDecoder start_range_decoder(const uint8_t* preamble) {
    uint32_t code = 0;
    for (uint32_t i = 1; i < RANGE_PREAMBLE_SIZE; ++i)
        code = code << 8 | preamble[i];
    return {preamble + RANGE_PREAMBLE_SIZE, ~0U, code};
}

XZ_INLINE void refill(RangeDecoder& coder) {
    if (coder.range < 1 << 24) {
        coder.range <<= 8;
        coder.code = coder.code << 8 | *coder.input++;
    }
}

// Codes below the bound stand for a 0.
XZ_INLINE uint32_t bound_of(const RangeDecoder& coder, uint32_t probability) {
    return (coder.range >> PROBABILITY_BITS) * probability;
}

// Decodes a bit that the caller branches on.
XZ_INLINE bool decode_bit(RangeDecoder& coder, Probability& probability) {
    refill(coder);
    const uint32_t odds = probability;
    const uint32_t bound = bound_of(coder, odds);
    if (coder.code < bound) {
        coder.range = bound;
        probability = static_cast<Probability>(odds + ((CERTAIN - odds) >> ADAPTATION_SHIFT));
        return false;
    }
    coder.range -= bound;
    coder.code -= bound;
    probability = static_cast<Probability>(odds - (odds >> ADAPTATION_SHIFT));
    return true;
}

// Decodes a bit of a number: adds WEIGHT to `sum`, an integer or a pointer, if it is 1.
template <int WEIGHT, typename Sum>
XZ_INLINE void add_bit(RangeDecoder& coder, Probability& probability, Sum& sum) {
    if (decode_bit(coder, probability)) sum += WEIGHT;
}

// A tree codes a number below SIZE bit by bit, each with a probability that depends on the bits
// before it. The nodes lie in the order of a binary search, so that one pointer is both the way
// through the tree and the number so far, and every node is at a constant distance from it.
template <int HALF>
XZ_INLINE Probability* descend(RangeDecoder& coder, Probability* node) {
    add_bit<HALF>(coder, node[HALF - 1], node);
    if constexpr (HALF > 1) return descend<HALF / 2>(coder, node);
    return node;
}

template <int SIZE>
XZ_INLINE uint32_t decode_tree(RangeDecoder& coder, Probability (&tree)[SIZE]) {
    return static_cast<uint32_t>(descend<SIZE / 2>(coder, tree) - tree);
}

// Decodes `count` bits, the lowest first. Here the nodes lie level by level.
template <int MAX_COUNT, int LEVEL = 0>
XZ_INLINE Probability* ascend(RangeDecoder& coder, Probability* node, uint32_t count) {
    add_bit<1 << LEVEL>(coder, node[(1 << LEVEL) - 1], node);
    if constexpr (LEVEL + 1 < MAX_COUNT)
        if (count > LEVEL + 1) return ascend<MAX_COUNT, LEVEL + 1>(coder, node, count);
    return node;
}

template <int MAX_COUNT>
XZ_INLINE uint32_t decode_reverse_tree(RangeDecoder& coder, Probability* tree,
                                       uint32_t count = MAX_COUNT) {
    return static_cast<uint32_t>(ascend<MAX_COUNT>(coder, tree, count) - tree);
}

// Appends `count` bits of even odds, at least one, to `value`.
XZ_INLINE uint32_t append_direct_bits(RangeDecoder& coder, uint32_t value, uint32_t count) {
    do {
        refill(coder);
        coder.range >>= 1;
        value <<= 1;
        if (coder.code >= coder.range) {
            coder.code -= coder.range;
            ++value;
        }
    } while (--count != 0);
    return value;
}

} // namespace xz
