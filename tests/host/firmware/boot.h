// A whole boot on the fake firmware.
#pragma once

#include "tests/host/firmware/firmware.h"

// A failure, or else what the wrapper was given and what the kernel would find from there.
struct Ending {
    Status status = Status::success;
    uint32_t destination = 0;
    Bytes tree;
    MemoryMap final_map;
};

// Runs the stub from its entry point, and then objects to whatever it should not be holding.
Ending boot(Firmware& firmware);

// The bytes of a property, if the tree has it.
std::optional<Bytes> property(const Bytes& tree, const char* path, const std::string& name);

// A big-endian number in "/chosen". Objects, and gives 0, unless it is there with that size.
uint64_t chosen_number(const Bytes& tree, const std::string& name, size_t size);
