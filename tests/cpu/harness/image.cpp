/*
 * Builds flat images around compressed kernels and works out offsets in them, some from the linked
 * symbols and some from the file's size.
 */
#include "tests/cpu/harness/image.h"

#include "image/pack/compress.h"
#include "image/pack/link.h"
#include "tests/support/xz_streams.h"

uint32_t Image::offset_of(const std::string& symbol) const {
    return ::offset_of(symbols, symbol);
}

uint32_t Image::data_start() const {
    return file_end() - 0x200;
}

uint32_t Image::file_end() const {
    return static_cast<uint32_t>(file.size());
}

// The stack top and the heap end build on this offset, so a change here shifts them too.
uint32_t Image::zero_data_end() const {
    return file_end() + 1048;
}

uint32_t Image::stack_top() const {
    return zero_data_end() + 0x1000;
}

uint32_t Image::heap_end() const {
    return stack_top() + 0x10000;
}

Image link_around(ByteView stream, Bytes kernel, uint32_t kernel_size) {
    const Bytes elf = must(link_image(stream, kernel_size, 0));
    return {must(flatten_image(elf)), std::move(kernel), kernel_size,
            read_symbols(write_scratch("image.elf", elf))};
}

const Image& packed_image(uint32_t size) {
    // Each size is packed once per process. A std::map doesn't move its elements, so references
    // handed out stay valid when other sizes are added.
    static std::map<uint32_t, Image> images;
    if (!images.contains(size)) {
        const Bytes kernel = sample_data(size);
        images[size] = link_around(must(compress_kernel(kernel)), kernel, size);
    }
    return images[size];
}
