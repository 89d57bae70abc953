// LZMA2: a block's data as a run of chunks, each stored or LZMA, with resets between them.
#pragma once

#include "lib/xz/lzma.h"
#include "lib/xz/reader.h"
#include "lib/xz/xz.h"

#include <cstdint>

namespace xz {

// Room is a count and never an end pointer, which could lie beyond the address space.
struct Output {
    uint8_t* next;
    uint32_t room;
};

// Decodes chunks up to and including the end marker. Returns XZ_OK or the failure.
XzResult decode_lzma2(Lzma& lzma, uint32_t dictionary_size, Reader& input, Output& output);

// Steps over chunks that decode_lzma2 has accepted, and returns how many bytes they unpack to.
uint32_t skip_lzma2(Reader& input);

} // namespace xz
