// Where the yardstick finds things in the RAM of QEMU's "virt" board.
#pragma once

#define BENCH_RAM_MIB 256
#define BENCH_KERNEL_ADDRESS 0x40008000 // where the image puts it too
#define BENCH_STREAM_ADDRESS 0x44000000
#define BENCH_BUFFER_SIZE 0x3000000 // room for either
#define BENCH_STACK_TOP 0x49000000  // the yardstick's code lies below, its heap above

#define PROBE_SIZE_OFFSET 4 // of the word in which the probe is told the kernel's size
