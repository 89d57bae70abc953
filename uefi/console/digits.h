// The digits of a 64-bit number, made without a division.
#pragma once

#include <cstdint>

constexpr uint32_t DIGIT_BUFFER_SIZE = 22; // 64 bits in octal

// Writes the digits in base 8, 10 or 16 so that they stop just before `end`, and returns the first.
// There is no leading zero, so 0 has no digits at all.
char* emit_digits(char* end, uint64_t value, uint32_t base, bool upper_case);
