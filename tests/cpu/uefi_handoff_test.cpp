// From uefi_stub_handoff to the kernel, in each state in which firmware may leave the processor.
#include "tests/cpu/harness/board.h"

namespace {

constexpr Range TREE{BOOT_PARAMETERS + 0x38, 0x149}; // begins and ends inside a line
constexpr uint32_t FIRMWARE_TABLE = RAM_BASE + 64 * MIB;

// The firmware's mapping is flat. Under it the image was loaded, and the stub has written the tree.
void turn_on_firmware_mmu(Board& board) {
    if (board.mode() == HYP) {
        board.cp15[HSCTLR] |= MMU_ON | DCACHE_ON | THUMB_EXCEPTIONS;
    } else {
        for (uint32_t section = 0; section < 4096; ++section)
            board.memory.write_word(FIRMWARE_TABLE + 4 * section, section * MIB | 0xc0e);
        board.cp15[TTBR0] = FIRMWARE_TABLE;
        board.cp15[SCTLR] |= MMU_ON | DCACHE_ON;
    }
    board.caches.note_program({board.base, board.image.heap_end()});
    for (uint32_t offset = 0; offset < TREE.size; ++offset)
        board.caches.note_store(TREE.start + offset, board.control());
}

void run_to_the_unpacking(Board& board) {
    board.start_call("uefi_stub_handoff", {DESTINATION, TREE.start, TREE.size});
    board.run_to("unpack_payload");
    EXPECT_EQ(board.reg(SP), board.base + board.image.stack_top());
    EXPECT_EQ(board.control() & (MMU_ON | DCACHE_ON), MMU_ON | DCACHE_ON);
}

void expect_kernel_entry(Board& board, uint32_t mode_and_masks) {
    board.expect_kernel_entry({.mode_and_masks = mode_and_masks,
                               .machine_type = 0xffff'ffff,
                               .parameters = TREE.start,
                               .written_back = board.own_data()});
    EXPECT_FALSE(board.caches.is_dirty(TREE));
}

Trace exit_code_lines(const Board& board) {
    const uint32_t start = board.at("unpack_stage");
    return clean_lines(start, board.at("uefi_stub_handoff_end") - start);
}

Trace unpacking_lines(const Board& board) {
    const Range data = board.own_data();
    return clean_lines(DESTINATION, KERNEL_SIZE) + clean_lines(data.start, data.size);
}

void expect_firmware_mapping_used(const Board& board) {
    EXPECT_TRACE(only_writes_to(TTBR0, board.trace), {});
    EXPECT_TRACE(only_writes_to(DCCIMVAC, board.trace), exit_code_lines(board) +
                                                            clean_lines(TREE.start, TREE.size) +
                                                            unpacking_lines(board));
}

// The caches are deferred by the time of the tree, which was never in them.
void expect_own_mapping_used(const Board& board) {
    EXPECT_TRACE(only_writes_to(TTBR0, board.trace), {mcr(TTBR0, DESTINATION - 16 * KIB)});
    EXPECT_TRACE(only_writes_to(DCCIMVAC, board.trace),
                 exit_code_lines(board) + unpacking_lines(board));
}

TEST(UefiHandoff, SvcModeWithTheMmuOn) {
    Board board({.cpsr = SVC | MASK_IRQ});
    turn_on_firmware_mmu(board);
    run_to_the_unpacking(board);
    EXPECT_EQ(board.spsr() & MODE_AND_MASKS, SVC | MASK_IRQ);

    expect_kernel_entry(board, SVC | MASK_IRQ);
    expect_firmware_mapping_used(board);
}

TEST(UefiHandoff, SvcModeWithTheMmuOff) {
    Board board({.cpsr = SVC | MASK_FIQ});
    run_to_the_unpacking(board);
    EXPECT_EQ(board.spsr() & MODE_AND_MASKS, SVC | MASK_FIQ);

    expect_kernel_entry(board, SVC | MASK_FIQ);
    expect_own_mapping_used(board);
}

TEST(UefiHandoff, HypModeWithTheMmuOn) {
    Board board({.cpsr = HYP | MASK_IRQ});
    const uint32_t hsctlr = board.cp15[HSCTLR];
    turn_on_firmware_mmu(board);
    const Trace take_over_the_vectors = {mcr(HSCTLR, hsctlr | MMU_ON | DCACHE_ON),
                                         mcr(HVBAR, board.at("hyp_exit_vector_table")), isb()};
    run_to_the_unpacking(board);
    EXPECT_EQ(board.cpsr() & MODE_AND_MASKS, HYP | MASK_IRQ);
    EXPECT_LT(position_of(take_over_the_vectors, board.trace), board.trace.size());

    expect_kernel_entry(board, HYP | MASK_ALL);
    expect_firmware_mapping_used(board);
    EXPECT_TRACE(starting_at(mcr(HSCTLR, hsctlr), board.trace), {mcr(HSCTLR, hsctlr), isb()});
}

TEST(UefiHandoff, AllowsCp15BarriersInHypMode) {
    for (const bool is_mmu_on : {false, true}) {
        Board board({.cpsr = HYP});
        if (is_mmu_on) turn_on_firmware_mmu(board);
        const uint32_t hsctlr = board.cp15[HSCTLR] &= ~CP15BEN;
        run_to_the_unpacking(board);
        EXPECT_EQ(position_of({mrc(HSCTLR), mcr(HSCTLR, hsctlr | CP15BEN), isb()}, board.trace),
                  0U);
        expect_kernel_entry(board, HYP | MASK_ALL);
    }
}

TEST(UefiHandoff, HypModeWithTheMmuOff) {
    Board board({.cpsr = HYP});
    run_to_the_unpacking(board);
    EXPECT_EQ(board.cpsr() & MODE_AND_MASKS, SVC | MASK_ALL);
    EXPECT_EQ(board.spsr(), HYP);

    expect_kernel_entry(board, HYP | MASK_ALL);
    expect_own_mapping_used(board);
    EXPECT_TRACE(
        only_writes_to(HVBAR, board.trace),
        {mcr(HVBAR, board.at("hyp_vector_table")), mcr(HVBAR, board.at("hyp_exit_vector_table"))});
}

} // namespace
