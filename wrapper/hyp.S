@ An image entered in HYP mode does its work in SVC mode and enters the kernel in HYP mode again.
@ The stub that it leaves behind in HYP mode is its way back.

#include "wrapper/wrapper.inc"

@ The stub's calls: HVC with the function in r0 and its argument in r1.
#define HYP_FN_VECTOR_BASE      0
#define HYP_FN_BRANCH           1
#define HYP_FN_UNKNOWN_RESULT   0x0badca11

@ An exception that nobody expects stops the processor on its vector.
.macro vector_table name, call_from_hyp, call_from_svc
    .balignl    32, A32_NOP
symbol \name
    b           .                               @ not used
    b           .                               @ undefined instruction
    b           \call_from_hyp
    b           .                               @ prefetch abort
    b           .                               @ data abort
    b           \call_from_svc
    b           .                               @ IRQ
    b           .                               @ FIQ
.endm

    code_group  hyp_stub

    vector_table hyp_vector_table, ., hyp_call_handler

@ Serves an HVC from SVC mode. Changes r0 alone.
function hyp_call_handler
    cmp         r0, #HYP_FN_VECTOR_BASE
    bne         1f
    write_cp15  r1, HVBAR
    armv7 eret                                  @ with r0 still 0

1:  cmp         r0, #HYP_FN_BRANCH
    armv7 bxeq  r1
    ldr         r0, =HYP_FN_UNKNOWN_RESULT
    armv7 eret
    .ltorg

@ In HYP mode, installs the stub and removes every trap; in any other mode, does nothing.
@ Changes r4, r7 and the flags. No stack.
function hyp_mode_setup
    test_hyp_mode cpsr, r4
    return      ne

    adr         r7, hyp_vector_table
    write_cp15  r7, HVBAR

    mov         r4, #0
    write_cp15  r4, HCR
    write_cp15  r4, HCPTR
    write_cp15  r4, HSTR
    write_cp15  r4, HSCTLR

    read_cp15   r7, HDCR
    and         r7, r7, #HDCR_HPMN
    write_cp15  r7, HDCR

    @ Nobody has set up the control register of the modes that we are about to run in.
    read_cp15   r7, SCTLR
    orr         r7, r7, #SCTLR_CP15BEN
    bic         r7, r7, #SCTLR_ITD | SCTLR_SED
    bic         r7, r7, #SCTLR_WXN | SCTLR_UWXN
    write_cp15  r7, SCTLR

    @ Those modes read their identity from these two registers.
    read_cp15   r7, MIDR
    write_cp15  r7, VPIDR
    read_cp15   r7, MPIDR
    write_cp15  r7, VMPIDR

    @ Let them reach the GIC's system registers, where there are any.
    read_cp15   r7, ID_PFR1
    tst         r7, #ID_PFR1_GIC
    return      eq
    read_cp15   r7, ICC_HSRE
    orr         r7, r7, #ICC_HSRE_SRE | ICC_HSRE_ENABLE
    write_cp15  r7, ICC_HSRE
    armv7 isb
    read_cp15   r7, ICC_HSRE
    tst         r7, #ICC_HSRE_SRE               @ the secure side may have refused
    return      eq
    write_cp15  r4, ICH_HCR
    return

@ Has the stub set HVBAR to r0. Changes r0 and r1.
function hyp_request_vector_base
    mov         r1, r0
    mov         r0, #HYP_FN_VECTOR_BASE
    armv7 hvc   0
    return

@ Has the stub continue at r0 in HYP mode. Does not return.
function hyp_request_branch
    mov         r1, r0
    mov         r0, #HYP_FN_BRANCH
    armv7 hvc   0
    b           .

    code_group  hyp_exit_vectors

@ Under this table any HVC enters the kernel in HYP mode.
    vector_table hyp_exit_vector_table, hyp_mmu_off_and_jump, jump_to_kernel

    code_group  hyp_exit

@ The way out when firmware left us in HYP mode on its own mapping.
function hyp_mmu_off_and_jump
    read_cp15   r0, HSCTLR
    bic         r0, r0, #SCTLR_M | SCTLR_C
    write_cp15  r0, HSCTLR
    armv7 isb
    b           jump_to_kernel
