@ Where the UEFI stub joins the wrapper. The stub has placed the kernel clear of the image, so there
@ is no placement check and no self-copy.

#include "wrapper/wrapper.inc"

#define UEFI_MACHINE_TYPE 0xffffffff

    code_group  uefi_handoff

@ Turns whatever state the firmware left into what unpack_stage expects.
@ r0 = the kernel's destination, r1 = its device tree, r2 = the tree's size. Does not return.
function uefi_stub_handoff
    mov         r4, r0
    mov         r8, r1
    mov         r5, r2

    @ The clean routine allows its CP15 barriers in SCTLR, which HYP mode doesn't obey.
    test_hyp_mode cpsr, r0
    bne         1f
    read_cp15   r0, HSCTLR
    orr         r0, r0, #SCTLR_CP15BEN
    write_cp15  r0, HSCTLR
    armv7 isb

    @ This code will run with the caches off, and the firmware may not have written it to memory.
1:  address_of  r0, unpack_stage
    adr         r1, uefi_stub_handoff_end
    bl          clean_caches_range

    mrs         r0, cpsr
    msr         spsr_cxsf, r0
    test_hyp_mode cpsr, r0
    beq         .Lin_hyp_mode

    @ Keep the firmware's mapping if there is one, and else have unpack_stage make ours.
    read_cp15   r0, SCTLR
    tst         r0, #SCTLR_M
    orreq       r4, r4, #CACHES_DEFERRED_FLAG
    b           .Lclean_tree

.Lin_hyp_mode:
    read_cp15   r0, HSCTLR
    tst         r0, #SCTLR_M
    beq         .Lleave_hyp_mode

    @ Stay on the firmware's HYP mapping. Our vectors are A32 code.
    bic         r0, r0, #SCTLR_TE
    write_cp15  r0, HSCTLR
    address_of  r0, hyp_exit_vector_table
    write_cp15  r0, HVBAR
    armv7 isb
    b           .Lclean_tree

    @ Without a mapping, go the way of a boot loader's HYP entry.
.Lleave_hyp_mode:
    mov         r6, r4
    bl          hyp_mode_setup
    bl          enter_svc_mode
    mov         r0, #MODE_HYP
    msr         spsr_cxsf, r0
    orr         r4, r6, #CACHES_DEFERRED_FLAG

.Lclean_tree:
    mov         r0, r8
    add         r1, r8, r5
    bl          clean_caches_range

    adr         r0, .Lto_stack_top
    ldr         r1, [r0]
    add         sp, r0, r1
    mov         r7, #UEFI_MACHINE_TYPE
    b           unpack_stage

.Lto_stack_top:
    .word       stack_top - .
symbol uefi_stub_handoff_end
