/* The image, linked at 0: a byte's address is its offset in the file and its PE virtual address.
 * The C preprocessor runs over this script first. The command line gives payload.xz, kernel_size
 * and kernel_zero_fill_size. */

#include "image/layout.h"

#define UNLOADED(name) name 0 : { *(name) }

OUTPUT_FORMAT("elf32-littlearm")
ENTRY(image_start)

SECTIONS
{
    .header 0 : { KEEP(*(.header)) }

    .text HEADERS_SIZE : {
        /* A self-copy leaves boot_entry behind, and the kernel may overwrite placement_check. */
        *(.text.entry)

        /* uefi_stub_handoff cleans from unpack_stage through these as one range. */
        *(.text.cache_dispatch)
        *(.text.cache_disable)
        *(.text.cache_clean)
        clean_routines_end = .;
        *(.text.hyp_exit_vectors)
        *(.text.jump_to_kernel)
        *(.text.hyp_exit)
        KEEP(*(.text.uefi_handoff))

        *(.text.cache_enable)
        KEEP(*(.text.report_*))
        *(.text .text.*)
        . = ALIGN(4);
    } =0x00f020e3 /* the bytes of an A32 no-op */

    .ext_table : { KEEP(*(.ext_table)) }

    .rodata : { *(.rodata .rodata.*) }

    .payload : {
        payload_start = .;
        KEEP(*payload.xz(.data))
        size_word_offset = .;
        LONG(kernel_size)
        payload_end = .;
    }

    pe_data_start = ALIGN(PE_SECTION_ALIGNMENT);

    .got pe_data_start : {
        offset_table_start = .;
        *(.got)
        offset_table_end = .;
    }

    .data : {
        KEEP(*(.data.runtime_map_origin))
        KEEP(*(.data.firmware_system_table))
        KEEP(*(.data.identity_runtime_mapping))
        KEEP(*(.data.graphics_request))
        KEEP(*(.data.PROCESSOR_SNAPSHOT_TABLE_GUID))
        KEEP(*(.data.DISPLAY_INFO_TABLE_GUID))
        KEEP(*(.data.processor_snapshot))
        KEEP(*(.data.message_threshold))
        KEEP(*(.data.spare_option_flag))
        KEEP(*(.data.skip_initrd))
        KEEP(*(.data.skip_virtual_address_map))
        KEEP(*(.data.quiesce_pci_at_exit))
        *(.data .data.*)
        *(.got.plt) /* three words of zero that the linker insists on */
        . = MAX(ABSOLUTE(.), pe_data_start + DATA_FILE_SIZE);
    }
    image_end = .;

    .bss (NOLOAD) : {
        zero_data_start = .;
        *(.bss.scratch_heap_end)
        *(.bss.scratch_heap_start)
        *(.bss.unpack_destination)
        *(.bss.boot_machine_type)
        *(.bss.crc32_lookup)
        *(.bss.heap_live_count)
        *(.bss.heap_cursor)
        zero_data_end = .;
    }

    stack_top = zero_data_end + BOOT_STACK_SIZE;
    cache_defer_limit = zero_data_end + CACHE_DEFER_MARGIN;

    /* Firmware has to give us the heap as well, or it would lie in someone else's memory. */
    pe_image_size = ALIGN(stack_top + SCRATCH_HEAP_SIZE, PE_FILE_ALIGNMENT);
    pe_text_size = ABSOLUTE(pe_data_start) - HEADERS_SIZE;
    pe_data_size = ABSOLUTE(pe_image_size) - ABSOLUTE(pe_data_start);

    /* These have to stay empty. */
    .other_bss (NOLOAD) : { *(.bss .bss.* COMMON) }
    .init_array : { KEEP(*(.preinit_array .init_array .init_array.* .ctors .ctors.*)) }
    .linker_stubs : { *(.glue_7 .glue_7t .vfp11_veneer .v4_bx .iplt .igot.plt .rel.iplt .rel.got) }

    UNLOADED(.debug_abbrev)
    UNLOADED(.debug_aranges)
    UNLOADED(.debug_frame)
    UNLOADED(.debug_info)
    UNLOADED(.debug_line)
    UNLOADED(.debug_line_str)
    UNLOADED(.debug_loclists)
    UNLOADED(.debug_rnglists)
    UNLOADED(.debug_str)
    UNLOADED(.ARM.attributes)
    /DISCARD/ : { *(.comment .note.* .ARM.exidx* .ARM.extab*) }
}

ASSERT(SIZEOF(.init_array) == 0, "nothing runs static constructors")
ASSERT(SIZEOF(.linker_stubs) == 0, "all code has to be A32 and reachable without a veneer")
ASSERT(SIZEOF(.other_bss) == 0, "only the unpack step may have zero-initialised data")
ASSERT(SIZEOF(.got) == 11 * 4,
       "the global offset table holds ten words for the unpack step and one for libfdt's guard")
ASSERT(image_end == pe_data_start + DATA_FILE_SIZE, ".data has outgrown its place in the file")
ASSERT(ABSOLUTE(payload_start) <= 0x10000, "everything before the payload has to fit 64 KiB")

#define TEXT(words) #words
#define PRECEDES(first, second) ASSERT(first < second, TEXT(first has to lie before second))
#define BETWEEN(first, routine, end) PRECEDES(first, routine) PRECEDES(routine, end)
#define ALIGNED(code) \
    ASSERT(ABSOLUTE(code) % 32 == 0, TEXT(code has to start on a 32-byte boundary))

ASSERT(boot_entry == HEADERS_SIZE, "boot_entry has to follow the headers")
PRECEDES(boot_entry, placement_check)
PRECEDES(placement_check, unpack_stage)
PRECEDES(unpack_stage, placement_constants)
PRECEDES(placement_constants, run_cpu_cache_op)
PRECEDES(run_cpu_cache_op, cpu_cache_table)
PRECEDES(cpu_cache_table, disable_caches)
BETWEEN(disable_caches, v7_disable_caches, clean_caches_range)
BETWEEN(disable_caches, mmu_v4_disable_caches, clean_caches_range)
BETWEEN(disable_caches, mpu_v4_disable_caches, clean_caches_range)
BETWEEN(disable_caches, mpu_v3_disable_caches, clean_caches_range)
BETWEEN(clean_caches_range, v7_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, v6_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, test_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, read_evict_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, whole_dcache_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, mpu_v4_clean_caches, clean_routines_end)
BETWEEN(clean_caches_range, v3_clean_caches, clean_routines_end)
ASSERT(clean_routines_end <= hyp_exit_vector_table,
       "the clean routines have to lie before hyp_exit_vector_table")
PRECEDES(hyp_exit_vector_table, jump_to_kernel)
PRECEDES(jump_to_kernel, hyp_mmu_off_and_jump)
PRECEDES(hyp_mmu_off_and_jump, uefi_stub_handoff)

/* The first image finishes a self-copy and cleans it, though the copy may overwrite the rest. */
ASSERT(clean_routines_end - unpack_stage <= RELOCATION_CLEARANCE,
       "the clean routines end too far from unpack_stage: a self-copy could overwrite them")

ALIGNED(hyp_vector_table)
ALIGNED(hyp_exit_vector_table)
ALIGNED(mmu_control_write)
