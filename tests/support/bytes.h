// Test data, put together from pieces.
#pragma once

#include "image/pack/outcome.h"

#include <algorithm>
#include <random>

inline Bytes operator+(Bytes left, const Bytes& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// The same every time, and such that an encoder can only store it.
inline Bytes noise(size_t size) {
    Bytes data(size);
    std::generate(data.begin(), data.end(),
                  std::independent_bits_engine<std::mt19937, 8, uint8_t>());
    return data;
}

// The low bits of a number, little-endian.
inline Bytes le16(uint64_t value) {
    return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
}

inline Bytes le32(uint64_t value) {
    return le16(value) + le16(value >> 16);
}

inline Bytes le64(uint64_t value) {
    return le32(value) + le32(value >> 32);
}

// With the terminator.
inline Bytes c_string(const std::string& text) {
    return {text.c_str(), text.c_str() + text.size() + 1};
}
