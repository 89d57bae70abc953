#include "uefi/tables/display.h"

#include "uefi/firmware/system_table.h"
#include "uefi/tables/graphics_mode.h"
#include "uefi/tables/pixels.h"

#include <span>

[[gnu::used]] Guid DISPLAY_INFO_TABLE_GUID = make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95");

namespace {

bool is_console(Handle handle) {
    void* interface = nullptr;
    return !failed(handle_protocol(handle, EFI_CONSOLE_OUT_DEVICE_GUID, interface));
}

// Of the outputs with a frame buffer: the one that shows the console, or else the first.
EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_output(std::span<Handle> handles, const Guid& protocol) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* first = nullptr;
    for (Handle handle : handles) {
        EFI_GRAPHICS_OUTPUT_PROTOCOL* output = nullptr;
        if (failed(handle_protocol(handle, protocol, output)) ||
            !is_usable(output->Mode->Info->PixelFormat))
            continue;
        if (is_console(handle)) return output;
        if (first == nullptr) first = output;
    }
    return first;
}

PixelMasks masks_of(const GraphicsModeInformation& info) {
    if (info.PixelFormat == PixelBitMask) return info.PixelInformation;
    if (info.PixelFormat == PixelRedGreenBlueReserved8BitPerColor)
        return {0x0000'00ff, 0x0000'ff00, 0x00ff'0000, 0xff00'0000};
    return {0x00ff'0000, 0x0000'ff00, 0x0000'00ff, 0xff00'0000};
}

void describe_mode(DisplayInfo& display, const GraphicsOutputMode& mode) {
    const GraphicsModeInformation& info = *mode.Info;
    display.display_type = DISPLAY_TYPE_FIRMWARE_FRAMEBUFFER;
    display.always_one = 1;
    display.width = static_cast<uint16_t>(info.HorizontalResolution);
    display.height = static_cast<uint16_t>(info.VerticalResolution);

    const PixelMasks masks = masks_of(info);
    mask_shift_and_width(masks.RedMask, display.red_position, display.red_size);
    mask_shift_and_width(masks.GreenMask, display.green_position, display.green_size);
    mask_shift_and_width(masks.BlueMask, display.blue_position, display.blue_size);
    mask_shift_and_width(masks.ReservedMask, display.reserved_position, display.reserved_size);
    display.depth = static_cast<uint16_t>(display.red_size + display.green_size +
                                          display.blue_size + display.reserved_size);
    display.line_length = static_cast<uint16_t>(info.PixelsPerScanLine * display.depth / 8);
    display.frame_size = uint32_t{display.line_length} * display.height;

    display.base_low = static_cast<uint32_t>(mode.FrameBufferBase);
    display.base_high = static_cast<uint32_t>(mode.FrameBufferBase >> 32);
    display.capabilities =
        DISPLAY_CAP_FIRMWARE_SET | (display.base_high != 0 ? DISPLAY_CAP_HIGH_BASE : 0);
}

Status configure_with_buffer(DisplayInfo& display, const Guid& protocol, Handle* handles,
                             uint32_t handles_size) {
    const Status status = locate_handles(protocol, handles_size, handles);
    if (failed(status)) return status;

    EFI_GRAPHICS_OUTPUT_PROTOCOL* output =
        choose_output({handles, handles_size / sizeof(Handle)}, protocol);
    if (output == nullptr) return Status::not_found;

    apply_graphics_request(*output);
    describe_mode(display, *output->Mode);
    return Status::success;
}

} // namespace

DisplayInfo* create_display_info_table() {
    DisplayInfo* display = nullptr;
    if (failed(allocate_pool(EfiRuntimeServicesData, sizeof *display, display))) return nullptr;

    *display = {};
    if (failed(install_configuration_table(DISPLAY_INFO_TABLE_GUID, display))) {
        free_pool(display);
        return nullptr;
    }
    return display;
}

Status configure_graphics_output(DisplayInfo& display, const Guid& protocol,
                                 uint32_t handles_size) {
    Handle* handles = nullptr;
    Status status = allocate_pool(EfiLoaderData, handles_size, handles);
    if (failed(status)) return status;

    status = configure_with_buffer(display, protocol, handles, handles_size);
    free_pool(handles);
    return status;
}

void remove_display_info_table(DisplayInfo* display) {
    if (display != nullptr) withdraw_configuration_table(DISPLAY_INFO_TABLE_GUID, display);
}
