@ Makes a flat program a UEFI application (PE/COFF), of one read-only section, entered at efi_main.

#define ALIGNMENT 0x200

    .section    .start, "ax"
    .global     start
start:
    .ascii      "MZ"
    .org        0x3c
    .word       1f - start
1:  .ascii      "PE\0\0"

    .short      0x01c2, 1                       @ ARM, one section
    .word       0, 0, 0                         @ no time stamp, no symbols
    .short      .Lsection_table - .Loptional_header
    .short      0x0102                          @ executable, 32-bit

.Loptional_header:
    .short      0x010b, 0                       @ PE32
    .word       0, 0, 0                         @ sizes of code and data, which no loader reads
    .word       efi_main
    .word       0, 0, 0                         @ bases of code, data and the image
    .word       ALIGNMENT, ALIGNMENT
    .word       0, 0, 0, 0                      @ versions
    .word       program_end, ALIGNMENT          @ sizes of the image and of the headers
    .word       0                               @ no checksum
    .short      10, 0                           @ an EFI application
    .word       0, 0, 0, 0, 0                   @ no stack, heap or loader flags
    .word       6                               @ data directories, all empty
    .space      6 * 8

.Lsection_table:
    .ascii      ".text\0\0\0"
    .word       program_end - ALIGNMENT, ALIGNMENT  @ size and place in memory
    .word       program_end - ALIGNMENT, ALIGNMENT  @ and in the file
    .word       0, 0, 0                         @ no relocations, no line numbers
    .word       0x60000020                      @ code: execute, read
    .org        ALIGNMENT
