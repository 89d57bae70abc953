#include "lib/xz/copy.h"

#include "lib/words.h"

namespace xz {
namespace {

void copy_bytes(uint8_t*& target, const uint8_t*& source, uint32_t size) {
    for (; size != 0; --size)
        *target++ = *source++;
}

void copy_words(Word* target, const Word* source, uint32_t count) {
#pragma GCC unroll 4
    for (; count != 0; --count)
        *target++ = *source++;
}

// For a misaligned source: each word is spliced from two of the source's. This reads nothing below
// the first byte, but on to the end of the word that holds the last.
void splice_words(Word* target, const uint8_t* source, uint32_t count) {
    const uint32_t skew = 8 * misalignment(source);
    const Word* words = as_words(source + bytes_to_word_boundary(source));
    uint32_t low = load_le32(source) << skew;
#pragma GCC unroll 4
    for (; count != 0; --count) {
        const uint32_t high = *words++;
        *target++ = low >> skew | high << (32 - skew);
        low = high;
    }
}

} // namespace

void copy_forward(uint8_t* target, const uint8_t* source, uint32_t size) {
    if (size >= 3 * WORD_SIZE) {
        const uint32_t head = bytes_to_word_boundary(target);
        copy_bytes(target, source, head);
        // The last word read has to lie wholly inside the source.
        const uint32_t count = (size - head - bytes_to_word_boundary(source)) / WORD_SIZE;
        if (misalignment(source) == 0)
            copy_words(as_words(target), as_words(source), count);
        else
            splice_words(as_words(target), source, count);
        target += count * WORD_SIZE;
        source += count * WORD_SIZE;
        size -= head + count * WORD_SIZE;
    }
    copy_bytes(target, source, size);
}

void copy_long_match(uint8_t* target, uint32_t distance, uint32_t length) {
    const uint8_t* source = target - distance;
    // A short pattern repeats at twice its distance too, once it has been written twice.
    for (; distance < MIN_COPY_DISTANCE; distance *= 2) {
        copy_bytes(target, source, distance);
        source -= distance;
        length -= distance;
    }
    copy_forward(target, source, length);
}

} // namespace xz
