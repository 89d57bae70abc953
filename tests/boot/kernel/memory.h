// Reading the records that the kernel is handed. It goes by their published offsets and not by the
// stub's declarations of them, so a mistake in one of those cannot hide here.
#pragma once

#include "lib/address.h"

#include <cstring>
#include <span>

// At any alignment.
template <typename T = uint32_t>
T read(uint32_t address) {
    T value;
    memcpy(&value, pointer_to(address), sizeof value);
    return value;
}

inline std::span<const uint8_t> bytes_at(uint32_t address, uint32_t size) {
    return {pointer_to<const uint8_t>(address), size};
}
