// The processor's registers as the ARM Architecture Reference Manual gives them.
#pragma once

#include <cstdint>
#include <map>

enum Mode : uint32_t {
    USER = 0x10,
    FIQ = 0x11,
    IRQ = 0x12,
    SVC = 0x13,
    ABORT = 0x17,
    HYP = 0x1a,
    UNDEFINED = 0x1b,
    SYSTEM = 0x1f,
};

// Fields of the CPSR.
constexpr uint32_t MODE_FIELD = 0x1f;
constexpr uint32_t THUMB = 1 << 5;
constexpr uint32_t MASK_FIQ = 1 << 6;
constexpr uint32_t MASK_IRQ = 1 << 7;
constexpr uint32_t MASK_ABORTS = 1 << 8;
constexpr uint32_t MASK_INTERRUPTS = MASK_IRQ | MASK_FIQ;
constexpr uint32_t MASK_ALL = MASK_ABORTS | MASK_INTERRUPTS;
constexpr uint32_t MODE_AND_MASKS = MODE_FIELD | THUMB | MASK_ALL;

// Bits of SCTLR and HSCTLR.
constexpr uint32_t MMU_ON = 1 << 0;
constexpr uint32_t DCACHE_ON = 1 << 2;
constexpr uint32_t CP15BEN = 1 << 5;
constexpr uint32_t ICACHE_ON = 1 << 12;
constexpr uint32_t THUMB_EXCEPTIONS = 1 << 30;

// The bits with which MCR and MRC name a register or an operation.
constexpr uint32_t encoding(uint32_t opc1, uint32_t crn, uint32_t crm, uint32_t opc2) {
    return opc1 << 21 | crn << 16 | opc2 << 5 | crm;
}

enum Cp15 : uint32_t {
    MIDR = encoding(0, 0, 0, 0),
    CTR = encoding(0, 0, 0, 1),
    MPIDR = encoding(0, 0, 0, 5),
    ID_PFR1 = encoding(0, 0, 1, 1),
    ID_MMFR0 = encoding(0, 0, 1, 4),
    ID_MMFR1 = encoding(0, 0, 1, 5),
    SCTLR = encoding(0, 1, 0, 0),
    TTBR0 = encoding(0, 2, 0, 0),
    TTBCR = encoding(0, 2, 0, 2),
    DACR = encoding(0, 3, 0, 0),

    ICIALLU = encoding(0, 7, 5, 0),
    CP15ISB = encoding(0, 7, 5, 4),
    BPIALL = encoding(0, 7, 5, 6),
    CP15DSB = encoding(0, 7, 10, 4), // before ARMv6: drain the write buffer
    DCCIMVAC = encoding(0, 7, 14, 1),
    TLBIALL = encoding(0, 8, 7, 0),

    // Cache operations that ARMv7 has dropped.
    INVALIDATE_UNIFIED = encoding(0, 7, 0, 0),
    INVALIDATE_DATA = encoding(0, 7, 6, 0),
    INVALIDATE_BOTH = encoding(0, 7, 7, 0),
    CLEAN_DATA = encoding(0, 7, 14, 0),
    CLEAN_BY_INDEX = encoding(0, 7, 14, 2),
    TEST_AND_CLEAN = encoding(0, 7, 14, 3),
    CLEAN_UNIFIED = encoding(0, 7, 15, 0),

    // A protection unit.
    DATA_CACHEABLE = encoding(0, 2, 0, 0),
    CODE_CACHEABLE = encoding(0, 2, 0, 1),
    BUFFERABLE = encoding(0, 3, 0, 0),
    DATA_ACCESS = encoding(0, 5, 0, 0),
    CODE_ACCESS = encoding(0, 5, 0, 1),
    DATA_REGION_7 = encoding(0, 6, 7, 0),
    CODE_REGION_7 = encoding(0, 6, 7, 1),

    // HYP mode.
    VPIDR = encoding(4, 0, 0, 0),
    VMPIDR = encoding(4, 0, 0, 5),
    HSCTLR = encoding(4, 1, 0, 0),
    HCR = encoding(4, 1, 1, 0),
    HDCR = encoding(4, 1, 1, 1),
    HCPTR = encoding(4, 1, 1, 2),
    HSTR = encoding(4, 1, 1, 3),
    HVBAR = encoding(4, 12, 0, 0),
    ICC_HSRE = encoding(4, 12, 9, 5),
    ICH_HCR = encoding(4, 12, 11, 0),
};

// What the CP15 registers read as.
using Registers = std::map<Cp15, uint32_t>;

// All but the first have an instruction cache, a write-back data cache and a write buffer.
enum class CacheDesign {
    unified, // one cache that writes through, or none
    cleaned_by_address,
    cleaned_whole,
    cleaned_by_test,
    cleaned_by_eviction,
    cleaned_by_index, // under a protection unit; the geometry varies, so no fixed walk is enough
};

struct Processor {
    Registers cp15;
    CacheDesign caches;
};

// A Cortex-A15 with 64-byte lines, as a boot loader leaves it: only the instruction cache is on.
inline Processor cortex_a15(Registers changes = {}) {
    changes.insert({{MIDR, 0x412f'c0f1},
                    {CTR, 0x8444'c004},
                    {MPIDR, 0x8000'0102},
                    {ID_PFR1, 0x0001'1011},
                    {ID_MMFR0, 0x1020'1105},
                    {ID_MMFR1, 0x2000'0000},
                    {SCTLR, 0x00c5'1078},
                    {TTBCR, 0},
                    {HSCTLR, 0x30c5'1878},
                    {HDCR, 6}});
    return {changes, CacheDesign::cleaned_by_address};
}
