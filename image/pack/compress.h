#pragma once

#include "image/pack/outcome.h"

using ProgressReport = void (*)(size_t done, size_t total);

// Makes the payload's XZ stream: one block, the ARM branch filter and LZMA2, checked by CRC32.
Outcome compress_kernel(ByteView kernel, ProgressReport report = nullptr);
