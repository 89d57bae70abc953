// Images around small kernels, with their symbols.
#pragma once

#include "tests/support/support.h"

// Odd, so that the kernel ends inside a word and a cache line.
constexpr uint32_t KERNEL_SIZE = 3001;

// Enough for the decoder to take the word-wise paths that it keeps for bulk.
constexpr uint32_t BULK_KERNEL_SIZE = 20'001;

struct Image {
    Bytes file;
    Bytes kernel;
    uint32_t kernel_size; // as the size word gives it
    Symbols symbols;

    // Offsets from the image's first byte.
    uint32_t offset_of(const std::string& symbol) const;
    uint32_t data_start() const;
    uint32_t file_end() const;
    uint32_t zero_data_end() const;
    uint32_t stack_top() const;
    uint32_t heap_end() const;
};

// An image around any stream, whose size word may claim any size.
Image link_around(ByteView stream, Bytes kernel, uint32_t kernel_size);

// What the packer makes of sample_data(size).
const Image& packed_image(uint32_t size = KERNEL_SIZE);
