// Damaged device trees, on a processor where a misaligned load faults.
#include "tests/cpu/processor_classes.h"

#include "tests/support/trees.h"

namespace {

// The base expected when the boot gives up on the tree; BANK is the one that the tree's memory
// node names.
constexpr uint32_t GUESS = RAM_BASE;
constexpr uint32_t BANK = 0x4000'0000;

TEST(DamagedTree, DoesNotStopABootOnArmv4) {
    const std::string source = R"(/ { first;
        memory { device_type = "memory"; reg = <0x40000000 0x1000000>; };
        node { last; }; };)";
    const Bytes tree = compile_tree(source);
    // The structure opens with the root's token and its padded empty name, 8 bytes, then the
    // property's token. Its length is therefore at 12, and the token at first_length - 4.
    const size_t first_length = fdt_off_dt_struct(tree.data()) + 12;
    // Counts back from the strings, which follow the structure directly: three end tokens, the
    // name's offset and the length are five words. A length of -12 cancels the 12 bytes of token,
    // length and name offset, so the walk returns to the same property. A length of -1 is rounded
    // up to a word and leads on as 0 would.
    const size_t last_length = fdt_off_dt_strings(tree.data()) - 20;
    const struct {
        const char* what;
        Bytes tree;
        uint32_t base;
    } cases[] = {
        {"a property that leads back to itself", with_word(tree, first_length, -12), GUESS},
        {"the same behind the bank", with_word(tree, last_length, -12), GUESS},
        {"the same behind a negative length",
         with_word(with_word(tree, first_length, -1), last_length, -12), GUESS},
        {"structure at an odd offset", with_block_moved(tree, STRUCTURE_OFFSET, 1), GUESS},
        {"structure between two words", with_block_moved(tree, STRUCTURE_OFFSET, 2), GUESS},

        // libfdt copes with these, and what it has found by then counts.
        {"structure aligned to a word only", with_block_moved(tree, STRUCTURE_OFFSET, 4), BANK},
        {"misaligned reservations", with_block_moved(tree, RESERVATIONS_OFFSET, 1), BANK},
        {"a negative length that leads on", with_word(tree, first_length, -1), BANK},
        {"a damaged token before the bank", with_word(tree, first_length - 4, 7), GUESS},
        {"a damaged token behind it", with_word(tree, last_length - 4, 7), BANK},
        {"a property that leaves the tree", with_word(tree, last_length, 0x1000), BANK},
        {"strings that leave it", with_word(tree, offsetof(fdt_header, size_dt_strings), 0x1000),
         BANK},
        {"version 3", compile_tree(source, 3), BANK},
    };
    for (const auto& [what, damaged, base] : cases) {
        SCOPED_TRACE(what);
        Board board({.processor = member_of(ARMV4_CLASS)});
        board.memory.write(BOOT_PARAMETERS, damaged);
        board.run_to("placement_check");
        // r4 shows which base was chosen: 0x4000'8000 when the bank was found.
        EXPECT_EQ(hex(board.reg(4)), hex(base + 0x8000));
    }
}

TEST(DamagedTree, IsRefusedForACopyWithoutAMisalignedLoad) {
    // Moving a block by 1 or 2 bytes puts its words off their alignment and must be refused. A
    // shift of 4 keeps them aligned, and that is enough even for the 64-bit reservations.
    for (const size_t block : {STRUCTURE_OFFSET, RESERVATIONS_OFFSET}) {
        for (const uint32_t skew : {1, 2, 4}) {
            Board board;
            board.memory.write(BOOT_PARAMETERS,
                               with_block_moved(compile_tree("/ { };"), block, skew));
            EXPECT_EQ(board.call("is_safe_to_copy", {BOOT_PARAMETERS}), skew == 4 ? 1U : 0U);
        }
    }
}

} // namespace
