#include "uefi/tables/pixels.h"

#include <bit>

void mask_shift_and_width(uint32_t mask, uint8_t& position, uint8_t& size) {
    position = mask == 0 ? 0 : static_cast<uint8_t>(std::countr_zero(mask));
    size = static_cast<uint8_t>(std::bit_width(mask >> position));
}

uint32_t pixel_depth_bits(GraphicsPixelFormat format, PixelMasks masks) {
    if (format != PixelBitMask) return 32;

    uint8_t position = 0;
    uint8_t size = 0;
    mask_shift_and_width(masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask,
                         position, size);
    return size;
}
