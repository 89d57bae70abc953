// What the stub makes of devices that real firmware drives: display, random numbers, TPM and PCI.
#include "tests/boot/harness/machines.h"
#include "tests/support/xz_streams.h"

#include <gtest/gtest.h>

namespace {

Outputs boot_edk2_with(const Options& devices, const std::string& command_line = "devices") {
    const TestImage image = pack_test_kernel();
    return boot(image, virt_machine() + edk2() + devices + kernel_option(image.file, command_line));
}

// It starts in the second of its three modes, 800x600.
constexpr char FRAME_BUFFER[] = " -device ramfb";

TEST(Graphics, RequestChangesTheMode) {
    auto report = boot_edk2_with(FRAME_BUFFER, "video=efifb:1024x768-bgr").report;
    EXPECT_EQ(report["display"], "1024x768, 32 bits, 4096 bytes a line");
    EXPECT_EQ(report["colours"], "red 8 at 16, green 8 at 8, blue 8 at 0");
    EXPECT_GE(report["frame buffer"], hex(VIRT_RAM));
}

// Nobody presses a key, so this also waits out the firmware's timer. On the host's clock that wait
// can stall when the host is busy, so this machine counts its time in instructions.
TEST(Graphics, ListShowsTheModesAndChangesNone) {
    Outputs outputs =
        boot_edk2_with(Options(FRAME_BUFFER) + " -icount shift=0,sleep=off", "video=efifb:list");
    EXPECT_TRUE(console_shows(outputs, "Available graphics modes are 0-2\n"
                                       "  * = current mode\n"
                                       "  - = unusable mode\n"
                                       "Mode   0   : Resolution 640x480-bgr\n"
                                       "Mode   1 * : Resolution 800x600-bgr\n"
                                       "Mode   2   : Resolution 1024x768-bgr\n"
                                       "Press any key to continue (or wait 10 seconds)\n"
                                       "EFI stub: Using DTB from configuration table"));
    EXPECT_EQ(outputs.report["display"], "800x600, 32 bits, 3200 bytes a line");
}

// QEMU's trace shows that the firmware did put a picture on this adapter.
TEST(Graphics, AdapterWithoutAFrameBufferGivesNoTable) {
    const Outputs outputs =
        boot_edk2_with(" -device virtio-gpu-pci -trace virtio_gpu_cmd_set_scanout");
    EXPECT_NE(outputs.console.find("virtio_gpu_cmd_set_scanout"), std::string::npos);
    EXPECT_FALSE(outputs.report.contains("display"));
}

TEST(Seed, Is32BytesFromTheGenerator) {
    const Bytes randomness = noise(0x10000);
    write_scratch("randomness", randomness);
    const std::string seed = boot_edk2_with(" -object rng-random,id=source,filename=randomness"
                                            " -device virtio-rng-device,rng=source")
                                 .report["seed"];
    EXPECT_EQ(seed.size(), 2 * 32);
    EXPECT_NE(hex(randomness).find(seed), std::string::npos);
}

struct MeasurementLog : testing::Test {
    static constexpr char TPM[] = " -chardev socket,id=socket,path=tpm.socket"
                                  " -tpmdev emulator,id=tpm,chardev=socket"
                                  " -device tpm-tis-device,tpmdev=tpm";

    void SetUp() override {
        must_run("swtpm socket --tpm2 --tpmstate dir=\"$PWD\" --ctrl type=unixio,path=tpm.socket"
                 " --terminate --daemon --pid file=\"$PWD/tpm.pid\"");
    }

    // It ends by itself with QEMU, unless that never came.
    void TearDown() override {
        run_command("test ! -e tpm.pid || kill $(cat tpm.pid)");
    }
};

// The firmware measures an image by its Authenticode digest, which a signing tool can work out too.
TEST_F(MeasurementLog, HoldsTheFirmwaresMeasurementOfTheImage) {
    const TestImage image = pack_test_kernel();
    auto report = boot(image, virt_machine() + edk2() + TPM + " -kernel " + image.file).report;
    EXPECT_EQ("HASH IS " + report["measured image"] + '\n',
              must_run("hash-to-efi-sig-list " + image.file + " digest"));
}

constexpr char BRIDGE[] = " -device pci-bridge,id=bridge,chassis_nr=1"
                          " -device virtio-rng-pci,bus=bridge,addr=1";

// Bus Master Enable is bit 2.
TEST(PciBridge, StopsMasteringOnRequest) {
    EXPECT_EQ(boot_edk2_with(BRIDGE, "efi=disable_early_pci_dma").report["bridge command"], hex(3));
}

TEST(PciBridge, IsLeftAloneOtherwise) {
    EXPECT_EQ(boot_edk2_with(BRIDGE).report["bridge command"], hex(7));
}

} // namespace
