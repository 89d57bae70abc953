// The packer as a user meets it, and the file that it makes.
#include "image/pack/files.h"
#include "image/pack/link.h"
#include "tests/support/support.h"
#include "tests/support/xz_streams.h"

#include <algorithm>
#include <csignal>
#include <cstring>

#include <gtest/gtest.h>
#include <lzma.h>
#include <sys/resource.h>

namespace {

const std::string PACK = quoted_word(PACKER);

Bytes read_scratch(const std::string& name) {
    return must(read_file(scratch_path(name)));
}

uint32_t word_at(const Bytes& image, size_t offset) {
    uint32_t word = 0;
    memcpy(&word, &image.at(offset + 3) - 3, sizeof word);
    return word;
}

std::vector<uint32_t> words_at(const Bytes& image, size_t offset, size_t count) {
    std::vector<uint32_t> words(count);
    for (size_t index = 0; index < count; ++index)
        words[index] = word_at(image, offset + 4 * index);
    return words;
}

bool is_zero(const Bytes& image, size_t start, size_t end) {
    return std::all_of(&image[start], &image[end], [](uint8_t byte) { return byte == 0; });
}

uint32_t size_word_offset(const Bytes& image) {
    return word_at(image, word_at(image, 0x38) + 8);
}

uint32_t data_offset(const Bytes& image) {
    return (size_word_offset(image) + 4 + 0xfff) & ~0xfffU;
}

Outcome write_under_limit(const std::string& path, ByteView bytes, rlim_t file_size) {
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    const rlimit limited = {file_size, before.rlim_max};
    const auto handler = signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limited);
    Outcome outcome = write_file(path, bytes);
    setrlimit(RLIMIT_FSIZE, &before);
    signal(SIGXFSZ, handler);
    return outcome;
}

TEST(Packer, WritesEveryFieldOfTheHeaders) {
    write_scratch("kernel", sample_data(70'000));
    EXPECT_EQ(must_run(PACK + " kernel -o image --zero-fill 0x38F68"), "");
    const Bytes image = read_scratch("image");

    const uint32_t data = data_offset(image);
    const uint32_t text_size = data - 0x1000;
    const uint32_t data_size = 0x11800; // to the end of the heap
    const uint32_t ext_table = word_at(image, 0x38);
    const uint32_t entry = offset_of("uefi_boot_entry");
    constexpr uint32_t NOP = 0xe1a0'0000;
    // clang-format off
    const std::vector<uint32_t> headers = {
        // the boot header
        0xe225'5a4d, 0xe225'5a4d, NOP, NOP, NOP, NOP, NOP, NOP, 0xea00'03f6,
        0x016f'2818, 0, data + 0x200, 0x0403'0201, 0x4545'4545, ext_table, 0x40,
        // the PE signature and the COFF header
        0x4550, 0x0002'01c2, 0, 0, 0, 0x0306'0090,
        // the optional header, and its data directories
        0x1402'010b, text_size, data_size, 0, entry, 0x1000, data, 0, 0x1000, 0x200, 0, 1, 0, 0,
        data + data_size, 0x1000, 0, 10, 0, 0, 0, 0, 0, 6,
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        // .text and .data
        0x7865'742e, 0x74, text_size, 0x1000, text_size, 0x1000, 0, 0, 0, 0x6000'0020,
        0x7461'642e, 0x61, data_size, data, 0x200, data, 0, 0, 0, 0xc000'0040,
        0xe320'f000, 0xe320'f000};
    // clang-format on
    EXPECT_EQ(words_at(image, 0, headers.size()), headers);
    EXPECT_TRUE(is_zero(image, 0x140, 0x1000));
    EXPECT_EQ(words_at(image, ext_table, 7),
              (std::vector<uint32_t>{6, 0x414d'4556, size_word_offset(image), 0x38f68, 0x8000,
                                     0x10000, 0}));
    ASSERT_EQ(image.size(), data + 0x200);

    // Behind the eleven words of the global offset table: the stub's variables, then nothing.
    // clang-format off
    const std::vector<uint32_t> variables = {
        0x2000'0000, 0, 0, 0, 0, 0, 0, 0, 0,
        0xef79'e4aa, 0x4989'3c3d, 0xa907'02b9, 0xd250'e543,
        0xe03f'c20a, 0x406e'85dc, 0xb54a'0eb9, 0x951d'3702,
        0, 7};
    // clang-format on
    EXPECT_EQ(words_at(image, data + 0x30, variables.size()), variables);
    EXPECT_TRUE(is_zero(image, data + 0x30 + 4 * variables.size(), image.size()));
}

TEST(Packer, StoresTheKernelAsOneFilteredBlockAndItsSize) {
    const Bytes kernel = sample_data(300'001);
    write_scratch("kernel", kernel);
    must_run(PACK + " kernel -o image");
    const Bytes image = read_scratch("image");

    // CRC32; a block header without sizes, for ARM BCJ and LZMA2 with a dictionary of 32 MiB.
    const Bytes start = {0xfd, '7',  'z',  'X', 'Z', 0, 0,    1, 0x69, 0x22,
                         0xde, 0x36, 0x02, 1,   7,   0, 0x21, 1, 0x1a, 0};
    size_t next =
        std::search(image.begin(), image.end(), start.begin(), start.end()) - image.begin();
    Bytes unpacked(kernel.size());
    size_t unpacked_size = 0;
    uint64_t memory = UINT64_MAX;
    ASSERT_EQ(lzma_stream_buffer_decode(&memory, 0, nullptr, image.data(), &next, image.size(),
                                        unpacked.data(), &unpacked_size, unpacked.size()),
              LZMA_OK);
    EXPECT_EQ(unpacked, kernel);
    EXPECT_EQ(next, size_word_offset(image));
    EXPECT_EQ(word_at(image, next), kernel.size());
    EXPECT_TRUE(is_zero(image, next + 4, data_offset(image)));
    EXPECT_EQ(word_at(image, word_at(image, 0x38) + 12), 0U) << "the default zero fill";
}

TEST(Packer, StartsDataOnThePageBoundaryBehindTheSizeWord) {
    const auto link = [](size_t size) {
        return must(flatten_image(must(link_image(Bytes(size, 0xff), 0x1234'5678, 0))));
    };
    const uint32_t payload_start = size_word_offset(link(1)) - 1;

    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x1fffb, 0x20000}, {0x1fffc, 0x20000}, {0x1fffd, 0x21000}, {0x1fffe, 0x21000}};
    for (const auto& [size_word, data] : cases) {
        const Bytes image = link(size_word - payload_start);
        EXPECT_EQ(word_at(image, size_word), 0x1234'5678U);
        EXPECT_EQ(word_at(image, 0x70), data);
        EXPECT_EQ(image.size(), data + 0x200);
    }
}

TEST(Packer, GivesTheSameBytesFromAnywhere) {
    write_scratch("kernel", sample_data(5000));
    must_run(PACK + " kernel -o first --zero-fill 4096");
    must_run("mkdir 'other place' && cd 'other place' && cp " + PACK + " copy &&" +
             " TMPDIR=$PWD ./copy --zero-fill=0X1000 -o ../second ../kernel && test $(ls) = copy");
    EXPECT_EQ(read_scratch("first"), read_scratch("second"));

    // A link and a pipe are written through, not replaced.
    must_run("ln -s third hop && ln -s hop link && " + PACK + " kernel --zero-fill 4096 -o link");
    must_run(PACK + " kernel --zero-fill 4096 -o /dev/stdout | cmp - first && cmp third first");
}

TEST(Packer, GivesAnImageTheUsualPermissionsOrTheEarlierOnes) {
    write_scratch("kernel", sample_data(100));
    const std::string pack = PACK + " kernel -o private && stat -c %a private";
    EXPECT_EQ(must_run("umask 027 && " + pack), "640\n");
    EXPECT_EQ(must_run("chmod 704 private && " + pack), "704\n");
}

TEST(Packer, AcceptsAKernelAtTheLimit) {
    write_scratch("kernel", sample_data(0x1000));
    EXPECT_EQ(run_command(PACK + " kernel -o image --zero-fill 0x1FFA000").status, 0);
    must_run("truncate --size 33533952 kernel");
    EXPECT_EQ(run_command(PACK + " kernel -o image").status, 0);
}

TEST(Packer, ShowsProgressOnATerminalAndHelpOnRequest) {
    write_scratch("kernel", sample_data(300'000));
    const std::string screen =
        must_run("script --quiet --return --command " + quoted_word(PACK + " kernel -o image"));
    EXPECT_NE(screen.find(" 43%"), std::string::npos) << screen;
    EXPECT_NE(screen.find("100%\r\n"), std::string::npos) << screen;

    EXPECT_TRUE(must_run(PACK + " --help").starts_with("usage: varnox-pack KERNEL -o IMAGE"));
}

TEST(Packer, FailsWithOneLineAndLeavesTheEarlierImage) {
    write_scratch("kernel", sample_data(0x1000));
    write_scratch("empty", "");
    must_run("mkdir folder broken mute && ln -s /bin/true mute/arm-none-eabi-ld");
    must_run("mkdir half && ln -s /bin/false half/arm-none-eabi-objcopy && ln -s loop loop");
    write_scratch("broken/arm-none-eabi-ld",
                  "#!/bin/sh\necho 'no good' >&2; echo 'at all'; exit 1\n");
    must_run("chmod +x broken/arm-none-eabi-ld");

    // Without its tools, the packer shows that it has looked at the output before it began.
    const std::string no_tools = "PATH=$PWD/folder";
    constexpr int USAGE = 2;
    const struct {
        std::string prelude;
        std::string arguments;
        std::string reason;
        int status = 1;
    } cases[] = {
        {"", "missing -o image", "cannot read 'missing': No such file"},
        {"", "folder -o image", "cannot read 'folder': Is a directory"},
        {"", "empty -o image", "'empty' is empty"},
        {"", "/dev/zero -o image", "limit of 33533952 (0x1FFB000) bytes"},
        {"", "kernel -o image --zero-fill 0x1FFA001", "limit of"},
        {"", "kernel -o image --zero-fill 0x100000000", "limit of"},
        {"", "kernel -o image --zero-fill 0xFFFFFFFFFFFFFFFF", "limit of"},
        {"", "kernel -o image --zero-fill 12k", "not '12k'", USAGE},
        {"", "kernel -o image --zero-fill -1", "not '-1'", USAGE},
        {"", "kernel -o image --zero-fill 0x", "not '0x'", USAGE},
        {"", "kernel -o image --zero-fill", "--zero-fill needs a value", USAGE},
        {"", "kernel -o image --fast", "unknown option '--fast'", USAGE},
        {"", "kernel -o image -x", "unknown option '-x'", USAGE},
        {"", "-o image", "exactly one kernel", USAGE},
        {"", "kernel kernel -o image", "exactly one kernel", USAGE},
        {"", "kernel", "with -o", USAGE},
        {"", "image -o ./image", "would overwrite the kernel"},
        {no_tools, "kernel -o nowhere/image", "cannot write 'nowhere/image': No such file"},
        {no_tools, "kernel -o loop", "cannot write 'loop': Too many levels"},
        {no_tools, "kernel -o folder", "cannot write 'folder': Is a directory"},
        {"", "kernel -o /dev/full", "cannot write '/dev/full': No space left"},
        {"ulimit -f 8;", "kernel -o image", "File too large"},
        {"ulimit -v 100000;", "kernel -o image", "cannot compress the kernel: out of memory"},
        {"TMPDIR=nowhere", "kernel -o image", "cannot create a folder in 'nowhere'"},
        {no_tools, "kernel -o image", "cannot run 'arm-none-eabi-ld'"},
        {"PATH=$PWD/broken", "kernel -o image", "arm-none-eabi-ld failed: no good"},
        {"PATH=$PWD/mute", "kernel -o image", "arm-none-eabi-ld wrote no output"},
        {"PATH=$PWD/half:$PATH", "kernel -o image", "arm-none-eabi-objcopy failed\n"},
    };
    const Bytes earlier = {1, 2, 3};
    for (const auto& [prelude, arguments, reason, expected_status] : cases) {
        SCOPED_TRACE(prelude + arguments);
        write_scratch("image", earlier);
        const auto [status, errors] = run_command(prelude + ' ' + PACK + ' ' + arguments + " >out");
        EXPECT_EQ(status, expected_status);
        EXPECT_NE(errors.find(reason), std::string::npos) << errors;
        EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
        EXPECT_EQ(read_scratch("image"), earlier);
    }
}

// So few bytes stay in the stream's buffer until the file is closed.
TEST(Packer, NoticesAWriteThatFailsOnlyAtItsEnd) {
    EXPECT_EQ(write_file("/dev/full", Bytes(100)).error,
              "cannot write '/dev/full': No space left on device");

    must_run("mkdir limited");
    const std::string path = write_scratch("limited/image", "earlier");
    EXPECT_EQ(write_under_limit(path, Bytes(100), 99).error,
              "cannot write '" + path + "': File too large");
    EXPECT_EQ(must_run("ls -A limited && cat limited/image"), "image\nearlier");

    const std::string folder = scratch_path("limited"); // no file can be renamed to that
    EXPECT_EQ(write_file(folder, Bytes(100)).error,
              "cannot write '" + folder + "': Is a directory");
}

} // namespace
