// A single-call decoder for the .xz format: the whole stream and the whole output are flat
// buffers, and the output doubles as the dictionary.
//
// It takes streams whose check is none or CRC32 and whose blocks are LZMA2, alone or behind the ARM
// branch filter. Call xz_fill_crc32_lookup, xz_create_decoder, xz_run_decoder and
// xz_release_decoder, in that order.
//
// From the outside in: container.cpp, lzma2.cpp (chunks), lzma.cpp (symbols), range_decoder.h
// (bits).
#pragma once

#include "lib/linkage.h"

#include <cstdint>

enum XzResult : uint32_t {
    XZ_OK = 0,                // never returned: a single call finishes or fails
    XZ_STREAM_END = 1,        // the stream is decoded and verified
    XZ_UNSUPPORTED_CHECK = 2, // never returned: such a check is an XZ_OPTIONS_ERROR
    XZ_MEM_ERROR = 3,         // never returned: a run allocates nothing
    XZ_MEMLIMIT_ERROR = 4,    // never returned: there is no dictionary to limit
    XZ_FORMAT_ERROR = 5,      // wrong magic bytes
    XZ_OPTIONS_ERROR = 6,     // settings outside the list above
    XZ_DATA_ERROR = 7,        // corrupt, or the input ends before the stream does
    XZ_BUF_ERROR = 8,         // the output is too small
};

struct XzBuffer {
    const uint8_t* input;
    uint32_t input_position;
    uint32_t input_size;
    uint8_t* output;
    uint32_t output_position;
    uint32_t output_size;
};

struct XzDecoder;

// A decoder never takes more than this from heap_alloc.
constexpr uint32_t XZ_MAX_HEAP_USE = 29'720;

extern uint32_t crc32_lookup[256] VIA_OFFSET_TABLE;

void xz_fill_crc32_lookup();

// Returns null, holding nothing, when memory runs out.
XzDecoder* xz_create_decoder();

// Decodes one stream, from the buffer's positions on, and leaves them behind its footer and its
// last unpacked byte. A failure leaves them as they were. Input and output may have any alignment,
// but must not overlap; output_size may reach beyond the address space.
XzResult xz_run_decoder(XzDecoder& decoder, XzBuffer& buffer);

void xz_release_decoder(XzDecoder* decoder);

// The decoder's memory hooks, which its user defines. Blocks are aligned to 4 bytes.
void* heap_alloc(int32_t size);
void heap_free(void* block);
