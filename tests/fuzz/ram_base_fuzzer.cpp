// The RAM-base check with a hostile tree from the boot loader. It has to stay within the tree, and
// return the guess or a base that a kernel can use.
#include "tests/fuzz/damage.h"
#include "wrapper/ram_base.h"

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr uint32_t GUESS = 0x8800'0000;
    if (size < sizeof(fdt_header)) return 0;

    // The header alone tells the check where the tree ends.
    std::vector<uint8_t> tree(data, data + size);
    fdt_set_totalsize(tree.data(), static_cast<uint32_t>(size));
    const uint32_t base = validate_ram_base(GUESS, tree.data());

    // This processor forgives the misaligned loads that any other answer would have taken.
    if (fdt_off_dt_struct(tree.data()) % 4 != 0 && base != GUESS) abort();
    if (base % 0x20'0000 != 0) abort();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size,
                                          unsigned seed) {
    return mutate_with_tree(data, size, max_size, seed, size);
}
