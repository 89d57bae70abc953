/*
 * Builds, filters and prints the event lists that a machine records, so that a test can compare
 * what code did with what it expects. Filters work on their own copy and keep the order of what
 * remains. An event's two numbers are a register and its value or, for loads and stores, an
 * address and a size.
 */
#include "tests/cpu/harness/trace.h"

#include <algorithm>
#include <sstream>

namespace {

uint32_t crn(uint32_t target) {
    return target >> 16 & 0xf;
}

std::string operands(uint32_t target) {
    return std::to_string(target >> 21) + ", c" + std::to_string(crn(target)) + ", c" +
           std::to_string(target & 0xf) + ", " + std::to_string(target >> 5 & 7);
}

bool takes_value(uint32_t target) {
    const bool is_maintenance = crn(target) == 7 || crn(target) == 8;
    // Other maintenance operations ignore their operand, so mcr() records 0 for them, and traces
    // match whatever the register held.
    return !is_maintenance || target == DCCIMVAC || target == CLEAN_BY_INDEX;
}

} // namespace

Event mrc(Cp15 source) {
    return {Event::MRC, source, 0};
}

Event mcr(Cp15 target, uint32_t value) {
    return {Event::MCR, target, takes_value(target) ? value : 0};
}

Event isb() {
    return {Event::ISB, 0, 0};
}

Trace operator+(Trace first, const Trace& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

Trace clean_lines(uint32_t start, uint32_t size) {
    Trace lines;
    for (uint32_t line = start / 64; line <= (start + size - 1) / 64; ++line)
        lines.push_back(mcr(DCCIMVAC, line * 64));
    return lines;
}

Trace without_memory_accesses(Trace trace) {
    std::erase_if(trace, [](Event e) { return e.kind == Event::LOAD || e.kind == Event::STORE; });
    return trace;
}

Trace only(Event::Kind kind, Trace trace) {
    std::erase_if(trace, [&](Event e) { return e.kind != kind; });
    return trace;
}

Trace only_writes_to(Cp15 target, Trace trace) {
    std::erase_if(trace, [&](Event e) { return e.kind != Event::MCR || e.target != target; });
    return trace;
}

Trace starting_at(Event first, const Trace& trace) {
    // If the event is absent, the result is empty.
    return {std::find(trace.begin(), trace.end(), first), trace.end()};
}

size_t position_of(const Trace& sequence, const Trace& trace) {
    // Without a match this is trace.size(), and for an empty sequence it is 0.
    return std::search(trace.begin(), trace.end(), sequence.begin(), sequence.end()) -
           trace.begin();
}

std::ostream& operator<<(std::ostream& stream, const Event& event) {
    const auto [kind, target, value] = event;
    if (kind == Event::ISB) return stream << "isb";
    if (kind == Event::MRC) return stream << "mrc " << operands(target);
    if (kind == Event::MCR)
        return stream << "mcr " << operands(target)
                      << (takes_value(target) ? " = " + hex(value) : "");
    return stream << (kind == Event::LOAD ? "load " : "store ") << value << " at " << hex(target);
}

std::string listing(const Trace& trace) {
    std::ostringstream text;
    for (const Event& event : trace)
        text << event << '\n';
    return text.str();
}
