// Starts by real UEFI firmware. The kernel itself checks what holds after all of them: its
// registers, the tree, the memory map, the reservation and the two tables that are always there.
#include "tests/boot/harness/machines.h"

#include <gtest/gtest.h>

namespace {

constexpr char COMMAND_LINE[] = "console=none root=/dev/varnox";

Options under_edk2(const TestImage& image, Mode mode) {
    return virt_machine(mode) + edk2() + kernel_option(image.file, COMMAND_LINE);
}

Options under_u_boot(const TestImage& image, Mode mode) {
    return virt_machine(mode) + start_by_u_boot_uefi({image.file}, COMMAND_LINE);
}

Options under_u_boot_without_mmu(const TestImage& image, Mode mode) {
    write_scratch("mmu_off", arm_program("mmu_off"));
    return virt_machine(mode) + start_by_u_boot_uefi({"mmu_off", image.file}, COMMAND_LINE);
}

struct Entry {
    const char* name;
    Options (*machine)(const TestImage&, Mode);
    Mode mode;
    bool mmu_on = true;
    uint32_t kernel_size = SMALL_KERNEL_SIZE;
};

// EDK2 does not come up in HYP mode.
const Entry ENTRIES[] = {
    {"Edk2", under_edk2, Mode::svc},
    {"UBootSvc", under_u_boot, Mode::svc},
    {"UBootHyp", under_u_boot, Mode::hyp},
    {"UBootSvcWithoutMmu", under_u_boot_without_mmu, Mode::svc, false},
    {"UBootHypWithoutMmu", under_u_boot_without_mmu, Mode::hyp, false},
    {"Edk2FullSize", under_edk2, Mode::svc, true, FULL_KERNEL_SIZE},
    {"UBootSvcFullSize", under_u_boot, Mode::svc, true, FULL_KERNEL_SIZE},
    {"UBootHypFullSize", under_u_boot, Mode::hyp, true, FULL_KERNEL_SIZE},
};

using UefiEntry = testing::TestWithParam<Entry>;

TEST_P(UefiEntry, ReachesTheKernel) {
    const Entry& entry = GetParam();
    const TestImage image = pack_test_kernel(entry.kernel_size);
    Outputs outputs = boot(image, entry.machine(image, entry.mode));

    const std::string mode = name_of(entry.mode);
    EXPECT_TRUE(console_shows(outputs, "EFI stub: Entering in " + mode + " mode with MMU " +
                                           (entry.mmu_on ? "enabled" : "disabled") +
                                           "\nEFI stub: Booting Varnox Kernel..."));
    EXPECT_TRUE(console_shows(outputs, "EFI stub: Using DTB from configuration table\n"
                                       "EFI stub: Exiting boot services..."));

    const std::string state = mode + " mode, MMU " + (entry.mmu_on ? "on" : "off");
    EXPECT_EQ(outputs.report["mode"], mode);
    EXPECT_EQ(outputs.report["stub entered in"], state);
    EXPECT_EQ(outputs.report["stub left in"], state);
    EXPECT_EQ(outputs.report["bootargs"], COMMAND_LINE);
    EXPECT_EQ(outputs.report["runtime map"], "packed from 0x20000000");

    // This machine offers none of these.
    for (const char* absent : {"RAM disk", "display", "seed", "measurement log"})
        EXPECT_FALSE(outputs.report.contains(absent)) << absent;
}

INSTANTIATE_TEST_SUITE_P(, UefiEntry, testing::ValuesIn(ENTRIES),
                         [](const auto& row) { return row.param.name; });

// The kernel follows the firmware's pointers through the map, so it notices if those did move.
TEST(UefiOptions, QuietAndNoVirtualMap) {
    const TestImage image = pack_test_kernel();
    Outputs outputs =
        boot(image, virt_machine() + edk2() + kernel_option(image.file, "quiet efi=novamap"));
    EXPECT_EQ(outputs.report["runtime map"], "identity");
    EXPECT_FALSE(console_shows(outputs, "EFI stub: Booting Varnox Kernel..."));
}

} // namespace
