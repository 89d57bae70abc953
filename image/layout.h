// The numbers that shape the image and the memory around it. Assembly, the linker script, C++ and
// the packer all read this file, so it holds nothing but plain macros.
#pragma once

// The boot header and the extension table, for boot loaders.
#define BOOT_HEADER_SIGNATURE 0x016f2818
#define ENDIAN_MARKER 0x04030201
#define EXT_TABLE_MAGIC 0x45454545

// The PE/COFF view of the file. The headers fill the first section-aligned unit, and the file
// holds one file-aligned unit of .data.
#define PE_SECTION_ALIGNMENT 0x1000
#define PE_FILE_ALIGNMENT 0x200
#define HEADERS_SIZE PE_SECTION_ALIGNMENT
#define DATA_FILE_SIZE PE_FILE_ALIGNMENT

// Behind the file: the zero-initialised data, then the stack, then the heap.
#define BOOT_STACK_SIZE 0x1000
#define SCRATCH_HEAP_SIZE 0x10000

// The kernel lies this far above the RAM base, with the translation table directly below it.
#define KERNEL_PLACEMENT_OFFSET 0x8000
#define PAGE_DIRECTORY_SIZE 0x4000

// A destination less than this far behind the zero-initialised data makes the caches wait.
#define CACHE_DEFER_MARGIN 0x103ff8

// A self-copy lands RELOCATION_GAP behind the kernel, rounded down to RELOCATION_ALIGN, which
// leaves it more than RELOCATION_CLEARANCE above unpack_stage.
#define RELOCATION_GAP 0x900
#define RELOCATION_ALIGN 0x100
#define RELOCATION_CLEARANCE (RELOCATION_GAP - RELOCATION_ALIGN)

// Under UEFI the kernel and its zero fill have to fit a reservation that starts KERNEL_BASE_SPARE
// above the kernel's base.
#define KERNEL_BASE_SPARE 0x3000
#define KERNEL_RESERVE_SIZE 0x2000000
#define KERNEL_SIZE_LIMIT (KERNEL_BASE_SPARE + KERNEL_RESERVE_SIZE - KERNEL_PLACEMENT_OFFSET)
