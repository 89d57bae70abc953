#include "lib/xz/lzma.h"

#include "lib/words.h"
#include "lib/xz/copy.h"

namespace xz {
namespace {

// The state sums up the last few symbols. In the first seven, the last one was a literal.
constexpr uint32_t LITERAL_STATES = 7;

constexpr uint32_t state_after_plain_literal(uint32_t state) {
    return state < 4 ? 0 : state - 3;
}

constexpr uint32_t state_after_guided_literal(uint32_t state) {
    return state < 10 ? state - 3 : state - 6;
}

constexpr uint32_t state_after_match(uint32_t state) {
    return state < LITERAL_STATES ? 7 : 10;
}

constexpr uint32_t state_after_repeat(uint32_t state) {
    return state < LITERAL_STATES ? 8 : 11;
}

constexpr uint32_t state_after_repeated_byte(uint32_t state) {
    return state < LITERAL_STATES ? 9 : 11;
}

constexpr uint32_t MIN_LENGTH = 2;

// What changes with every symbol. Only inlined functions see it, so it lives in registers.
struct Run {
    RangeDecoder coder;
    uint8_t* output;
    uint32_t state;
};

// Of the output. These are addresses and not pointers, since `end` may wrap to 0.
struct Limits {
    uint32_t dictionary_start;
    uint32_t end;
    uint32_t dictionary_size;
};

// The format counts positions from the last dictionary reset. Addresses do as well: they only
// number the same contexts differently, and those all start out alike.
XZ_INLINE uint32_t position_of(const Run& run, const Lzma& lzma) {
    return address_of(run.output) & lzma.position_mask;
}

XZ_INLINE bool decode_is_copy(Run& run, Lzma& lzma) {
    return decode_bit(run.coder, lzma.model.is_copy[run.state][position_of(run, lzma)]);
}

// Right after a copy, the byte that would have continued it guides the literal for as long as their
// bits agree. Takes each decoded bit off `difference`, which starts as that byte, and returns how
// many bits are still to come. `guide` is the byte behind a leading 1.
template <int BIT = 7>
XZ_INLINE uint32_t follow_guide(RangeDecoder& coder, Probability* guided, uint32_t guide,
                                uint32_t& difference) {
    add_bit<0, -(1 << BIT)>(coder, pinned(&guided[guide >> BIT]), difference);
    if constexpr (BIT > 0)
        if (difference < 1 << BIT) return follow_guide<BIT - 1>(coder, guided, guide, difference);
    return BIT;
}

XZ_INLINE LiteralModel& literal_model(const Run& run, Lzma& lzma, uint32_t previous_byte) {
    const uint32_t context = (address_of(run.output) << 8 | previous_byte) & lzma.literal_mask;
    return *pinned(&lzma.model.literal[context >> lzma.literal_shift]);
}

// An empty dictionary has no previous byte and nothing to repeat. Dealing with its first symbol
// here spares all the others both tests.
XZ_INLINE bool decode_first_symbol(Run& run, Lzma& lzma) {
    if (decode_is_copy(run, lzma)) return false;
    Probability* tree = literal_model(run, lzma, 0).plain_tree;
    uint32_t literal = 0;
    for (uint32_t weight = 128; weight != 0; weight /= 2)
        if (decode_bit(run.coder, tree[literal + weight - 1])) literal += weight;
    *run.output++ = static_cast<uint8_t>(literal);
    return true;
}

XZ_INLINE void decode_literal(Run& run, Lzma& lzma) {
    RangeDecoder& coder = run.coder;
    LiteralModel& model = literal_model(run, lzma, run.output[-1]);
    Probability* node = model.plain_tree;
    uint32_t bits_left = 8;
    if (run.state < LITERAL_STATES) {
        run.state = state_after_plain_literal(run.state);
    } else {
        run.state = state_after_guided_literal(run.state);
        const uint32_t guide = *(run.output - lzma.recent[0]);
        uint32_t difference = guide;
        bits_left = follow_guide(coder, pinned(model.guided), 0x100 | guide, difference);
        node += guide - difference;
    }
    // The bits that remain, if any, come from the plain tree.
    // clang-format off
    switch (bits_left) {
    case 8: step_down<128>(coder, node); [[fallthrough]];
    case 7: step_down<64>(coder, node);  [[fallthrough]];
    case 6: step_down<32>(coder, node);  [[fallthrough]];
    case 5: step_down<16>(coder, node);  [[fallthrough]];
    case 4: step_down<8>(coder, node);   [[fallthrough]];
    case 3: step_down<4>(coder, node);   [[fallthrough]];
    case 2: step_down<2>(coder, node);   [[fallthrough]];
    case 1: step_down<1>(coder, node);
    }
    // clang-format on
    *run.output++ = static_cast<uint8_t>(node - model.plain_tree);
}

XZ_INLINE uint32_t decode_length(RangeDecoder& coder, LengthModel& model, uint32_t position) {
    if (!decode_bit(coder, model.beyond_short))
        return MIN_LENGTH + decode_tree(coder, model.short_tree[position]);
    if (!decode_bit(coder, model.beyond_medium))
        return MIN_LENGTH + 8 + decode_tree(coder, model.medium_tree[position]);
    return MIN_LENGTH + 16 + decode_tree(coder, model.long_tree);
}

// Returns the distance less one. Its slot gives its top two bits and how many follow them.
XZ_INLINE uint32_t decode_gap(RangeDecoder& coder, DistanceModel& model, uint32_t length) {
    constexpr uint32_t MAX_NEAR_BITS = 5;
    constexpr uint32_t ALIGN_BITS = 4;
    const uint32_t by_length = length - MIN_LENGTH < 3 ? length - MIN_LENGTH : 3;
    const uint32_t slot = decode_tree(coder, model.slot_tree[by_length]);
    if (slot < 4) return slot;

    const uint32_t count = slot / 2 - 1;
    const uint32_t first = (2 | (slot & 1)) << count;
    if (count <= MAX_NEAR_BITS)
        return first + decode_reverse_tree<MAX_NEAR_BITS>(coder, &model.near_trees[first], count);
    const uint32_t middle = decode_direct_bits(coder, 1U << (count - ALIGN_BITS - 1));
    const uint32_t high = first + (middle << ALIGN_BITS);
    return high + decode_reverse_tree<ALIGN_BITS>(coder, model.align_tree);
}

// A copy from a new distance, which goes to recent[0]. Returns its length.
XZ_INLINE uint32_t decode_match(Run& run, Lzma& lzma) {
    run.state = state_after_match(run.state);
    const uint32_t length =
        decode_length(run.coder, *pinned(&lzma.model.match_length), position_of(run, lzma));
    lzma.recent[3] = lzma.recent[2];
    lzma.recent[2] = lzma.recent[1];
    lzma.recent[1] = lzma.recent[0];
    lzma.recent[0] = decode_gap(run.coder, lzma.model.distance, length) + 1;
    return length;
}

// A copy from one of the recent distances, which moves up to recent[0]. Returns its length.
XZ_INLINE uint32_t decode_repeat(Run& run, Lzma& lzma, CopyModel& copy) {
    RangeDecoder& coder = run.coder;
    if (decode_bit(coder, copy.skips_first)) {
        uint32_t* recent = lzma.recent;
        uint32_t distance = recent[1];
        if (decode_bit(coder, copy.skips_second)) {
            distance = recent[2];
            if (decode_bit(coder, copy.skips_third)) {
                distance = recent[3];
                recent[3] = recent[2];
            }
            recent[2] = recent[1];
        }
        recent[1] = recent[0];
        recent[0] = distance;
    } else if (!decode_bit(coder, lzma.model.is_long[run.state][position_of(run, lzma)])) {
        run.state = state_after_repeated_byte(run.state);
        return 1;
    }
    run.state = state_after_repeat(run.state);
    return decode_length(coder, *pinned(&lzma.model.repeat_length), position_of(run, lzma));
}

// Returns false, having written nothing, for a copy that starts or ends outside the limits.
XZ_INLINE bool decode_copy(Run& run, Lzma& lzma, const Limits& limits) {
    CopyModel& copy = *pinned(&lzma.model.copy[run.state]);
    uint32_t length = 0;
    if (decode_bit(run.coder, copy.is_repeat)) {
        length = decode_repeat(run, lzma, copy); // its distance has been checked before
    } else {
        length = decode_match(run, lzma);
        // This refuses LZMA's end marker too, as LZMA2 has to: its gap is all ones.
        const uint32_t gap = lzma.recent[0] - 1;
        const uint32_t filled = address_of(run.output) - limits.dictionary_start;
        if (gap >= filled || gap >= limits.dictionary_size) return false;
    }
    if (length > limits.end - address_of(run.output)) return false;
    copy_match(run.output, lzma.recent[0], length);
    return true;
}

} // namespace

bool set_lzma_properties(Lzma& lzma, uint32_t properties) {
    // The byte is (pb * 5 + lp) * 9 + lc, and ARMv4 cannot divide.
    uint32_t pb = 0;
    uint32_t lp = 0;
    uint32_t lc = properties;
    for (; lc >= 5 * 9; lc -= 5 * 9)
        ++pb;
    for (; lc >= 9; lc -= 9)
        ++lp;
    if (pb > MAX_POSITION_BITS || lc + lp > MAX_LITERAL_CONTEXT_BITS) return false;

    lzma.position_mask = (1U << pb) - 1;
    lzma.literal_shift = 8 - lc;
    lzma.literal_mask = ((1U << (lc + lp)) - 1) << lzma.literal_shift;
    return true;
}

void reset_lzma(Lzma& lzma) {
    lzma.state = 0;
    for (uint32_t& distance : lzma.recent)
        distance = 1;
    Word* pairs = as_words(&lzma.model);
    for (uint32_t i = 0; i < sizeof(Model) / WORD_SIZE; ++i)
        pairs[i] = EVEN_ODDS << 16 | EVEN_ODDS;
}

bool decode_lzma(Lzma& lzma, const uint8_t* packed, uint32_t packed_size,
                 const Dictionary& dictionary, uint32_t size) {
    if (packed_size < RANGE_PREAMBLE_SIZE || packed[0] != 0) return false;
    const uint8_t* const packed_end = packed + packed_size;
    const Limits limits = {pinned(address_of(dictionary.next) - dictionary.filled),
                           address_of(dictionary.next) + size, dictionary.size};
    Run run = {start_range_decoder(packed), dictionary.next, lzma.state};
    if (dictionary.filled == 0 && !decode_first_symbol(run, lzma)) return false;

    while (address_of(run.output) != limits.end) {
        if (run.coder.input > packed_end) return false;
        if (!decode_is_copy(run, lzma))
            decode_literal(run, lzma);
        else if (!decode_copy(run, lzma, limits))
            return false;
    }

    lzma.state = run.state;
    refill(run.coder);
    return run.coder.input == packed_end && run.coder.code == 0;
}

} // namespace xz
