// libfdt reaches its stack guard through the global offset table, before that table is fixed up.
#include "tests/cpu/harness/board.h"

#include <algorithm>

namespace {

TEST(StackGuard, IsReadFromTheRunningImage) {
    Board board;
    board.describe_ram(RAM_BASE);
    board.run_to("placement_check");

    // Through an unbound word, libfdt would read the guard's link address.
    const auto loads_from = [&](uint32_t address) {
        return std::count(board.trace.begin(), board.trace.end(), Event{Event::LOAD, address, 4});
    };
    EXPECT_GT(loads_from(board.at("__stack_chk_guard")), 0);
    EXPECT_EQ(loads_from(board.image.offset_of("__stack_chk_guard")), 0);
}

// The stub has no tree to give libfdt until it has asked the firmware for something.
TEST(StackGuard, IsBoundBeforeTheStubFirstCallsTheFirmware) {
    Board board;

    // Every pointer, to a table or to a service, is FIRMWARE.
    constexpr uint32_t FIRMWARE = RAM_BASE + 64 * MIB;
    constexpr uint32_t SYSTEM_TABLE = FIRMWARE + 512;
    for (uint32_t offset = 0; offset < KIB; offset += 4)
        board.memory.write_word(FIRMWARE + offset, FIRMWARE);
    board.memory.write(SYSTEM_TABLE, Bytes{'I', 'B', 'I', ' ', 'S', 'Y', 'S', 'T'});

    board.start_call("uefi_boot_entry", {0, SYSTEM_TABLE});
    board.run_to(FIRMWARE);

    std::set<uint32_t> targets;
    for (uint32_t word = board.at("offset_table_start"); word < board.at("offset_table_end");
         word += 4)
        targets.insert(board.memory.read_word(word));
    EXPECT_TRUE(targets.contains(board.at("__stack_chk_guard")));
}

TEST(StackGuard, HaltsTheBootWhenItIsSmashed) {
    Board board;
    board.describe_ram(RAM_BASE);
    board.run_to("fdt_next_node");
    board.run_to("fdt_next_tag");

    const uint32_t guard = board.memory.read_word(board.at("__stack_chk_guard"));
    for (uint32_t word = board.reg(SP); word < board.base + board.image.stack_top(); word += 4)
        if (board.memory.read_word(word) == guard) board.memory.write_word(word, ~guard);

    board.run_to("report_stack_guard_failure");
}

} // namespace
