#pragma once

#include <string>

// The stub has broken one of the firmware's rules. Each program that uses the fake defines this: a
// test fails, the fuzzer stops.
void raise_objection(const std::string& reason);

// Objects unless the rule holds, and says whether it does.
inline bool require(bool holds, const std::string& rule) {
    if (!holds) raise_objection(rule);
    return holds;
}
