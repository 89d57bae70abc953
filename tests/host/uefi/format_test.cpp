#include "uefi/console/format.h"

#include "tests/host/uefi/testing.h"

using namespace std::string_literals;

namespace {

struct Formatted {
    std::string format;
    std::string text;
};

// Measures the text first, and then formats it into a buffer that it fills exactly.
template <typename... Arguments>
Formatted format(const char* text, Arguments... arguments) {
    const int32_t length = format_text(nullptr, 0, text, arguments...);
    std::vector<char> buffer(length + 1, '#');
    EXPECT_EQ(format_text(buffer.data(), length + 1, text, arguments...), length) << text;
    EXPECT_EQ(buffer.back(), '\0') << text;
    return {text, {buffer.begin(), buffer.end() - 1}};
}

void expect_texts(const std::vector<std::pair<Formatted, std::string>>& cases) {
    for (const auto& [formatted, expected] : cases)
        EXPECT_EQ(formatted.text, expected) << formatted.format;
}

TEST(Format, Integers) {
    expect_texts({
        {format("%d %i %u %x", 0, -7, -1, 0), "0 -7 4294967295 0"},
        {format("%lx %X %ld", 0xabc, 0xabc, -1), "abc ABC -1"},
        {format("%hhd %hhu %hho %hhx", 0x1ff, 0x1ff, 0x1ff, 0x1ff), "-1 255 377 ff"},
        {format("%hd %hu", 0x18000, -1), "-32768 65535"},
        {format("%lld", INT64_MIN), "-9223372036854775808"},
        {format("%d", INT32_MAX), "2147483647"},
        {format("%llo", UINT64_MAX), "1" + std::string(21, '7')},
        {format("[%.0d|%5.0d|%+.0d|%.d]", 0, 0, 0, 0), "[|     |+|]"},
        {format("[%.0hhu|%.0hhu]", 0, 32), "[|32]"},
        {format("[%#x|%#.0x|%#06X|%#d]", 0, 0, 0xab, 5), "[0x0||0X00AB|5]"},
        {format("%#o %#o %#.0o %#.4o", 0, 8, 0, 8), "0 010 0 0010"},
        {format("[%05d|%-05d|%010.3d]", -42, -42, 5), "[-0042|-42  |       005]"},
        {format("[% 05d|%+05d|% +d]", 42, 42, 42), "[ 0042|+0042|+42]"},
        {format("[%0d|%03.0d|%+ d]", 0, 7, 42), "[0|  7|+42]"},
        {format("%+u % x %+p", 1, 2, 3), "1 2 00000003"},
        {format("[%*d|%0*.*d|%*.*d]", -6, 5, 3, -6, 5, 4, 2, 5), "[5     |005|  05]"},
        {format("%#p %.2p %012p", 0xab, 0x12345, 0xab), "0x000000ab 12345 0000000000ab"},
        {format("[%#.0p]", 0), "[]"},
    });
}

// The digits come from multiplications on 16-bit pieces, whose carries are easy to get wrong.
TEST(Format, DecimalDigitsAgreeWithTheCLibrary) {
    std::vector<uint64_t> values = {UINT64_MAX};
    for (uint64_t power = 10; power <= UINT64_MAX / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power * 10});
    std::mt19937_64 random;
    for (int index = 0; index < 10'000; ++index)
        values.push_back(random() >> index % 64);

    for (const uint64_t value : values)
        ASSERT_EQ(format("%llu", value).text, std::to_string(value));
}

TEST(Format, CharactersAndStrings) {
    const char unterminated[] = {'a', 'b', 'c'};
    expect_texts({
        {format("%c%c", 0x141, 0), "A\0"s},
        {format("[%05c|%-3.0c]", 'a', 'b'), "[    a|b  ]"},
        {format("[%lc|%lc|%lc]", 0xe9, 0xd800, 0), "[é|\ufffd|]"},
        {format("[%05s|%-4s|%lls]", "abc", "abc", "abc"), "[  abc|abc |abc]"},
        {format("%.3s", unterminated), "abc"},
        {format("[%s|%ls]", nullptr, nullptr), "[(null)|(null)]"},
        {format("[%.5s|%.6s]", nullptr, nullptr), "[|(null)]"},
        {format("%ls", u"\x7f\u0080\u07ff\u0800\uffff"), "\x7f\u0080\u07ff\u0800\uffff"},
        {format("%ls", u"\U00010000\U0010ffff"), "\U00010000\U0010ffff"},
        {format("%ls", u"\xdc00\xd800"), "\ufffd\ufffd"},
        {format("[%.3ls|%.4ls]", u"abé", u"abé"), "[ab|abé]"},
        {format("[%.3ls|%.4ls]", u"😀", u"😀"), "[|😀]"},
        {format("[%.3ls|%.4ls]", u"\xd800z", u"\xd800z"), "[|\ufffdz]"},
        {format("[%8ls|%-4ls]", u"€", u"€"), "[     €|€ ]"},
    });
}

TEST(Format, EndsAtADirectiveThatItDoesNotKnow) {
    expect_texts({
        {format("100%% sure"), "100% sure"},
        {format("a%qb", 1), "a"},
        {format("a%-%db", 1), "a"},
        {format("a%5%b"), "a"},
        {format("a%llld", 1), "a"},
        {format("a%"), "a"},
        {format("a%0.l"), "a"},
    });
}

TEST(Format, CutsBetweenCharacters) {
    const std::pair<uint32_t, const char*> cases[] = {
        {1, ""}, {2, "0"}, {3, "0x"}, {6, "0x1"}, {7, "0x1€"}, {9, "0x1€é"}, {10, "0x1€éz"}};
    for (const auto& [size, text] : cases) {
        std::vector<char> buffer(size, '#');
        EXPECT_EQ(format_text(buffer.data(), size, "%#x%ls", 1, u"€éz"), 9);
        EXPECT_STREQ(buffer.data(), text);
    }
}

} // namespace
