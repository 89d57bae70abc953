// Things to furnish a machine with.
#pragma once

#include "tests/host/firmware/machine.h"

// Every protocol and every table that the stub looks for, with Secure Boot off. The volume holds a
// tree as "board.dtb", and 5000 bytes as "padding".
Machine full_machine();

// A tree whose root has nothing but this "model".
Bytes tree_of_model(const std::string& model);

// The same tree with its strings first and its reservations last, which libfdt has to rearrange.
Bytes with_blocks_reversed(const Bytes& tree);

// As the firmware's table of that name holds it.
Table seed_table(const Bytes& seed);
Table properties_table(uint64_t memory_protection);
Table runtime_properties_table(uint32_t supported_services);
Table final_events_table(uint64_t count, const Bytes& events);

// A line is as long as the mode is wide.
GraphicsModeInformation graphics_mode(uint32_t width, uint32_t height, int32_t format,
                                      PixelMasks masks = {});
constexpr int32_t RGB = 0, BGR = 1, BIT_MASK = 2, BLT_ONLY = 3;
constexpr PixelMasks MASKS_565 = {0xf800, 0x07e0, 0x001f, 0};

// Events of the TCG's PC Client Platform Firmware Profile.
constexpr uint16_t SHA_1 = 0x04, SHA_256 = 0x0b, SHA_384 = 0x0c;
Bytes legacy_event(uint32_t type, const Bytes& data);
Bytes header_event(); // lists SHA-1 and SHA-256
Bytes agile_event(uint32_t type, const Bytes& data,
                  const std::vector<uint16_t>& algorithms = {SHA_1, SHA_256});
TpmLog log_of(const std::vector<Bytes>& events);
