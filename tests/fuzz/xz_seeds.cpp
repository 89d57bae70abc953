// Writes the XZ fuzzer's first inputs into a folder.
#include "image/pack/files.h"
#include "tests/fuzz/xz_input.h"
#include "tests/support/support.h"
#include "tests/support/xz_streams.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) try {
    if (argc != 2) throw std::runtime_error("usage: xz_seeds FOLDER");
    const Bytes sample = sample_data(600);
    const Bytes as_stream = {0};
    const Bytes seeds[] = {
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
    for (int number = 0; const Bytes& seed : seeds)
        must(write_file(argv[1] + ("/seed-" + std::to_string(++number)), seed));
} catch (const std::exception& error) {
    fprintf(stderr, "%s\n", error.what());
    return 1;
}
