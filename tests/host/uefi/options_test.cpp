#include "uefi/options/options.h"

#include "tests/host/uefi/testing.h"
#include "uefi/console/console.h"
#include "uefi/options/graphics_request.h"
#include "uefi/options/tokens.h"

namespace {

TEST(Options, AreSplitIntoNamesAndValues) {
    const struct {
        std::string text;
        const char* name;
        const char* value;
        const char* rest = "";
    } cases[] = {
        {"a=b=c", "a", "b=c"},
        {"=a=b", "=a", "b"},
        {"a= \t b c", "a", "", "b c"},
        {"\xc3\xa0z", "\xc3", nullptr, "z"},
        {R"("a b" c)", "a b", nullptr, "c"},
        {R"(name="x y")", "name", "x y"},
        {R"("name=x y")", "name", "x y"},
        {R"(x="a b"c)", "x", R"(a b"c)"},
        {R"(a"b c" d)", R"(a"b c")", nullptr, "d"},
        {R"(k="")", "k", ""},
        {R"(k=")", "k", ""},
        {R"(")", "", nullptr},
    };
    for (const auto& token : cases) {
        SCOPED_TRACE(token.text);
        Bytes text = c_string(token.text);
        const char* name = "stale";
        const char* value = "stale";
        EXPECT_STREQ(split_next_token(reinterpret_cast<char*>(text.data()), name, value),
                     token.rest);
        EXPECT_STREQ(name, token.name);
        EXPECT_STREQ(value, token.value);
    }
}

// Whatever is not as it was at the start.
std::string settings() {
    std::string words;
    if (message_threshold != 7) words += " threshold=" + std::to_string(message_threshold);
    if (skip_initrd) words += " no-ramdisk";
    if (skip_virtual_address_map) words += " no-map";
    if (quiesce_pci_at_exit) words += " quiesce";
    if (graphics_request.kind != 0) words += " graphics=" + std::to_string(graphics_request.kind);
    if (!spare_option_flag_is_clear()) words += " spare";
    return words.erase(0, 1);
}

TEST(Options, TakeEffectFromLeftToRight) {
    const std::string padding(1018, ' ');
    const std::pair<std::string, const char*> cases[] = {
        {"", ""},
        {" \t\n\v\f\r\xa0quiet", "threshold=4"},
        {"quiet=no noinitrd=0", "threshold=4 no-ramdisk"},
        {"Quiet quietly xnoinitrd nokaslr efi video efi=nochunk", ""},
        {"quiet efi=debug", "threshold=10"},
        {"efi=debug quiet", "threshold=4"},
        {"noinitrd -- quiet", "no-ramdisk"},
        {R"("--" quiet)", ""},
        {"--=1 quiet", "threshold=4"},
        {R"(a="b quiet c" efi="novamap")", "no-map"},
        {"efi=,,x,novamap,debug,", "threshold=10 no-map"},
        {"efi=debugx,xdebug,debug=1,debugdebug,Novamap", ""},
        {"efi=novamap efi", "no-map"},
        {"efi=novamap efi=", ""},
        {"efi=disable_early_pci_dma,novamap efi=debug", "threshold=10 quiesce"},
        {"efi=no_disable_early_pci_dma,disable_early_pci_dma", ""},
        {"efi=no_disable_early_pci_dma efi=disable_early_pci_dma", "quiesce"},
        {"video=efifb:auto video=efifb: video=vesafb:list", "graphics=3"},
        {"video=efifb:800x600 video=efifb:list", "graphics=4"},
        {padding + "quietly", "threshold=4"}, // only 1023 bytes are read
    };
    for (const auto& [line, expected] : cases) {
        const Firmware firmware;
        EXPECT_EQ(apply_command_line_options(line.c_str()), Status::success);
        EXPECT_EQ(settings(), expected) << line;
        EXPECT_EQ(firmware.held(), Names{});
    }
    EXPECT_EQ(apply_command_line_options(nullptr), Status::success);
}

TEST(Options, MakeAGraphicsRequest) {
    constexpr uint32_t NONE = 0, MODE = 1, RESOLUTION = 2, AUTO = 3, LIST = 4;
    using Fields = std::tuple<uint32_t, uint32_t, uint32_t, int32_t, uint32_t>;
    const std::pair<const char*, Fields> cases[] = {
        {"1024x768", {RESOLUTION, 1024, 768, -1, 0}},
        {"1x2-24,010x768-rgb", {RESOLUTION, 10, 768, 0, 0}},
        {"1024x768-bgr", {RESOLUTION, 1024, 768, 1, 0}},
        {"1024x768-24", {RESOLUTION, 1024, 768, -1, 24}},
        {"4294967297x2-300", {RESOLUTION, 1, 2, -1, 44}},
        {"0x10", {RESOLUTION, 0, 10, -1, 0}},
        {"1x2-,1x2-rgba,1x2-rgb32,1x2-RGB,1x,x2,1X2, 1x2,1", {NONE, 0, 0, 0, 0}},
        {"mode=0X1f", {MODE, 31, 0, 0, 0}},
        {"mode=010", {MODE, 8, 0, 0, 0}},
        {"mode=5,mode=", {MODE, 0, 0, 0, 0}},
        {"mode=08,mode=3x,autox,lister,Auto", {NONE, 0, 0, 0, 0}},
        {"1024x768,auto", {AUTO, 1024, 768, -1, 0}},
        {",,bogus,list,bogus,", {LIST, 0, 0, 0, 0}},
    };
    for (const auto& [text, fields] : cases) {
        const Firmware firmware;
        parse_framebuffer_options(text);
        const auto& [kind, mode_or_width, height, format, depth] = graphics_request;
        EXPECT_EQ(Fields(kind, mode_or_width, height, format, depth), fields) << text;
    }
}

} // namespace
