// Classes of 8-bit characters.
#pragma once

#include <cstdint>

// 0xa0, Latin-1's no-break space, counts too.
constexpr bool is_white_space(char character) {
    return character == ' ' || (character >= '\t' && character <= '\r') || character == '\xa0';
}

constexpr bool is_decimal_digit(char character) {
    return character >= '0' && character <= '9';
}

constexpr uint32_t NOT_A_DIGIT = 16;

// The value of a hexadecimal digit in either case.
constexpr uint32_t digit_value(char character) {
    if (is_decimal_digit(character)) return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return NOT_A_DIGIT;
}

constexpr char* advance_over_blanks(char* text) {
    while (is_white_space(*text))
        ++text;
    return text;
}
