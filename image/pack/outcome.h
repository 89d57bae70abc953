#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

// What a step of the packer made, or one line that says why it made nothing.
struct [[nodiscard]] Outcome {
    Bytes bytes;
    std::string error; // empty on success
};

inline Outcome failure(std::string error) {
    return {{}, std::move(error)};
}

inline bool failed(const Outcome& outcome) {
    return !outcome.error.empty();
}
