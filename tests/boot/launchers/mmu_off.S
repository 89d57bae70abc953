@ A UEFI application after which the firmware runs on without its MMU and data cache.
@ The firmware's mapping is flat and QEMU models no cache, so there is nothing to prepare.

#include "lib/assembly.inc"

    .text

function efi_main
    mrs         r0, cpsr
    and         r0, r0, #PSR_MODE
    cmp         r0, #MODE_HYP
    beq         1f

    read_cp15   r0, SCTLR
    bic         r0, r0, #SCTLR_M | SCTLR_C
    write_cp15  r0, SCTLR
    b           2f

1:  read_cp15   r0, HSCTLR
    bic         r0, r0, #SCTLR_M | SCTLR_C
    write_cp15  r0, HSCTLR

2:  armv7 isb
    mov         r0, #0                          @ EFI_SUCCESS
    armv7 bx    lr
