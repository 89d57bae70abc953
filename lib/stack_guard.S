@ Debian builds libfdt with a stack guard, which it reaches through the global offset table. Both
@ entry paths call libfdt before that table is fixed up, and neither calls it afterwards.

#include "lib/assembly.inc"

    code_group  stack_guard

@ Points the guard's word of the global offset table at the running guard.
@ Changes r0 and r1. No stack.
function bind_stack_guard
    ldr         r0, 2f
    adr         r1, __stack_chk_guard
1:  str         r1, [pc, r0]
    return
2:  .word       __stack_chk_guard(GOT_PREL) + (. - (1b + 8))

@ There is no entropy this early. NUL, CR, LF and 0xff are the bytes that an overrunning string is
@ least likely to reproduce.
symbol __stack_chk_guard
    .byte       0x00, 0x0d, 0x0a, 0xff

function __stack_chk_fail
    b           report_stack_guard_failure
