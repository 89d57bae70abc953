/*
 * Checks the conversion of UTF-16 load options to a UTF-8 command line of at most 1023 bytes and a
 * NUL. The first test covers where the text ends and how characters are encoded; the second covers
 * lines that are too long, which are cut at a space or tab outside quotes. The size of the options
 * is in bytes, while the returned length counts the NUL.
 */
#include "uefi/options/command_line.h"

#include "tests/host/uefi/testing.h"

namespace {

std::string letters(size_t count) {
    return std::string(count, 'a');
}

TEST(CommandLine, IsTheLoadOptionsInUtf8) {
    // A size of 5 bytes holds two whole units, hence "ab". Half a pair becomes U+FFFD, three bytes
    // long, unless the text ends right behind it: then it is left out, though in "a\xd800\n" its
    // three bytes are still counted, giving 1 + 3 + 1 = 5.
    const struct {
        const char* what;
        Machine machine;
        std::string line;
        size_t slack = 0; // bytes that are counted and then not written
    } cases[] = {
        {"null, with a size", {.load_options_size = 20}, ""},
        {"one byte", {.load_options = u"a", .load_options_size = 1}, ""},
        {"an odd size", {.load_options = u"abc", .load_options_size = 5}, "ab"},
        {"ends at a NUL", {.load_options = std::u16string(u"a\0b", 3)}, "a"},
        {"ends at a line feed", {.load_options = u"a \"b\"\r\nc"}, "a \"b\"\r"},
        {"every length", {.load_options = u"aé€😀"}, "aé€😀"},
        {"lone surrogates", {.load_options = u"\xd800z\xdc00"}, "\ufffdz\ufffd"},
        {"half a pair at the end", {.load_options = u"a😀", .load_options_size = 4}, "a"},
        {"half a pair before the end", {.load_options = u"a\xd800\n"}, "a", 3},
        {"the longest", {.load_options = widen(letters(1023))}, letters(1023)},
    };
    for (const auto& [what, machine, expected, slack] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware(machine);
        int32_t length = 0;
        const char* line = convert_load_options_to_command_line(*firmware.loaded_image, length);
        EXPECT_EQ(line, expected);
        EXPECT_EQ(length, expected.size() + slack + 1);
        EXPECT_EQ(firmware.screen(), "");
    }
}

TEST(CommandLine, IsCutBetweenWords) {
    // In the quoted row the last space lies inside an open quote, so the cut moves back to the one
    // before it. U+0120 has a space as its low byte and must not be taken for one. 1021 letters, a
    // space and "é" are 1023 units but 1024 bytes, one too many.
    const struct {
        const char* what;
        std::u16string options;
        std::string line;
    } cases[] = {
        {"one word", widen(letters(1024)), ""},
        {"the last space", u"a b c" + widen(letters(1020)), "a b"},
        {"a tab", u"a\t" + widen(letters(100'000)), "a"},
        {"not in quotes", u"\"a b\" \"c d" + widen(letters(1020)), "\"a b\""},
        {"not at U+00A0 or U+0120", u"a\u00a0\u0120" + widen(letters(1020)), ""},
        {"bytes count, not units", widen(letters(1021)) + u" é", letters(1021)},
        {"a space as the last straw", widen(letters(1023)) + u" ", letters(1023)},
    };
    for (const auto& [what, options, expected] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware({.load_options = options});
        int32_t length = 0;
        EXPECT_EQ(convert_load_options_to_command_line(*firmware.loaded_image, length), expected);
        EXPECT_EQ(length, expected.size() + 1);
        // The number in the message leaves out the NUL that length includes.
        EXPECT_EQ(firmware.complaints(), "ERROR: Command line is too long: truncated to " +
                                             std::to_string(expected.size()) + " bytes\n");
    }
}

} // namespace
