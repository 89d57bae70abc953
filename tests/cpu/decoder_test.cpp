// The decoder as the image has it, with its assembly and its 32-bit pointers.
#include "tests/cpu/processor_classes.h"

#include "tests/support/xz_streams.h"

namespace {

// Our own memory is the image, its stack and its heap. Beyond that the decoder may read its input
// and what it has written, and write its output.
void expect_accesses_within(const Board& board, Range input, Range output) {
    const Range own{board.base, board.image.heap_end()};
    Range written{output.start, 0};
    for (const auto& [kind, first, size] : board.trace) {
        const uint32_t last = first + size - 1;
        if (kind == Event::STORE && output.contains(last))
            written.size = std::max(written.size, last - output.start + 1);

        const auto lies_in = [start = first, last](Range range) {
            return range.contains(start) && range.contains(last);
        };
        ASSERT_TRUE(lies_in(own) || lies_in(written) || (kind == Event::LOAD && lies_in(input)))
            << Event{kind, first, size};
    }
}

// The input starts `skew` bytes past a word boundary, and the output ends `gap` bytes below the top
// of the address space.
void expect_unpacked(const Bytes& data, const XzSettings& settings, uint32_t skew, uint32_t gap) {
    const Bytes stream = encode_xz(data, settings);
    const auto size = static_cast<uint32_t>(data.size());
    const Range input{RAM_BASE + MIB + skew, static_cast<uint32_t>(stream.size())};
    const Range output{-gap - size, size};

    Board board({.processor = member_of(ARMV4_CLASS)});
    board.memory.write(input.start, stream);
    board.run_to("xz_decompress_buffer");
    board.set_reg(0, input.start);
    board.set_reg(1, input.size);
    board.set_reg(2, output.start);
    board.trace.clear();
    board.run_to(board.reg(LR));

    EXPECT_EQ(board.reg(0), 0U);
    EXPECT_TRUE(board.memory.read(output) == data);
    expect_accesses_within(board, input, output);
}

TEST(Decoder, UnpacksEverySymbolAtEveryAlignment) {
    // The zeros drive probabilities to their limits, and the noise is stored.
    const Bytes data = noise(70'000) + sample_data(150'000) + Bytes(100'000);
    const XzSettings settings[] = {{},
                                   {.lc = 4, .lp = 0, .pb = 0},
                                   {.lc = 0, .lp = 4, .pb = 4},
                                   {.lc = 3, .lp = 0, .pb = 1, .piece_size = 90'001}};
    for (uint32_t row = 0; row < std::size(settings); ++row) {
        SCOPED_TRACE(row);
        expect_unpacked(data, settings[row], 3 * row % 4, row);
    }
}

TEST(Decoder, EndsAtTheTopOfTheAddressSpaceOnAnySymbol) {
    const Bytes text = sample_data(1001);
    for (const Bytes& data : {text + noise(3), text + Bytes(9), text + Bytes(99), noise(1001)})
        expect_unpacked(data, {}, 1, 0);
}

} // namespace
