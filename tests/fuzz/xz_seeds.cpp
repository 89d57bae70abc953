#include "tests/fuzz/seeds.h"
#include "tests/fuzz/xz_input.h"
#include "tests/support/xz_streams.h"

std::vector<Bytes> make_seeds() {
    const Bytes sample = sample_data(600);
    const Bytes as_stream = {0};
    return {
        as_stream + encode_xz({}),
        as_stream + encode_xz(noise(40)),
        as_stream + encode_xz(sample),
        as_stream + encode_xz(sample_data(9000), {.lc = 0, .lp = 4, .pb = 4}),
        as_stream + encode_xz(sample, {.check = LZMA_CHECK_NONE, .piece_size = 251}),
        as_stream +
            encode_xz(noise(100) + sample + noise(400),
                      {.branch_filter = false, .piece_size = 100, .between = LZMA_SYNC_FLUSH}),
        as_stream + encode_xz(noise(40), {.check = LZMA_CHECK_CRC64}),
        Bytes{ENCODE_FIRST, 62, 1} + sample,
        Bytes{ENCODE_FIRST, 3, 2} + sample,
        Bytes{ENCODE_FIRST, 0, 4} + noise(50) + Bytes(4046) + noise(50), // at the dictionary's edge
    };
}
