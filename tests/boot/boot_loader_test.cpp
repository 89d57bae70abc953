// Starts by the ARM boot protocol: every placement under both loaders in both modes, and every
// class of processor that QEMU models.
#include "tests/boot/harness/machines.h"
#include "tests/boot/harness/route.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MACHINE_TYPE = 0x1234;

// Addresses are offsets from the start of RAM. No image lies where the test kernel will have its
// code, which would otherwise run into the landmarks of the route.
struct Placement {
    const char* name;
    const char* route;
    uint32_t load_address;
    uint32_t usable_from = 0; // what the tree says
    uint32_t destination = 0x8000;
    uint32_t kernel_size = SMALL_KERNEL_SIZE;
    std::optional<uint32_t> kernel_end_past_unpack_stage = {}; // in place of a size
};

const Placement IN_PLACE = {"InPlace", "caches on, unpack", 0x2000000};
const Placement SELF_COPIED = {"SelfCopied", "caches on, unpack in the copy", 0x20000};

const Placement PLACEMENTS[] = {
    IN_PLACE,
    SELF_COPIED,
    {.name = "RamBaseCorrected",
     .route = "caches on, unpack",
     .load_address = 0x10000,
     .usable_from = 0x300000,
     .destination = 0x408000},
    {.name = "CachesDeferredInPlace",
     .route = "unpack, caches on",
     .load_address = 0x180000,
     .usable_from = 0x200000,
     .destination = 0x208000},
    {.name = "CachesDeferredSelfCopied",
     .route = "unpack in the copy, caches on in the copy",
     .load_address = 0},
    {.name = "KernelEndsAtUnpackStage",
     .route = "caches on, unpack",
     .load_address = 0x80000,
     .kernel_end_past_unpack_stage = 0},
    // The copy lands on top of the image that is making it.
    {.name = "KernelEndsJustPastUnpackStage",
     .route = "caches on, unpack in the copy",
     .load_address = 0x80000,
     .kernel_end_past_unpack_stage = 1},
    {.name = "FullSize",
     .route = "caches on, unpack in the copy",
     .load_address = 0x20000,
     .kernel_size = FULL_KERNEL_SIZE},
};

struct Board {
    Options machine;
    uint32_t ram;
    Options (*loader)(const Start&);
    std::string enable_routine; // the one that suits its processor
};

uint32_t kernel_size_for(const Placement& placement) {
    if (!placement.kernel_end_past_unpack_stage) return placement.kernel_size;
    return placement.load_address + offset_of("unpack_stage") +
           *placement.kernel_end_past_unpack_stage - placement.destination;
}

// U-Boot rewrites "reg", but it leaves the property that outranks it alone.
Bytes board_tree(uint32_t ram, uint32_t usable_from) {
    const std::string bank = "reg = <" + hex(ram) + " 0x8000000>;";
    const std::string usable = "varnox,usable-memory = <" + hex(ram + usable_from) + " 0x7000000>;";
    const std::string memory = R"(memory { device_type = "memory"; )" + bank + usable + "};";
    const std::string cells = "#address-cells = <1>; #size-cells = <1>;";
    return compile_tree(R"(/ { test-label = "from the loader"; )" + cells + memory + "};");
}

// The two routines whose order and place tell the routes apart. A copy starts 0x900 behind the
// kernel, rounded down to 256 bytes, with the 32-byte block that holds placement_check.
Landmarks landmarks_for(const Board& board, uint32_t image, uint32_t kernel_end) {
    const uint32_t copy = ((kernel_end + 0x900) & ~0xffU) - (offset_of("placement_check") & ~0x1fU);
    return {{image + offset_of(board.enable_routine), "caches on"},
            {image + offset_of("unpack_stage"), "unpack"},
            {copy + offset_of(board.enable_routine), "caches on in the copy"},
            {copy + offset_of("unpack_stage"), "unpack in the copy"}};
}

void expect_boot(const Board& board, Mode mode, const Placement& placement) {
    const uint32_t kernel_size = kernel_size_for(placement);
    const uint32_t destination = board.ram + placement.destination;
    const Landmarks landmarks =
        landmarks_for(board, board.ram + placement.load_address, destination + kernel_size);

    const TestImage image = pack_test_kernel(kernel_size);
    const Start start = {image.file, board.ram, placement.load_address, MACHINE_TYPE,
                         board_tree(board.ram, placement.usable_from)};
    auto report = boot(image, board.machine + board.loader(start) + watch(landmarks)).report;

    EXPECT_EQ(route_through(landmarks), placement.route);
    EXPECT_EQ(report["address"], hex(destination));
    EXPECT_EQ(report["r1"], hex(MACHINE_TYPE));
    EXPECT_EQ(report["test-label"], "from the loader");
    EXPECT_EQ(report["mode"], name_of(mode));
    EXPECT_EQ(report["IRQ and FIQ"], "masked");
}

using BootLoader = testing::TestWithParam<std::tuple<Placement, Mode>>;

TEST_P(BootLoader, Direct) {
    const auto& [placement, mode] = GetParam();
    expect_boot({virt_machine(mode), VIRT_RAM, start_by_bare_loader, "v7_enable_caches"}, mode,
                placement);
}

TEST_P(BootLoader, UBoot) {
    const auto& [placement, mode] = GetParam();
    expect_boot({virt_machine(mode), VIRT_RAM, start_by_u_boot, "v7_enable_caches"}, mode,
                placement);
}

INSTANTIATE_TEST_SUITE_P(, BootLoader,
                         testing::Combine(testing::ValuesIn(PLACEMENTS),
                                          testing::Values(Mode::svc, Mode::hyp)),
                         [](const auto& row) {
                             return get<Placement>(row.param).name +
                                    ('_' + name_of(get<Mode>(row.param)));
                         });

struct Processor {
    const char* name;
    const char* enable_routine;
};

const Processor PROCESSORS[] = {
    {"sa1100", "mmu_v4_enable_caches"}, {"sa1110", "mmu_v4_enable_caches"},
    {"ti925t", "mmu_v4_enable_caches"}, {"arm926", "mmu_v4_enable_caches"},
    {"arm946", "mpu_v4_enable_caches"}, {"arm1026", "mmu_v4_enable_caches"},
    {"pxa270", "mmu_v4_enable_caches"}, {"arm1136", "v6_early_enable_caches"},
    {"arm1176", "v7_enable_caches"},    {"cortex-r5", "v7_enable_caches"},
    {"cortex-a8", "v7_enable_caches"},  {"cortex-a9", "v7_enable_caches"},
};

Board board_with(const Processor& processor) {
    return {bare_machine(processor.name), 0, start_by_bare_loader, processor.enable_routine};
}

using OlderProcessor = testing::TestWithParam<Processor>;

TEST_P(OlderProcessor, InPlace) {
    expect_boot(board_with(GetParam()), Mode::svc, IN_PLACE);
}

TEST_P(OlderProcessor, SelfCopied) {
    expect_boot(board_with(GetParam()), Mode::svc, SELF_COPIED);
}

INSTANTIATE_TEST_SUITE_P(, OlderProcessor, testing::ValuesIn(PROCESSORS), [](const auto& row) {
    std::string name = row.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
});

} // namespace
