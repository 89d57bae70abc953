// The image's string, memory and division routines, against the host's.
#include "tests/cpu/harness/board.h"

#include <cstring>

namespace {

constexpr uint32_t BUFFER = 0x4000'0000;

int sign(int value) {
    return (value > 0) - (value < 0);
}

// The same bytes in the host's memory and in the board's.
class Freestanding : public testing::Test {
  protected:
    void fill(const std::string& bytes) {
        host = bytes;
        board.memory.write(BUFFER, Bytes(host.begin(), host.end()));
    }

    std::string board_bytes() {
        const Bytes bytes = board.memory.read({BUFFER, static_cast<uint32_t>(host.size())});
        return {bytes.begin(), bytes.end()};
    }

    uint32_t on_board(const void* pointer) const {
        if (pointer == nullptr) return 0;
        return BUFFER + static_cast<uint32_t>(static_cast<const char*>(pointer) - host.data());
    }

    uint32_t call(const char* routine, const std::vector<uint32_t>& arguments) {
        const uint32_t result = board.call(routine, arguments);
        board.expect_kept({4, 5, 6, 7, 8, 9, 10, 11, SP});
        return result;
    }

    int compare(const char* routine, const std::vector<uint32_t>& arguments) {
        return sign(static_cast<int>(call(routine, arguments)));
    }

    // Every tail of every text, which gives each length at several alignments.
    std::vector<const char*> fill_with_texts() {
        using namespace std::string_literals;
        fill("aab\0abaabab\0\0ab\x80\0aaab\x7f\0abaab\xff\0abaabab\0"s);
        std::vector<const char*> texts;
        for (const char& first : host)
            texts.push_back(&first);
        return texts;
    }

    Board board;
    std::string host;
};

TEST_F(Freestanding, FillsAndCopiesAtEveryAlignment) {
    std::string distinct;
    for (int value = 0xc0; value <= 0xff; ++value)
        distinct += static_cast<char>(value);

    for (const uint32_t size : {0, 1, 3, 4, 5, 8, 15, 21}) {
        for (uint32_t to = 0; to < 12; ++to) {
            SCOPED_TRACE(std::to_string(size) + " bytes to " + std::to_string(to));
            const auto expect_like_host = [&](const char* routine, uint32_t second, auto on_host) {
                fill(distinct);
                on_host();
                EXPECT_EQ(call(routine, {BUFFER + to, second, size}), BUFFER + to) << routine;
                EXPECT_EQ(board_bytes(), host) << routine << " with " << hex(second);
            };

            expect_like_host("memset", 0x1a5, [&] { memset(&host[to], 0xa5, size); });
            for (uint32_t from = 36; from < 40; ++from)
                expect_like_host("memcpy", BUFFER + from,
                                 [&] { memcpy(&host[to], &host[from], size); });
            for (uint32_t from = 0; from < 12; ++from)
                expect_like_host("memmove", BUFFER + from,
                                 [&] { memmove(&host[to], &host[from], size); });
        }
    }
}

TEST_F(Freestanding, MeasuresAndSearchesTexts) {
    for (const char* text : fill_with_texts()) {
        const uint32_t address = on_board(text);
        const uint32_t bytes_left = on_board(&host.back()) + 1 - address;
        SCOPED_TRACE("text at " + hex(address));

        EXPECT_EQ(call("strlen", {address}), strlen(text));
        for (const uint32_t limit : {0U, 3U, UINT32_MAX})
            EXPECT_EQ(call("strnlen", {address, limit}), strnlen(text, limit));

        for (const int wanted : {0, int{'b'}, int{'z'}, 0xff, 0x100 + 'a'}) {
            const auto value = static_cast<uint32_t>(wanted);
            EXPECT_EQ(call("strrchr", {address, value}), on_board(strrchr(text, wanted)));
            for (const uint32_t size : {0U, 1U, bytes_left})
                EXPECT_EQ(call("memchr", {address, value, size}),
                          on_board(memchr(text, wanted, size)));
        }
    }
}

TEST_F(Freestanding, ComparesEachPairOfTexts) {
    const std::vector<const char*> texts = fill_with_texts();
    for (const char* left : texts) {
        for (const char* right : texts) {
            const uint32_t a = on_board(left), b = on_board(right);
            const uint32_t bytes_left = on_board(&host.back()) + 1 - std::max(a, b);
            SCOPED_TRACE("texts at " + hex(a) + " and " + hex(b));

            EXPECT_EQ(compare("strcmp", {a, b}), sign(strcmp(left, right)));
            EXPECT_EQ(call("strstr", {a, b}), on_board(strstr(left, right)));
            for (const uint32_t size : {0U, std::min(3U, bytes_left), bytes_left}) {
                EXPECT_EQ(compare("strncmp", {a, b, size}), sign(strncmp(left, right, size)));
                EXPECT_EQ(compare("memcmp", {a, b, size}), sign(memcmp(left, right, size)));
            }
        }
    }
}

TEST_F(Freestanding, Divides) {
    const std::vector<uint32_t> numbers = {
        0,        1,           2,           3,           10,          40,          0xffff,
        0x1'0000, 0x1234'5678, 0x7fff'ffff, 0x8000'0000, 0x8000'0001, 0xffff'fffe, 0xffff'ffff};
    for (const uint32_t dividend : numbers) {
        for (const uint32_t divisor : numbers) {
            if (divisor == 0) continue;
            EXPECT_EQ(call("__aeabi_uidiv", {dividend, divisor}), dividend / divisor)
                << dividend << " / " << divisor;
        }
    }
}

TEST_F(Freestanding, HaltsOnAZeroDivisor) {
    board.start_call("__aeabi_uidiv", {1, 0});
    EXPECT_EQ(board.texts_until_halt(), halt_texts("Attempting division by 0!"));
}

} // namespace
