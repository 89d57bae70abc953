/* A test program for ARM: one flat, position-independent file that starts with its .start section. */

SECTIONS
{
    .text 0 : {
        program_start = .;
        KEEP(*(.start))
        *(.text .text.*)
        *(.rodata .rodata.*)
    }
    .data : {
        *(.got .got.plt .data .data.*)
        . = ALIGN(4);
        program_end = .;
    }
    .bss : { *(.bss .bss.* COMMON) }
    /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}

ASSERT(SIZEOF(.bss) == 0, "nothing clears a test program's zero-initialised data")
