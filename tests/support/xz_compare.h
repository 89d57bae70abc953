// Our decoder beside liblzma, on the host. This also defines the decoder's heap hooks.
#pragma once

#include "image/pack/outcome.h"
#include "lib/xz/xz.h"

struct XzRun {
    XzResult result;
    Bytes data;
    size_t input_used;
};

// Runs our decoder in buffers that end where the stream and the `room` do, so that ASan sees any
// overrun. With `unlimited`, the decoder isn't told where the room ends, as in the image. The two
// lowest pairs of bits in `skew` misalign the input and the output.
XzRun run_xz(ByteView stream, size_t room, bool unlimited = false, uint32_t skew = 0);

struct XzComparison {
    XzRun ours;
    std::string disagreement; // empty if there is none
};

// What we accept, liblzma has to accept with the same bytes; what it accepts within our settings,
// we have to.
XzComparison compare_with_liblzma(ByteView stream, uint32_t skew = 0);

struct XzHeap {
    size_t limit = XZ_MAX_HEAP_USE;
    size_t used = 0;
};
extern XzHeap xz_heap;
