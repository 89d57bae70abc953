#include "uefi/tables/graphics_mode.h"

#include "uefi/console/console.h"
#include "uefi/console/keyboard.h"
#include "uefi/firmware/system_table.h"
#include "uefi/options/graphics_request.h"
#include "uefi/tables/pixels.h"

namespace {

constexpr uint32_t KEY_WAIT_MICROSECONDS = 10'000'000;

using Graphics = EFI_GRAPHICS_OUTPUT_PROTOCOL;
using ModeInfo = GraphicsModeInformation;

bool query_mode(Graphics& output, uint32_t mode, ModeInfo& info) {
    ModeInfo* answer = nullptr;
    uint32_t answer_size = 0;
    if (failed(output.QueryMode(&output, mode, &answer_size, &answer))) return false;

    info = *answer;
    free_pool(answer);
    return true;
}

// A mode that we could change to.
bool query_other_usable_mode(Graphics& output, uint32_t mode, ModeInfo& info) {
    return mode != output.Mode->Mode && query_mode(output, mode, info) &&
           is_usable(info.PixelFormat);
}

uint32_t depth_of(const ModeInfo& info) {
    return pixel_depth_bits(info.PixelFormat, info.PixelInformation);
}

uint32_t keep_mode(const Graphics& output, const char* reason) {
    print_stub_message(reason);
    return output.Mode->Mode;
}

uint32_t choose_by_number(Graphics& output, uint32_t mode) {
    if (mode == output.Mode->Mode) return mode;
    if (mode >= output.Mode->MaxMode)
        return keep_mode(output, LEVEL_ERROR "ERROR: Requested mode is invalid\n");

    ModeInfo info;
    if (!query_mode(output, mode, info))
        return keep_mode(output, LEVEL_ERROR "ERROR: Couldn't get mode information\n");
    if (!is_usable(info.PixelFormat))
        return keep_mode(output, LEVEL_ERROR "ERROR: Invalid PixelFormat\n");
    return mode;
}

bool matches(const ModeInfo& info, const GraphicsRequest& request) {
    return info.HorizontalResolution == request.mode_or_width &&
           info.VerticalResolution == request.height &&
           (request.pixel_format < 0 || request.pixel_format == info.PixelFormat) &&
           (request.depth == ANY_DEPTH || request.depth == depth_of(info));
}

uint32_t choose_by_resolution(Graphics& output, const GraphicsRequest& request) {
    if (matches(*output.Mode->Info, request)) return output.Mode->Mode;

    for (uint32_t mode = 0; mode < output.Mode->MaxMode; ++mode) {
        ModeInfo info;
        if (query_other_usable_mode(output, mode, info) && matches(info, request)) return mode;
    }
    return keep_mode(output, LEVEL_ERROR "ERROR: Couldn't find requested mode\n");
}

// The area decides, and then the depth.
uint64_t rank_of(const ModeInfo& info) {
    const uint32_t area = info.HorizontalResolution * info.VerticalResolution;
    return uint64_t{area} << 32 | depth_of(info);
}

uint32_t choose_largest(Graphics& output) {
    uint32_t best = output.Mode->Mode;
    uint64_t best_rank = rank_of(*output.Mode->Info);
    for (uint32_t mode = 0; mode < output.Mode->MaxMode; ++mode) {
        ModeInfo info;
        if (query_other_usable_mode(output, mode, info) && rank_of(info) > best_rank) {
            best = mode;
            best_rank = rank_of(info);
        }
    }
    return best;
}

const char* name_of(GraphicsPixelFormat format) {
    switch (format) {
    case PixelRedGreenBlueReserved8BitPerColor:
        return "rgb";
    case PixelBlueGreenRedReserved8BitPerColor:
        return "bgr";
    case PixelBitMask:
        return ""; // its depth stands in its place
    case PixelBltOnly:
        return "blt";
    }
    return "xxx";
}

void list_modes(Graphics& output) {
    print_stub_message("Available graphics modes are 0-%u\n", output.Mode->MaxMode - 1);
    console_write_utf8("  * = current mode\n  - = unusable mode\n");

    for (uint32_t mode = 0; mode < output.Mode->MaxMode; ++mode) {
        ModeInfo info;
        if (!query_mode(output, mode, info)) continue;
        print_stub_message("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", mode,
                           mode == output.Mode->Mode ? '*' : ' ',
                           is_usable(info.PixelFormat) ? ' ' : '-', info.HorizontalResolution,
                           info.VerticalResolution, name_of(info.PixelFormat),
                           info.PixelFormat == PixelBitMask ? depth_of(info) : 0);
    }
}

void wait_for_reader() {
    console_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");

    EFI_INPUT_KEY key{};
    const Status status = await_keystroke_or_timer(KEY_WAIT_MICROSECONDS, key);
    if (failed(status) && status != Status::timeout) {
        print_stub_message(LEVEL_ERROR "ERROR: Unable to read key, continuing in 10 seconds\n");
        ignore(boot_services().Stall(KEY_WAIT_MICROSECONDS));
    }
}

void change_mode(Graphics& output, uint32_t mode) {
    if (mode != output.Mode->Mode && failed(output.SetMode(&output, mode)))
        print_stub_message(LEVEL_ERROR "ERROR: Failed to set requested mode\n");
}

} // namespace

void apply_graphics_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& output) {
    switch (graphics_request.kind) {
    case GRAPHICS_REQUEST_NONE:
        break;
    case GRAPHICS_REQUEST_MODE:
        change_mode(output, choose_by_number(output, graphics_request.mode_or_width));
        break;
    case GRAPHICS_REQUEST_RESOLUTION:
        change_mode(output, choose_by_resolution(output, graphics_request));
        break;
    case GRAPHICS_REQUEST_AUTO:
        change_mode(output, choose_largest(output));
        break;
    case GRAPHICS_REQUEST_LIST:
        list_modes(output);
        wait_for_reader();
        break;
    }
}
