// Running QEMU. Every run prints its command line and its console, which CTest shows on a failure.
#pragma once

#include "tests/boot/harness/test_image.h"

#include <map>

// Part of QEMU's command line. Each starts with a blank, so that they add up.
using Options = std::string;

struct Outputs {
    int status;
    std::string console;                       // without escape codes
    std::map<std::string, std::string> report; // what the test kernel said, by name
};

// Runs a machine until it ends, or for as long as a boot could take on a busy host.
Outputs run_qemu(const Options& options);

// The same for a run that has to reach the kernel: throws unless that arrived intact and passed.
Outputs boot(const TestImage& image, const Options& options);

// Whether the console has these whole lines, one directly after the other.
bool console_shows(const Outputs& outputs, const std::string& lines);

// Bytes as the kernel's report spells them.
std::string hex(ByteView bytes);
