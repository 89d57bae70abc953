#include "image/pack/compress.h"

#include <algorithm>

#include <lzma.h>

namespace {

constexpr uint32_t DICTIONARY_SIZE = 32 << 20;
constexpr size_t BYTES_BETWEEN_REPORTS = 128 << 10;

lzma_ret start_encoder(lzma_stream& encoder) {
    lzma_options_lzma options{};
    lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
    options.dict_size = DICTIONARY_SIZE;
    // A32 code comes in words, so a byte's place in its word predicts it well.
    options.lc = 2;
    options.lp = 2;
    options.pb = 2;

    const lzma_filter filters[] = {
        {LZMA_FILTER_ARM, nullptr}, {LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    return lzma_stream_encoder(&encoder, filters, LZMA_CHECK_CRC32);
}

Outcome encode(lzma_stream& encoder, ByteView kernel, ProgressReport report) {
    Bytes stream;
    encoder.next_in = kernel.data();

    lzma_ret result = start_encoder(encoder);
    while (result == LZMA_OK) {
        uint8_t piece[0x10000];
        const size_t left = kernel.size() - encoder.total_in;
        encoder.avail_in = std::min(left, BYTES_BETWEEN_REPORTS);
        encoder.next_out = piece;
        encoder.avail_out = sizeof piece;
        result = lzma_code(&encoder, left == 0 ? LZMA_FINISH : LZMA_RUN);
        stream.insert(stream.end(), piece, encoder.next_out);
        if (report != nullptr) report(encoder.total_in, kernel.size());
    }

    if (result == LZMA_STREAM_END) return {std::move(stream), {}};
    if (result == LZMA_MEM_ERROR) return failure("cannot compress the kernel: out of memory");
    return failure("cannot compress the kernel: liblzma error " + std::to_string(result));
}

} // namespace

Outcome compress_kernel(ByteView kernel, ProgressReport report) {
    lzma_stream encoder = LZMA_STREAM_INIT;
    Outcome outcome = encode(encoder, kernel, report);
    lzma_end(&encoder);
    return outcome;
}
