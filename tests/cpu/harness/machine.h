// A processor and its memory. Unicorn runs the ordinary instructions; CP15, HYP mode and a
// semihosting monitor are modelled here. Whatever a test is about, it fails if the code
//
//   - makes an unaligned access,
//   - uses an instruction or a register that its processor or its mode lacks (every processor
//     before the CPUID scheme has only ARMv4's instructions),
//   - relies on a word that is still in the data cache, drops one, or runs stale code (caches.h),
//   - on ARMv7, runs from execute-never memory or spoils the flat mapping that it runs under.
#pragma once

#include "tests/cpu/harness/caches.h"
#include "tests/cpu/harness/memory.h"
#include "tests/cpu/harness/trace.h"

#include <optional>

struct uc_struct;

constexpr int SP = 13;
constexpr int LR = 14;
constexpr int PC = 15;

class Machine {
  public:
    // TEST_AND_CLEAN reports a clean cache at every third try.
    static constexpr int TRIES_TO_CLEAN = 3;

    Machine(Processor processor, uint32_t initial_cpsr);
    ~Machine();

    uint32_t reg(int number) const;
    void set_reg(int number, uint32_t value);
    uint32_t cpsr() const;
    void set_cpsr(uint32_t value);
    uint32_t spsr() const;
    uint32_t mode() const;

    // HSCTLR in HYP mode, and else SCTLR.
    uint32_t control() const;

    // Stops in front of the instruction at `address`. A branch to itself on the way is a halt,
    // which fails the test, or makes runs_to() return false.
    void run_to(uint32_t address);
    bool runs_to(uint32_t address);

    Memory memory;
    Caches caches;
    Registers cp15;
    std::set<Cp15> ignores_writes;

    Trace trace;
    uint32_t lowest_sp = UINT32_MAX;
    int semihosting_calls = 0;

  private:
    // machine.cpp
    void step(uint32_t address);
    void access(Event event);
    void check_written_back(Range range);
    void check_mapping(uint32_t address, bool is_fetch);
    void fault(const std::string& reason);
    bool has_cpuid_scheme() const;

    // system.cpp
    std::optional<uint32_t> emulate(uint32_t instruction, uint32_t address);
    std::optional<uint32_t> emulate_in_hyp_mode(uint32_t instruction, uint32_t address);
    void read_cp15(Cp15 source, int number);
    void write_cp15(Cp15 target, uint32_t value);
    void maintain_caches(Cp15 operation, uint32_t value);
    uint32_t call_hypervisor(uint32_t return_address);
    void call_monitor(uint32_t instruction);

    uc_struct* unicorn = nullptr;
    uint32_t goal = 0;
    uint64_t steps = 0;
    std::string first_fault;
    int clean_tries = 0;

    // Unicorn has no HYP mode. System mode, which has the same r0-r12 and lr, stands in for it.
    bool in_hyp_mode = false;
    uint32_t spsr_hyp = Memory::DIRT;
    uint32_t elr_hyp = Memory::DIRT;
};
