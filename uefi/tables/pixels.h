// What a graphics mode's pixels look like.
#pragma once

#include "uefi/firmware/devices.h"

// A format with a frame buffer that the kernel can draw in.
constexpr bool is_usable(GraphicsPixelFormat format) {
    return format <= PixelBitMask;
}

// The size runs from the lowest set bit to the highest. A mask of 0 gives 0 and 0.
void mask_shift_and_width(uint32_t mask, uint8_t& position, uint8_t& size);

uint32_t pixel_depth_bits(GraphicsPixelFormat format, PixelMasks masks);
