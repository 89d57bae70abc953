// Unsigned division for processors without the instruction, under the names that the compiler calls
// (Run-time ABI for the Arm Architecture).
#include <cstdint>

extern "C" {

// The one hook of these routines, which their user defines.
[[noreturn]] void report_division_by_zero();

// The quotient comes back in r0 and the remainder in r1.
uint64_t __aeabi_uidivmod(uint32_t dividend, uint32_t divisor) {
    if (divisor == 0) report_division_by_zero();

    uint32_t quotient = 0;
    for (int bit = 31; bit >= 0; --bit) {
        if (dividend >> bit >= divisor) {
            dividend -= divisor << bit;
            quotient |= 1U << bit;
        }
    }
    return uint64_t{dividend} << 32 | quotient;
}

uint32_t __aeabi_uidiv(uint32_t dividend, uint32_t divisor) {
    return static_cast<uint32_t>(__aeabi_uidivmod(dividend, divisor));
}
}
