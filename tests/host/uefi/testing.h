// What every test of the UEFI stub includes. An objection of the firmware's fails the test.
#pragma once

#include "lib/address.h"
#include "tests/host/firmware/boot.h"
#include "tests/host/firmware/samples.h"

#include <gtest/gtest.h>

// In a variable that has to stay as it is.
constexpr uint32_t UNTOUCHED = 0xdead'beef;

// How the console's text begins and ends in a boot that goes well.
constexpr char BANNER[] = "EFI stub: Entering in SVC mode with MMU enabled\n"
                          "EFI stub: Booting Varnox Kernel...\n";
constexpr char FAREWELL[] = "EFI stub: Exiting boot services...\n";

std::u16string widen(const std::string& text);

Bytes bytes_at(uint64_t address, uint64_t size);

// For the messages of GoogleTest.
void PrintTo(Status status, std::ostream* out);
