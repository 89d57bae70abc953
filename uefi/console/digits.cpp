#include "uefi/console/digits.h"

namespace {

constexpr char LOWER_CASE_BIT = 0x20; // the decimal digits have it already

// Writes exactly four digits. The product divides by 10 exactly for anything below 16,389.
void emit_digit_quad(char* end, uint32_t quad) {
    for (int digit = 0; digit < 3; ++digit) {
        const uint32_t rest = quad * 3277 >> 15;
        *--end = static_cast<char>('0' + quad - 10 * rest);
        quad = rest;
    }
    *--end = static_cast<char>('0' + quad);
}

// Writes the four low digits and returns the rest. The product divides by 10,000 exactly for
// anything below 1,128,869,999; no group exceeds 1,125,520,955.
uint32_t emit_low_digit_quad(char* end, uint32_t group) {
    const auto carry = static_cast<uint32_t>(uint64_t{group} * 879'609'303 >> 43);
    emit_digit_quad(end, group - 10'000 * carry);
    return carry;
}

// Long multiplication in base 10,000 of the value's 16-bit pieces by their weights:
// 2^16 = 6'5536, 2^32 = 42'9496'7296 and 2^48 = 281'4749'7671'0656.
char* emit_decimal(char* end, uint64_t value) {
    const uint32_t a0 = static_cast<uint16_t>(value);
    const uint32_t a1 = static_cast<uint16_t>(value >> 16);
    const uint32_t a2 = static_cast<uint16_t>(value >> 32);
    const uint32_t a3 = static_cast<uint16_t>(value >> 48);

    uint32_t carry = emit_low_digit_quad(end, a0 + 5536 * a1 + 7296 * a2 + 656 * a3);
    carry = emit_low_digit_quad(end - 4, carry + 6 * a1 + 9496 * a2 + 7671 * a3);
    carry = emit_low_digit_quad(end - 8, carry + 42 * a2 + 4749 * a3);
    carry = emit_low_digit_quad(end - 12, carry + 281 * a3);
    emit_digit_quad(end - 16, carry);

    char* first = end - 20;
    while (first != end && *first == '0')
        ++first;
    return first;
}

} // namespace

char* emit_digits(char* end, uint64_t value, uint32_t base, bool upper_case) {
    if (base == 10) return emit_decimal(end, value);

    for (; value != 0; value = base == 8 ? value >> 3 : value >> 4) {
        const char digit = "0123456789ABCDEF"[value & (base - 1)];
        *--end = upper_case ? digit : static_cast<char>(digit | LOWER_CASE_BIT);
    }
    return end;
}
