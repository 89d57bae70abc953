// Addresses are 32-bit numbers; these helpers are where they meet pointers.
#pragma once

#include <cstdint>

template <typename T = void>
T* pointer_to(uint32_t address) {
    return reinterpret_cast<T*>(uintptr_t{address});
}

inline uint32_t address_of(const void* pointer) {
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

// The alignment is a power of two. Rounding up wraps to 0 at the top of the type's range.
template <typename T>
constexpr T round_down(T value, uint32_t alignment) {
    return value & ~T{alignment - 1};
}

template <typename T>
constexpr T round_up(T value, uint32_t alignment) {
    return round_down<T>(value + (alignment - 1), alignment);
}
