// What "video=efifb:..." asks for.
#pragma once

#include <cstdint>

enum GraphicsRequestKind : uint32_t {
    GRAPHICS_REQUEST_NONE = 0,
    GRAPHICS_REQUEST_MODE = 1,       // mode=N
    GRAPHICS_REQUEST_RESOLUTION = 2, // WxH, WxH-rgb, WxH-bgr or WxH-DEPTH
    GRAPHICS_REQUEST_AUTO = 3,       // auto
    GRAPHICS_REQUEST_LIST = 4,       // list
};

constexpr int32_t ANY_PIXEL_FORMAT = -1;
constexpr uint8_t ANY_DEPTH = 0;

struct GraphicsRequest {
    GraphicsRequestKind kind;
    uint32_t mode_or_width;
    uint32_t height;
    int32_t pixel_format;
    uint8_t depth;
};
static_assert(sizeof(GraphicsRequest) == 20);

extern GraphicsRequest graphics_request;

// Takes the comma-separated items behind "efifb:". The last valid one wins; others are passed over.
void parse_framebuffer_options(const char* text);
