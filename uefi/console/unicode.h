// The firmware speaks UTF-16; inside the stub all text is UTF-8.
#pragma once

#include <cstdint>

constexpr char32_t HIGH_SURROGATES = 0xd800;
constexpr char32_t LOW_SURROGATES = 0xdc00;
constexpr uint32_t SURROGATE_BITS = 10;
constexpr char32_t SURROGATE_MASK = (1 << SURROGATE_BITS) - 1;
constexpr char32_t REPLACEMENT_CHARACTER = 0xfffd;
constexpr char32_t FIRST_PAIRED_CHARACTER = 0x10000;
constexpr char32_t LAST_CHARACTER = 0x10ffff;

constexpr uint32_t LONGEST_UTF8_SIZE = 4;
constexpr uint32_t CONTINUATION_BITS = 6;
constexpr uint32_t CONTINUATION_MASK = (1 << CONTINUATION_BITS) - 1;
constexpr uint32_t CONTINUATION_MARK = 0x80;

constexpr bool is_high_surrogate(char32_t unit) {
    return (unit & ~SURROGATE_MASK) == HIGH_SURROGATES;
}

constexpr bool is_low_surrogate(char32_t unit) {
    return (unit & ~SURROGATE_MASK) == LOW_SURROGATES;
}

constexpr bool is_surrogate(char32_t unit) {
    return is_high_surrogate(unit) || is_low_surrogate(unit);
}

constexpr uint32_t utf8_size(char32_t character) {
    if (character < 0x80) return 1;
    if (character < 0x800) return 2;
    return character < FIRST_PAIRED_CHARACTER ? 3 : 4;
}

// Takes one character off UTF-16 text. It looks at a second unit only behind a high surrogate.
constexpr char32_t take_utf16_character(const char16_t*& text) {
    const char32_t unit = *text++;
    if (!is_surrogate(unit)) return unit;
    if (!is_high_surrogate(unit) || !is_low_surrogate(*text)) return REPLACEMENT_CHARACTER;
    return FIRST_PAIRED_CHARACTER +
           ((unit & SURROGATE_MASK) << SURROGATE_BITS | (*text++ & SURROGATE_MASK));
}
