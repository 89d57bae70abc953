// varnox-pack: makes a boot image from a kernel.
#include "image/layout.h"
#include "image/pack/compress.h"
#include "image/pack/files.h"
#include "image/pack/link.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>

#include <getopt.h>
#include <unistd.h>

namespace {

constexpr char HELP[] = R"(usage: varnox-pack KERNEL -o IMAGE [--zero-fill BYTES]

Packs KERNEL, a flat 32-bit ARM binary that is entered at its first byte, into an
image that a boot loader or UEFI firmware can start.

  -o, --output IMAGE     the image to write
      --zero-fill BYTES  how much zero-initialised memory the kernel needs behind
                         its last byte; decimal or 0x hex (default 0)
  -h, --help             show this text

The kernel and its zero fill may take up to %d (0x%X) bytes together.
)";

constexpr int EXIT_USAGE = 2;

struct Request {
    std::string kernel;
    std::string image;
    uint64_t zero_fill_size = 0;
    bool wants_help = false;
};

std::optional<uint64_t> parse_size(std::string_view text) {
    const bool is_hex = text.starts_with("0x") || text.starts_with("0X");
    if (is_hex) text.remove_prefix(2);

    uint64_t size = 0;
    const auto [end, error] = std::from_chars(text.begin(), text.end(), size, is_hex ? 16 : 10);
    if (error != std::errc{} || end != text.end()) return std::nullopt;
    return size;
}

Outcome parse_arguments(int count, char** arguments, Request& request) {
    const option options[] = {{"output", required_argument, nullptr, 'o'},
                              {"zero-fill", required_argument, nullptr, 'z'},
                              {"help", no_argument, nullptr, 'h'},
                              {}};
    for (int letter; (letter = getopt_long(count, arguments, ":o:h", options, nullptr)) != -1;) {
        const std::string word = arguments[optind - 1];
        switch (letter) {
        case 'o':
            request.image = optarg;
            break;
        case 'z':
            if (const std::optional<uint64_t> size = parse_size(optarg)) {
                request.zero_fill_size = *size;
                break;
            }
            return failure("--zero-fill takes a decimal or 0x hex number, not '" +
                           std::string(optarg) + "'");
        case 'h':
            request.wants_help = true;
            return {};
        case ':':
            return failure(word + " needs a value");
        default:
            return failure(
                "unknown option '" +
                (word.starts_with("--") ? word : std::string{'-', static_cast<char>(optopt)}) +
                "'");
        }
    }

    if (optind != count - 1) return failure("name exactly one kernel");
    if (request.image.empty()) return failure("name the image to write with -o");
    request.kernel = arguments[optind];
    return {};
}

Outcome read_kernel(const Request& request) {
    Outcome kernel = read_file(request.kernel, KERNEL_SIZE_LIMIT + 1);
    if (failed(kernel)) return kernel;
    if (kernel.bytes.empty()) return failure("the kernel '" + request.kernel + "' is empty");

    const size_t size = kernel.bytes.size();
    if (size > KERNEL_SIZE_LIMIT || request.zero_fill_size > KERNEL_SIZE_LIMIT - size) {
        char limit[32];
        snprintf(limit, sizeof limit, "%d (0x%X)", KERNEL_SIZE_LIMIT, KERNEL_SIZE_LIMIT);
        return failure("the kernel and its zero fill exceed the limit of " + std::string(limit) +
                       " bytes");
    }
    return kernel;
}

Outcome compress_with_progress(ByteView kernel) {
    if (isatty(STDERR_FILENO) == 0) return compress_kernel(kernel);

    Outcome stream = compress_kernel(kernel, [](size_t done, size_t total) {
        fprintf(stderr, "\rCompressing the kernel: %3zu%%", done * 100 / total);
    });
    fputc('\n', stderr);
    return stream;
}

Outcome pack(const Request& request) {
    Outcome kernel = read_kernel(request);
    if (failed(kernel)) return kernel;

    // Compressing takes a while, so look at the output first.
    std::error_code ignored;
    if (std::filesystem::equivalent(request.kernel, request.image, ignored))
        return failure("the image would overwrite the kernel '" + request.kernel + "'");
    if (Outcome writable = check_writable(request.image); failed(writable)) return writable;

    Outcome stream = compress_with_progress(kernel.bytes);
    if (failed(stream)) return stream;

    Outcome elf = link_image(stream.bytes, static_cast<uint32_t>(kernel.bytes.size()),
                             static_cast<uint32_t>(request.zero_fill_size));
    if (failed(elf)) return elf;

    Outcome image = flatten_image(elf.bytes);
    if (failed(image)) return image;

    return write_file(request.image, image.bytes);
}

} // namespace

int main(int count, char** arguments) {
    // A file size limit is a failed write like any other.
    signal(SIGXFSZ, SIG_IGN);

    Request request;
    if (const Outcome parsed = parse_arguments(count, arguments, request); failed(parsed)) {
        fprintf(stderr, "varnox-pack: %s (see --help)\n", parsed.error.c_str());
        return EXIT_USAGE;
    }
    if (request.wants_help) {
        printf(HELP, KERNEL_SIZE_LIMIT, KERNEL_SIZE_LIMIT);
        return EXIT_SUCCESS;
    }
    if (const Outcome packed = pack(request); failed(packed)) {
        fprintf(stderr, "varnox-pack: %s\n", packed.error.c_str());
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
