@ What loaders read: the boot header, the PE/COFF header and the extension table. The image is
@ linked at 0, so every address here is also an offset in the file. The linker script supplies the
@ values that depend on the payload.

#include "image/layout.h"
#include "lib/assembly.inc"

#define PE_MACHINE_ARM_THUMB_MIXED      0x01c2
#define PE_EXECUTABLE_IMAGE             0x0002
#define PE_LINE_NUMBERS_STRIPPED        0x0004
#define PE_32_BIT_MACHINE               0x0100
#define PE_DEBUG_STRIPPED               0x0200
#define PE32_MAGIC                      0x010b
#define PE_SUBSYSTEM_EFI_APPLICATION    10
#define PE_DATA_DIRECTORIES             6

#define PE_SECTION_CODE                 0x00000020
#define PE_SECTION_INITIALIZED_DATA     0x00000040
#define PE_SECTION_EXECUTE              0x20000000
#define PE_SECTION_READ                 0x40000000
#define PE_SECTION_WRITE                0x80000000

.macro pe_section name, start, memory_size, file_size, flags
1:  .ascii      "\name"
    .org        1b + 8
    .word       \memory_size                @ VirtualSize
    .word       \start                      @ VirtualAddress
    .word       \file_size                  @ SizeOfRawData
    .word       \start                      @ PointerToRawData
    .word       0, 0                        @ no relocations or line numbers,
    .short      0, 0                        @ and their counts
    .word       \flags                      @ Characteristics
.endm

    .section    .header, "ax"

@ A boot loader jumps here. The first instruction's bytes begin with "MZ", which makes this a DOS
@ header too, and the second undoes it.
symbol image_start
    eor         r5, r5, #0x4d000
    eor         r5, r5, #0x4d000
    .rept 6
    mov         r0, r0
    .endr
    b           boot_entry

    .word       BOOT_HEADER_SIGNATURE
    .word       image_start                 @ 0: it runs wherever it is loaded
    .word       image_end
    .word       ENDIAN_MARKER
    .word       EXT_TABLE_MAGIC
    .word       ext_table_offset
    .word       pe_header_offset            @ e_lfanew

pe_header_offset:
    .ascii      "PE\0\0"
    .short      PE_MACHINE_ARM_THUMB_MIXED  @ Machine
    .short      2                           @ NumberOfSections
    .word       0                           @ TimeDateStamp
    .word       0, 0                        @ no symbol table
    .short      .Lsections - .Loptional     @ SizeOfOptionalHeader
    .short      PE_EXECUTABLE_IMAGE | PE_LINE_NUMBERS_STRIPPED | PE_32_BIT_MACHINE | \
                PE_DEBUG_STRIPPED           @ Characteristics

.Loptional:
    .short      PE32_MAGIC
    .byte       2, 20                       @ linker version
    .word       pe_text_size                @ SizeOfCode
    .word       pe_data_size                @ SizeOfInitializedData
    .word       0                           @ SizeOfUninitializedData
    .word       uefi_boot_entry             @ AddressOfEntryPoint
    .word       HEADERS_SIZE                @ BaseOfCode
    .word       pe_data_start               @ BaseOfData
    .word       0                           @ ImageBase
    .word       PE_SECTION_ALIGNMENT
    .word       PE_FILE_ALIGNMENT
    .short      0, 0                        @ operating system version
    .short      1, 0                        @ image version
    .short      0, 0                        @ subsystem version
    .word       0                           @ Win32VersionValue
    .word       pe_image_size               @ SizeOfImage
    .word       HEADERS_SIZE                @ SizeOfHeaders
    .word       0                           @ CheckSum
    .short      PE_SUBSYSTEM_EFI_APPLICATION
    .short      0                           @ DllCharacteristics
    .word       0, 0, 0, 0                  @ stack and heap, reserved and committed
    .word       0                           @ LoaderFlags
    .word       PE_DATA_DIRECTORIES         @ NumberOfRvaAndSizes
    .space      PE_DATA_DIRECTORIES * 8     @ all empty; signing fills in the certificate table

.Lsections:
    pe_section  .text, HEADERS_SIZE, pe_text_size, pe_text_size, \
                (PE_SECTION_CODE | PE_SECTION_EXECUTE | PE_SECTION_READ)
    pe_section  .data, pe_data_start, pe_data_size, DATA_FILE_SIZE, \
                (PE_SECTION_INITIALIZED_DATA | PE_SECTION_READ | PE_SECTION_WRITE)

    .word       A32_NOP, A32_NOP
    .org        HEADERS_SIZE

@ Tells a boot loader how much memory the unpacking will take.
    .section    .ext_table, "a"
    .balign     4
symbol ext_table_offset
    .word       (1f - ext_table_offset) / 4
    .ascii      "VEMA"
    .word       size_word_offset
    .word       kernel_zero_fill_size
    .word       KERNEL_PLACEMENT_OFFSET
    .word       SCRATCH_HEAP_SIZE
1:  .word       0                           @ a record of no words ends the table
