// Counts the instructions from reset to a kernel's first, once behind the image and once behind
// liblzma. The kernel is any file: its first bytes give way to the probe.
#include "image/pack/files.h"
#include "tests/bench/layout.h"
#include "tests/support/support.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// The largest share of the yardstick's count that still passes. At exactly this ratio, run returns
// true and the exit status is 0.
constexpr double MAX_RATIO = 0.80;

// With this -icount an instruction takes a nanosecond, and the counter runs at 62.5 MHz.
constexpr uint64_t INSTRUCTIONS_PER_TICK = 16;
const std::string QEMU = "timeout 300 qemu-system-arm -M virt -cpu cortex-a15 -nic none "
                         "-display none -semihosting -icount shift=0,sleep=off -m " +
                         std::to_string(BENCH_RAM_MIB);

// Returns the first `limit` bytes of the file with the probe laid over their start. The size goes
// in last, because copying the probe would overwrite it, and it counts the shortened kernel, not
// the whole file. measure later compares against these patched bytes.
Bytes read_with_probe(const std::string& path, size_t limit) {
    Bytes kernel = must(read_file(path, limit));
    const Bytes probe = must(read_file(CROSS_DIR "/tests/bench/probe.bin"));
    if (kernel.size() < probe.size()) throw std::runtime_error(path + " is too small to measure");
    std::copy(probe.begin(), probe.end(), kernel.begin());
    const auto size = static_cast<uint32_t>(kernel.size());
    memcpy(&kernel[PROBE_SIZE_OFFSET], &size, sizeof size);
    return kernel;
}

// The image from its stream's header on.
ByteView find_stream(const Bytes& image) {
    // The whole run of bytes has to match, and the first match wins. Whatever precedes it is what
    // run reports as lying before the payload.
    constexpr uint8_t HEADER[] = {0xFD, '7', 'z', 'X', 'Z', 0, 0, 1, 0x69, 0x22, 0xDE, 0x36};
    const auto start = std::search(image.begin(), image.end(), HEADER, std::end(HEADER));
    if (start == image.end()) throw std::runtime_error("the image holds no XZ stream");
    return {start, image.end()};
}

// Prints one row of the table and returns the count.
double measure(const char* name, const std::string& options, const Bytes& kernel) {
    const auto start = std::chrono::steady_clock::now();
    // Both rows use the same two file names. Without the removal, a machine that wrote nothing
    // could be judged by the files of the row before.
    must_run("rm -f ticks bytes; " + QEMU + options);
    const std::chrono::duration<double> wall_time = std::chrono::steady_clock::now() - start;

    if (must(read_file(scratch_path("bytes"))) != kernel)
        throw std::runtime_error(std::string(name) + " unpacked the wrong bytes");
    // Starts at zero and takes no more than its own size from the file, so a shorter counter would
    // leave the remaining bytes zero.
    uint64_t ticks = 0;
    const Bytes counter = must(read_file(scratch_path("ticks"), sizeof ticks));
    memcpy(&ticks, counter.data(), counter.size());

    // For example, 1,000,000 ticks are 16,000,000 instructions, which for a kernel of 8,000,000
    // bytes prints as 2.00 a byte.
    const auto count = static_cast<double>(ticks * INSTRUCTIONS_PER_TICK);
    printf("%-8s %14.0f %9.2f %8.2f s\n", name, count, count / static_cast<double>(kernel.size()),
           wall_time.count());
    return count;
}

bool run(const std::string& path, size_t limit) {
    const Bytes kernel = read_with_probe(path, limit);
    write_scratch("kernel", kernel);
    must_run(quoted_word(PACKER) + " kernel -o image");
    const Bytes image = must(read_file(scratch_path("image")));
    // The yardstick gets the stream cut out of this very image, so both decoders work on the same
    // compressed bytes and the ratio compares only the code that runs.
    const ByteView stream = find_stream(image);
    write_scratch("stream", stream);
    printf("kernel %zu bytes, image %zu bytes, %zu of them before the payload\n\n", kernel.size(),
           image.size(), image.size() - stream.size());

    printf("%-8s %14s %9s %10s\n", "", "instructions", "a byte", "wall time");
    const double ours = measure("varnox", " -kernel image", kernel);
    const double theirs = measure(
        "liblzma",
        " -kernel " + quoted_word(CROSS_DIR "/tests/bench/yardstick") +
            " -device loader,file=stream,force-raw=on,addr=" + std::to_string(BENCH_STREAM_ADDRESS),
        kernel);
    printf("\nBoth outputs are right. Ratio %.3f (limit %.2f)\n", ours / theirs, MAX_RATIO);
    return ours / theirs <= MAX_RATIO;
}

} // namespace

// The exit status is 0 within the limit and 1 above it or on an exception, which includes the one
// stoul throws for a FIRST_BYTES that is no number. Without that argument the limit is SIZE_MAX.
int main(int argc, char** argv) try {
    if (argc != 2 && argc != 3) throw std::runtime_error("usage: bench FILE [FIRST_BYTES]");
    return run(argv[1], argc == 3 ? std::stoul(argv[2]) : SIZE_MAX) ? 0 : 1;
} catch (const std::exception& error) {
    fprintf(stderr, "bench: %s\n", error.what());
    return 1;
}
