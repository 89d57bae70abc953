#include "tests/boot/harness/test_image.h"

#include "image/pack/files.h"
#include "tests/boot/protocol.h"

#include <cstring>
#include <random>

namespace {

// Mostly repeats, from any distance, with a little noise between them. That gives the decoder
// literals, short and long matches and branches to convert, and yet packs quickly.
void pad(Bytes& kernel, size_t size) {
    std::minstd_rand random;
    while (kernel.size() < size) {
        for (size_t left = random() % 32; left > 0; --left)
            kernel.push_back(static_cast<uint8_t>(random()));

        size_t source = random() % kernel.size();
        for (size_t left = random() % (size_t{2} << random() % 14); left > 0; --left)
            kernel.push_back(kernel[source++]);
    }
    kernel.resize(size);
}

} // namespace

TestImage pack_test_kernel(uint32_t size) {
    Bytes kernel = arm_program("kernel");
    pad(kernel, size);
    memcpy(&kernel[KERNEL_SIZE_OFFSET], &size, sizeof size);

    write_scratch("kernel", kernel);
    must_run(quoted_word(PACKER) + " kernel -o image");
    return {"image", checksum(kernel)};
}

Bytes arm_program(const std::string& name) {
    return must(read_file(CROSS_DIR "/tests/boot/" + name + ".bin"));
}
