@ The test kernel's first bytes.

#include "lib/assembly.inc"

#define STACK_SIZE 0x2000

    .section    .start, "ax"

function start
    b           1f
symbol kernel_size
    .word       program_end

    @ The stack lies behind the kernel, whose bytes have to stay as they came until they are summed.
1:  adr         r3, start
    ldr         r4, kernel_size
    add         r4, r3, r4
    add         r4, r4, #STACK_SIZE
    bic         sp, r4, #7
    b           kernel_main
