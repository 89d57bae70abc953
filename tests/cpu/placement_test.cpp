// Wherever the image is loaded: when the caches go on, and whether it moves out of the way.
#include "tests/cpu/harness/board.h"

#include "image/pack/compress.h"
#include "tests/support/support.h"

namespace {

enum CachesGoOn {
    AT_ONCE,
    DEFERRED
};
enum Move {
    STAYS,
    COPIES_ITSELF
};

struct Placement {
    const char* what;
    uint32_t address;
    CachesGoOn caches;
    Move move;
    uint32_t ram_base = RAM_BASE;
};

// Boots the image at one placement and checks the decision where it is made, then its effects: the
// self-copy if one is due, the caches on by the time of unpacking, and the kernel entered at its
// destination.
void expect_boot(const Placement& placement, const Image& image = packed_image()) {
    const auto& [what, address, caches, move, ram_base] = placement;
    SCOPED_TRACE(what);
    const uint32_t destination = ram_base + 0x8000;
    Board board({.image = image, .address = address});
    board.describe_ram(ram_base);

    board.run_to("placement_check");
    // r4 holds the destination with the deferral flag in its low bits. The data cache has to agree
    // with the flag at this point.
    EXPECT_EQ(board.reg(4), destination + (caches == DEFERRED ? CACHES_DEFERRED : 0));
    EXPECT_EQ(board.control() & DCACHE_ON, caches == DEFERRED ? 0 : DCACHE_ON);

    if (move == COPIES_ITSELF) board.follow_self_copy(destination);
    board.run_to("unpack_payload");
    EXPECT_EQ(board.control() & (MMU_ON | DCACHE_ON), MMU_ON | DCACHE_ON);

    board.expect_kernel_entry({.address = destination});
}

// The load address that puts a symbol at `address`.
uint32_t with(const std::string& symbol, uint32_t address) {
    return address - packed_image().offset_of(symbol);
}

TEST(Placement, BelowTheKernel) {
    // The zeroed data then ends at TABLE - 0xffff8, TABLE being 0x4000 below the destination. That
    // is 8 bytes short of 1 MiB under the table, and a word more defers the caches.
    const uint32_t at_limit = DESTINATION - 0x10'3ff8 - packed_image().zero_data_end();
    // The stack's top is then 0x1'0000 below the translation table, so 64 KiB of heap above it end
    // exactly where the table starts.
    const uint32_t at_table = DESTINATION - 0x1'4000 - packed_image().stack_top();
    expect_boot({"at the link address", 0, AT_ONCE, STAYS});
    expect_boot({"at the deferral limit", at_limit, AT_ONCE, STAYS});
    expect_boot({"a word within that limit", at_limit + 4, DEFERRED, STAYS});
    expect_boot({"the heap ends at the table", at_table, DEFERRED, STAYS});
    expect_boot({"the heap ends a word within the table", at_table + 4, DEFERRED, COPIES_ITSELF});
}

TEST(Placement, InTheKernelsWay) {
    const uint32_t just_below = with("placement_check", DESTINATION);
    const uint32_t just_above = with("boot_entry", DESTINATION);
    expect_boot({"at the start of RAM", RAM_BASE, DEFERRED, COPIES_ITSELF});
    expect_boot({"at the start of RAM, which is 0", 0, DEFERRED, COPIES_ITSELF, 0});
    expect_boot({"boot_entry ends at the destination", just_below, DEFERRED, COPIES_ITSELF});
    expect_boot({"boot_entry starts at the destination", just_above, AT_ONCE, COPIES_ITSELF});
    // 0x1c keeps the image aligned to 4 bytes but to no more than that.
    expect_boot({"aligned to a word only", just_above + 0x1c, AT_ONCE, COPIES_ITSELF});
}

TEST(Placement, AtTheKernelsEnd) {
    // The offset comes from the default image, so this needs unpack_stage to have the same offset
    // whatever the kernel's size. A kernel of 0x2000 bytes ends just before it; one of 0x2001
    // overwrites its first byte.
    const uint32_t address = with("unpack_stage", DESTINATION + 0x2000);
    expect_boot({"the kernel ends at unpack_stage", address, AT_ONCE, STAYS}, packed_image(0x2000));
    expect_boot({"it ends a byte later", address, AT_ONCE, COPIES_ITSELF}, packed_image(0x2001));
}

// Only the two code sections are executable out there.
TEST(Placement, OutsideTheCacheableWindow) {
    // The cacheable window is 256 MiB long from the start of RAM, so 300 MiB is beyond it.
    const uint32_t section = RAM_BASE + 300 * MIB;
    // placement_check is the last word of its section, so the code goes on in the next one.
    expect_boot({"a word in one section", with("placement_check", section - 4), AT_ONCE, STAYS});
    expect_boot({"the decoder in the next", with("unpack_payload", section), AT_ONCE, STAYS});
    expect_boot({"in the last section", 0xfff0'0000, AT_ONCE, STAYS});
}

// From 0xf0000000 up the window wraps and is empty, so a copy needs a table of its own.
TEST(Placement, NearTheTopOfMemory) {
    // 0xefe0'0000 + 256 MiB is 0xffe0'0000 and still fits. From 0xf000'0000 the sum is 2^32 and
    // wraps to 0.
    expect_boot({"the last RAM with a window", 0xefe0'7000, AT_ONCE, COPIES_ITSELF, 0xefe0'0000});
    expect_boot({"the first RAM without", 0xf000'7000, DEFERRED, COPIES_ITSELF, 0xf000'0000});
    expect_boot({"clear of the kernel", 0xf900'0000, DEFERRED, STAYS, 0xf800'0000});
}

// Only the size word is large here, so the boot goes no further than the start of the unpacking.
TEST(Placement, CopiesItselfPastALargeKernel) {
    // A kernel of that size would reach ram_base + 0x149'c2ff, far past an image loaded at 1 MiB,
    // so the image has to move although its payload is tiny.
    const Image image = link_around(must(compress_kernel(Bytes(4))), {}, 0x0149'42ff);
    for (const uint32_t ram_base : {RAM_BASE, 0xf000'0000}) {
        SCOPED_TRACE("RAM at " + hex(ram_base));
        Board board({.image = image, .address = ram_base + MIB});
        board.follow_self_copy(ram_base + 0x8000);
        board.run_to("unpack_payload");
    }
}

} // namespace
