// The scratch heap.
#include "tests/cpu/harness/board.h"

namespace {

constexpr uint32_t START = 0x4000'0000;
constexpr uint32_t NO_END = 0;
constexpr uint32_t REFUSED = 0;

class Heap : public testing::Test {
  protected:
    void set_bounds(uint32_t start, uint32_t end) {
        // The bounds can be overwritten only once the boot has got as far as unpack_payload.
        board.run_to("unpack_payload");
        board.memory.write_word(board.at("scratch_heap_start"), start);
        board.memory.write_word(board.at("scratch_heap_end"), end);
    }

    uint32_t allocate(int32_t size) {
        return board.call("heap_alloc", {static_cast<uint32_t>(size)});
    }

    void release(uint32_t block) {
        board.call("heap_free", {block});
    }

    Board board;
};

TEST_F(Heap, HandsOutAlignedBlocksUntilTheLastComesBack) {
    // An odd start is rounded up to a word. Five bytes at START + 4 end at START + 9, so the next
    // block starts at START + 12; the refusal in between moves nothing.
    set_bounds(START + 1, START + 64);
    EXPECT_EQ(allocate(5), START + 4);
    EXPECT_EQ(allocate(-1), REFUSED);
    EXPECT_EQ(allocate(0), START + 12);
    release(START + 12);
    EXPECT_EQ(allocate(4), START + 12);

    // The start is handed out again only after both blocks are back; releasing one was not enough
    // above.
    release(START + 4);
    release(START + 12);
    EXPECT_EQ(allocate(4), START + 4);
}

TEST_F(Heap, RefusesABlockThatReachesItsEndAndThenAllUntilItIsEmpty) {
    set_bounds(START, START + 64);
    EXPECT_EQ(allocate(4), START);
    // START + 4 + 60 is exactly the end, which already counts as too far. The refusal then sticks,
    // although four bytes would fit.
    EXPECT_EQ(allocate(60), REFUSED);
    EXPECT_EQ(allocate(4), REFUSED);

    release(START);
    EXPECT_EQ(allocate(63), START);
}

TEST_F(Heap, RefusesARequestThatWouldWrap) {
    set_bounds(0xffff'0000, NO_END);
    // 0xffff'0000 + 0x1'0000 is 2^32, which wraps to 0. Nothing is allocated yet, so these
    // refusals do not stick.
    EXPECT_EQ(allocate(0x1'0000), REFUSED);
    EXPECT_EQ(allocate(INT32_MAX), REFUSED);
    EXPECT_EQ(allocate(0xfffd), 0xffff'0000);

    // Now the rounding alone would wrap. A block at 0 would look like a refusal, but be counted.
    EXPECT_EQ(allocate(4), REFUSED);
    release(0xffff'0000);
    EXPECT_EQ(allocate(4), 0xffff'0000);
}

} // namespace
