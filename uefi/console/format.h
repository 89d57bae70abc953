// A bounded formatter in the manner of snprintf: flags, width, precision, the lengths hh, h, l and
// ll, and the conversions c, d, i, o, p, s, u, x and X.
//
// Only an ll argument has 64 bits, and p takes a 32-bit value. lc and ls take UTF-16 and produce
// UTF-8, never a part of a character. An unknown conversion ends the output.
#pragma once

#include <cstdarg>
#include <cstdint>

// Both return the length of the whole text, whether or not it fitted, and terminate the buffer
// unless its size is 0.
int32_t format_text(char* buffer, uint32_t size, const char* format, ...);
int32_t format_text_va(char* buffer, uint32_t size, const char* format, va_list arguments);
