// Word access to byte buffers.
#pragma once

#include "lib/address.h"

#include <bit>
#include <cstdint>

// load_le32 fixes the byte order while as_words takes the machine's own, so code that mixes the
// two needs them to agree.
static_assert(std::endian::native == std::endian::little);

using Word [[gnu::may_alias]] = uint32_t;
constexpr uint32_t WORD_SIZE = sizeof(Word);

inline uint32_t misalignment(const void* pointer) {
    return address_of(pointer) % WORD_SIZE;
}

inline uint32_t bytes_to_word_boundary(const void* pointer) {
    // Unsigned negation wraps, so an address that ends in 1 gives 3, and an aligned one gives 0
    // rather than 4.
    return -address_of(pointer) % WORD_SIZE;
}

// The bytes must be aligned.
inline Word* as_words(void* bytes) {
    return static_cast<Word*>(bytes);
}

inline const Word* as_words(const void* bytes) {
    return static_cast<const Word*>(bytes);
}

// For bytes of any alignment.
inline uint32_t load_le32(const uint8_t* bytes) {
    return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
           uint32_t{bytes[3]} << 24;
}
