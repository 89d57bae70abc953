/*
 * Computes CRC-32s from one shared table of byte remainders, which has to be filled first. Short
 * input goes through it a byte at a time. Long input uses it to build three wider tables in the
 * caller's scratch memory, then runs aligned words through those and the ragged ends through the
 * byte loop, handing one running remainder along.
 */
#include "lib/xz/crc32.h"

#include "lib/words.h"
#include "lib/xz/tuning.h"
#include "lib/xz/xz.h"

uint32_t crc32_lookup[256];

void xz_fill_crc32_lookup() {
    constexpr uint32_t POLYNOMIAL = 0xEDB8'8320;
    for (uint32_t byte = 0; byte < 256; ++byte) {
        uint32_t remainder = byte;
        for (int bit = 0; bit < 8; ++bit)
            remainder = (remainder >> 1) ^ (remainder & 1 ? POLYNOMIAL : 0);
        crc32_lookup[byte] = remainder;
    }
}

namespace xz {
namespace {

// Below this size, filling the wide tables takes longer than they save.
constexpr uint32_t MIN_BULK_SIZE = 8192;

uint32_t divide_bytes(uint32_t remainder, const uint8_t* bytes, uint32_t size) {
    for (; size != 0; --size)
        remainder = crc32_lookup[(remainder ^ *bytes++) & 0xFF] ^ (remainder >> 8);
    return remainder;
}

// The division is linear, so only single bits need dividing: every other entry is a sum of two
// earlier ones.
void fill_slice(uint32_t* table, uint32_t size, uint32_t shift) {
    constexpr uint8_t ZEROS[WORD_SIZE] = {};
    table[0] = 0;
    for (uint32_t bit = 1; bit < size; bit *= 2) {
        // Four zero bytes push this bit through a whole word, which gives what it alone adds to
        // the remainder.
        const uint32_t remainder = divide_bytes(bit << shift, ZEROS, WORD_SIZE);
        // With bit at 4, this fills entries 4 to 7 from entries 0 to 3, which are already done.
        for (uint32_t rest = 0; rest < bit; ++rest)
            table[bit + rest] = remainder ^ table[rest];
    }
}

uint32_t divide_words(uint32_t remainder, const Word* words, uint32_t count,
                      WideCrcTables& tables) {
    fill_slice(tables.low, 1 << 11, 0);
    fill_slice(tables.middle, 1 << 11, 11);
    fill_slice(tables.high, 1 << 10, 22);
    const uint32_t* low = pinned(tables.low);
    const uint32_t* middle = pinned(tables.middle);
    const uint32_t* high = pinned(tables.high);
    const uint32_t mask = pinned(0x7FFU);
#pragma GCC unroll 4
    for (; count != 0; --count) {
        const uint32_t word = remainder ^ *words++;
        // The last index needs no mask, since the shift leaves just ten bits.
        remainder = low[word & mask] ^ middle[(word >> 11) & mask] ^ high[word >> 22];
    }
    return remainder;
}

} // namespace

uint32_t crc32(const uint8_t* bytes, uint32_t size) {
    return ~divide_bytes(~0U, bytes, size);
}

uint32_t bulk_crc32(const uint8_t* bytes, uint32_t size, WideCrcTables& scratch) {
    if (size < MIN_BULK_SIZE) return crc32(bytes, size);
    // At most 3, so the subtractions below can't wrap for a size that got this far.
    const uint32_t head = bytes_to_word_boundary(bytes);
    const uint32_t tail = (size - head) % WORD_SIZE;
    uint32_t remainder = divide_bytes(~0U, bytes, head);
    remainder = divide_words(remainder, as_words(bytes + head), (size - head) / WORD_SIZE, scratch);
    return ~divide_bytes(remainder, bytes + (size - tail), tail);
}

} // namespace xz
