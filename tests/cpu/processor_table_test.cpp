// The three cache operations on a member of each class in the processor table.
#include "tests/cpu/processor_classes.h"

namespace {

class EachClass : public testing::TestWithParam<size_t> {
  protected:
    // Has to be declared before routines, which is initialised from it.
    const ProcessorClass& processor_class = PROCESSOR_CLASSES[GetParam()];
    const Routines& routines = processor_class.routines;
};

INSTANTIATE_TEST_SUITE_P(Entry, EachClass, testing::Range<size_t>(0, PROCESSOR_CLASSES.size()));

void expect_operation(Board& board, const char* operation, uint32_t r4, Routine routine) {
    SCOPED_TRACE(std::string(operation) + " with r4 = " + hex(r4));
    // The expectation is worked out before the call, because the call itself changes SCTLR. The
    // MIDR read in front is the look-up.
    const Trace expected = Trace{mrc(MIDR)} + routine(board.cp15[SCTLR]);
    board.set_reg(4, r4);
    board.call(operation, {CLEANED.start, CLEANED.start + CLEANED.size});
    EXPECT_TRACE(without_memory_accesses(board.trace), expected);
}

TEST_P(EachClass, DoesItsCacheOperations) {
    // From no bit and from nearly every bit, to see those that are set, cleared and left alone.
    for (const uint32_t sctlr : {0U, ~(MMU_ON | DCACHE_ON)}) {
        SCOPED_TRACE("SCTLR starts as " + hex(sctlr));
        // Loaded outside the cacheable window, so the image's own two sections, 0x401 and 0x402,
        // show up separately in the translation table.
        Board board({.address = 0x4010'0000, .processor = member_of(processor_class, sctlr)});

        const auto expect_clean = [&](uint32_t r4, Routine routine) {
            expect_operation(board, "clean_caches_range", r4, routine);
            board.expect_kept({4, 5, 6, 7, 8, SP, LR});
            board.expect_stores_within({});
        };
        // Tried first, while the data cache is still off, which is the state that the flag in r4
        // announces.
        expect_clean(DESTINATION | CACHES_DEFERRED, routines.deferred_clean);

        // The deferred clean may have set CP15BEN, so the starting value is restored.
        board.cp15[SCTLR] = sctlr;
        expect_operation(board, "enable_caches", DESTINATION, routines.enable);
        board.expect_kept({4, 5, 7, 8, SP});
        const bool has_table = routines.cacheable_section != 0;
        // For a class without a table the range is empty, and so no store is allowed.
        board.expect_stores_within({{TABLE, has_table ? 16 * KIB : 0}});
        if (has_table)
            expect_flat_table(board.memory, TABLE, {{0x401, 2}, {0x800, 256}},
                              routines.cacheable_section);

        expect_clean(DESTINATION, routines.clean);

        // Puts back the bits that enabling has cleared, such as bit 1, and keeps the MMU and
        // caches on. Disabling is thus also tried with nearly every bit set.
        board.cp15[SCTLR] |= sctlr;
        expect_operation(board, "disable_caches", DESTINATION, routines.disable);
        board.expect_kept({4, 5, 6, 7, 8, 10, 11, SP, LR});
        board.expect_stores_within({});
    }
}

// The loader has left the instruction cache on.
TEST_P(EachClass, BootsWithoutAStaleOrDirtyLine) {
    // The flag is what r4 should carry besides the destination at placement_check.
    const struct {
        const char* what;
        uint32_t address;
        uint32_t flag;
        bool copies_itself;
        uint32_t ram_base = RAM_BASE;
    } cases[] = {
        {"in place", CLEAR_OF_THE_KERNEL, 0, false},
        {"self-copied", DESTINATION - 0x1000, 0, true},
        {"deferred in place", RAM_BASE - MIB, CACHES_DEFERRED, false},
        {"deferred and self-copied", RAM_BASE, CACHES_DEFERRED, true},
        {"deferred near the top of memory", 0xf000'7000, CACHES_DEFERRED, true, 0xf000'0000},
    };
    // Two sizes at five placements make ten boots for each class, with the cache design that
    // belongs to it.
    for (const uint32_t size : {KERNEL_SIZE, BULK_KERNEL_SIZE}) {
        for (const auto& [what, address, flag, copies_itself, ram_base] : cases) {
            SCOPED_TRACE(std::to_string(size) + " bytes, " + what);
            const uint32_t destination = ram_base + 0x8000;
            Board board({.image = packed_image(size),
                         .address = address,
                         .processor = member_of(processor_class, ICACHE_ON)});
            board.describe_ram(ram_base);

            board.run_to("placement_check");
            EXPECT_EQ(board.reg(4), destination + flag);
            if (copies_itself) board.follow_self_copy(destination);
            board.expect_kernel_entry({.address = destination});
        }
    }
}

// The copy lands 0x804 bytes above unpack_stage, on top of all that follows the clean routines,
// while the first image has yet to finish and clean it.
TEST_P(EachClass, BootsThroughTheClosestSelfCopy) {
    const Image& image = packed_image(0x17ff);
    // The kernel ends at DESTINATION + 0x17ff, three bytes into unpack_stage at DESTINATION +
    // 0x17fc. That is the smallest overlap at a word-aligned address, and it forces the copy.
    const uint32_t unpack_stage = DESTINATION + image.kernel_size - 3;
    Board board({.image = image,
                 .address = unpack_stage - image.offset_of("unpack_stage"),
                 .processor = member_of(processor_class, ICACHE_ON)});
    board.describe_ram(RAM_BASE);

    board.follow_self_copy();
    // 0x17fc + 0x804 is 0x2000, so the copy's placement_check lies in the 32 bytes from
    // DESTINATION + 0x2000.
    EXPECT_EQ(board.at("placement_check") & ~0x1fU, unpack_stage + 0x804);
    board.expect_kernel_entry();
}

// Each member's MIDR with one bit flipped tries every bit of every value and mask.
TEST(ProcessorTable, TakesTheFirstEntryThatMatches) {
    // An entry is five words, with the slot for disabling in the fourth. Entry 2 has it at 2 * 20
    // + 12 = 52.
    constexpr uint32_t ENTRY_SIZE = 20;
    constexpr uint32_t DISABLE_SLOT = 12;
    Board board;
    for (const ProcessorClass& neighbour : PROCESSOR_CLASSES) {
        for (int bit = 0; bit < 32; ++bit) {
            // The shift binds tighter than the exclusive or, so exactly one bit is flipped.
            const uint32_t midr = neighbour.midr ^ 1U << bit;
            uint32_t entry = 0;
            // Repeats the look-up on the expected table. It needs no bound, since the empty mask
            // of the last entry matches everything.
            while ((midr ^ PROCESSOR_CLASSES[entry].value) & PROCESSOR_CLASSES[entry].mask)
                ++entry;

            SCOPED_TRACE("MIDR " + hex(midr) + " belongs to entry " + std::to_string(entry));
            board.cp15[MIDR] = midr;
            board.start_call("disable_caches");
            // The slot is itself executed, so arriving there proves the choice. The routine behind
            // it does not run, which lets one board serve all 608 values.
            board.run_to(board.at("cpu_cache_table") + entry * ENTRY_SIZE + DISABLE_SLOT);
        }
    }
}

TEST(ProcessorTable, EvictsByReadingTwiceTheCache) {
    const struct {
        const char* what;
        // Bits 18 to 20 double a size of 512 bytes, bit 14 adds half of that, and bits 12 and 13
        // double a line of 8 bytes. So 3, 1 and 2 give 4 KiB + 2 KiB in lines of 32 bytes.
        uint32_t ctr;
        // Reads times line is twice the cache: 384 * 32 is 12 KiB for 6 KiB. When CTR merely
        // repeats MIDR, 2048 * 32 is 64 KiB, enough for a cache of 32 KiB.
        uint32_t reads;
        uint32_t line;
    } cases[] = {
        {"no cache type register", ARMV4_CLASS.midr, 2048, 32},
        {"a cache of 6 KiB", 3 << 18 | 1 << 14 | 2 << 12, 384, 32},
        {"the smallest cache", ~(7U << 18 | 1 << 14 | 3 << 12), 128, 8},
        {"the largest cache", 0xffff'ffff, 3072, 64},
    };
    for (const auto& [what, ctr, reads, line] : cases) {
        SCOPED_TRACE(what);
        // The extra 4 bytes shift the code off its usual alignment, so the routine has to round
        // the start of its reads itself.
        Board board({.address = CLEAR_OF_THE_KERNEL + 4, .processor = member_of(ARMV4_CLASS)});
        board.cp15[CTR] = ctr;
        board.set_reg(4, DESTINATION);
        board.start_call("clean_caches_range");
        board.run_to("read_evict_clean_caches");
        // Forgets the MIDR look-up, so that the trace holds the routine's work alone.
        board.trace.clear();
        board.finish_call();

        // The reads start at the routine's own code.
        const uint32_t start = only(Event::LOAD, board.trace).at(0).target;
        // The start is a multiple of 64, the longest line, and at most 63 bytes before the
        // routine.
        EXPECT_EQ(start % 64, 0U);
        EXPECT_GT(start + 64, board.at("read_evict_clean_caches"));
        EXPECT_LT(start, board.at("hyp_exit_vector_table"));

        Trace expected = {mrc(CTR)};
        for (uint32_t index = 0; index < reads; ++index)
            expected.push_back({Event::LOAD, start + index * line, 4});
        EXPECT_TRACE(board.trace,
                     expected + Trace{mcr(ICIALLU), mcr(INVALIDATE_DATA), mcr(CP15DSB)});
    }
}

} // namespace
