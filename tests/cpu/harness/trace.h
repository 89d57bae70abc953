// What the processor did, and the words in which a test says what it should have done.
#pragma once

#include "tests/cpu/harness/registers.h"
#include "tests/support/support.h"

#include <ostream>
#include <string>
#include <vector>

struct Event {
    enum Kind {
        MRC,
        MCR,
        ISB,
        LOAD,
        STORE
    } kind;
    uint32_t target; // a Cp15 or an address
    uint32_t value;  // what an MCR wrote, or the size of an access

    bool operator==(const Event&) const = default;
};

using Trace = std::vector<Event>;

Event mrc(Cp15 source);
Event mcr(Cp15 target, uint32_t value = 0); // forgets a value that the operation ignores
Event isb();

Trace operator+(Trace first, const Trace& second);

// One DCCIMVAC for each 64-byte line that holds a byte of [start, start + size).
Trace clean_lines(uint32_t start, uint32_t size);

// Parts of a trace.
Trace without_memory_accesses(Trace trace);
Trace only(Event::Kind kind, Trace trace);
Trace only_writes_to(Cp15 target, Trace trace);
Trace starting_at(Event first, const Trace& trace);

// Where `sequence` first stands in the trace, or the trace's size.
size_t position_of(const Trace& sequence, const Trace& trace);

std::ostream& operator<<(std::ostream& stream, const Event& event);

// One event a line, which makes GoogleTest show a mismatch as a diff.
std::string listing(const Trace& trace);
#define EXPECT_TRACE(actual, ...) EXPECT_EQ(listing(actual), listing(__VA_ARGS__))
