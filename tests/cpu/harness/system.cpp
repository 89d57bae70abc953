// The instructions that Unicorn isn't trusted with: those of CP15, HYP mode and semihosting.
#include "tests/cpu/harness/machine.h"

namespace {

// The mask picks the bits that identify an instruction; those of its operands, and often the
// condition, stay out of it.
struct Pattern {
    uint32_t mask;
    uint32_t bits;

    bool matches(uint32_t instruction) const {
        return (instruction & mask) == bits;
    }
};

constexpr Pattern MCR_P15{0x0f10'0f10, 0x0e00'0f10};
constexpr Pattern MRC_P15{0x0f10'0f10, 0x0e10'0f10};
constexpr Pattern SUPERVISOR_CALL{0x0f00'0000, 0x0f00'0000};
constexpr Pattern ISB{0xffff'fff0, 0xf57f'f060};
constexpr Pattern HVC{0xfff0'00f0, 0xe140'0070};
constexpr Pattern ERET{0x0fff'ffff, 0x0160'006e};
constexpr Pattern MRS_CPSR{0x0fff'0fff, 0x010f'0000};
constexpr Pattern MRS_SPSR{0x0fff'0fff, 0x014f'0000};
// Bit 25 is left out of the mask, so register and immediate forms both match. Bit 16 has to be
// set, so a write to the flags alone is left to Unicorn.
constexpr Pattern MSR_CPSR_CONTROL{0x0df1'f200, 0x0121'f000};
constexpr Pattern MSR_SPSR{0x0fff'fff0, 0x016f'f000};
constexpr Pattern MSR_ELR_HYP{0x0fff'fff0, 0x012e'f300};

constexpr uint32_t ZERO_FLAG = 1 << 30;
constexpr uint32_t REGION_7 = 1 << 7;

bool condition_holds(uint32_t instruction, uint32_t cpsr) {
    const bool n = cpsr >> 31 & 1, z = cpsr >> 30 & 1, c = cpsr >> 29 & 1, v = cpsr >> 28 & 1;
    // Conditions come in pairs, and the lowest bit negates: 0 (EQ) holds if z is set, and 1 (NE)
    // reads the same entry but holds if z is clear. 14 and 15 always pass.
    const bool even_conditions[] = {z, c, n, v, c && !z, n == v, !z && n == v};
    const uint32_t condition = instruction >> 28;
    return condition >= 14 || even_conditions[condition / 2] == (condition % 2 == 0);
}

int register_at(uint32_t instruction, int shift) {
    return static_cast<int>(instruction >> shift & 0xf);
}

} // namespace

// Returns the address of the next instruction, or nothing if Unicorn is to run this one.
std::optional<uint32_t> Machine::emulate(uint32_t instruction, uint32_t address) {
    const auto is = [&](Pattern pattern) {
        return pattern.matches(instruction) && condition_holds(instruction, cpsr());
    };

    if (is(MCR_P15) || is(MRC_P15)) {
        // The mask keeps the fields that encoding() fills, and drops the condition and the number
        // of the general register.
        const auto target = static_cast<Cp15>(instruction & encoding(7, 15, 15, 7));
        const bool needs_hyp_mode = target >> 21 == 4;
        if (mode() == USER || (needs_hyp_mode && !in_hyp_mode))
            fault("uses a CP15 register that its mode cannot reach");
        else if (is(MRC_P15))
            read_cp15(target, register_at(instruction, 12));
        else
            write_cp15(target, reg(register_at(instruction, 12)));
    } else if (is(SUPERVISOR_CALL)) {
        call_monitor(instruction);
    } else if (is(ISB) && has_cpuid_scheme()) {
        trace.push_back(isb());
    } else if (is(HVC)) {
        return call_hypervisor(address + 4);
    } else if (in_hyp_mode && condition_holds(instruction, cpsr())) {
        return emulate_in_hyp_mode(instruction, address);
    } else {
        return std::nullopt;
    }
    return address + 4;
}

// Unicorn believes that it is in system mode, so instructions that would show or change the real
// mode are caught here. The caller has already checked the condition.
std::optional<uint32_t> Machine::emulate_in_hyp_mode(uint32_t instruction, uint32_t address) {
    if (ERET.matches(instruction)) {
        set_cpsr(spsr_hyp);
        return elr_hyp;
    }

    if (MRS_CPSR.matches(instruction))
        set_reg(register_at(instruction, 12), cpsr());
    else if (MRS_SPSR.matches(instruction))
        set_reg(register_at(instruction, 12), spsr_hyp);
    else if (MSR_SPSR.matches(instruction))
        spsr_hyp = reg(register_at(instruction, 0));
    else if (MSR_ELR_HYP.matches(instruction))
        elr_hyp = reg(register_at(instruction, 0));
    else if (MSR_CPSR_CONTROL.matches(instruction))
        fault("tries to leave HYP mode without an exception return");
    else
        return std::nullopt;
    return address + 4;
}

void Machine::read_cp15(Cp15 source, int number) {
    trace.push_back(mrc(source));
    // With pc as its destination, this read sets a flag instead of a register. Tries 1 and 2 clear
    // Z, and the third sets it and cleans the cache, so the code has to loop. The count runs on
    // from one loop to the next.
    if (source == TEST_AND_CLEAN && number == PC && caches.design == CacheDesign::cleaned_by_test) {
        const bool is_done = ++clean_tries % TRIES_TO_CLEAN == 0;
        set_cpsr(is_done ? cpsr() | ZERO_FLAG : cpsr() & ~ZERO_FLAG);
        if (is_done) maintain_caches(TEST_AND_CLEAN, 0);
    } else if (cp15.contains(source)) {
        set_reg(number, cp15[source]);
    } else {
        fault("reads a register that this processor lacks: " + listing({mrc(source)}));
    }
}

void Machine::write_cp15(Cp15 target, uint32_t value) {
    trace.push_back(mcr(target, value));
    // Operations are recorded like registers. An ignored write still shows in the trace and still
    // reaches maintain_caches().
    if (!ignores_writes.contains(target)) cp15[target] = value;
    maintain_caches(target, value);
    if (!has_cpuid_scheme()) return;

    if ((target == CP15DSB || target == CP15ISB) && !(control() & CP15BEN))
        fault("uses a CP15 barrier while CP15BEN is clear");
    if (target == TLBIALL && (cp15.at(ID_MMFR0) & 0xf) == 0)
        fault("invalidates a TLB that this processor lacks");
}

void Machine::maintain_caches(Cp15 operation, uint32_t value) {
    // With region 7's bit clear, new stores don't become dirty, but they still wait in the write
    // buffer.
    if (operation == BUFFERABLE && caches.design == CacheDesign::cleaned_by_index)
        caches.writes_through = !(value & REGION_7);
    if (operation == CP15DSB) caches.drain_write_buffer();
    if (operation == ICIALLU || operation == INVALIDATE_BOTH) caches.invalidate_instructions();
    // is_dirty() also counts a program that was loaded through the cache, so invalidating before
    // cleaning fails even if the code has stored nothing.
    if ((operation == INVALIDATE_DATA || operation == INVALIDATE_BOTH) &&
        caches.is_dirty(ALL_MEMORY))
        fault("drops dirty lines");

    // What has to reach memory is cleaned before the cache goes off.
    if (!(control() & DCACHE_ON)) return;
    if (operation == TEST_AND_CLEAN ||
        (operation == CLEAN_DATA && caches.design == CacheDesign::cleaned_whole))
        caches.clean_all();
    if (operation == DCCIMVAC && caches.design == CacheDesign::cleaned_by_address) {
        // CTR gives the line as a power of two in words: 0x8444'c004 holds 4, so a line is 4 << 4
        // = 64 bytes, and an operand of 0x1234 cleans from 0x1200.
        const uint32_t line = 4U << (cp15.at(CTR) >> 16 & 0xf);
        caches.clean({value / line * line, line});
    }
}

// Takes the exception and returns its vector.
uint32_t Machine::call_hypervisor(uint32_t return_address) {
    if (!cp15.contains(HVBAR)) fault("issues an HVC before HVBAR is set");
    if (cp15[HSCTLR] & THUMB_EXCEPTIONS) fault("enters its A32 vectors in Thumb state");

    // An HVC from HYP mode itself takes the vector at 0x08, and one from another mode that at
    // 0x14. With HVBAR at 0x8000, a call from SVC mode goes to 0x8014.
    const uint32_t vector = (cp15[HVBAR] & ~0x1fU) + (in_hyp_mode ? 0x08 : 0x14);
    // ERET restores this, so it has to be saved before set_cpsr() changes the mode and the masks.
    spsr_hyp = cpsr();
    elr_hyp = return_address;
    set_cpsr((cpsr() & ~MODE_FIELD) | HYP | MASK_ALL);
    return vector;
}

// The monitor knows one request: to go on in SVC mode.
void Machine::call_monitor(uint32_t instruction) {
    if ((instruction & 0xff'ffff) != 0x12'3456 || reg(0) != 0x17)
        return fault("makes a supervisor call that the monitor doesn't know");
    ++semihosting_calls;
    set_cpsr((cpsr() & ~MODE_FIELD) | SVC);
    // Code that counts on r0 surviving the call gets dirt.
    set_reg(0, Memory::DIRT);
}
