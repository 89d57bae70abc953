@ The translation table that every processor with an MMU unpacks under.

#include "wrapper/wrapper.inc"

#define CACHEABLE_WINDOW_ALIGN  0x40000
#define SECTION_TO_ENTRY        (SECTION_SHIFT - 2)

    code_group  cache_enable

@ Maps all 4 GiB to themselves in the 16 KiB below the destination r4. The cacheable window and our
@ own code get the attributes r6; everything else may be a device and stays uncached.
@ Returns the table in r3. Changes r0-r2, r9, r10 and the flags. No stack.
function build_section_table
    sub         r3, r4, #PAGE_DIRECTORY_SIZE
    round_down  r3, r3, PAGE_DIRECTORY_SIZE
    round_down  r9, r3, CACHEABLE_WINDOW_ALIGN
    add         r10, r9, #CACHEABLE_WINDOW_SIZE     @ [r9, r10) = the window

    mov         r2, #SECTION_READ_WRITE
    orr         r2, r2, #SECTION_TYPE
    mov         r0, #0
1:  orr         r1, r0, r2
    cmp         r0, r9
    cmphs       r10, r0
    orrhi       r1, r1, r6
    orrls       r1, r1, #SECTION_XN
    str         r1, [r3, r0, lsr #SECTION_TO_ENTRY]
    adds        r0, r0, #SECTION_SIZE
    bcc         1b

    @ The image may lie outside the window. Two sections from placement_check, the lowest code that
    @ runs under this table, cover all of its code. The last section has no successor.
    orr         r2, r6, #SECTION_READ_WRITE
    orr         r2, r2, #SECTION_B
    address_of  r0, placement_check
    round_down  r0, r0, SECTION_SIZE
    orr         r1, r0, r2
    str         r1, [r3, r0, lsr #SECTION_TO_ENTRY]
    adds        r0, r0, #SECTION_SIZE
    orrcc       r1, r0, r2
    strcc       r1, [r3, r0, lsr #SECTION_TO_ENTRY]
    return
