// A machine with the image in its memory: started as a boot loader would, or a routine at a time.
#pragma once

#include "tests/cpu/harness/image.h"
#include "tests/cpu/harness/machine.h"

#include <array>

#include <gtest/gtest.h>

// The memory map of a test that has no reason to choose its own.
constexpr uint32_t RAM_BASE = 0x8000'0000;
constexpr uint32_t DESTINATION = RAM_BASE + 0x8000;
constexpr uint32_t CLEAR_OF_THE_KERNEL = RAM_BASE + 16 * MIB;
constexpr uint32_t BOOT_PARAMETERS = RAM_BASE + 100 * MIB;
constexpr uint32_t MACHINE_TYPE = 0x0000'08e0;

constexpr uint32_t CACHES_DEFERRED = 1; // in r4

struct Start {
    const Image& image = packed_image();
    uint32_t address = CLEAR_OF_THE_KERNEL;
    Processor processor = cortex_a15();
    uint32_t cpsr = SVC;
};

// What the kernel has to find at its first instruction.
struct KernelEntry {
    uint32_t address = DESTINATION;
    uint32_t mode_and_masks = SVC | MASK_INTERRUPTS;
    uint32_t machine_type = MACHINE_TYPE;
    uint32_t parameters = BOOT_PARAMETERS;
    Range written_back = ALL_MEMORY;
};

using Texts = std::vector<std::string>;

class Board : public Machine {
  public:
    // Stands in front of the image's first instruction. BOOT_PARAMETERS holds dirt.
    explicit Board(const Start& start = {});

    // Puts a device tree with one bank of 16 MiB at BOOT_PARAMETERS.
    void describe_ram(uint32_t ram_base);

    // The running address of a symbol.
    uint32_t at(const std::string& symbol) const;

    // The running image's memory from its offset table to the end of its heap.
    Range own_data() const;

    using Machine::run_to;
    void run_to(const std::string& symbol);

    // Calls a routine with arguments from r0 up, and leaves only its own doings in the trace.
    void start_call(const std::string& routine, const std::vector<uint32_t>& arguments = {});
    uint32_t finish_call();
    uint32_t call(const std::string& routine, const std::vector<uint32_t>& arguments = {});

    // Fails unless the last call has kept these registers.
    void expect_kept(const std::vector<int>& registers) const;

    // Fails if the trace has a store that lies in none of these ranges.
    void expect_stores_within(const std::vector<Range>& ranges) const;

    // Runs to placement_check in the copy that a kernel at `destination` calls for, and checks that
    // copy. From then on it is the running image.
    void follow_self_copy(uint32_t destination = DESTINATION);

    // Runs through unpack_payload to the kernel. Checks what the kernel finds, and that the boot
    // has written nothing but the kernel, its table and the image's own memory.
    void expect_kernel_entry(const KernelEntry& entry = {});

    // What write_console_text is given from here to a halt.
    Texts texts_until_halt();

    const Image& image;
    uint32_t base; // of the running image

  private:
    std::vector<Range> writable;
    std::array<uint32_t, PC> registers_at_call{};
};

inline Texts halt_texts(const std::string& message) {
    return {"\n\n", message, "\n\n -- System halted"};
}
