@ Cache routines for ARMv4 to ARMv6 processors with an MMU. Their contracts are those of the
@ operations in processor_table.S. The clean routines ignore the range and clean the whole cache.

#include "wrapper/wrapper.inc"

#define CACHEABLE_SECTION       (SECTION_TYPE | SECTION_C | SECTION_B | SECTION_XN)

@ What read_evict_clean_caches assumes of a processor that doesn't describe its cache.
#define DEFAULT_EVICT_SIZE      0x10000
#define DEFAULT_LINE_SIZE       32
#define LONGEST_LINE_SIZE       64

    code_group  cache_enable

function v6_early_enable_caches
    read_cp15   r0, SCTLR
    bic         r0, r0, #SCTLR_A
    orr         r0, r0, #SCTLR_U
    write_cp15  r0, SCTLR
    @ Falls through.

function mmu_v4_enable_caches
    mov         r12, lr
    mov         r6, #CACHEABLE_SECTION
    bl          build_section_table
    mov         r2, #0
    write_cp15  r2, CP15DSB
    write_cp15  r2, TLBIALL
    read_cp15   r0, SCTLR
    orr         r0, r0, #SCTLR_I | SCTLR_RR
    orr         r0, r0, #SCTLR_P | SCTLR_D
    bl          mmu_switch_on
    write_cp15  r2, TLBIALL
    mov         pc, r12

function mmu_inv_enable_caches
    mov         r12, lr
    mov         r6, #CACHEABLE_SECTION
    bl          build_section_table
    mov         r2, #0
    write_cp15  r2, INVALIDATE_BOTH_CACHES
    write_cp15  r2, CP15DSB
    write_cp15  r2, TLBIALL
    read_cp15   r0, SCTLR
    orr         r0, r0, #SCTLR_I
    bl          mmu_switch_on
    write_cp15  r2, TLBIALL
    mov         pc, r12

@ Writes r0 to SCTLR with the MMU, the data cache and the write buffer on, over the table r3.
@ Changes r0 and r1.
function mmu_switch_on
    orr         r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
    mov         r1, #DACR_ALL_MANAGERS
    write_cp15  r3, TTBR0
    write_cp15  r1, DACR
    b           mmu_control_write

    @ One cache line, so that nothing has to be fetched while the MMU comes on. The return is to lr,
    @ but through the value read back, which makes it wait for the write to complete.
    .balignl    32, A32_NOP
symbol mmu_control_write
    write_cp15  r0, SCTLR
    read_cp15   r0, SCTLR
    sub         pc, lr, r0, lsr #32

    code_group  cache_disable

function mmu_v4_disable_caches
    clear_sctlr (SCTLR_M | SCTLR_C | SCTLR_W)
    write_cp15  r0, INVALIDATE_BOTH_CACHES
    write_cp15  r0, TLBIALL
    return

    code_group  cache_clean

function test_clean_caches
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         finish_clean
1:  read_cp15   APSR_nzcv, TEST_CLEAN_INVALIDATE    @ sets Z once no line is dirty
    bne         1b
    b           finish_clean

@ For a cache that cannot be told to clean itself: reading twice its size pushes every dirty line
@ out. The image's own code is memory that is sure to be cacheable.
function read_evict_clean_caches
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         finish_clean
    mov         r1, #DEFAULT_EVICT_SIZE         @ r1 = bytes to read
    mov         r2, #DEFAULT_LINE_SIZE          @ r2 = bytes in a line
    read_cp15   r3, CTR
    cmp         r3, r9                          @ a register that doesn't exist reads as MIDR
    beq         1f

    and         r0, r3, #CTR_DSIZE_SIZE
    mov         r0, r0, lsr #CTR_DSIZE_SIZE_SHIFT
    mov         r1, #2 * 512
    mov         r1, r1, lsl r0
    tst         r3, #CTR_DSIZE_M
    addne       r1, r1, r1, lsr #1
    and         r0, r3, #CTR_DSIZE_LEN
    mov         r0, r0, lsr #CTR_DSIZE_LEN_SHIFT
    mov         r2, #8
    mov         r2, r2, lsl r0

1:  bic         r0, pc, #LONGEST_LINE_SIZE - 1
    add         r1, r0, r1
2:  ldr         r3, [r0], r2
    cmp         r0, r1
    bne         2b

    mov         r0, #0
    write_cp15  r0, ICIALLU
    write_cp15  r0, INVALIDATE_DCACHE
    write_cp15  r0, CP15DSB
    return

function whole_dcache_clean_caches
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         finish_clean
    mov         r0, #0
    write_cp15  r0, CLEAN_INVALIDATE_DCACHE
    @ Falls through.

@ Invalidates the instruction cache and drains the write buffer. That is due even while the caches
@ are deferred, since a boot loader may leave the instruction cache on. Changes r0.
function finish_clean
    mov         r0, #0
    write_cp15  r0, ICIALLU
    write_cp15  r0, CP15DSB
    return

function v6_clean_caches
    mov         r0, #0
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         1f
    write_cp15  r0, CLEAN_INVALIDATE_DCACHE
1:  write_cp15  r0, ICIALLU
    bne         2f
    write_cp15  r0, CLEAN_INVALIDATE_UCACHE
2:  write_cp15  r0, CP15DSB
    return
