/*
 * Checks how a guessed start of RAM is confirmed or replaced from a device tree. Small helpers
 * build node source text, compile_tree turns it into a tree, and validate_ram_base gets the guess
 * together with that tree. The guess stands if a bank contains it or if no bank is usable;
 * otherwise the lowest usable bank wins, rounded up to 2 MiB.
 */
#include "wrapper/ram_base.h"

#include "tests/support/support.h"
#include "tests/support/trees.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t GUESS = 0x8800'0000;

std::string cells(int address, int size) {
    return "#address-cells = <" + std::to_string(address) + ">; #size-cells = <" +
           std::to_string(size) + ">;";
}

std::string memory(const std::string& properties, const std::string& name = "memory") {
    return name + R"( { device_type = "memory"; )" + properties + " };";
}

const std::string LOW_BANK = memory("reg = <0x40000000 0x1000000>;");

TEST(RamBase, FollowsTheMemoryNodes) {
    // A bank's end is exclusive: 0x80000000 + 0x8000000 is the guess itself, which is therefore
    // outside. Rounding takes 0x90100000 to 0x90200000, but 0xffe00001 would become 4 GiB, which
    // 32 bits cannot hold, so the guess stays. The three-byte cell count must be ignored: read as
    // 2, it would leave LOW_BANK without one whole entry.
    const struct {
        const char* what;
        std::string root;
        uint32_t base;
    } cases[] = {
        {"no memory node", R"(cpu { device_type = "cpu"; reg = <0 1>; };)", GUESS},
        {"cell counts default to 1", LOW_BANK, 0x4000'0000},
        {"a short cell count is missing", "#size-cells = [00 00 02];" + LOW_BANK, 0x4000'0000},
        {"guess in a later bank", LOW_BANK + memory("reg = <0x88000000 1>;", "b"), GUESS},
        {"guess just past a bank", memory("reg = <0x80000000 0x8000000>;"), 0x8000'0000},
        {"lowest bank, rounded up", memory("reg = <0xa0000000 1 0x90100000 1>;"), 0x9020'0000},
        {"bank at 0", memory("reg = <0 0x1000000>;"), 0},
        {"empty bank", memory("reg = <0 0 0x60000000 1>;"), 0x6000'0000},
        {"partial entry", memory("reg = <0x60000000 1 0x20000000>;"), 0x6000'0000},
        {"bank above 4 GiB", cells(2, 1) + memory("reg = <1 0 1 0 0x60000000 1>;"), 0x6000'0000},
        {"bank of 4 GiB", cells(1, 2) + memory("reg = <0x80000000 1 0>;"), GUESS},
        {"bank whose end wraps 64 bits",
         cells(2, 2) + memory("reg = <0 0x80000000 0xffffffff 0xffffffff>;"), GUESS},
        {"usable memory outranks reg",
         memory("reg = <0x88000000 1>; varnox,usable-memory = <0x50000000 1>;"), 0x5000'0000},
        {"even when it is empty", memory("reg = <0x40000000 1>; varnox,usable-memory;"), GUESS},
        {"nested node", "soc {" + LOW_BANK + "};", 0x4000'0000},
        {"the root itself", R"(device_type = "memory"; reg = <0x20000000 1>;)", 0x2000'0000},
        {"three address cells", cells(3, 1) + memory("reg = <0 0 0x40000000 1>;"), GUESS},
        {"no address cells", cells(0, 1) + LOW_BANK, GUESS},
        {"no cells at all", cells(0, 0) + LOW_BANK, GUESS},
        {"highest base", memory("reg = <0xffe00000 1>;"), 0xffe0'0000},
        {"base too high to round", memory("reg = <0xffe00001 1>;"), GUESS},
    };
    for (const auto& [what, root, base] : cases)
        EXPECT_EQ(validate_ram_base(GUESS, compile_tree("/ {" + root + "};").data()), base) << what;
}

TEST(RamBase, KeepsTheGuessWithoutAUsableTree) {
    EXPECT_EQ(validate_ram_base(GUESS, nullptr), GUESS);

    // Aligned like a tree, so that the refusal rests on the contents and not on the address.
    alignas(8) const uint32_t tagged_list[] = {2, 0x5441'0001, 0, 0};
    EXPECT_EQ(validate_ram_base(GUESS, tagged_list), GUESS);

    Bytes misaligned = compile_tree("/ {" + LOW_BANK + "};");
    // Four bytes in front put a valid tree off its 8-byte alignment. Its bank at 0x40000000 would
    // be the answer if alignment were not checked.
    misaligned.insert(misaligned.begin(), 4, 0);
    EXPECT_EQ(validate_ram_base(GUESS, &misaligned[4]), GUESS);
}

TEST(RamBase, ReadsNothingBehindTheTree) {
    // The six letters of device_type have no NUL behind them, and the whole tree still counts as
    // memory at 0.
    const Bytes whole =
        with_block_moved(compile_tree(R"(/ { reg = <0 1>; device_type = [6d 65 6d 6f 72 79]; };)"),
                         STRUCTURE_OFFSET, 0);
    // 46 is 8 for the root's tag and empty name, 12 + 8 for reg, and 12 + 6 for device_type. The
    // padding and the closing tags are cut off.
    const uint32_t size = fdt_off_dt_struct(whole.data()) + 46; // up to the "y" of "memory"
    // The header has to state the shortened size as well, so that it agrees with where the bytes
    // really end.
    const Bytes cut = with_word({whole.begin(), whole.begin() + size}, TOTAL_SIZE, size);
    EXPECT_EQ(validate_ram_base(GUESS, whole.data()), 0U);
    EXPECT_EQ(validate_ram_base(GUESS, cut.data()), GUESS);
}

} // namespace
