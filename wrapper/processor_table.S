@ The three cache operations, and the table that routes each to the routine for this processor.
@ None uses the stack, and all keep r4, r5, r7, r8 and sp.

#include "wrapper/wrapper.inc"

#define ENABLE_SLOT     8
#define DISABLE_SLOT    12
#define CLEAN_SLOT      16
#define ENTRY_SIZE      20

@ An entry matches when MIDR equals its value under its mask. Each slot is one instruction.
.macro processor_class value, mask, enable=none, disable=none, clean=none
    .word       \value, \mask
    .irp routine, \enable, \disable, \clean
    .ifc \routine, none
    return
    .else
    b           \routine
    .endif
    .endr
.endm

.macro mmu_class value, mask, clean, enable=mmu_v4_enable_caches
    processor_class \value, \mask, \enable, mmu_v4_disable_caches, \clean
.endm

    code_group  cache_dispatch

@ Jumps to the slot at offset r3 of the first matching entry, with lr untouched, r9 = MIDR and
@ r12 = the entry. Changes r1, r2 and the flags.
function run_cpu_cache_op
    read_cp15   r9, MIDR
    adr         r12, cpu_cache_table
1:  ldm         r12, {r1, r2}
    eor         r1, r1, r9
    tst         r1, r2
    addeq       pc, r12, r3
    add         r12, r12, #ENTRY_SIZE
    b           1b

@ Narrow entries stand before the wide ones that would match too.
symbol cpu_cache_table
    processor_class 0x41000000, 0xff00f000                      @ ARM, parts below 0x100
    processor_class 0x41007000, 0xfff8fe00                      @ ARM700, ARM710
    mmu_class       0x41807200, 0xffffff00, none                @ ARM720T
    processor_class 0x41007400, 0xff00ff00, \
                    mpu_v3_enable_caches, mpu_v3_disable_caches, v3_clean_caches        @ ARM74x
    processor_class 0x41009400, 0xff00ff00, \
                    mpu_v4_enable_caches, mpu_v4_disable_caches, mpu_v4_clean_caches    @ ARM94x
    mmu_class       0x41069260, 0xff0ffff0, test_clean_caches   @ ARM926EJ-S
    processor_class 0x00007000, 0x0000f000                      @ any other ARM7
    mmu_class       0x4401a100, 0xffffffe0, read_evict_clean_caches     @ SA-110, SA-1100
    mmu_class       0x6901b110, 0xfffffff0, read_evict_clean_caches     @ SA-1110
    mmu_class       0x56056900, 0xffffff00, read_evict_clean_caches     @ Marvell, parts 0x69x
    mmu_class       0x56158000, 0xfffff000, test_clean_caches   @ Marvell, parts 0x8xx
    mmu_class       0x56050000, 0xff0f0000, test_clean_caches   @ any other Marvell ARMv5TE
    mmu_class       0x66015261, 0xff01fff1, whole_dcache_clean_caches, \
                    mmu_inv_enable_caches                       @ Faraday, part 0x526
    mmu_class       0x00020000, 0x000f0000, read_evict_clean_caches     @ ARMv4T
    mmu_class       0x00050000, 0x000f0000, read_evict_clean_caches     @ ARMv5TE
    mmu_class       0x00060000, 0x000f0000, test_clean_caches   @ ARMv5TEJ
    mmu_class       0x0007b000, 0x000ff000, v6_clean_caches, \
                    v6_early_enable_caches                      @ ARMv6 before the CPUID scheme
    processor_class 0x000f0000, 0x000f0000, \
                    v7_enable_caches, v7_disable_caches, v7_clean_caches    @ the CPUID scheme
    processor_class 0x00000000, 0x00000000                      @ anything else runs uncached

    code_group  cache_enable

@ Turns the caches on, and an MMU too, over a flat table below the destination.
@ Reads r4, without CACHES_DEFERRED_FLAG. Changes r0-r3, r6, r9-r12, lr and the flags.
function enable_caches
    mov         r3, #ENABLE_SLOT
    b           run_cpu_cache_op

    code_group  cache_disable

@ Turns the MMU and the data cache off. It writes nothing back: clean what matters first.
@ Changes r0-r3, r9, r12 and the flags.
function disable_caches
    mov         r3, #DISABLE_SLOT
    b           run_cpu_cache_op

    code_group  cache_clean

@ Writes [r0, r1) back to memory and invalidates the instruction cache; the routines get the end in
@ r11. With CACHES_DEFERRED_FLAG in r4 they leave the data cache alone.
@ Changes r0-r3, r9-r12 and the flags.
function clean_caches_range
    mov         r11, r1
    mov         r3, #CLEAN_SLOT
    b           run_cpu_cache_op
