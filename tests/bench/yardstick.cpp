// What the image is measured against: Debian's liblzma on the bare machine. It unpacks the same
// stream to the same place, and enters the kernel.
#include "lib/address.h"
#include "lib/xz/copy.h"
#include "tests/bench/layout.h"

#include <lzma.h>
#include <string.h>

extern "C" {

// The rest of the C library that liblzma's decoder needs. QEMU's RAM starts out as zeros.
uintptr_t __stack_chk_guard;

void __stack_chk_fail() {
    __builtin_trap();
}

void* malloc(size_t size) {
    static uint32_t next = BENCH_STACK_TOP;
    void* block = pointer_to(next);
    next += round_up<uint32_t>(size, 8);
    return block;
}

void* calloc(size_t count, size_t size) {
    return malloc(count * size);
}

void free(void* /*block*/) {}

// liblzma copies every byte at least once, and the image's memcpy is small rather than fast. To be
// fair, it gets the copier that our own decoder has.
void* __wrap_memcpy(void* target, const void* source, size_t size) {
    xz::copy_forward(static_cast<uint8_t*>(target), static_cast<const uint8_t*>(source), size);
    return target;
}

void unpack_and_enter() {
    uint64_t memory_limit = UINT64_MAX;
    size_t input_position = 0;
    size_t output_position = 0;
    const lzma_ret result = lzma_stream_buffer_decode(
        &memory_limit, 0, nullptr, pointer_to<uint8_t>(BENCH_STREAM_ADDRESS), &input_position,
        BENCH_BUFFER_SIZE, pointer_to<uint8_t>(BENCH_KERNEL_ADDRESS), &output_position,
        BENCH_BUFFER_SIZE);
    if (result != LZMA_OK) __builtin_trap();
    pointer_to<void()>(BENCH_KERNEL_ADDRESS)();
}

[[gnu::naked]] void _start() {
    asm("mov sp, %0; b unpack_and_enter" : : "n"(BENCH_STACK_TOP));
}

} // extern "C"
