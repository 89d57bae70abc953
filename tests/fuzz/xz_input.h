// The bits of the first byte of the XZ fuzzer's inputs.
#pragma once

#include <cstdint>

constexpr uint8_t SKEW_BITS = 0x0F;
constexpr uint8_t LEAVE_CHECKSUMS = 0x10;
constexpr uint8_t ENCODE_FIRST = 0x20;
