#include "uefi/options/numbers.h"

#include "tests/host/uefi/testing.h"

namespace {

TEST(Numbers, Unsigned) {
    const struct {
        const char* text;
        uint32_t base;
        uint64_t value;
        const char* rest;
    } cases[] = {
        {"129a", 0, 129, "a"},
        {"0178", 0, 15, "8"},
        {"0XfFg", 0, 255, "g"},
        {"0x5", 0, 5, ""},
        {"0xg", 0, 0, "xg"},
        {"0xg", 16, 0, "g"},
        {"1f:", 16, 31, ":"},
        {"0x10", 10, 0, "x10"},
        {"-1", 0, 0, "-1"},
        {" 1", 10, 0, " 1"},
        {"18446744073709551615", 10, UINT64_MAX, ""},
        {"18446744073709551617", 10, 1, ""},
    };
    for (const auto& [text, base, value, rest] : cases) {
        const char* end = nullptr;
        EXPECT_EQ(string_to_u64(text, &end, base), value) << text;
        EXPECT_STREQ(end, rest) << text;
    }
}

TEST(Numbers, Signed) {
    const std::pair<const char*, int32_t> cases[] = {
        {"-0x10", -16}, {"+1", 0}, {"--1", 0}, {"-2147483648", INT32_MIN}, {"0x1ffffffff", -1}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(string_to_long(text, nullptr, 0), value) << text;
}

TEST(Numbers, Sizes) {
    const struct {
        const char* text;
        uint64_t value;
        const char* rest;
    } cases[] = {
        {"4kb", 4096, "b"},     {"3M", 3 << 20, ""},    {"5g", 5ULL << 30, ""},
        {"1T", 1ULL << 40, ""}, {"1p", 1ULL << 50, ""}, {"17e", 1ULL << 60, ""},
        {"0x1e", 30, ""},       {"7x", 7, "x"},         {"7", 7, ""},
    };
    for (const auto& [text, value, rest] : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_size_with_suffix(text, &end), value) << text;
        EXPECT_STREQ(end, rest) << text;
    }
    EXPECT_EQ(parse_size_with_suffix("1K", nullptr), 1024);
}

TEST(Numbers, OneOfAList) {
    const struct {
        const char* text;
        uint32_t result;
        int32_t value; // 99 before
        const char* rest;
    } cases[] = {
        {nullptr, 0, 99, nullptr}, {"", 0, 99, ""},        {"-x", 0, 0, "x"},
        {"-5 6", 1, -5, " 6"},     {"0x10,6", 2, 16, "6"}, {"5-6", 3, 5, "-6"},
    };
    for (const auto& [text, result, expected, rest] : cases) {
        const char* cursor = text;
        int32_t value = 99;
        EXPECT_EQ(read_int_option(cursor, &value), result) << text;
        EXPECT_EQ(value, expected) << text;
        EXPECT_STREQ(cursor, rest);
        EXPECT_EQ(read_int_option(cursor = text, nullptr), result) << text;
    }
}

TEST(Numbers, Lists) {
    const struct {
        const char* text;
        uint32_t slots;
        std::vector<int32_t> count_and_values;
        const char* rest;
    } cases[] = {
        {"1-3,7", 9, {4, 1, 2, 3, 7}, ""},
        {"5-5 6", 9, {1, 5}, " 6"},
        {"-2--1", 9, {2, -2, -1}, ""},
        {"4-2", 9, {0}, "2"},
        {"08", 9, {1, 0}, "8"},
        {"1,,2", 9, {1, 1}, ",2"},
        {"1,2,3", 3, {2, 1, 2}, "3"},
        {"1", 1, {0}, "1"},
        {"7,1-9", 4, {3, 7, 1, 2}, "9"}, // only what is stored counts
        {"-2147483648-2147483647", 3, {2, INT32_MIN, INT32_MIN + 1}, "2147483647"},
        {"1-100,7", 0, {101}, ""},
    };
    for (const auto& [text, slots, expected, rest] : cases) {
        std::vector<int32_t> values(std::max(slots, 1U));
        EXPECT_STREQ(read_int_list(text, slots, values.data()), rest) << text;
        values.resize(expected.size());
        EXPECT_EQ(values, expected) << text;
    }
}

} // namespace
