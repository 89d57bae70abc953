// Our decoder against liblzma. An input's first byte says what the rest is.
#include "tests/fuzz/xz_input.h"
#include "tests/support/xz_compare.h"
#include "tests/support/xz_streams.h"

#include <cstdio>

namespace {

// A mutated range code almost never ends as it must, so good chunks with new symbols in them have
// to come from the encoder. Two bytes choose its settings, and the rest is the data.
Bytes encode(ByteView input) {
    if (input.size() < 2) return {};
    XzSettings settings = {.dictionary_size = 1 << 14};
    settings.lc = input[0] % 5;
    settings.lp = input[0] / 5 % (5 - settings.lc);
    settings.pb = input[0] / 25 % 5;
    settings.branch_filter = input[1] & 1;
    if (!settings.branch_filter) settings.between = LZMA_SYNC_FLUSH;
    if (input[1] & 2) settings.piece_size = 100 + input[1];
    Bytes stream = encode_xz(input.subspan(2), settings);

    // The header of the first block now claims a dictionary of 4 KiB, which its matches may exceed.
    const XzMap map = map_xz(stream);
    if ((input[1] & 4) && !map.blocks.empty())
        stream[map.blocks[0].header + (settings.branch_filter ? 6 : 4)] = 0;
    return stream;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t mode = data[0];
    const ByteView rest(data + 1, size - 1);
    Bytes stream = mode & ENCODE_FIRST ? encode(rest) : Bytes(rest.begin(), rest.end());
    if (!(mode & LEAVE_CHECKSUMS)) repair_xz(stream);

    const std::string disagreement = compare_with_liblzma(stream, mode & SKEW_BITS).disagreement;
    if (disagreement.empty()) return 0;
    fprintf(stderr, "%s\n", disagreement.c_str());
    abort();
}
