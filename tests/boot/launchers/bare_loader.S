@ The least that a boot loader can be. It runs anywhere, on any processor, and takes its orders from
@ the words that the host appends: the RAM to dirty (start and end), the image's load address and
@ size, and the values for r1 and r2. The image follows those.

#include "lib/assembly.inc"

    .section    .start, "ax"

function start
    adr         r3, orders
    ldm         r3!, {r4-r9}

    ldr         r0, =0xa5a5a5a5
1:  str         r0, [r4], #4
    cmp         r4, r5
    blo         1b

2:  subs        r7, r7, #1
    ldrb        r0, [r3, r7]
    strb        r0, [r6, r7]
    bne         2b

    mov         r1, r8
    mov         r2, r9
    mov         pc, r6                          @ with the image's "M" in r0, not 0

    .ltorg
orders:
