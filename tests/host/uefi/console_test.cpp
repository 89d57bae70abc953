/*
 * Checks the two layers of console output. The lower one turns UTF-8 into UTF-16 and hands it to
 * the firmware in chunks; the upper one formats a message, filters it by its level and adds the
 * stub's prefix. The firmware double records each write, so both the text and its division can be
 * compared.
 */
#include "uefi/console/console.h"

#include "tests/host/uefi/testing.h"

namespace {

using Writes = std::vector<std::u16string>;

std::u16string units(size_t count) {
    return widen(std::string(count, 'a'));
}

TEST(Console, WritesUtf16InChunks) {
    // Bytes that form no valid character pass through as one unit each. A chunk is sent once it
    // holds 126 units, so 300 letters make 126 + 126 + 48. A surrogate pair or a CR LF is not
    // split: after 125 letters it takes the chunk to 127.
    const struct {
        const char* what;
        std::string text;
        Writes writes;
    } cases[] = {
        {"nothing", "", {}},
        {"line feeds", "a\n\n", {u"a\r\n\r\n"}},
        {"every length", "aé€😀\U0001d800\U0010ffff", {u"aé€😀\U0001d800\U0010ffff"}},
        {"the first pair", "\U00010000", {u"\U00010000"}},
        {"over-long", "\xc0\x80\xe0\x9f\xbf", {u"\xc0\x80\xe0\x9f\xbf"}},
        {"a surrogate", "\xed\xa0\x80", {u"\xed\xa0\x80"}},
        {"beyond the last character", "\xf4\x90\x80\x80", {u"\xf4\x90\x80\x80"}},
        {"five bytes", "\xf8\x88\x80\x80\x80", {u"\xf8\x88\x80\x80\x80"}},
        {"broken by the next character", "\xe2\x82é", {u"\xe2\x82é"}},
        {"broken by the end", "\xf0\x9f", {u"\xf0\x9f"}},
        {"long", std::string(300, 'a'), {units(126), units(126), units(48)}},
        {"a pair at the end", std::string(125, 'a') + "😀b", {units(125) + u"😀", u"b"}},
        {"a line feed at the end", std::string(125, 'a') + "\nb", {units(125) + u"\r\n", u"b"}},
    };
    for (const auto& [what, text, writes] : cases) {
        const Firmware firmware;
        console_write_utf8(text.c_str());
        EXPECT_EQ(firmware.console_writes, writes) << what;
    }
}

TEST(Console, FiltersAndPrefixesMessages) {
    const std::string longest(255, 'a');
    // A message shows if its level is below the threshold, so level 6 passes 7 and level 7 does
    // not. The result counts the formatted text without level or prefix: "info 42\n" gives 8.
    // \001c continues a line, without prefix or filter. The limit is 255 bytes; one more gives -1
    // and a mark in the output.
    const struct {
        int32_t threshold;
        std::string format;
        std::string screen;
        int32_t result;
    } cases[] = {
        {7, "\0016info %d\n", "EFI stub: info 42\n", 8},
        {7, "\0017debug", "", 0},
        {10, "\0017debug", "EFI stub: debug", 5},
        {4, "\0014warning", "", 0},
        {4, "\0013error", "EFI stub: error", 5},
        {4, "\0010", "EFI stub: ", 0},
        {0, "v7 plain", "v7 plain", 8},
        {0, "\001c more", " more", 5},
        {4, "\0018no level", "\0018no level", 10},
        {4, "\001", "\001", 1},
        {7, longest, longest, 255},
        {7, longest + "b", longest + "[Message truncated]\n", -1},
    };
    for (const auto& [threshold, format, screen, result] : cases) {
        const Firmware firmware;
        // The threshold is global state, so each row sets it before printing.
        message_threshold = threshold;
        EXPECT_EQ(print_stub_message(format.c_str(), 42), result) << format;
        EXPECT_EQ(firmware.screen(), screen);
    }
}

TEST(Console, MayBeMissing) {
    Firmware firmware;
    // Without an output device a direct write reports failure, but the boot must not depend on it.
    firmware.system_table->ConOut = nullptr;
    EXPECT_EQ(console_write_ucs2(u"a"), Status::unsupported);
    EXPECT_EQ(boot(firmware).status, Status::success);
}

} // namespace
