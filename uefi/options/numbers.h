// Numbers in text. No routine here fails: each returns what it could read and says where it
// stopped.
#pragma once

#include <cstdint>

// The base is 8, 10, 16, or 0 to go by a "0x" or "0" in front. There is no sign, and a value that
// is too large wraps. `end` may be null, here and below.
uint64_t string_to_u64(const char* text, const char** end, uint32_t base);

// The same with an optional '-', cut to 32 bits.
int32_t string_to_long(const char* text, const char** end, uint32_t base);

enum IntOption : uint32_t {
    INT_OPTION_NONE = 0,  // no number
    INT_OPTION_LAST = 1,  // a number with neither ',' nor '-' behind it
    INT_OPTION_NEXT = 2,  // a number and a ',', which is consumed
    INT_OPTION_RANGE = 3, // a number before a '-', which is not
};

// Reads one number of a list. `value` may be null.
IntOption read_int_option(const char*& cursor, int32_t* value);

// Reads a list like "1-3,7" into values[1] to values[slots - 1], and their count into values[0].
// With 0 slots it only counts, and still needs values[0]. Returns where it stopped.
const char* read_int_list(const char* text, uint32_t slots, int32_t* values);

// Reads a size like "16M"; the suffixes are K, M, G, T, P and E, in either case.
uint64_t parse_size_with_suffix(const char* text, const char** end);
