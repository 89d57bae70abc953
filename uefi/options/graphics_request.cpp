#include "uefi/options/graphics_request.h"

#include "lib/characters.h"
#include "uefi/firmware/devices.h"
#include "uefi/options/numbers.h"
#include "uefi/options/tokens.h"

[[gnu::used]] GraphicsRequest graphics_request = {};

namespace {

bool take_decimal(const char*& text, uint32_t& number) {
    if (!is_decimal_digit(*text)) return false;
    number = static_cast<uint32_t>(string_to_u64(text, &text, 10));
    return true;
}

bool take_resolution(const char*& text, GraphicsRequest& request) {
    if (!take_decimal(text, request.mode_or_width) || !take_prefix(text, "x") ||
        !take_decimal(text, request.height))
        return false;

    request.pixel_format = ANY_PIXEL_FORMAT;
    uint32_t depth = ANY_DEPTH;
    if (take_prefix(text, "-rgb"))
        request.pixel_format = PixelRedGreenBlueReserved8BitPerColor;
    else if (take_prefix(text, "-bgr"))
        request.pixel_format = PixelBlueGreenRedReserved8BitPerColor;
    else if (take_prefix(text, "-") && !take_decimal(text, depth))
        return false;
    request.depth = static_cast<uint8_t>(depth);
    return true;
}

GraphicsRequestKind take_request(const char*& text, GraphicsRequest& request) {
    if (take_prefix(text, "mode=")) {
        request.mode_or_width = static_cast<uint32_t>(string_to_u64(text, &text, 0));
        return GRAPHICS_REQUEST_MODE;
    }
    if (take_prefix(text, "auto")) return GRAPHICS_REQUEST_AUTO;
    if (take_prefix(text, "list")) return GRAPHICS_REQUEST_LIST;
    return take_resolution(text, request) ? GRAPHICS_REQUEST_RESOLUTION : GRAPHICS_REQUEST_NONE;
}

} // namespace

void parse_framebuffer_options(const char* text) {
    for (; *text != '\0'; text = next_list_item(text)) {
        // An item changes nothing unless all of it is valid.
        GraphicsRequest request = graphics_request;
        request.kind = take_request(text, request);
        if (request.kind != GRAPHICS_REQUEST_NONE && ends_list_item(*text))
            graphics_request = request;
    }
}
