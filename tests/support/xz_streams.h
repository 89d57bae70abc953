// XZ streams to try the decoder on: made by liblzma, and mapped so that a test can damage them.
#pragma once

#include "tests/support/bytes.h"

#include <lzma.h>

// Data for which an encoder needs every kind of symbol, with lengths and distances of every class,
// and with BL instructions for the branch filter.
Bytes sample_data(size_t size, uint32_t seed = 1);

struct XzSettings {
    uint32_t lc = 2;
    uint32_t lp = 2;
    uint32_t pb = 2;
    uint32_t dictionary_size = 1 << 20;
    bool branch_filter = true;
    lzma_check check = LZMA_CHECK_CRC32;
    size_t piece_size = SIZE_MAX;          // the data goes in by pieces,
    lzma_action between = LZMA_FULL_FLUSH; // each a block, or with LZMA_SYNC_FLUSH a chunk
};

lzma_options_lzma lzma_options_of(const XzSettings& settings);
Bytes encode_xz(ByteView data, const XzSettings& settings = {});

// Offsets into a stream. Those of a damaged one can lie beyond its end.
struct XzBlockMap {
    size_t header;
    std::vector<size_t> chunks; // the last is the end marker
    size_t check;
};

struct XzMap {
    std::vector<XzBlockMap> blocks;
    size_t index;
    size_t footer;
};

XzMap map_xz(ByteView stream);

// Makes every CRC-32 that can be found right again, so that damage gets past them.
void repair_xz(Bytes& stream);

// For a stream that liblzma accepts: are its settings ones that our decoder has to take?
bool has_supported_settings(ByteView stream);

// Spares liblzma's decoders the cost of the huge dictionary that a damaged header can ask for.
extern const lzma_allocator LAZY_ALLOCATOR;

// No stream in the tests unpacks to more.
constexpr size_t MAX_UNPACKED_SIZE = 3 << 20;
