// The classes of the processor table, and the CP15 operations that each one's routines have to do.
#pragma once

#include "tests/cpu/harness/board.h"

constexpr uint32_t TABLE = DESTINATION - 16 * KIB;

// The range that the clean routines are asked for.
constexpr Range CLEANED{0x8123'4530, 0x100};

// What follows the look-up in the table, given SCTLR as the routine finds it.
using Routine = Trace (*)(uint32_t sctlr);

struct Routines {
    Routine enable;
    Routine disable;
    Routine clean;
    Routine deferred_clean;
    uint32_t cacheable_section; // its low bits, or 0 for a class without a translation table
};

struct ProcessorClass {
    uint32_t value;
    uint32_t mask;
    Routines routines;
    uint32_t midr; // of one member
    CacheDesign caches;
};

// In the table's order.
extern const std::array<ProcessorClass, 19> PROCESSOR_CLASSES;
inline const ProcessorClass& ARMV4_CLASS = PROCESSOR_CLASSES[7]; // the SA-1100

// A processor without a cache type register, unless it has the CPUID scheme.
Processor member_of(const ProcessorClass& processor_class, uint32_t sctlr = 0);

// The translation table at `table` maps every section to itself. The sections of `cacheable`,
// counted in MiB, have the low bits `cacheable_bits`; all others are uncached and execute-never.
void expect_flat_table(Memory& memory, uint32_t table, const std::vector<Range>& cacheable,
                       uint32_t cacheable_bits);
