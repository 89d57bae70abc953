// What varies among processors with the CPUID scheme, and the section table.
#include "tests/cpu/processor_classes.h"

namespace {

TEST(Armv7, WithoutAVmsaTurnsOnlyTheCachesOn) {
    Board board({.processor = cortex_a15({{ID_MMFR0, 0xffff'fff0}, {SCTLR, 0x1000'0022}})});
    board.set_reg(4, DESTINATION);
    board.call("enable_caches");

    EXPECT_TRACE(without_memory_accesses(board.trace),
                 {mrc(MIDR), mrc(SCTLR), mrc(ID_MMFR0), mcr(CP15DSB), mrc(SCTLR), mcr(CP15ISB),
                  mcr(SCTLR, 0x40'503c), mrc(SCTLR), mcr(CP15ISB)});
    board.expect_stores_within({});
    board.expect_kept({4, 5, 7, 8, SP});
}

TEST(Armv7, InvalidatesTheTlbOnlyWithAVmsa) {
    for (const uint32_t vmsa : {0, 1, 2, 4, 8}) {
        SCOPED_TRACE("VMSA " + std::to_string(vmsa));
        Board board({.processor = cortex_a15({{ID_MMFR0, 0xffff'fff0 | vmsa}})});
        board.run_to("disable_caches");
        board.trace.clear();
        board.run_to(DESTINATION);

        const Trace tlb = vmsa != 0 ? Trace{mcr(TLBIALL)} : Trace{};
        EXPECT_TRACE(starting_at(mrc(ID_MMFR0), board.trace),
                     Trace{mrc(ID_MMFR0)} + tlb + Trace{mcr(BPIALL), mcr(CP15DSB), mcr(CP15ISB)});
    }
}

TEST(Armv7, CleansTheWholeCacheWhereItCan) {
    Board board({.processor = cortex_a15({{ID_MMFR1, 0x0008'0000}})});
    board.set_reg(4, DESTINATION);
    board.call("clean_caches_range", {0x1000, 0x2000});

    EXPECT_TRACE(without_memory_accesses(board.trace),
                 {mrc(MIDR), mrc(SCTLR), mrc(ID_MMFR1), mcr(CLEAN_DATA), mcr(CP15DSB), mcr(ICIALLU),
                  mcr(CP15DSB), mcr(CP15ISB)});
    board.expect_kept({4, 5, 6, 7, 8, SP, LR});
}

TEST(Armv7, CleansEachLineOfARange) {
    const struct {
        const char* what;
        uint32_t log2_words_in_line;
        uint32_t start;
        uint32_t end;
        std::vector<uint32_t> lines;
    } cases[] = {
        {"empty, between two lines", 4, 0x1000, 0x1000, {}},
        {"empty, inside a line", 4, 0x1010, 0x1010, {0x1000}},
        {"one whole line", 4, 0x1000, 0x1040, {0x1000}},
        {"a byte more", 4, 0x1000, 0x1041, {0x1000, 0x1040}},
        {"32-byte lines", 3, 0x103f, 0x1061, {0x1020, 0x1040, 0x1060}},
        {"1024-byte lines", 8, 0x13ff, 0x1401, {0x1000, 0x1400}},
        {"across the sign bit", 4, 0x7fff'ffc0, 0x8000'0040, {0x7fff'ffc0, 0x8000'0000}},
        {"up to the top of memory", 4, 0xffff'ff90, 0, {0xffff'ff80, 0xffff'ffc0}},
    };
    for (const auto& [what, log2_words_in_line, start, end, lines] : cases) {
        SCOPED_TRACE(what);
        Board board({.processor = cortex_a15({{ID_MMFR1, 0xfff0'ffff},
                                              {CTR, 0xfff0'ffff | log2_words_in_line << 16}})});
        board.set_reg(4, DESTINATION);
        board.call("clean_caches_range", {start, end});

        Trace expected;
        for (const uint32_t line : lines)
            expected.push_back(mcr(DCCIMVAC, line));
        EXPECT_TRACE(only_writes_to(DCCIMVAC, board.trace), expected);
    }
}

TEST(SectionTable, MakesTheWindowAndTheCodeCacheable) {
    const uint32_t straddling = 0x3fff'fffc - packed_image().offset_of("placement_check");
    const struct {
        const char* what;
        uint32_t destination;
        uint32_t image;
        uint32_t table;
        std::vector<Range> cacheable;
    } cases[] = {
        {"code inside the window", 0x8000'8000, 0x8100'0000, 0x8000'4000, {{0x800, 256}}},
        {"window at 0", 0x8000, 0x0ff0'0000, 0x4000, {{0, 257}}},
        {"window inside a section", 0x8004'9234, 0x8100'0000, 0x8004'4000, {{0x801, 256}}},
        {"window that wraps", 0xf000'8000, 0xf100'0000, 0xf000'4000, {{0xf10, 2}}},
        {"code in the last section", 0x8000, 0xfff0'0000, 0x4000, {{0, 256}, {0xfff, 1}}},
        {"code from a section's last word", 0x8000, straddling, 0x4000, {{0, 256}, {0x3ff, 2}}},
    };
    for (const auto& [what, destination, image, table, cacheable] : cases) {
        SCOPED_TRACE(what);
        Board board({.address = image});
        board.set_reg(4, destination);
        board.set_reg(6, 0xe);
        board.call("build_section_table");

        EXPECT_EQ(board.reg(3), table);
        expect_flat_table(board.memory, table, cacheable, 0xc0e);
        board.expect_stores_within({{table, 16 * KIB}});
        board.expect_kept({4, 5, 6, 7, 8, 11, 12, SP});
    }
}

} // namespace
