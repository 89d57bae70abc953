@ Cache routines for processors before ARMv6 that have a protection unit instead of an MMU. Region
@ 7, which outranks the others, is made to cover all memory. The contracts are those of the
@ operations in processor_table.S.

#include "wrapper/wrapper.inc"

#define REGION_ALL_MEMORY       0x3f            /* base 0, 4 GiB, enabled */
#define REGION_7                (1 << 7)
#define REGION_7_FULL_ACCESS    (3 << 14)

@ The operand of CLEAN_INVALIDATE_INDEX.
#define SEGMENT_SHIFT           5
#define INDEX_SHIFT             26
#define LAST_SEGMENT            7
#define LAST_INDEX              63

    code_group  cache_enable

@ No region is bufferable, which makes the data cache write through. mpu_v4_clean_caches walks the
@ ARM940T's cache, and would miss most lines of the ARM946E-S's.
function mpu_v4_enable_caches
    mov         r0, #REGION_ALL_MEMORY
    write_cp15  r0, MPU_DATA_REGION_7
    write_cp15  r0, MPU_CODE_REGION_7
    mov         r0, #REGION_7
    write_cp15  r0, MPU_DATA_CACHEABLE
    write_cp15  r0, MPU_CODE_CACHEABLE
    mov         r1, #0
    write_cp15  r1, MPU_BUFFERABLE
    mov         r0, #REGION_7_FULL_ACCESS
    write_cp15  r0, MPU_CODE_ACCESS
    write_cp15  r0, MPU_DATA_ACCESS

    write_cp15  r1, CP15DSB
    write_cp15  r1, ICIALLU
    write_cp15  r1, INVALIDATE_DCACHE
    read_cp15   r0, SCTLR
    orr         r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W | SCTLR_D
    orr         r0, r0, #SCTLR_I
    write_cp15  r0, SCTLR
    write_cp15  r1, ICIALLU
    write_cp15  r1, INVALIDATE_DCACHE
    return

function mpu_v3_enable_caches
    mov         r0, #REGION_ALL_MEMORY
    write_cp15  r0, MPU_DATA_REGION_7
    mov         r0, #REGION_7
    write_cp15  r0, MPU_DATA_CACHEABLE
    write_cp15  r0, MPU_BUFFERABLE
    mov         r0, #REGION_7_FULL_ACCESS
    write_cp15  r0, MPU_DATA_ACCESS

    mov         r1, #0
    write_cp15  r1, INVALIDATE_V3_CACHE
    read_cp15   r0, SCTLR
    orr         r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
    write_cp15  r0, SCTLR
    write_cp15  r1, INVALIDATE_V3_CACHE
    return

    code_group  cache_disable

function mpu_v4_disable_caches
    clear_sctlr (SCTLR_M | SCTLR_C | SCTLR_W)
    write_cp15  r0, CP15DSB
    write_cp15  r0, INVALIDATE_DCACHE
    write_cp15  r0, ICIALLU
    return

function mpu_v3_disable_caches
    clear_sctlr (SCTLR_M | SCTLR_C | SCTLR_W)
    write_cp15  r0, INVALIDATE_V3_CACHE
    return

    code_group  cache_clean

function mpu_v4_clean_caches
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         finish_clean
    mov         r1, #LAST_SEGMENT << SEGMENT_SHIFT
1:  orr         r0, r1, #LAST_INDEX << INDEX_SHIFT
2:  write_cp15  r0, CLEAN_INVALIDATE_INDEX
    subs        r0, r0, #1 << INDEX_SHIFT
    bhs         2b
    subs        r1, r1, #1 << SEGMENT_SHIFT
    bhs         1b
    b           finish_clean

@ This cache writes through, so there is nothing to write back.
function v3_clean_caches
    tst         r4, #CACHES_DEFERRED_FLAG
    return      ne
    mov         r0, #0
    write_cp15  r0, INVALIDATE_V3_CACHE
    return
