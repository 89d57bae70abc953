// The processor's registers and bits, as the ARM Architecture Reference Manual names them. Shared
// by assembly and C++.
#pragma once

// clang-format off

// CPSR and SPSR
#define PSR_MODE                0x1f
#define PSR_PRIVILEGED          0x03    // every mode but user mode has one of these bits
#define PSR_F                   (1 << 6)
#define PSR_I                   (1 << 7)
#define PSR_A                   (1 << 8)
#define MODE_SVC                0x13
#define MODE_HYP                0x1a

// CP15 registers, as opc1, CRn, CRm, opc2
#define MIDR                    0, c0, c0, 0
#define CTR                     0, c0, c0, 1
#define MPIDR                   0, c0, c0, 5
#define ID_PFR1                 0, c0, c1, 1
#define ID_MMFR0                0, c0, c1, 4
#define ID_MMFR1                0, c0, c1, 5
#define SCTLR                   0, c1, c0, 0
#define TTBR0                   0, c2, c0, 0
#define TTBCR                   0, c2, c0, 2
#define DACR                    0, c3, c0, 0

#define VPIDR                   4, c0, c0, 0
#define VMPIDR                  4, c0, c0, 5
#define HSCTLR                  4, c1, c0, 0
#define HCR                     4, c1, c1, 0
#define HDCR                    4, c1, c1, 1
#define HCPTR                   4, c1, c1, 2
#define HSTR                    4, c1, c1, 3
#define HVBAR                   4, c12, c0, 0
#define ICC_HSRE                4, c12, c9, 5
#define ICH_HCR                 4, c12, c11, 0

// The protection unit before ARMv6. With a unified cache the data registers serve both sides.
#define MPU_DATA_CACHEABLE      0, c2, c0, 0
#define MPU_CODE_CACHEABLE      0, c2, c0, 1
#define MPU_BUFFERABLE          0, c3, c0, 0
#define MPU_DATA_ACCESS         0, c5, c0, 0
#define MPU_CODE_ACCESS         0, c5, c0, 1
#define MPU_DATA_REGION_7       0, c6, c7, 0
#define MPU_CODE_REGION_7       0, c6, c7, 1

// CP15 operations
#define ICIALLU                 0, c7, c5, 0    // invalidate the instruction cache
#define CP15ISB                 0, c7, c5, 4
#define BPIALL                  0, c7, c5, 6    // invalidate the branch predictor
#define CP15DSB                 0, c7, c10, 4   // before ARMv6: drain the write buffer
#define DCCIMVAC                0, c7, c14, 1   // clean and invalidate a data line, by address
#define TLBIALL                 0, c8, c7, 0

// CP15 operations that ARMv7 has dropped
#define INVALIDATE_V3_CACHE     0, c7, c0, 0
#define INVALIDATE_DCACHE       0, c7, c6, 0
#define INVALIDATE_BOTH_CACHES  0, c7, c7, 0
#define CLEAN_INVALIDATE_DCACHE 0, c7, c14, 0
#define CLEAN_INVALIDATE_INDEX  0, c7, c14, 2
#define TEST_CLEAN_INVALIDATE   0, c7, c14, 3
#define CLEAN_INVALIDATE_UCACHE 0, c7, c15, 0   // the unified cache

// SCTLR; HSCTLR has the same layout
#define SCTLR_M                 (1 << 0)    // MMU or protection unit
#define SCTLR_A                 (1 << 1)    // alignment checks
#define SCTLR_C                 (1 << 2)    // data or unified cache
#define SCTLR_W                 (1 << 3)    // write buffer
#define SCTLR_P                 (1 << 4)    // 32-bit exception handlers
#define SCTLR_D                 (1 << 5)    // before ARMv6: 32-bit data addresses
#define SCTLR_CP15BEN           (1 << 5)    // ARMv7: the CP15 barrier operations
#define SCTLR_ITD               (1 << 7)
#define SCTLR_SED               (1 << 8)
#define SCTLR_I                 (1 << 12)   // instruction cache
#define SCTLR_RR                (1 << 14)   // round-robin replacement
#define SCTLR_WXN               (1 << 19)
#define SCTLR_UWXN              (1 << 20)
#define SCTLR_U                 (1 << 22)   // ARMv6's unaligned-access model
#define SCTLR_TRE               (1 << 28)
#define SCTLR_TE                (1 << 30)   // exceptions are taken in Thumb state

#define CTR_DMINLINE_SHIFT      16          // the ARMv7 format
#define CTR_DMINLINE            (0xf << CTR_DMINLINE_SHIFT)
#define CTR_DSIZE_LEN_SHIFT     12          // the older format
#define CTR_DSIZE_LEN           (0x3 << CTR_DSIZE_LEN_SHIFT)
#define CTR_DSIZE_M             (1 << 14)
#define CTR_DSIZE_SIZE_SHIFT    18
#define CTR_DSIZE_SIZE          (0x7 << CTR_DSIZE_SIZE_SHIFT)

#define ID_PFR1_GIC             0xf0000000
#define ID_MMFR0_VMSA           0x0000000f
#define ID_MMFR1_L1_HARVARD     0x000f0000  // whole-cache maintenance

#define TTBCR_N                 0x00000007
#define TTBCR_PD0               0x00000010
#define TTBCR_EAE               0x80000000

#define DACR_ALL_MANAGERS       0xffffffff
#define DACR_0_CLIENT           0xfffffffd  // and the other domains managers

#define HDCR_HPMN               0x1f
#define ICC_HSRE_SRE            (1 << 0)
#define ICC_HSRE_ENABLE         (1 << 3)

// A section descriptor in the short-descriptor format
#define SECTION_SHIFT           20
#define SECTION_SIZE            (1 << SECTION_SHIFT)
#define SECTION_TYPE            (1 << 1)
#define SECTION_B               (1 << 2)
#define SECTION_C               (1 << 3)
#define SECTION_XN              (1 << 4)    // before ARMv6: has to be set
#define SECTION_READ_WRITE      (3 << 10)

// clang-format on
