#include "tests/cpu/harness/image.h"

#include "image/pack/compress.h"
#include "image/pack/link.h"
#include "tests/support/support.h"

#include <random>
#include <sstream>

namespace {

std::map<std::string, uint32_t> read_symbols(ByteView elf) {
    write_scratch("image.elf", elf);
    std::istringstream lines(must_run("arm-none-eabi-nm --demangle --defined-only image.elf"));

    std::map<std::string, uint32_t> symbols;
    uint32_t value = 0;
    char type = 0;
    for (std::string name; lines >> std::hex >> value >> type >> std::ws && getline(lines, name);)
        symbols[name.substr(0, name.find('('))] = value;
    return symbols;
}

} // namespace

uint32_t Image::offset_of(const std::string& symbol) const {
    if (!symbols.contains(symbol)) throw std::runtime_error("the image has no " + symbol);
    return symbols.at(symbol);
}

uint32_t Image::data_start() const {
    return file_end() - 0x200;
}

uint32_t Image::file_end() const {
    return static_cast<uint32_t>(file.size());
}

uint32_t Image::zero_data_end() const {
    return file_end() + 1048;
}

uint32_t Image::stack_top() const {
    return zero_data_end() + 0x1000;
}

uint32_t Image::heap_end() const {
    return stack_top() + 0x10000;
}

Bytes make_kernel(uint32_t size) {
    constexpr uint8_t BRANCH_WITH_LINK = 0xeb;
    std::minstd_rand random;
    const auto mostly_small = [&] {
        const size_t limit = random() % 4 == 0 ? 300 : 16;
        return random() % limit;
    };

    Bytes kernel;
    while (kernel.size() < size) {
        const size_t distance = 1 + mostly_small();
        if (distance <= kernel.size() && random() % 8 == 0) {
            for (size_t length = 2 + mostly_small(); length != 0; --length)
                kernel.push_back(kernel[kernel.size() - distance]);
        } else {
            kernel.push_back(random() % 8 == 0 ? BRANCH_WITH_LINK : static_cast<uint8_t>(random()));
        }
    }
    kernel.resize(size);
    return kernel;
}

Image link_around(ByteView stream, Bytes kernel, uint32_t kernel_size) {
    const Bytes elf = must(link_image(stream, kernel_size, 0));
    return {must(flatten_image(elf)), std::move(kernel), kernel_size, read_symbols(elf)};
}

const Image& packed_image(uint32_t size) {
    static std::map<uint32_t, Image> images;
    if (!images.contains(size)) {
        const Bytes kernel = make_kernel(size);
        images[size] = link_around(must(compress_kernel(kernel)), kernel, size);
    }
    return images[size];
}
