// The unpack step as compiled for ARM, and the messages with which the wrapper halts.
#include "tests/cpu/harness/board.h"

#include "image/pack/compress.h"
#include "tests/support/support.h"
#include "tests/support/xz_streams.h"

namespace {

const std::string CORRUPT = "XZ-compressed data is corrupt";

Texts unpack_fails_with(const std::string& message) {
    Texts texts = halt_texts(message);
    texts.insert(texts.begin(), "Uncompressing Varnox...");
    return texts;
}

// A valid stream, with a check that the decoder doesn't have.
Bytes checked_by_sha256(ByteView kernel) {
    Bytes stream(lzma_stream_buffer_bound(kernel.size()));
    size_t size = 0;
    EXPECT_EQ(lzma_easy_buffer_encode(0, LZMA_CHECK_SHA256, nullptr, kernel.data(), kernel.size(),
                                      stream.data(), &size, stream.size()),
              LZMA_OK);
    stream.resize(size);
    return stream;
}

TEST(Unpack, SaysWhatItDoes) {
    Board board;
    for (const char* text : {"Uncompressing Varnox...", " done, booting the kernel.\n"}) {
        board.run_to("write_console_text");
        EXPECT_EQ(board.memory.read_text(board.reg(0)), text);
        board.run_to(board.reg(LR));
    }
    EXPECT_EQ(board.memory.read_word(board.at("unpack_destination")), DESTINATION);
    EXPECT_EQ(board.memory.read_word(board.at("boot_machine_type")), MACHINE_TYPE);
    EXPECT_EQ(board.memory.read_word(board.at("heap_live_count")), 0U);
}

// A stream is a whole number of words, so only bytes behind it can move the size word.
TEST(Unpack, ReadsTheSizeWordAtEachAlignment) {
    const Bytes kernel = sample_data(KERNEL_SIZE);
    Bytes stream = must(compress_kernel(kernel));
    for (int padding = 0; padding < 4; ++padding, stream.push_back(0xff)) {
        const Image image = link_around(stream, kernel, KERNEL_SIZE);
        Board board({.image = image, .address = RAM_BASE});
        board.follow_self_copy();
        board.expect_kernel_entry();
    }
}

// The stream starts wherever the read-only data ends, so any change to the code may move it.
TEST(Unpack, ReadsTheStreamAtEachAlignment) {
    const Bytes compressible = sample_data(BULK_KERNEL_SIZE);
    const Bytes only_stored = noise(KERNEL_SIZE);
    for (const Bytes& kernel : {compressible, only_stored}) {
        const Bytes stream = must(compress_kernel(kernel));
        const Range output{DESTINATION, static_cast<uint32_t>(kernel.size())};
        for (uint32_t input = RAM_BASE + MIB; input < RAM_BASE + MIB + 4; ++input) {
            SCOPED_TRACE(std::to_string(output.size) + " bytes from a stream at " + hex(input));
            Board board;
            board.memory.write(input, stream);

            board.run_to("xz_decompress_buffer");
            board.set_reg(0, input);
            board.set_reg(1, static_cast<uint32_t>(stream.size()));
            board.run_to(board.reg(LR));
            EXPECT_TRUE(board.memory.read(output) == kernel);
        }
    }
}

TEST(Unpack, HaltsOnADamagedPayload) {
    const Bytes kernel = sample_data(KERNEL_SIZE);
    const Bytes good = must(compress_kernel(kernel));
    const auto flipped_at = [&](size_t offset) {
        Bytes stream = good;
        stream[offset] ^= 1;
        return stream;
    };
    const struct {
        const char* what;
        Bytes stream;
        std::string message;
    } cases[] = {
        {"magic bytes", flipped_at(5), "Input is not in the XZ format (wrong magic bytes)"},
        {"unknown check", checked_by_sha256(kernel),
         "Input was encoded with settings that are not supported by this XZ decoder"},
        {"compressed data", flipped_at(good.size() / 2), CORRUPT},
        {"footer", flipped_at(good.size() - 1), CORRUPT},
        {"cut short", {good.begin(), good.end() - 100}, CORRUPT},
    };
    for (const auto& [what, stream, message] : cases) {
        const Image image = link_around(stream, kernel, KERNEL_SIZE);
        EXPECT_EQ(Board({.image = image}).texts_until_halt(), unpack_fails_with(message)) << what;
    }
}

TEST(Unpack, HaltsWhenTheHeapIsTooSmall) {
    Board board;
    board.run_to("unpack_payload");
    board.set_reg(2, board.reg(1) + KIB);
    EXPECT_EQ(board.texts_until_halt(), unpack_fails_with("XZ decompressor ran out of memory"));
}

TEST(Reports, HaltWithTheirMessage) {
    const std::pair<const char*, const char*> reports[] = {
        {"report_division_by_zero", "Attempting division by 0!"},
        {"report_stack_guard_failure", "stack-protector: Kernel stack is corrupted\n"},
        {"report_buffer_overflow", "detected buffer overflow"},
    };
    for (const auto& [report, message] : reports) {
        Board board;
        board.start_call(report);
        EXPECT_EQ(board.texts_until_halt(), halt_texts(message));
    }
}

} // namespace
