// Two nudges to the compiler for the hot loops. Neither changes what the code means.
#pragma once

// For functions that share their caller's registers.
#define XZ_INLINE [[gnu::always_inline]] inline

namespace xz {

// Hides where a value came from, so that the compiler keeps it in a register as it is. Left alone,
// it works each nearby address out afresh, or rewrites a loop around an index of its own.
template <typename T>
XZ_INLINE T pinned(T value) {
    asm("" : "+r"(value));
    return value;
}

} // namespace xz
