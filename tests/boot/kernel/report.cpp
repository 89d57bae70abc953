/*
 * Writes the report to the host as text. The overloads of print come down to write_text calls, and
 * fail closes the report with the bad verdict before it ends QEMU.
 */
#include "tests/boot/kernel/report.h"

#include "tests/boot/protocol.h"
#include "tests/boot/semihosting.h"

#include <cstring>

namespace {

constexpr size_t NAME_WIDTH = 16;

void print_digit(uint32_t digit) {
    const char text[] = {"0123456789abcdef"[digit], '\0'};
    print(text);
}

// Highest digit first: 0x2a with two digits is shifted by 4 and then by 0.
void print_hex(uint32_t value, int digits) {
    while (digits-- > 0)
        print_digit(value >> 4 * digits & 0xf);
}

} // namespace

void print(const char* text) {
    call_host(HostCall::write_text, text);
}

// The recursion prints the leading digits first: 207 goes through 20 and 2. Zero still gives one
// digit.
void print(uint32_t decimal) {
    if (decimal >= 10) print(decimal / 10);
    print_digit(decimal % 10);
}

void print(Hex number) {
    print("0x");
    print_hex(number.value, 8);
}

void print(std::span<const uint8_t> bytes) {
    for (const uint8_t byte : bytes)
        print_hex(byte, 2);
}

void start_report_line(const char* name) {
    print(REPORT_PREFIX);
    print(name);
    // A name of 16 or more characters gets no blanks.
    for (size_t width = strlen(name); width < NAME_WIDTH; ++width)
        print(" ");
    print(REPORT_SEPARATOR);
}

void fail(const char* rule) {
    report("verdict", "FAILED, expected that ", rule);
    end_qemu(VERDICT_FAILED);
}

// The hooks of the routines that the kernel borrows from lib/.
extern "C" [[noreturn]] void report_division_by_zero() {
    fail("no divisor is 0");
}

extern "C" [[noreturn]] void report_stack_guard_failure() {
    fail("libfdt's stack guard stays intact");
}
