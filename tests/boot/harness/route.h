// Which way the wrapper went, from QEMU's own log of the code that it ran.
#pragma once

#include "tests/boot/harness/qemu.h"

// Routines by their running addresses, under names of the caller's choice.
using Landmarks = std::map<uint32_t, std::string>;

// Has QEMU log it when the processor branches to one of them.
Options watch(const Landmarks& landmarks);

// After that run: their names in the order in which they were first reached, with ", " between.
std::string route_through(Landmarks landmarks);
