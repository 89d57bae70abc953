// libfdt gives a fuzzer no coverage to steer by, so aim at what it trusts: a tree is made of
// big-endian tags, lengths and offsets.
#pragma once

#include <random>

#include <libfdt.h>

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

// Mutates an input whose last `tree_size` bytes are a tree, half the time by one word of that tree.
inline size_t mutate_with_tree(uint8_t* data, size_t size, size_t max_size, unsigned seed,
                               size_t tree_size) {
    std::minstd_rand random(seed);
    if (tree_size < 4 || random() % 2 == 0) return LLVMFuzzerMutate(data, size, max_size);

    uint8_t* word = data + size - tree_size + random() % (tree_size / 4) * 4;
    const auto small = static_cast<uint32_t>(random() % 20);
    const auto inside = static_cast<uint32_t>(random() % (tree_size + 1));
    const uint32_t old = fdt32_ld(reinterpret_cast<fdt32_t*>(word));
    const uint32_t values[] = {small,  -small,       old + small, old - small,
                               inside, inside & ~3U, -inside,     0x7fff'fff6 + small};
    fdt32_st(word, values[random() % std::size(values)]);
    return size;
}
