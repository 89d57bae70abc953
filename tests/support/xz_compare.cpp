/*
 * Runs the project's XZ decoder on a stream and judges it by what liblzma makes of the same bytes.
 * compare_with_liblzma lets liblzma decode first, because its verdict and the unpacked size decide
 * how much room run_xz gives and whether the decoder learns where that ends. The heap hooks keep
 * their count in xz_heap, where a lower limit makes allocations fail.
 */
#include "tests/support/xz_compare.h"

#include "tests/support/xz_streams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <sanitizer/asan_interface.h>

XzHeap xz_heap;

// Dirty, and aligned no better than it has to be: the size goes in front.
void* heap_alloc(int32_t size) {
    // The count leaves out the size field in front, so the limit applies to what the decoder
    // itself asks for.
    if (xz_heap.used + size > xz_heap.limit) return nullptr;
    xz_heap.used += size;
    auto* start = static_cast<int32_t*>(malloc(sizeof size + size));
    *start = size;
    return memset(start + 1, 0xA5, size);
}

void heap_free(void* block) {
    int32_t* start = static_cast<int32_t*>(block) - 1;
    xz_heap.used -= *start;
    free(start);
}

XzRun run_xz(ByteView stream, size_t room, bool unlimited, uint32_t skew) {
    // With a skew of 6, binary 0110, the input starts at 2 and the output at 1.
    const uint32_t input_start = skew % 4;
    const uint32_t output_start = skew / 4 % 4;
    Bytes input(input_start + stream.size());
    std::ranges::copy(stream, input.begin() + input_start);
    const auto input_size = static_cast<uint32_t>(input.size());

    // One area serves every run; a fresh one each time would take most of the fuzzer's time.
    constexpr size_t MARGIN = 4096;
    static Bytes area(MAX_UNPACKED_SIZE + 2 * MARGIN, 0xA5);
    const auto output_size = static_cast<uint32_t>(output_start + room);
    uint8_t* output = area.data();
    // An unlimited decoder is told of no end, so it is this poison that reveals a write past the
    // room.
    ASAN_POISON_MEMORY_REGION(output + output_size, MARGIN);

    XzBuffer buffer = {input.data(), input_start,  input_size,
                       output,       output_start, unlimited ? UINT32_MAX : output_size};
    xz_fill_crc32_lookup();
    XzDecoder* decoder = xz_create_decoder();
    if (decoder == nullptr) throw std::runtime_error("the decoder wants too much memory");
    const XzResult result = xz_run_decoder(*decoder, buffer);
    xz_release_decoder(decoder);

    ASAN_UNPOISON_MEMORY_REGION(output + output_size, MARGIN);
    XzRun run = {result, Bytes(output + output_start, output + buffer.output_position),
                 buffer.input_position - input_start};
    // Only what was written needs the fill again. The next run then finds 0xA5 and not old output
    // that could pass for its own.
    std::fill_n(output, buffer.output_position, 0xA5);
    return run;
}

XzComparison compare_with_liblzma(ByteView stream, uint32_t skew) {
    static Bytes data(MAX_UNPACKED_SIZE);
    uint64_t memory_limit = UINT64_MAX;
    size_t input_used = 0;
    size_t size = 0;
    const bool good =
        lzma_stream_buffer_decode(&memory_limit, 0, &LAZY_ALLOCATOR, stream.data(), &input_used,
                                  stream.size(), data.data(), &size, data.size()) == LZMA_OK;

    const XzRun ours = run_xz(stream, good ? size : data.size(), good, skew);
    const bool accepted = ours.result == XZ_STREAM_END;
    // Which error we give doesn't matter here, only that we don't accept.
    if (!good) return {ours, accepted ? "liblzma refuses what we accept" : ""};
    if (!has_supported_settings(stream))
        return {ours, ours.result == XZ_OPTIONS_ERROR ? "" : "we miss an unsupported setting"};
    if (!accepted) return {ours, "we refuse what liblzma accepts"};
    if (ours.input_used != input_used) return {ours, "we stop elsewhere than liblzma"};
    return {ours,
            std::ranges::equal(ours.data, ByteView(data).first(size)) ? "" : "the bytes differ"};
}
