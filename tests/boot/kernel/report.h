// The kernel's two jobs: it reports what depends on the boot, for a test or a person to judge, and
// it requires what has to hold after every boot.
#pragma once

#include <cstdint>
#include <span>

struct Hex {
    uint32_t value;
};

void print(const char* text);
void print(uint32_t decimal);
void print(Hex number);
void print(std::span<const uint8_t> bytes);

void start_report_line(const char* name);

template <typename... Parts>
void report(const char* name, Parts... parts) {
    start_report_line(name);
    (print(parts), ...);
    print("\n");
}

// Ends QEMU with the bad verdict, naming the rule that is broken.
[[noreturn]] void fail(const char* rule);

inline void require(bool holds, const char* rule) {
    if (!holds) fail(rule);
}
