// Drives Unicorn, and checks every fetch and every access.
#include "tests/cpu/harness/machine.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

namespace {

constexpr uint32_t BRANCH_TO_ITSELF = 0xeaff'fffe;
constexpr uint64_t STEP_LIMIT = 20'000'000;

void check(uc_err error) {
    if (error != UC_ERR_OK) throw std::runtime_error(uc_strerror(error));
}

int unicorn_id(int number) {
    constexpr int SPECIAL[] = {UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC};
    // r0 to r12 follow one another in Unicorn's numbering; sp, lr and pc are looked up.
    return number < SP ? UC_ARM_REG_R0 + number : SPECIAL[number - SP];
}

uint32_t read_register(uc_engine* unicorn, int id) {
    uint32_t value = 0;
    check(uc_reg_read(unicorn, id, &value));
    return value;
}

void add_hook(uc_engine* unicorn, int type, auto* callback, Machine* machine) {
    uc_hook hook = 0;
    check(uc_hook_add(unicorn, &hook, type, reinterpret_cast<void*>(callback), machine, 1, 0));
}

} // namespace

Machine::Machine(Processor processor, uint32_t initial_cpsr)
    : caches(processor.caches), cp15(std::move(processor.cp15)) {
    check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &unicorn));
    // The model has to be chosen before the engine is first used, so this comes right after
    // uc_open().
    check(uc_ctl(unicorn, UC_CTL_WRITE(UC_CTL_CPU_MODEL, 1),
                 has_cpuid_scheme() ? UC_CPU_ARM_CORTEX_A15 : UC_CPU_ARM_SA1100));
    // Unicorn works directly on the host's mapping. The empty range touches no page, so pages get
    // their dirt later, when step() or access() views them.
    check(uc_mem_map_ptr(unicorn, 0, Memory::SIZE, UC_PROT_ALL, memory.view({0, 0}).data()));

    const auto on_step = [](uc_engine*, uint64_t address, uint32_t, Machine* self) {
        self->step(static_cast<uint32_t>(address));
    };
    const auto on_access = [](uc_engine*, uc_mem_type type, uint64_t address, uint32_t size,
                              int64_t, Machine* self) {
        const auto kind = type == UC_MEM_WRITE ? Event::STORE : Event::LOAD;
        self->access({kind, static_cast<uint32_t>(address), size});
    };
    add_hook(unicorn, UC_HOOK_CODE, +on_step, this);
    add_hook(unicorn, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, +on_access, this);

    set_cpsr(initial_cpsr);
}

Machine::~Machine() {
    uc_close(unicorn);
}

uint32_t Machine::reg(int number) const {
    return read_register(unicorn, unicorn_id(number));
}

void Machine::set_reg(int number, uint32_t value) {
    check(uc_reg_write(unicorn, unicorn_id(number), &value));
}

uint32_t Machine::cpsr() const {
    const uint32_t value = read_register(unicorn, UC_ARM_REG_CPSR);
    // Unicorn is really in system mode here, so the mode field is swapped back for whoever reads
    // it.
    return in_hyp_mode ? (value & ~MODE_FIELD) | HYP : value;
}

void Machine::set_cpsr(uint32_t value) {
    in_hyp_mode = (value & MODE_FIELD) == HYP;
    // SYSTEM has all five mode bits set, so the OR turns 0x1a into 0x1f.
    if (in_hyp_mode) value |= SYSTEM;
    check(uc_reg_write(unicorn, UC_ARM_REG_CPSR, &value));
}

uint32_t Machine::spsr() const {
    return in_hyp_mode ? spsr_hyp : read_register(unicorn, UC_ARM_REG_SPSR);
}

uint32_t Machine::mode() const {
    return cpsr() & MODE_FIELD;
}

uint32_t Machine::control() const {
    return cp15.at(in_hyp_mode ? HSCTLR : SCTLR);
}

bool Machine::has_cpuid_scheme() const {
    // A 0xf in bits 16 to 19 of MIDR marks the scheme, as in 0x412f'c0f1.
    return (cp15.at(MIDR) >> 16 & 0xf) == 0xf;
}

void Machine::run_to(uint32_t address) {
    if (runs_to(address)) return;
    ADD_FAILURE() << "halts at " << hex(reg(PC)) << " on the way to " << hex(address);
    throw std::runtime_error("the machine has halted");
}

bool Machine::runs_to(uint32_t address) {
    goal = address;
    steps = 0;
    // The end address is out of reach: step() stops the run at the goal or at a halt, and fault()
    // at an offence.
    const uc_err error = uc_emu_start(unicorn, reg(PC), UINT64_MAX, 0, 0);
    if (error != UC_ERR_OK) fault(uc_strerror(error));
    if (first_fault.empty()) return reg(PC) == goal;

    // Reported here, while the test's SCOPED_TRACE still stands.
    ADD_FAILURE() << first_fault << " on the way to " << hex(goal);
    throw std::runtime_error("the machine has faulted");
}

// An exception cannot pass through Unicorn, so a hook leaves its reason behind.
void Machine::fault(const std::string& reason) {
    // One step can break several rules, and the first reason is the one kept. It is never cleared,
    // so a later run on this machine fails too.
    if (first_fault.empty()) first_fault = reason + " (pc " + hex(reg(PC)) + ")";
    uc_emu_stop(unicorn);
}

void Machine::step(uint32_t address) {
    const uint32_t instruction = memory.read_word(address & ~3U);
    // This comes before the checks, so the instruction at the goal is neither checked nor run.
    if (address == goal || instruction == BRANCH_TO_ITSELF) {
        uc_emu_stop(unicorn);
        return;
    }

    if (++steps > STEP_LIMIT) fault("runs without end");
    if (instruction == Memory::DIRT) fault("runs into memory that nobody has written");
    if (caches.is_stale({address, 4})) fault("runs code that was written and not cleaned");
    check_written_back({address, 4});
    check_mapping(address, true);
    lowest_sp = std::min(lowest_sp, reg(SP));
    if (!first_fault.empty()) return;

    const std::optional<uint32_t> next = emulate(instruction, address);
    // Writing PC from the hook makes Unicorn skip the instruction that was emulated.
    if (next && first_fault.empty()) set_reg(PC, *next);
}

void Machine::access(Event event) {
    const auto [kind, address, size] = event;
    trace.push_back(event);
    // Words and anything wider need four-byte alignment, halfwords two, so eight bytes at 0x1004
    // pass.
    if (address % std::min(size, 4U) != 0) return fault("unaligned access at " + hex(address));
    // The hook runs before the access. Viewing the range now gives a new page its dirt first; done
    // later, the dirt would overwrite what was stored.
    memory.view({address, size});
    check_mapping(address, false);
    if (kind == Event::STORE) return caches.note_store(address, control());

    caches.note_load(address, control());
    check_written_back({address, size});
}

void Machine::check_written_back(Range range) {
    // With the cache on, a load finds dirty words there; with it off, memory has to hold them
    // already.
    if (!(control() & DCACHE_ON) && caches.is_dirty(range))
        fault("needs " + hex(range.start) + ", which the data cache took with it");
}

// Walks ARMv7's short-descriptor table, which has to map each section to itself in domain 0.
void Machine::check_mapping(uint32_t address, bool is_fetch) {
    if (!has_cpuid_scheme() || in_hyp_mode || !(control() & MMU_ON)) return;

    const uint32_t section = address / MIB;
    const uint32_t descriptor = memory.read_word(cp15[TTBR0] + section * 4);
    // The mask ignores the bits for caching, buffering and execute-never. For 0x4012'3456 the
    // section is 0x401, its entry lies 0x1004 bytes into the table, and it has to read 0x4010'0c02
    // apart from those bits.
    if ((descriptor & ~0x1cU) != (section * MIB | 0xc02))
        fault(hex(address) + " has the descriptor " + hex(descriptor));
    if (is_fetch && (descriptor & 0x10)) fault("runs from execute-never memory");
}
