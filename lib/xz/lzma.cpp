#include "lib/xz/lzma.h"

#include "lib/xz/words.h"

namespace xz {
namespace {

// The state sums up the last few symbols. In the first seven, the last one was a literal.
constexpr uint32_t LITERAL_STATES = 7;
constexpr uint8_t STATE_AFTER_LITERAL[STATES] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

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

// Right after a copy, the byte that would have continued it guides the literal, for as long as
// their bits agree.
XZ_INLINE uint32_t decode_guided_literal(RangeDecoder& coder, LiteralModel& model, uint32_t guide) {
    uint32_t literal = 0;
    bool agrees = true;
    for (uint32_t bit = 8; bit-- != 0;) {
        Probability& node = agrees ? model.guided[(0x100 | guide) >> bit]
                                   : model.plain_tree[literal + (1 << bit) - 1];
        if (decode_bit(coder, node)) literal += 1 << bit;
        agrees = (literal ^ guide) >> bit == 0;
    }
    return literal;
}

XZ_INLINE uint32_t decode_length(RangeDecoder& coder, LengthModel& model, uint32_t position) {
    if (!decode_bit(coder, model.beyond_short))
        return MIN_LENGTH + decode_tree(coder, model.short_tree[position]);
    if (!decode_bit(coder, model.beyond_medium))
        return MIN_LENGTH + 8 + decode_tree(coder, model.medium_tree[position]);
    return MIN_LENGTH + 16 + decode_tree(coder, model.long_tree);
}

// Returns the distance less one. Its slot gives its top two bits and how many follow them.
XZ_INLINE uint32_t decode_distance(RangeDecoder& coder, DistanceModel& model, uint32_t length) {
    constexpr uint32_t MAX_NEAR_BITS = 5;
    constexpr uint32_t ALIGN_BITS = 4;
    const uint32_t by_length = length - MIN_LENGTH < 3 ? length - MIN_LENGTH : 3;
    const uint32_t slot = decode_tree(coder, model.slot_tree[by_length]);
    if (slot < 4) return slot;

    const uint32_t top = 2 | (slot & 1);
    const uint32_t count = slot / 2 - 1;
    if (count <= MAX_NEAR_BITS) {
        const uint32_t first = top << count;
        return first + decode_reverse_tree<MAX_NEAR_BITS>(coder, &model.near_trees[first], count);
    }
    const uint32_t high = append_direct_bits(coder, top, count - ALIGN_BITS);
    return (high << ALIGN_BITS) + decode_reverse_tree<ALIGN_BITS>(coder, model.align_tree);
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
    Word* pairs = reinterpret_cast<Word*>(&lzma.model);
    for (uint32_t i = 0; i < sizeof(Model) / WORD_SIZE; ++i)
        pairs[i] = EVEN_ODDS << 16 | EVEN_ODDS;
}

bool decode_lzma(Lzma& lzma, const uint8_t* packed, uint32_t packed_size,
                 const Dictionary& dictionary, uint32_t size) {
    if (packed_size < RANGE_PREAMBLE_SIZE || packed[0] != 0) return false;
    RangeDecoder coder = start_range_decoder(packed);
    const uint8_t* const packed_end = packed + packed_size;
    uint8_t* output = dictionary.next;
    const uint8_t* const start = output - dictionary.filled;
    const uint8_t* const end = output + size;
    Model& model = lzma.model;
    uint32_t state = lzma.state;
    uint32_t previous = output == start ? 0 : output[-1];

    while (output != end) {
        if (coder.input > packed_end) return false;
        // The format counts positions from the last dictionary reset. Addresses do as well: they
        // only number the same contexts differently, and those all start out alike.
        const uint32_t address = low_address_bits(output);
        const uint32_t position = address & lzma.position_mask;
        KindModel& kind = model.kind[state];

        if (!decode_bit(coder, kind.is_copy[position])) {
            LiteralModel& literal =
                model
                    .literal[((address << 8 | previous) & lzma.literal_mask) >> lzma.literal_shift];
            previous = state < LITERAL_STATES
                           ? decode_tree(coder, literal.plain_tree)
                           : decode_guided_literal(coder, literal, *(output - lzma.recent[0]));
            *output++ = static_cast<uint8_t>(previous);
            state = STATE_AFTER_LITERAL[state];
            continue;
        }

        uint32_t* recent = lzma.recent;
        uint32_t length = 1;
        if (!decode_bit(coder, kind.is_repeat)) {
            state = state_after_match(state);
            length = decode_length(coder, model.match_length, position);
            const uint32_t gap = decode_distance(coder, model.distance, length);
            if (gap >= dictionary.size) return false;
            recent[3] = recent[2];
            recent[2] = recent[1];
            recent[1] = recent[0];
            recent[0] = gap + 1;
        } else {
            bool is_long = true;
            if (!decode_bit(coder, kind.skips_first)) {
                is_long = decode_bit(coder, kind.is_long[position]);
            } else {
                uint32_t distance = recent[1];
                if (decode_bit(coder, kind.skips_second)) {
                    distance = recent[2];
                    if (decode_bit(coder, kind.skips_third)) {
                        distance = recent[3];
                        recent[3] = recent[2];
                    }
                    recent[2] = recent[1];
                }
                recent[1] = recent[0];
                recent[0] = distance;
            }
            state = is_long ? state_after_repeat(state) : state_after_repeated_byte(state);
            if (is_long) length = decode_length(coder, model.repeat_length, position);
        }

        if (recent[0] > address - low_address_bits(start)) return false;
        if (length > low_address_bits(end) - address) return false;
        const uint8_t* source = output - recent[0];
        do {
            previous = *source++;
            *output++ = static_cast<uint8_t>(previous);
        } while (--length != 0);
    }

    lzma.state = state;
    refill(coder);
    return coder.input == packed_end && coder.code == 0;
}

} // namespace xz
