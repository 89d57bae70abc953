#pragma once

#include "image/pack/outcome.h"

// Links the image's code around an XZ stream. The result is an ELF file with symbols.
Outcome link_image(ByteView stream, uint32_t kernel_size, uint32_t zero_fill_size);

// Turns that ELF file into the bytes that a loader takes.
Outcome flatten_image(ByteView elf);
