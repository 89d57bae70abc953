/*
 * Predicts the CP15 operations of the cache routines, so that a test can compare them with what an
 * emulated processor did. Small functions turn the SCTLR value that a routine finds into the
 * expected trace, and sets of four such functions are shared by the entries of PROCESSOR_CLASSES.
 * An entry also names a sample MIDR and a cache design, from which member_of builds a processor.
 * The traces leave out the MIDR look-up and plain memory accesses, which the caller has to add or
 * filter. The translation table is checked apart from them, by expect_flat_table.
 */
#include "tests/cpu/processor_classes.h"

#include <algorithm>

namespace {

Trace nothing(uint32_t /*sctlr*/) {
    return {};
}

// Expects a read-modify-write. The caller works out the final value, since the trace records what
// is written and not which bits changed.
Trace change_sctlr(uint32_t value) {
    return {mrc(SCTLR), mcr(SCTLR, value)};
}

// ARMv4 to ARMv6 with an MMU.

Trace switch_mmu_on(uint32_t sctlr) {
    // The table's address and the domains have to be in place before the write to SCTLR that
    // starts translation. The TLB is invalidated on both sides of it, so that no older entry is
    // used. All ones in DACR make every domain a manager, whose accesses skip the permission
    // check.
    return {mcr(CP15DSB),           mcr(TLBIALL),      mrc(SCTLR), mcr(TTBR0, TABLE),
            mcr(DACR, 0xffff'ffff), mcr(SCTLR, sctlr), mrc(SCTLR), mcr(TLBIALL)};
}

Trace mmu_v4_enable(uint32_t sctlr) {
    return switch_mmu_on(sctlr | 0x503d);
}

Trace mmu_inv_enable(uint32_t sctlr) {
    // Unlike mmu_v4_enable, this invalidates both caches first and does not set bits 4, 5 and 14.
    return Trace{mcr(INVALIDATE_BOTH)} + switch_mmu_on(sctlr | 0x100d);
}

Trace v6_early_enable(uint32_t sctlr) {
    // Clears bit 1 and sets bit 22 in a write of its own, before the MMU goes on. The later write
    // builds on it: from 0 the two values are 0x40'0000 and 0x40'503d.
    const uint32_t allows_unaligned = (sctlr & ~2U) | 1 << 22;
    return change_sctlr(allows_unaligned) + mmu_v4_enable(allows_unaligned);
}

Trace mmu_v4_disable(uint32_t sctlr) {
    // Clears bits 0, 2 and 3 and keeps the rest, so 0x503d becomes 0x5030. Bit 12, the instruction
    // cache, stays on.
    return change_sctlr(sctlr & ~0xdU) + Trace{mcr(INVALIDATE_BOTH), mcr(TLBIALL)};
}

Trace test_clean(uint32_t /*sctlr*/) {
    // The parentheses matter: they choose the vector constructor that repeats one event, here one
    // read for each try of the cleaning loop.
    return Trace(Machine::TRIES_TO_CLEAN, mrc(TEST_AND_CLEAN)) + Trace{mcr(ICIALLU), mcr(CP15DSB)};
}

Trace read_evict_clean(uint32_t /*sctlr*/) {
    // The loads that evict the dirty lines are not listed, as memory accesses are filtered out of
    // the comparison. EvictsByReadingTwiceTheCache looks at them.
    return {mrc(CTR), mcr(ICIALLU), mcr(INVALIDATE_DATA), mcr(CP15DSB)};
}

Trace whole_dcache_clean(uint32_t /*sctlr*/) {
    return {mcr(CLEAN_DATA), mcr(ICIALLU), mcr(CP15DSB)};
}

Trace v6_clean(uint32_t /*sctlr*/) {
    return {mcr(CLEAN_DATA), mcr(ICIALLU), mcr(CLEAN_UNIFIED), mcr(CP15DSB)};
}

Trace deferred_clean(uint32_t /*sctlr*/) {
    // While the caches are deferred the data cache is still off, so only the instruction cache
    // needs work.
    return {mcr(ICIALLU), mcr(CP15DSB)};
}

// Protection units.

Trace mpu_v4_enable(uint32_t sctlr) {
    // Bit 7 in the cacheable registers stands for region 7, and so do bits 14 and 15 in the access
    // registers. The region has to be complete before SCTLR turns the unit on.
    const Trace region = {mcr(DATA_REGION_7, 0x3f),  mcr(CODE_REGION_7, 0x3f),
                          mcr(DATA_CACHEABLE, 0x80), mcr(CODE_CACHEABLE, 0x80),
                          mcr(BUFFERABLE, 0),        mcr(CODE_ACCESS, 0xc000),
                          mcr(DATA_ACCESS, 0xc000),  mcr(CP15DSB)};
    const Trace invalidate = {mcr(ICIALLU), mcr(INVALIDATE_DATA)};
    return region + invalidate + change_sctlr(sctlr | 0x102d) + invalidate;
}

Trace mpu_v4_disable(uint32_t sctlr) {
    return change_sctlr(sctlr & ~0xdU) + Trace{mcr(CP15DSB), mcr(INVALIDATE_DATA), mcr(ICIALLU)};
}

Trace mpu_v4_clean(uint32_t /*sctlr*/) {
    Trace lines;
    // Both loops count down to 0 inclusive; comparing before the decrement ends them without using
    // a wrapped value. The first operation is 63 << 26 | 7 << 5 = 0xfc00'00e0, the last of the 512
    // is 0.
    for (uint32_t segment = 8; segment-- != 0;)
        for (uint32_t index = 64; index-- != 0;)
            lines.push_back(mcr(CLEAN_BY_INDEX, index << 26 | segment << 5));
    return lines + Trace{mcr(ICIALLU), mcr(CP15DSB)};
}

Trace mpu_v3_enable(uint32_t sctlr) {
    const Trace region = {mcr(DATA_REGION_7, 0x3f), mcr(DATA_CACHEABLE, 0x80),
                          mcr(BUFFERABLE, 0x80), mcr(DATA_ACCESS, 0xc000)};
    const Trace invalidate = {mcr(INVALIDATE_UNIFIED)};
    return region + invalidate + change_sctlr(sctlr | 0xd) + invalidate;
}

Trace mpu_v3_disable(uint32_t sctlr) {
    return change_sctlr(sctlr & ~0xdU) + Trace{mcr(INVALIDATE_UNIFIED)};
}

Trace v3_clean(uint32_t /*sctlr*/) {
    return {mcr(INVALIDATE_UNIFIED)};
}

// The CPUID scheme, with a VMSA and without whole-cache maintenance. armv7_test has the others.

Trace allow_barriers(uint32_t sctlr) {
    // CP15 barriers may be undefined while this bit is clear, so it is set first, and the barrier
    // after it is an ISB instruction.
    if (sctlr & CP15BEN) return {mrc(SCTLR)};
    return change_sctlr(sctlr | CP15BEN) + Trace{isb()};
}

Trace v7_enable(uint32_t sctlr) {
    const Trace prepare = {mrc(ID_MMFR0), mcr(CP15DSB), mcr(TLBIALL), mrc(SCTLR)};
    // DACR ends in binary 01, which makes domain 0 a client, so execute-never is enforced. TTBCR
    // starts as all ones in member_of, so this value shows bits 0, 1, 2, 4 and 31 cleared, which
    // leaves TTBR0 in charge of the whole address space.
    const Trace map = {mrc(TTBCR), mcr(TTBR0, TABLE), mcr(DACR, 0xffff'fffd),
                       mcr(TTBCR, 0x7fff'ffe8)};
    // 0x40'503d contains CP15BEN, bit 5, so the value is right whether or not allow_barriers had
    // to set it.
    const Trace switch_on = {mcr(CP15ISB), mcr(SCTLR, (sctlr & ~0x1000'0002U) | 0x40'503d),
                             mrc(SCTLR), mcr(CP15ISB)};
    return allow_barriers(sctlr) + prepare + map + switch_on;
}

Trace v7_disable(uint32_t sctlr) {
    return change_sctlr(sctlr & ~5U) +
           Trace{mrc(ID_MMFR0), mcr(TLBIALL), mcr(BPIALL), mcr(CP15DSB), mcr(CP15ISB)};
}

// The first DSB waits until cleaned lines have reached memory, from which the instruction cache
// will refill. The second completes the invalidation, and the ISB drops instructions fetched
// earlier.
Trace v7_finish_clean() {
    return {mcr(CP15DSB), mcr(ICIALLU), mcr(CP15DSB), mcr(CP15ISB)};
}

Trace v7_clean(uint32_t sctlr) {
    // CLEANED runs from 0x8123'4530 to 0x8123'4630, neither end on a line boundary. That makes
    // five lines, from 0x8123'4500 to 0x8123'4600.
    return allow_barriers(sctlr) + Trace{mrc(ID_MMFR1), mrc(CTR)} +
           clean_lines(CLEANED.start, CLEANED.size) + v7_finish_clean();
}

Trace v7_deferred_clean(uint32_t sctlr) {
    return allow_barriers(sctlr) + v7_finish_clean();
}

constexpr Routines UNCACHED{nothing, nothing, nothing, nothing, 0};
constexpr Routines MPU_V3{mpu_v3_enable, mpu_v3_disable, v3_clean, nothing, 0};
constexpr Routines MPU_V4{mpu_v4_enable, mpu_v4_disable, mpu_v4_clean, deferred_clean, 0};
// Has a translation table, yet neither kind of clean does a CP15 operation.
constexpr Routines NO_CLEAN{mmu_v4_enable, mmu_v4_disable, nothing, nothing, 0xc1e};
constexpr Routines TEST_CLEAN{mmu_v4_enable, mmu_v4_disable, test_clean, deferred_clean, 0xc1e};
constexpr Routines READ_EVICT{mmu_v4_enable, mmu_v4_disable, read_evict_clean, deferred_clean,
                              0xc1e};
constexpr Routines WHOLE_CLEAN{mmu_inv_enable, mmu_v4_disable, whole_dcache_clean, deferred_clean,
                               0xc1e};
constexpr Routines V6{v6_early_enable, mmu_v4_disable, v6_clean, deferred_clean, 0xc1e};
constexpr Routines V7{v7_enable, v7_disable, v7_clean, v7_deferred_clean, 0xc0e};

} // namespace

// The first match wins, so order matters: 0x5615'8400 also fits the later entry 0x0005'0000, which
// would clean it by eviction. The last entry has an empty mask and takes whatever is left, so a
// search always ends.
const std::array<ProcessorClass, 19> PROCESSOR_CLASSES{{
    {0x4100'0000, 0xff00'f000, UNCACHED, 0x4156'0610, CacheDesign::unified},
    {0x4100'7000, 0xfff8'fe00, UNCACHED, 0x4104'7100, CacheDesign::unified},
    {0x4180'7200, 0xffff'ff00, NO_CLEAN, 0x4180'7204, CacheDesign::unified},
    {0x4100'7400, 0xff00'ff00, MPU_V3, 0x4180'7400, CacheDesign::unified},
    {0x4100'9400, 0xff00'ff00, MPU_V4, 0x4105'9461, CacheDesign::cleaned_by_index},
    {0x4106'9260, 0xff0f'fff0, TEST_CLEAN, 0x4106'9265, CacheDesign::cleaned_by_test},
    {0x0000'7000, 0x0000'f000, UNCACHED, 0x4102'7700, CacheDesign::unified},
    {0x4401'a100, 0xffff'ffe0, READ_EVICT, 0x4401'a11b, CacheDesign::cleaned_by_eviction},
    {0x6901'b110, 0xffff'fff0, READ_EVICT, 0x6901'b119, CacheDesign::cleaned_by_eviction},
    {0x5605'6900, 0xffff'ff00, READ_EVICT, 0x5605'6931, CacheDesign::cleaned_by_eviction},
    {0x5615'8000, 0xffff'f000, TEST_CLEAN, 0x5615'8400, CacheDesign::cleaned_by_test},
    {0x5605'0000, 0xff0f'0000, TEST_CLEAN, 0x5625'1311, CacheDesign::cleaned_by_test},
    {0x6601'5261, 0xff01'fff1, WHOLE_CLEAN, 0x6601'5261, CacheDesign::cleaned_whole},
    {0x0002'0000, 0x000f'0000, READ_EVICT, 0x5402'9252, CacheDesign::cleaned_by_eviction},
    {0x0005'0000, 0x000f'0000, READ_EVICT, 0x6905'4117, CacheDesign::cleaned_by_eviction},
    {0x0006'0000, 0x000f'0000, TEST_CLEAN, 0x4106'a262, CacheDesign::cleaned_by_test},
    {0x0007'b000, 0x000f'f000, V6, 0x4107'b362, CacheDesign::cleaned_whole},
    {0x000f'0000, 0x000f'0000, V7, 0x412f'c0f1, CacheDesign::cleaned_by_address},
    {0x0000'0000, 0x0000'0000, UNCACHED, 0x4103'a200, CacheDesign::unified},
}};

Processor member_of(const ProcessorClass& processor_class, uint32_t sctlr) {
    const uint32_t midr = processor_class.midr;
    // The enable routine tells whether a class has the CPUID scheme. The others get their MIDR as
    // CTR, which is what a processor without that register returns.
    if (processor_class.routines.enable == v7_enable)
        return cortex_a15({{MIDR, midr}, {SCTLR, sctlr}, {TTBCR, 0xffff'ffff}});
    return {{{MIDR, midr}, {CTR, midr}, {SCTLR, sctlr}}, processor_class.caches};
}

void expect_flat_table(Memory& memory, uint32_t table, const std::vector<Range>& cacheable,
                       uint32_t cacheable_bits) {
    for (uint32_t section = 0; section < 4096; ++section) {
        const bool is_cacheable = std::any_of(cacheable.begin(), cacheable.end(),
                                              [&](Range range) { return range.contains(section); });
        // Section 0x801 has to read 0x8010'0c1e if it is cacheable with 0xc1e, and 0x8010'0c12 if
        // not. ASSERT leaves this function at the first mismatch instead of reporting up to 4096.
        ASSERT_EQ(hex(memory.read_word(table + 4 * section)),
                  hex(section * MIB | (is_cacheable ? cacheable_bits : 0xc12)));
    }
}
