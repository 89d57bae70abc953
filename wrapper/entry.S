@ The way from a boot loader to the kernel: get into SVC mode, find the kernel's place, move out of
@ it, unpack, and enter. The UEFI path joins at unpack_stage.

#include "wrapper/wrapper.inc"

#define MEMORY_START_GUESS_MASK 0xf8000000
#define SEMIHOSTING_SVC_NUMBER  0x123456
#define SEMIHOSTING_ENTER_SVC   0x17
#define COPY_BLOCK_SIZE         32

@ Adds a distance from placement_constants to the running address that it is measured from.
.macro running_address register, distance, origin, scratch
    adr         \register, \origin
    ldr         \scratch, \distance
    add         \register, \register, \scratch
.endm

.macro load_stack_top scratch
    running_address \scratch, .Lto_stack_top, .Lto_stack_top, lr
    mov         sp, \scratch
.endm

@ Reads the unpacked size, whose word may lie at any address. Changes r2 and r3.
.macro load_kernel_size register
    running_address r2, .Lto_size_word, .Lto_size_word, r3
    ldrb        \register, [r2]
    .irp byte, 1, 2, 3
    ldrb        r3, [r2, #\byte]
    orr         \register, \register, r3, lsl #8 * \byte
    .endr
.endm

    code_group  entry

@ Entered in any mode with the MMU and the data cache off, r1 = machine type, r2 = boot parameters.
function boot_entry
    mrs         r9, cpsr
    bl          hyp_mode_setup
    mov         r7, r1
    mov         r8, r2

    tst         r9, #PSR_PRIVILEGED
    bne         1f
    mov         r0, #SEMIHOSTING_ENTER_SVC
    svc         SEMIHOSTING_SVC_NUMBER

    @ FIQ mode has an r8 and an r9 of its own, so their values cross over in r5 and r6.
1:  mov         r5, r8
    mov         r6, r9
    bl          enter_svc_mode
    mov         r8, r5
    msr         spsr_cxsf, r6

    load_stack_top r0
    bl          bind_stack_guard
    and         r0, pc, #MEMORY_START_GUESS_MASK
    mov         r1, r8
    bl          validate_ram_base
    add         r4, r0, #KERNEL_PLACEMENT_OFFSET

    @ The caches wait if their translation table, below the destination, could overwrite us. They
    @ also wait where the cacheable window would wrap: a self-copy could not run under that table.
    ldr         r1, .Lto_cache_defer_limit
.Lcache_decision:
    add         r1, pc, r1
    adr         r0, .Lcache_decision
    cmp         r0, r4
    cmplo       r4, r1
    movhs       r0, #-CACHEABLE_WINDOW_SIZE
    cmphs       r0, r4
    orrlo       r4, r4, #CACHES_DEFERRED_FLAG
    blhs        enable_caches
    @ Falls through.

@ Goes on to unpack_stage, here or, if the kernel would overwrite us, in a copy above the kernel.
function placement_check
    load_stack_top r0
    add         r0, sp, #SCRATCH_HEAP_SIZE + PAGE_DIRECTORY_SIZE
    cmp         r4, r0
    bhs         unpack_stage                    @ the kernel and its table lie above us

    load_kernel_size r9
    add         r9, r4, r9
    adr         r0, unpack_stage
    cmp         r9, r0
    bls         unpack_stage                    @ the kernel ends below all that we still need

    add         r9, r9, #RELOCATION_GAP
    bic         r9, r9, #RELOCATION_ALIGN - 1   @ r9 = start of the copy
    adr         r5, placement_check
    bic         r5, r5, #COPY_BLOCK_SIZE - 1    @ r5 = start of the source

    test_hyp_mode spsr, r0
    bne         1f
    address_of  r0, hyp_vector_table
    sub         r0, r0, r5
    add         r0, r0, r9
    bl          hyp_request_vector_base

    @ From the top down, since the copy lies above its source and may overlap it.
1:  running_address r6, .Lto_image_end, .Lto_stack_top, r0
    add         r6, r6, #COPY_BLOCK_SIZE - 1
    bic         r6, r6, #COPY_BLOCK_SIZE - 1
    sub         r0, r6, r5
    add         r9, r9, r0
2:  ldmdb       r6!, {r0-r3, r10-r12, lr}
    stmdb       r9!, {r0-r3, r10-r12, lr}
    cmp         r6, r5
    bhi         2b

    sub         r6, r9, r5                      @ r6 = how far we moved
    mov         r0, r9
    add         r1, sp, r6
    bl          clean_caches_range
    adr         r0, placement_check
    add         pc, r0, r6

@ Makes the C++ environment, unpacks the kernel to r4 and enters it. Nothing below this address is
@ used again.
function unpack_stage
    adr         r0, placement_constants
    ldm         r0, {r1-r3, r5, r6}
    subs        r0, r0, r1                      @ r0 = load displacement
    beq         2f
    add         r2, r2, r0                      @ [r2, r3) = zero-initialised data
    add         r3, r3, r0
    add         r5, r5, r0                      @ [r5, r6) = global offset table
    add         r6, r6, r0
1:  ldr         r1, [r5]
    add         r1, r1, r0
    str         r1, [r5], #4
    cmp         r5, r6
    blo         1b

    @ The last step may reach into the bottom of the stack, which is empty.
2:  mov         r0, #0
    mov         r1, #0
    mov         r5, #0
    mov         r6, #0
3:  stmia       r2!, {r0, r1, r5, r6}
    cmp         r2, r3
    blo         3b

    tst         r4, #CACHES_DEFERRED_FLAG
    bic         r4, r4, #CACHES_DEFERRED_FLAG
    blne        enable_caches

    mov         r0, r4
    mov         r1, sp
    add         r2, sp, #SCRATCH_HEAP_SIZE
    mov         r3, r7
    bl          unpack_payload

    load_kernel_size r1
    mov         r0, r4
    add         r1, r4, r1
    bl          clean_caches_range

    @ Our own data, stack and heap too: a line left dirty could later fall on the kernel's memory.
    running_address r0, .Lto_image_end, .Lto_stack_top, r1
    sub         r0, r0, #DATA_FILE_SIZE
    add         r1, sp, #SCRATCH_HEAP_SIZE
    bl          clean_caches_range
    bl          disable_caches

    test_hyp_mode spsr, r0
    bne         jump_to_kernel
    address_of  r0, hyp_exit_vector_table
    bl          hyp_request_vector_base
    armv7 hvc   0                               @ arrives at jump_to_kernel in HYP mode

@ Five link-time addresses, then four distances, which are right without any fix-up.
symbol placement_constants
    .word       placement_constants
    .word       zero_data_start
    .word       zero_data_end
    .word       offset_table_start
    .word       offset_table_end
.Lto_stack_top:
    .word       stack_top - .
.Lto_image_end:
    .word       image_end - .Lto_stack_top
.Lto_cache_defer_limit:
    .word       cache_defer_limit - (.Lcache_decision + 8)
.Lto_size_word:
    .word       size_word_offset - .
    .size       placement_constants, . - placement_constants

    code_group  jump_to_kernel

function jump_to_kernel
    mov         r0, #0
    mov         r1, r7
    mov         r2, r8
    mov         pc, r4

    code_group  enter_svc_mode

@ Returns in SVC mode with IRQ and FIQ masked; from HYP mode, with asynchronous aborts masked too.
@ Changes r0, r1 and the flags. No stack.
function enter_svc_mode
    mrs         r0, cpsr
    bic         r0, r0, #PSR_MODE
    orr         r0, r0, #MODE_SVC | PSR_I | PSR_F
    test_hyp_mode cpsr, r1
    beq         1f
    mov         r1, lr                          @ lr is banked
    msr         cpsr_c, r0
    mov         pc, r1

    @ Only an exception return leaves HYP mode.
1:  orr         r0, r0, #PSR_A
    msr         spsr_cxsf, r0
    armv7 msr   elr_hyp, lr
    armv7 eret
