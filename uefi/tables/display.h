// Describes the firmware's frame buffer to the kernel.
#pragma once

#include "uefi/firmware/types.h"

constexpr uint8_t DISPLAY_TYPE_FIRMWARE_FRAMEBUFFER = 0x70;
constexpr uint32_t DISPLAY_CAP_FIRMWARE_SET = 1 << 0;
constexpr uint32_t DISPLAY_CAP_HIGH_BASE = 1 << 1;

struct [[gnu::packed, gnu::aligned(4)]] DisplayInfo {
    uint8_t zero_0[15];
    uint8_t display_type;
    uint8_t zero_1[2];
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    uint32_t base_low;
    uint32_t frame_size;
    uint8_t zero_2[4];
    uint16_t line_length;
    uint8_t red_size, red_position;
    uint8_t green_size, green_position;
    uint8_t blue_size, blue_position;
    uint8_t reserved_size, reserved_position;
    uint8_t zero_3[4];
    uint16_t always_one;
    uint8_t zero_4[2];
    uint32_t capabilities;
    uint32_t base_high;
    uint8_t zero_5[2];
};
static_assert(offsetof(DisplayInfo, width) == 0x12 && offsetof(DisplayInfo, line_length) == 0x24 &&
              offsetof(DisplayInfo, capabilities) == 0x36 && sizeof(DisplayInfo) == 64);

extern Guid DISPLAY_INFO_TABLE_GUID;

// Installs a record of zeros. Returns null on failure.
DisplayInfo* create_display_info_table();

// Chooses a graphics output, applies graphics_request to it and describes the result. The size is
// that of the firmware's list of handles with the protocol.
Status configure_graphics_output(DisplayInfo& display, const Guid& protocol, uint32_t handles_size);

// Does nothing for null.
void remove_display_info_table(DisplayInfo* display);
