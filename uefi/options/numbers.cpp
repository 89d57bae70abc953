#include "uefi/options/numbers.h"

#include "lib/characters.h"

#include <algorithm>

namespace {

bool has_hex_prefix(const char* text) {
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

uint32_t guess_base(const char* text) {
    if (has_hex_prefix(text) && digit_value(text[2]) != NOT_A_DIGIT) return 16;
    return text[0] == '0' ? 8 : 10;
}

uint32_t suffix_shift(char suffix) {
    for (uint32_t index = 0; index < 6; ++index)
        if (suffix == "KMGTPE"[index] || suffix == "kmgtpe"[index]) return 10 * (index + 1);
    return 0;
}

} // namespace

uint64_t string_to_u64(const char* text, const char** end, uint32_t base) {
    if (base == 0) base = guess_base(text);
    if (base == 16 && has_hex_prefix(text)) text += 2;

    uint64_t value = 0;
    for (; digit_value(*text) < base; ++text)
        value = value * base + digit_value(*text);
    if (end != nullptr) *end = text;
    return value;
}

int32_t string_to_long(const char* text, const char** end, uint32_t base) {
    return static_cast<int32_t>(*text == '-' ? -string_to_u64(text + 1, end, base)
                                             : string_to_u64(text, end, base));
}

IntOption read_int_option(const char*& cursor, int32_t* value) {
    if (cursor == nullptr || *cursor == '\0') return INT_OPTION_NONE;

    const char* const digits = *cursor == '-' ? cursor + 1 : cursor;
    const int32_t number = string_to_long(cursor, &cursor, 0);
    if (value != nullptr) *value = number;

    if (cursor == digits) return INT_OPTION_NONE;
    if (*cursor == '-') return INT_OPTION_RANGE;
    if (*cursor != ',') return INT_OPTION_LAST;
    ++cursor;
    return INT_OPTION_NEXT;
}

const char* read_int_list(const char* text, uint32_t slots, int32_t* values) {
    const bool only_counts = slots == 0;
    uint32_t count = 0;
    while (only_counts || count < slots - 1) {
        int32_t* const value = only_counts ? values : values + 1 + count;
        const IntOption kind = read_int_option(text, value);
        if (kind == INT_OPTION_NONE) break;
        if (kind != INT_OPTION_RANGE) {
            ++count;
            if (kind == INT_OPTION_LAST) break;
            continue;
        }

        // Take the range up to its upper bound, which the next pass reads as a number of its own.
        const int32_t upper = string_to_long(++text, nullptr, 0);
        if (upper < *value) break;
        uint32_t length = static_cast<uint32_t>(upper) - static_cast<uint32_t>(*value);
        if (!only_counts) {
            length = std::min(length, slots - 1 - count);
            for (uint32_t index = 1; index < length; ++index)
                value[index] = value[index - 1] + 1;
        }
        count += length;
    }
    values[0] = static_cast<int32_t>(count);
    return text;
}

uint64_t parse_size_with_suffix(const char* text, const char** end) {
    const uint64_t value = string_to_u64(text, &text, 0);
    const uint32_t shift = suffix_shift(*text);
    if (end != nullptr) *end = shift == 0 ? text : text + 1;
    return value << shift;
}
