@ Cache routines for processors with the CPUID scheme: ARMv7 and late ARMv6, whose barriers are
@ CP15 operations. Their contracts are those of the operations in processor_table.S.

#include "wrapper/wrapper.inc"

@ ARMv6 has this bit set for good, so only ARMv7 gets as far as the ISB. Changes the flags.
.macro allow_cp15_barriers scratch
    read_cp15   \scratch, SCTLR
    tst         \scratch, #SCTLR_CP15BEN
    bne         .Lallowed\@
    orr         \scratch, \scratch, #SCTLR_CP15BEN
    write_cp15  \scratch, SCTLR
    armv7 isb
.Lallowed\@:
.endm

    code_group  cache_enable

function v7_enable_caches
    allow_cp15_barriers r0
    mov         r12, lr

    read_cp15   r11, ID_MMFR0
    ands        r11, r11, #ID_MMFR0_VMSA        @ r11 = 0 without an MMU
    movne       r6, #SECTION_TYPE | SECTION_C | SECTION_B
    blne        build_section_table
    mov         r2, #0
    write_cp15  r2, CP15DSB
    cmp         r11, #0
    beq         1f
    write_cp15  r2, TLBIALL

1:  read_cp15   r0, SCTLR
    bic         r0, r0, #SCTLR_TRE
    bic         r0, r0, #SCTLR_A
    orr         r0, r0, #SCTLR_C | SCTLR_W | SCTLR_P | SCTLR_CP15BEN
    orr         r0, r0, #SCTLR_I | SCTLR_RR
    orr         r0, r0, #SCTLR_U
    cmp         r11, #0
    beq         2f

    orr         r0, r0, #SCTLR_M
    read_cp15   r6, TTBCR
    bic         r6, r6, #TTBCR_EAE | TTBCR_PD0 | TTBCR_N    @ short descriptors, all from TTBR0
    mov         r1, #DACR_0_CLIENT              @ so that execute-never guards the devices
    write_cp15  r3, TTBR0
    write_cp15  r1, DACR
    write_cp15  r6, TTBCR

2:  write_cp15  r2, CP15ISB
    write_cp15  r0, SCTLR
    read_cp15   r0, SCTLR
    write_cp15  r2, CP15ISB
    mov         pc, r12

    code_group  cache_disable

function v7_disable_caches
    clear_sctlr (SCTLR_M | SCTLR_C)
    read_cp15   r1, ID_MMFR0
    tst         r1, #ID_MMFR0_VMSA
    beq         1f
    write_cp15  r0, TLBIALL
1:  write_cp15  r0, BPIALL
    write_cp15  r0, CP15DSB
    write_cp15  r0, CP15ISB
    return

    code_group  cache_clean

function v7_clean_caches
    allow_cp15_barriers r1
    mov         r10, #0
    tst         r4, #CACHES_DEFERRED_FLAG
    bne         3f

    read_cp15   r1, ID_MMFR1
    tst         r1, #ID_MMFR1_L1_HARVARD
    beq         1f
    write_cp15  r10, CLEAN_INVALIDATE_DCACHE
    b           3f

1:  read_cp15   r1, CTR
    and         r1, r1, #CTR_DMINLINE
    mov         r1, r1, lsr #CTR_DMINLINE_SHIFT
    mov         r2, #4
    mov         r2, r2, lsl r1                  @ r2 = bytes in a line
    sub         r1, r2, #1
    bic         r0, r0, r1                      @ r0 = the first line
    sub         r11, r11, #1
    bic         r11, r11, r1                    @ r11 = the last line
    cmp         r0, r11
    bhi         3f
2:  write_cp15  r0, DCCIMVAC
    cmp         r0, r11
    add         r0, r0, r2
    bne         2b

3:  write_cp15  r10, CP15DSB
    write_cp15  r10, ICIALLU
    write_cp15  r10, CP15DSB
    write_cp15  r10, CP15ISB
    return
