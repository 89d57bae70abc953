#include "tests/host/uefi/testing.h"

namespace {

constexpr PixelMasks MASKS_10_BIT = {0x3ff0'0000, 0x000f'fc00, 0x0000'03ff, 0xc000'0000};

// The channels are red, green, blue and reserved: of each the size, and then the position.
Bytes display_record(uint16_t width, uint16_t height, uint16_t depth, uint16_t line_length,
                     const Bytes& channels, uint64_t base = 0x8000'0000) {
    return Bytes(15) + Bytes{0x70, 0, 0} + le16(width) + le16(height) + le16(depth) + le32(base) +
           le32(uint64_t{line_length} * height) + Bytes(4) + le16(line_length) + channels +
           Bytes(4) + le16(1) + Bytes(2) + le32(base >> 32 != 0 ? 3 : 1) + le32(base >> 32) +
           Bytes(2);
}

TEST(Graphics, DescribesTheFrameBuffer) {
    GraphicsModeInformation long_lines = graphics_mode(1000, 700, RGB, MASKS_565);
    long_lines.PixelsPerScanLine = 1024;
    const struct {
        const char* what;
        Adapter adapter;
        Bytes record;
    } cases[] = {
        {"rgb", {{long_lines}}, display_record(1000, 700, 32, 4096, {8, 0, 8, 8, 8, 16, 8, 24})},
        {"bgr above 4 GiB",
         {.modes = {graphics_mode(1920, 1080, BGR)}, .frame_buffer = 0x12'3456'7000},
         display_record(1920, 1080, 32, 7680, {8, 16, 8, 8, 8, 0, 8, 24}, 0x12'3456'7000)},
        {"5-6-5",
         {{graphics_mode(1024, 768, BIT_MASK, MASKS_565)}},
         display_record(1024, 768, 16, 2048, {5, 11, 6, 5, 5, 0, 0, 0})},
        {"a gap counts inside a mask, not between two",
         {{graphics_mode(101, 1, BIT_MASK, {0x9, 0x300, 0x1000, 0xc000'0000})}},
         display_record(101, 1, 9, 113, {4, 0, 2, 8, 1, 12, 2, 30})},
        {"no frame buffer", {{graphics_mode(640, 480, BLT_ONLY)}}, {}},
    };
    for (const auto& [what, adapter, record] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware({.adapters = {adapter}});
        EXPECT_EQ(boot(firmware).status, Status::success);
        EXPECT_EQ(firmware.table("display"), record);
        EXPECT_EQ(firmware.calls_to({"QueryMode", "SetMode"}), Calls{});
    }
}

uint32_t described_width(const Firmware& firmware) {
    const Bytes record = firmware.table("display");
    return record.at(0x12) | record.at(0x13) << 8;
}

TEST(Graphics, PrefersTheAdapterThatShowsTheConsole) {
    const auto adapter = [](uint32_t width, int32_t format, bool shows_console) {
        return Adapter{.modes = {graphics_mode(width, 1, format)}, .shows_console = shows_console};
    };
    const std::pair<std::vector<Adapter>, uint32_t> cases[] = {
        {{adapter(1, RGB, false), adapter(2, RGB, true), adapter(3, RGB, true)}, 2},
        {{adapter(1, RGB, false), adapter(2, RGB, false)}, 1},
        {{adapter(1, BLT_ONLY, true), adapter(2, 4, true), adapter(3, BGR, false)}, 3},
        {{adapter(1, RGB, false), adapter(2, -1, true)}, 2}, // a format is a signed number
    };
    for (const auto& [adapters, width] : cases) {
        Firmware firmware({.adapters = adapters});
        boot(firmware);
        EXPECT_EQ(described_width(firmware), width);
    }
}

const std::vector<GraphicsModeInformation> MODES = {
    graphics_mode(1024, 768, BGR),                     // 0
    graphics_mode(1280, 1024, BIT_MASK, MASKS_565),    // 1
    graphics_mode(1280, 1024, BIT_MASK, MASKS_10_BIT), // 2
    graphics_mode(1280, 1024, RGB),                    // 3
    graphics_mode(1280, 1024, BGR),                    // 4
    graphics_mode(1920, 1080, BLT_ONLY),               // 5
    graphics_mode(640, 480, 9),                        // 6
};

TEST(Graphics, SetsTheModeThatIsAskedFor) {
    const char* const no_match = "ERROR: Couldn't find requested mode\n";
    const struct {
        std::string request;
        uint32_t before;
        uint32_t after;
        const char* complaint = "";
        std::vector<Fault> faults = {};
    } cases[] = {
        {"", 3, 3},
        {"mode=3", 0, 3},
        {"mode=3", 3, 3, "", {{"QueryMode"}}},
        {"mode=7", 0, 0, "ERROR: Requested mode is invalid\n"},
        {"mode=5", 0, 0, "ERROR: Invalid PixelFormat\n"},
        {"mode=3", 0, 0, "ERROR: Failed to set requested mode\n", {{"SetMode"}}},
        {"1280x1024", 0, 1},
        {"1280x1024", 4, 4},
        {"1280x1024", 0, 2, "", {{"QueryMode 1"}}},
        {"1280x1024-16", 4, 1},
        {"1280x1024-32", 1, 2},
        {"1280x1024-rgb", 4, 3},
        {"1280x1024-bgr", 0, 4},
        {"1024x768-16", 1, 1, no_match},
        {"1280x768", 0, 0, no_match},
        {"1920x1080", 0, 0, no_match},
        {"auto", 0, 2},
        {"auto", 1, 2},
        {"auto", 4, 4},
        {"auto", 0, 1, "", {{"QueryMode 2"}, {"QueryMode 3"}, {"QueryMode 4"}}},
    };
    for (const auto& [request, before, after, complaint, faults] : cases) {
        SCOPED_TRACE(request + " in mode " + std::to_string(before));
        Firmware firmware({.load_options = widen("quiet video=efifb:" + request),
                           .adapters = {{MODES, before}},
                           .faults = faults});
        boot(firmware);
        EXPECT_EQ(firmware.machine.adapters[0].current_mode, after);
        EXPECT_EQ(described_width(firmware), MODES[after].HorizontalResolution);
        EXPECT_EQ(firmware.complaints(), complaint);
        EXPECT_EQ(firmware.calls_to({"WaitForEvent"}), Calls{});
        if (before == after && faults.empty()) EXPECT_EQ(firmware.calls_to({"SetMode"}), Calls{});
    }
}

TEST(Graphics, SearchesFromTheFirstModeToTheLast) {
    for (const char16_t* options : {u"video=efifb:auto", u"video=efifb:800x600"}) {
        for (const uint32_t wanted : {0, 2}) {
            std::vector modes(3, graphics_mode(640, 480, RGB));
            modes[wanted] = graphics_mode(800, 600, RGB);
            Firmware firmware({.load_options = options, .adapters = {{modes, 1}}});
            boot(firmware);
            EXPECT_EQ(firmware.machine.adapters[0].current_mode, wanted) << narrow(options);
        }
    }
}

TEST(Graphics, ListsTheModesEvenWhenQuiet) {
    Firmware firmware({.load_options = u"quiet video=efifb:list",
                       .adapters = {{MODES, 3}},
                       .faults = {{"QueryMode 4"}}});
    boot(firmware);
    EXPECT_EQ(firmware.screen(), "EFI stub: Entering in SVC mode with MMU enabled\n"
                                 "Available graphics modes are 0-6\n"
                                 "  * = current mode\n"
                                 "  - = unusable mode\n"
                                 "Mode   0   : Resolution 1024x768-bgr\n"
                                 "Mode   1   : Resolution 1280x1024-16\n"
                                 "Mode   2   : Resolution 1280x1024-32\n"
                                 "Mode   3 * : Resolution 1280x1024-rgb\n"
                                 "Mode   5  -: Resolution 1920x1080-blt\n"
                                 "Mode   6  -: Resolution 640x480-xxx\n"
                                 "\n"
                                 "Press any key to continue (or wait 10 seconds)\n");
    EXPECT_EQ(firmware.calls_to({"SetMode"}), Calls{});
}

TEST(Graphics, LeavesTenSecondsToReadTheList) {
    const std::string timer = "SetTimer 100000000";
    const std::string stall = "Stall 10000000";
    const struct {
        Keyboard keyboard;
        std::vector<Fault> faults;
        Calls calls;
    } cases[] = {
        {Keyboard::idle, {}, {timer, "WaitForEvent"}},
        {Keyboard::pressed, {}, {timer, "WaitForEvent", "ReadKeyStroke"}},
        {Keyboard::absent, {}, {stall}},
        {Keyboard::pressed, {{"CreateEvent"}}, {stall}},
        {Keyboard::pressed, {{"SetTimer"}}, {timer, stall}},
        {Keyboard::pressed, {{"WaitForEvent"}}, {timer, "WaitForEvent", stall}},
        {Keyboard::pressed, {{"ReadKeyStroke"}}, {timer, "WaitForEvent", "ReadKeyStroke", stall}},
    };
    for (const auto& [keyboard, faults, calls] : cases) {
        Firmware firmware({.load_options = u"quiet video=efifb:list",
                           .keyboard = keyboard,
                           .adapters = {{MODES}},
                           .faults = faults});
        EXPECT_EQ(boot(firmware).status, Status::success);
        EXPECT_EQ(firmware.calls_to({"SetTimer", "WaitForEvent", "ReadKeyStroke", "Stall"}), calls);
        EXPECT_EQ(firmware.complaints(),
                  calls.back() == stall ? "ERROR: Unable to read key, continuing in 10 seconds\n"
                                        : "");
    }
}

} // namespace
