// What the stub loads through real firmware: the RAM disk and a "dtb=" file, and the latter not
// under Secure Boot.
#include "tests/boot/harness/machines.h"
#include "tests/boot/protocol.h"
#include "tests/support/xz_streams.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t RAM_DISK_SIZE = 1'000'003;

Outputs boot_with_ram_disk(const std::string& command_line) {
    const TestImage image = pack_test_kernel();
    write_scratch("ram_disk", noise(RAM_DISK_SIZE));
    return boot(image, virt_machine() + edk2() + kernel_option(image.file, command_line) +
                           " -initrd ram_disk");
}

TEST(RamDisk, ArrivesByteForByte) {
    Outputs outputs = boot_with_ram_disk("rdinit=/init");
    EXPECT_EQ(outputs.report["RAM disk"],
              "1000003 bytes, checksum " + hex(checksum(noise(RAM_DISK_SIZE))));
    EXPECT_TRUE(console_shows(
        outputs, "EFI stub: Loaded initrd from VARNOX_EFI_INITRD_MEDIA_GUID device path"));
}

TEST(RamDisk, IsLeftOutOnRequest) {
    EXPECT_FALSE(boot_with_ram_disk("noinitrd").report.contains("RAM disk"));
}

// It has no "/chosen", and a reservation that the kernel must not find.
void write_tree_file() {
    write_scratch("board.dtb", compile_tree(R"(
        /memreserve/ 0x48000000 0x1000;
        / { test-label = "from a file"; };)"));
}

TEST(TreeFile, BecomesTheKernelsTree) {
    const TestImage image = pack_test_kernel();
    write_tree_file();
    Outputs outputs =
        boot(image,
             virt_machine() + start_by_u_boot_uefi({image.file}, "dtb=/board.dtb", {"board.dtb"}));
    EXPECT_TRUE(console_shows(outputs, "EFI stub: Using DTB from command line"));
    EXPECT_EQ(outputs.report["test-label"], "from a file");
    EXPECT_EQ(outputs.report["bootargs"], "dtb=/board.dtb");
}

TEST(TreeFile, ThatIsMissingReturnsToTheFirmware) {
    const Outputs outputs = run_qemu(
        virt_machine() + start_by_u_boot_uefi({pack_test_kernel().file}, "dtb=no/such.dtb"));
    EXPECT_TRUE(console_shows(outputs, "EFI stub: ERROR: Failed to open file: no\\such.dtb\n"
                                       "EFI stub: ERROR: Failed to load device tree!\n"
                                       "## Application failed, r = 14\n" // EFI_NOT_FOUND
                                       "poweroff ..."));
}

// Makes a throw-away key, and a variable store in which it is the only one trusted.
void enrol_new_key(const std::string& store) {
    must_run("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=test -keyout key -out cert");
    must_run("cert-to-efi-sig-list cert list");
    must_run("for name in db KEK PK; do sign-efi-sig-list -k key -c cert $name list $name; done");

    must_run("cat " + quoted_word(EDK2_EMPTY_STORE) + " >" + store);
    write_scratch("enrol_keys", arm_program("enrol_keys"));
    if (run_qemu(virt_machine() + edk2(store) + " -kernel enrol_keys").status != VERDICT_PASSED)
        throw std::runtime_error("the firmware has refused the key");
}

// The only file that EDK2 puts beside a kernel from QEMU is the one it calls "initrd".
TEST(SecureBoot, MakesASignedImageIgnoreTheTreeFile) {
    const TestImage image = pack_test_kernel();
    write_tree_file();
    enrol_new_key("variables");
    must_run("sbsign --key key --cert cert --output signed " + image.file);
    const Options start = kernel_option("signed", "noinitrd dtb=initrd") + " -initrd board.dtb";

    Outputs open = boot(image, virt_machine() + edk2() + start);
    EXPECT_EQ(open.report["test-label"], "from a file");

    Outputs secure = boot(image, virt_machine() + edk2("variables") + start);
    EXPECT_FALSE(secure.report.contains("test-label"));
    EXPECT_TRUE(console_shows(secure, "EFI stub: UEFI Secure Boot is enabled.\n"
                                      "EFI stub: ERROR: Ignoring DTB from command line.\n"
                                      "EFI stub: Using DTB from configuration table"));
}

} // namespace
