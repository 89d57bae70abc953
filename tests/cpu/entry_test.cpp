// From a boot loader's jump, in whatever mode, to the kernel.
#include "tests/cpu/harness/board.h"

namespace {

// FIQ mode matters most: it has an r8 and an r9 of its own.
TEST(Entry, ReachesTheKernelInSvcModeFromEveryModeButHyp) {
    for (const uint32_t mode : {SVC, USER, FIQ, IRQ, ABORT, UNDEFINED, SYSTEM}) {
        SCOPED_TRACE("mode " + hex(mode));
        Board board({.cpsr = mode});

        board.run_to("validate_ram_base");
        EXPECT_EQ(board.cpsr() & MODE_AND_MASKS, SVC | MASK_INTERRUPTS);
        EXPECT_EQ(board.spsr() & MODE_AND_MASKS, mode) << "the entry-mode record";

        board.expect_kernel_entry();
        EXPECT_EQ(board.semihosting_calls, mode == USER ? 1 : 0);
    }
}

TEST(Entry, GuessesTheRamBaseFromItsOwnAddress) {
    Board({.address = 0x4fe0'0000}).expect_kernel_entry({.address = 0x4800'8000});
}

// Loaded at 0 the image needs no fix-up; anywhere else it does.
TEST(Entry, PreparesTheDataThatTheUnpackStepFinds) {
    for (const uint32_t address : {0U, CLEAR_OF_THE_KERNEL + 4}) {
        SCOPED_TRACE("loaded at " + hex(address));
        Board board({.address = address});
        const Image& image = board.image;
        board.describe_ram(RAM_BASE);

        board.run_to("unpack_stage");
        std::map<uint32_t, uint32_t> expected;
        for (uint32_t word = image.data_start(); word < image.file_end(); word += 4) {
            const bool in_offset_table = word < image.offset_of("offset_table_end");
            expected[word] =
                board.memory.read_word(address + word) + (in_offset_table ? address : 0);
        }
        for (uint32_t word = image.file_end(); word < image.zero_data_end(); word += 4)
            expected[word] = 0;

        board.run_to("unpack_payload");
        for (const auto& [word, value] : expected)
            ASSERT_EQ(hex(board.memory.read_word(address + word)), hex(value)) << hex(word);
        EXPECT_EQ(board.reg(0), DESTINATION);
        EXPECT_EQ(board.reg(1), address + image.stack_top());
        EXPECT_EQ(board.reg(2), address + image.heap_end());
        EXPECT_EQ(board.reg(3), MACHINE_TYPE);
    }
}

TEST(Entry, StaysWithinTheBootStack) {
    Board board({.image = packed_image(BULK_KERNEL_SIZE)});
    board.describe_ram(RAM_BASE);
    const uint32_t top = board.base + board.image.stack_top();

    for (const char* routine : {"validate_ram_base", "unpack_payload"}) {
        board.run_to(routine);
        ASSERT_EQ(board.reg(SP), top) << routine;
        board.lowest_sp = top;
        board.run_to(board.reg(LR));

        const uint32_t depth = top - board.lowest_sp;
        EXPECT_LE(depth, 4 * KIB) << routine;
        std::cout << routine << " takes " << depth << " bytes of stack\n";
    }
}

} // namespace
