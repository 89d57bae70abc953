// What the test programs and the host agree on.
#pragma once

#include <cstdint>
#include <span>

// QEMU's exit status. Neither QEMU itself nor any firmware ends with one of these.
constexpr int VERDICT_PASSED = 42;
constexpr int VERDICT_FAILED = 43;

// The kernel's report is lines of "kernel: NAME = VALUE", with blanks to line the values up.
constexpr char REPORT_PREFIX[] = "kernel: ";
constexpr char REPORT_SEPARATOR[] = " = ";

// The word at this offset of the kernel is its size. Whoever pads the kernel updates it.
constexpr uint32_t KERNEL_SIZE_OFFSET = 4;

// FNV-1a.
inline uint32_t checksum(std::span<const uint8_t> bytes) {
    uint32_t hash = 0x811c9dc5;
    for (const uint8_t byte : bytes)
        hash = (hash ^ byte) * 0x01000193;
    return hash;
}
