// The binary range decoder under LZMA. Nearly all of the boot's time is spent in these few lines,
// so they are always inlined, and a RangeDecoder is a local that lives in three registers.
//
// Nothing here tests the end of the input: the caller does, once for each symbol.
#pragma once

#include "lib/xz/tuning.h"

#include <cstdint>
#include <type_traits>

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

constexpr uint32_t MIN_RANGE = 1 << 24;

// A zero byte, and the first code.
constexpr uint32_t RANGE_PREAMBLE_SIZE = 5;

XZ_INLINE RangeDecoder start_range_decoder(const uint8_t* preamble) {
    uint32_t code = 0;
    for (uint32_t i = 1; i < RANGE_PREAMBLE_SIZE; ++i)
        code = code << 8 | preamble[i];
    return {preamble + RANGE_PREAMBLE_SIZE, ~0U, code};
}

XZ_INLINE void refill(RangeDecoder& coder) {
    if (coder.range < MIN_RANGE) {
        coder.range <<= 8;
        coder.code = coder.code << 8 | *coder.input++;
    }
}

// refill compiles to conditional instructions, which suit a run of bits without branches. Where the
// code branches anyway this is shorter: about nine bits in ten need no byte.
XZ_INLINE void refill_aside(RangeDecoder& coder) {
    if (coder.range < MIN_RANGE) [[unlikely]] {
        refill(coder);
        coder.input = pinned(coder.input);
    }
}

// Codes below the bound stand for a 0.
XZ_INLINE uint32_t bound_of(const RangeDecoder& coder, uint32_t probability) {
    return (coder.range >> PROBABILITY_BITS) * probability;
}

// Decodes a bit that the caller branches on.
XZ_INLINE bool decode_bit(RangeDecoder& coder, Probability& probability) {
    refill_aside(coder);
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

// Decodes a bit of a number with the probability nodes[INDEX], and if it is 1 adds WEIGHT to `sum`,
// an integer or a pointer into a tree.
template <int INDEX, int WEIGHT, typename Sum>
XZ_INLINE void add_bit(RangeDecoder& coder, Probability* nodes, Sum& sum) {
#ifdef __arm__
    // Such bits are close to random, so this takes no branch. One subtraction adapts both ways:
    // taking ZERO_BIAS + 1 off the odds first turns it into the rise for a 0, in the low 16 bits
    // (31/32 of the bias is 64 short of 65536).
    constexpr int ZERO_BIAS = 33 * CERTAIN;
    constexpr int STRIDE = sizeof(Probability);
    uint32_t odds = nodes[INDEX];
    refill(coder);
    uint32_t bound = bound_of(coder, odds);
    asm volatile(
        "cmp   %[code], %[bound]\n\t"
        "subcs %[code], %[code], %[bound]\n\t"
        "subcs %[bound], %[range], %[bound]\n\t"
        "sbccc %[odds], %[odds], %[bias]\n\t"
        "sub   %[odds], %[odds], %[odds], asr %[shift]\n\t"
        "strh  %[odds], [%[nodes], %[offset]]\n\t"
        "addcs %[sum], %[sum], %[step]"
        : [code] "+&r"(coder.code), [bound] "+&r"(bound), [odds] "+&r"(odds), [sum] "+r"(sum)
        : [range] "r"(coder.range), [bias] "n"(ZERO_BIAS), [shift] "n"(ADAPTATION_SHIFT),
          [nodes] "r"(nodes), [offset] "n"(INDEX * STRIDE),
          [step] "n"(std::is_pointer_v<Sum> ? WEIGHT * STRIDE : WEIGHT)
        : "cc", "memory");
    coder.range = bound;
#else
    if (decode_bit(coder, nodes[INDEX])) sum += WEIGHT;
#endif
}

// A tree codes a number bit by bit, each with a probability that depends on the bits before it.
// The bit worth WEIGHT finds its own at tree[the number so far + WEIGHT - 1], whichever end the
// bits come from. So one pointer is both the way through the tree and the number so far, and the
// next probability is always at a constant distance from it.
template <int WEIGHT>
XZ_INLINE void step_down(RangeDecoder& coder, Probability*& node) {
    add_bit<WEIGHT - 1, WEIGHT>(coder, node, node);
}

template <int WEIGHT>
XZ_INLINE Probability* high_bits_first(RangeDecoder& coder, Probability* node) {
    step_down<WEIGHT>(coder, node);
    if constexpr (WEIGHT > 1) return high_bits_first<WEIGHT / 2>(coder, node);
    return node;
}

// Decodes a number below SIZE.
template <int SIZE>
XZ_INLINE uint32_t decode_tree(RangeDecoder& coder, Probability (&tree)[SIZE]) {
    Probability* root = pinned(tree);
    return static_cast<uint32_t>(high_bits_first<SIZE / 2>(coder, root) - root);
}

template <int MAX_COUNT, int LEVEL = 0>
XZ_INLINE Probability* low_bits_first(RangeDecoder& coder, Probability* node, uint32_t count) {
    step_down<1 << LEVEL>(coder, node);
    if constexpr (LEVEL + 1 < MAX_COUNT)
        if (count > LEVEL + 1) return low_bits_first<MAX_COUNT, LEVEL + 1>(coder, node, count);
    return node;
}

// Decodes a number of `count` bits that come the other way round.
template <int MAX_COUNT>
XZ_INLINE uint32_t decode_reverse_tree(RangeDecoder& coder, Probability* tree,
                                       uint32_t count = MAX_COUNT) {
    Probability* root = pinned(tree);
    return static_cast<uint32_t>(low_bits_first<MAX_COUNT>(coder, root, count) - root);
}

// Decodes bits of even odds, from the one worth `weight` down to the one worth 1.
XZ_INLINE uint32_t decode_direct_bits(RangeDecoder& coder, uint32_t weight) {
    uint32_t value = 0;
    do {
        refill(coder);
        do {
            coder.range >>= 1;
            if (coder.code >= coder.range) {
                coder.code -= coder.range;
                value += weight;
            }
            weight >>= 1;
        } while (weight != 0 && coder.range >= MIN_RANGE);
    } while (weight != 0);
    return value;
}

} // namespace xz
