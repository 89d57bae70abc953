#include "lib/xz/crc32.h"

#include "lib/xz/words.h"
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

uint32_t divide_byte(uint32_t remainder) {
    return crc32_lookup[remainder & 0xFF] ^ (remainder >> 8);
}

uint32_t divide_word(uint32_t remainder) {
    return divide_byte(divide_byte(divide_byte(divide_byte(remainder))));
}

} // namespace

uint32_t crc32(const uint8_t* bytes, uint32_t size) {
    uint32_t remainder = ~0U;
    for (; size != 0 && misalignment(bytes) != 0; --size)
        remainder = divide_byte(remainder ^ *bytes++);
    for (; size >= WORD_SIZE; size -= WORD_SIZE, bytes += WORD_SIZE)
        remainder = divide_word(remainder ^ *as_words(bytes));
    for (; size != 0; --size)
        remainder = divide_byte(remainder ^ *bytes++);
    return ~remainder;
}

} // namespace xz
