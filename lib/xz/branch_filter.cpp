/*
 * Walks a block in four-byte steps and, wherever the fourth byte marks a BL, takes the
 * instruction's own position off its 24-bit target, in place.
 */
#include "lib/xz/branch_filter.h"

#include "lib/words.h"
#include "lib/xz/tuning.h"

namespace xz {
namespace {

constexpr uint8_t BL_ALWAYS = 0xEB; // an instruction's top byte
constexpr uint32_t PC_AHEAD = 8;

// Bytes and not words, which costs no more and suits a block at any address.
XZ_INLINE void restore_branch(const uint8_t* block, uint8_t* instruction) {
    if (instruction[3] != BL_ALWAYS) [[likely]]
        return;
    instruction = pinned(instruction);
    const uint32_t pc = address_of(instruction) - address_of(block) + PC_AHEAD;
    // The target counts words: at offset 0x100, pc is 0x108 and 0x42 comes off, so a stored 0x50
    // becomes 0x0E. The top byte and any borrow into it are dropped, as only the low three bytes
    // are written back.
    const uint32_t target = load_le32(instruction) - pc / WORD_SIZE;
    instruction[0] = static_cast<uint8_t>(target);
    instruction[1] = static_cast<uint8_t>(target >> 8);
    instruction[2] = static_cast<uint8_t>(target >> 16);
}

} // namespace

void restore_arm_branches(uint8_t* block, uint32_t size) {
    constexpr uint32_t BATCH = 4 * WORD_SIZE;
    uint8_t* next = block;
    const uint8_t* const batches_end = block + (size - size % BATCH);
    while (next != batches_end) {
#pragma GCC unroll 4
        for (uint32_t offset = 0; offset < BATCH; offset += WORD_SIZE)
            restore_branch(block, next + offset);
        next = pinned(next) + BATCH;
    }
    // At most three instructions remain here, and one to three odd bytes at the end stay
    // untouched.
    for (size %= BATCH; size >= WORD_SIZE; size -= WORD_SIZE, next += WORD_SIZE)
        restore_branch(block, next);
}

} // namespace xz
