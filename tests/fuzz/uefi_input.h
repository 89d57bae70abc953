// An input of the UEFI fuzzer: a header, the load options, and then the file "board.dtb".
#pragma once

#include <cstdint>

struct InputHeader {
    uint16_t options_size; // in bytes of the input
    uint16_t flags;
};

// Without this, each byte stands for one UTF-16 unit, which keeps words within the mutator's reach.
constexpr uint16_t RAW_OPTIONS = 0x01;
constexpr uint16_t SECURE_BOOT = 0x02;
