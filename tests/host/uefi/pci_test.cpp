#include "tests/host/uefi/testing.h"

namespace {

const std::vector<PciFunction> FUNCTIONS = {
    {"root bridge", 0, 0x0604, 0x0507}, {"disk", 0, 0x0106, 0x0007},
    {"bridge", 1, 0x0604, 0x0004},      {"idle bridge", 0, 0x0604, 0x0003},
    {"vga", 2, 0x0300, 0x0007},         {"other display", 2, 0x0302, 0x0007},
};

TEST(Pci, DriversGoFirstAndThenTheBridgesStop) {
    Firmware firmware({.load_options = u"efi=disable_early_pci_dma", .pci = FUNCTIONS});
    boot(firmware);
    EXPECT_EQ(firmware.calls_to({"Disconnect", "Pci.Write"}),
              (Calls{"DisconnectController bridge", "DisconnectController other display",
                     "Pci.Write root bridge", "Pci.Write bridge"}));
    EXPECT_EQ(firmware.machine.pci[0].command, 0x0503);
    EXPECT_EQ(firmware.machine.pci[2].command, 0);
}

TEST(Pci, AFailureSparesOneFunctionOnly) {
    Firmware firmware({.load_options = u"efi=disable_early_pci_dma",
                       .pci = FUNCTIONS,
                       .faults = {{"GetLocation bridge"}, {"Pci.Read vga"}, {"Pci.Write root"}}});
    boot(firmware);
    EXPECT_EQ(firmware.calls_to({"Disconnect"}), Calls{"DisconnectController other display"});
    EXPECT_EQ(firmware.machine.pci[2].command, 0);
}

TEST(Pci, IsLeftAloneUnlessAskedForAndPresent) {
    const Machine cases[] = {{.pci = FUNCTIONS}, {.load_options = u"efi=disable_early_pci_dma"}};
    for (const Machine& machine : cases) {
        Firmware firmware(machine);
        EXPECT_EQ(boot(firmware).status, Status::success);
        EXPECT_EQ(firmware.calls_to({"HandleProtocol pci"}), Calls{});
        EXPECT_EQ(firmware.complaints(), "");
    }
}

} // namespace
