// An image entered in HYP mode: the stub that it leaves there, and its way back.
#include "tests/cpu/harness/board.h"

namespace {

constexpr uint32_t CALL_FROM_SVC = 0x14; // the vector

// Checks r0 up to SP one at a time, so that a failure concerns a single register. LR is not
// covered.
void expect_kept_but(const Board& board, const std::set<int>& changed) {
    for (int number = 0; number <= SP; ++number)
        if (!changed.contains(number)) board.expect_kept({number});
}

// Leaves the board in SVC mode, as the wrapper would.
void install_stub(Board& board) {
    // The mode has to be set before the call, because hyp_mode_setup does nothing outside HYP
    // mode.
    board.set_cpsr(HYP);
    board.call("hyp_mode_setup");
    board.set_cpsr(SVC | MASK_ALL);
}

TEST(HypSetup, RemovesEveryTrap) {
    // Starting from no bit and from every bit shows which bits are kept, set and cleared by each
    // read-modify-write.
    for (const uint32_t before : {0U, 0xffff'ffffU}) {
        Board board({.cpsr = HYP});
        board.cp15[SCTLR] = board.cp15[HDCR] = before;
        board.cp15[ID_PFR1] = 0x0fff'ffff; // everything but the GIC's registers
        board.call("hyp_mode_setup");

        const Trace vectors = {mcr(HVBAR, board.at("hyp_vector_table"))};
        const Trace traps = {mcr(HCR, 0), mcr(HCPTR, 0), mcr(HSTR, 0), mcr(HSCTLR, 0)};
        // Only the low five bits survive: all ones become 0x1f, and 0 stays 0.
        const Trace debug = {mrc(HDCR), mcr(HDCR, before & 0x1f)};
        // From 0 the result is CP15BEN alone. From all ones it is 0xffe7'fe7f, with bits 7, 8, 19
        // and 20 cleared.
        const Trace control = {mrc(SCTLR), mcr(SCTLR, (before | CP15BEN) & ~0x18'0180U)};
        // Outside HYP mode, reads of MIDR and MPIDR return VPIDR and VMPIDR, so these must hold
        // the real values. The trace ends at ID_PFR1, because its top four bits are 0 here.
        const Trace identity = {mrc(MIDR), mcr(VPIDR, board.cp15[MIDR]), mrc(MPIDR),
                                mcr(VMPIDR, board.cp15[MPIDR]), mrc(ID_PFR1)};
        EXPECT_TRACE(board.trace, vectors + traps + debug + control + identity);
        expect_kept_but(board, {4, 7});
    }
}

TEST(HypSetup, OpensTheGicRegistersWhereThereAreAny) {
    // The processor starts with 6 in ICC_HSRE, so writing 0xf shows that bits 0 and 3 are added
    // and the others kept. The read after the barrier finds out whether the write took effect.
    const Trace request = {mrc(ID_PFR1), mrc(ICC_HSRE), mcr(ICC_HSRE, 0xf), isb(), mrc(ICC_HSRE)};
    for (const bool is_granted : {true, false}) {
        Board board({.processor = cortex_a15({{ICC_HSRE, 6}}), .cpsr = HYP});
        // The top four bits are 1 in one case and 8 in the other; any value but 0 has to lead to
        // the attempt.
        board.cp15[ID_PFR1] = is_granted ? 0x1000'0000 : 0x8000'0000;
        // The register then still reads 6, with bit 0 clear, and ICH_HCR must be left alone.
        if (!is_granted) board.ignores_writes = {ICC_HSRE};
        board.call("hyp_mode_setup");

        EXPECT_TRACE(starting_at(mrc(ID_PFR1), board.trace),
                     is_granted ? request + Trace{mcr(ICH_HCR, 0)} : request);
        expect_kept_but(board, {4, 7});
    }
}

TEST(HypSetup, DoesNothingInAnotherMode) {
    Board board;
    board.call("hyp_mode_setup");
    EXPECT_TRACE(board.trace, {});
    expect_kept_but(board, {4, 7});
}

TEST(HypStub, SetsTheVectorBase) {
    Board board;
    install_stub(board);

    // The address is a multiple of 32, as HVBAR has no use for lower bits. The trace is not
    // filtered, so it also shows that the request touches no memory.
    EXPECT_EQ(board.call("hyp_request_vector_base", {0x1234'5660}), 0U);
    EXPECT_TRACE(board.trace, {mcr(HVBAR, 0x1234'5660)});
    EXPECT_EQ(board.cpsr() & MODE_AND_MASKS, SVC | MASK_ALL);
    expect_kept_but(board, {0, 1});
}

TEST(HypStub, BranchesInHypMode) {
    for (const uint32_t thumb_bit : {0, 1}) {
        Board board;
        install_stub(board);

        // The branch does not return, so the call is only started. Bit 0 of the address selects
        // Thumb state and is not part of the place where the run arrives.
        board.start_call("hyp_request_branch", {DESTINATION + thumb_bit});
        board.run_to(DESTINATION);
        EXPECT_EQ(board.cpsr() & (MODE_FIELD | THUMB), HYP | (thumb_bit ? THUMB : 0));
    }
}

TEST(HypStub, RefusesAnyOtherFunction) {
    for (const uint32_t function : {2U, 0xffff'ffffU}) {
        Board board;
        install_stub(board);

        // No routine of the image asks for one, so change a request on its way.
        board.start_call("hyp_request_vector_base");
        board.run_to(board.at("hyp_vector_table") + CALL_FROM_SVC);
        // r0 carries the function's number into the stub and the result back out.
        board.set_reg(0, function);

        EXPECT_EQ(board.finish_call(), 0x0bad'ca11U);
        EXPECT_TRACE(without_memory_accesses(board.trace), {});
        EXPECT_EQ(board.mode(), SVC);
        expect_kept_but(board, {0, 1});
    }
}

TEST(HypStub, HaltsOnAnUnexpectedException) {
    // Offset 0x14 is missing from both tables, and 0x08 from the second one too: those vectors do
    // not halt.
    const std::pair<const char*, std::vector<uint32_t>> tables[] = {
        {"hyp_vector_table", {0x00, 0x04, 0x08, 0x0c, 0x10, 0x18, 0x1c}},
        {"hyp_exit_vector_table", {0x00, 0x04, 0x0c, 0x10, 0x18, 0x1c}},
    };
    Board board({.cpsr = HYP});
    for (const auto& [table, vectors] : tables) {
        for (const uint32_t vector : vectors) {
            board.set_reg(PC, board.at(table) + vector);
            EXPECT_FALSE(board.runs_to(DESTINATION));
            // PC has not left the vector, so the vector is a branch to itself.
            EXPECT_EQ(board.reg(PC), board.at(table) + vector) << table;
        }
    }
}

TEST(HypBoot, WorksInSvcModeAndEntersTheKernelInHypMode) {
    Board board({.cpsr = HYP});
    board.run_to("unpack_payload");
    EXPECT_EQ(board.cpsr() & MODE_AND_MASKS, SVC | MASK_ALL);
    // SPSR remembers through the whole boot that the image was entered in HYP mode, while the work
    // is done in SVC mode.
    EXPECT_EQ(board.spsr() & MODE_AND_MASKS, HYP) << "the entry-mode record";

    board.expect_kernel_entry({.mode_and_masks = HYP | MASK_ALL});
    EXPECT_EQ(board.cp15[HVBAR], board.at("hyp_exit_vector_table"));
}

// The copy overwrites the first image's stub, so the stub has to hear of it beforehand.
TEST(HypBoot, MovesTheVectorsBeforeASelfCopy) {
    // The image starts 0xfe0 bytes below the destination, so the kernel would land on it and it
    // has to move.
    Board board({.address = DESTINATION - 0x1000 + 0x20, .cpsr = HYP});
    board.run_to("placement_check");
    // Drops the stores and the HVBAR write of the first setup, so that the first store found below
    // belongs to the copying.
    board.trace.clear();
    board.follow_self_copy();

    // After follow_self_copy, at() gives addresses in the copy, so this is the new table and not
    // the first image's.
    const Event move_vectors = mcr(HVBAR, board.at("hyp_vector_table"));
    const Event first_store = only(Event::STORE, board.trace).at(0);
    // If the move were missing, position_of would return the trace's size, which is not less than
    // the store's position, and the test would fail.
    EXPECT_LT(position_of({move_vectors}, board.trace), position_of({first_store}, board.trace));

    board.expect_kernel_entry({.mode_and_masks = HYP | MASK_ALL});
}

} // namespace
