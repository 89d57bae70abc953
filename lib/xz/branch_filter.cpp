#include "lib/xz/branch_filter.h"

#include "lib/xz/words.h"

namespace xz {

void restore_arm_branches(uint8_t* block, uint32_t size) {
    constexpr uint8_t BL_ALWAYS = 0xEB; // an instruction's top byte
    constexpr uint32_t PC_AHEAD = 8;
    for (uint32_t offset = 0; size - offset >= WORD_SIZE; offset += WORD_SIZE) {
        uint8_t* instruction = block + offset;
        if (instruction[3] != BL_ALWAYS) continue;
        const uint32_t target = load_le32(instruction) - (offset + PC_AHEAD) / WORD_SIZE;
        instruction[0] = static_cast<uint8_t>(target);
        instruction[1] = static_cast<uint8_t>(target >> 8);
        instruction[2] = static_cast<uint8_t>(target >> 16);
    }
}

} // namespace xz
