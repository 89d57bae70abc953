@ Stands at the start of the benchmark's kernel. It reads the generic counter at once, and hands the
@ count and the unpacked kernel to the host as two files, by semihosting.
#include "tests/bench/layout.h"

#define SYS_OPEN 0x01
#define SYS_WRITE 0x05
#define SYS_EXIT 0x18
#define MODE_WRITE_BINARY 5
#define APPLICATION_EXIT 0x20026

    .syntax     unified
    .arch       armv7ve
    .arm

.macro semihost operation
    mov         r0, #\operation
    svc         0x123456
.endm

    .global     _start
_start:
    b           measure
    .org        PROBE_SIZE_OFFSET
kernel_size:
    .word       0

measure:
    mrrc        p15, 0, r0, r1, c14     @ CNTPCT
    ldr         sp, =BENCH_STACK_TOP
    push        {r0, r1}
    adr         r1, ticks_name
    mov         r4, sp
    mov         r5, #8
    bl          save_file

    adr         r1, kernel_name
    adr         r4, _start
    ldr         r5, kernel_size
    bl          save_file

    ldr         r1, =APPLICATION_EXIT
    semihost    SYS_EXIT

@ Writes the r5 bytes at r4 to the file whose name of five letters is at r1. Changes r0-r3.
save_file:
    mov         r2, #MODE_WRITE_BINARY
    mov         r3, #5
    push        {r1, r2, r3}
    mov         r1, sp
    semihost    SYS_OPEN
    push        {r0, r4, r5}
    mov         r1, sp
    semihost    SYS_WRITE
    bx          lr

ticks_name:
    .asciz      "ticks"
kernel_name:
    .asciz      "bytes"
    .balign     4
