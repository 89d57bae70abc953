#include "uefi/load/ramdisk.h"

#include "tests/host/uefi/testing.h"

namespace {

const Bytes RAMDISK = noise(5000);

TEST(Ramdisk, LiesWithin512MiBOfTheKernel) {
    const MemoryDescriptor other_memory = free_region(0x4000'0000, 768 * MIB);
    const std::pair<uint32_t, std::string> cases[] = {
        {0x3000'0000, "0x4fffffff"}, {0x3020'0000, "0x4fffffff"},
        {0xdfc0'0000, "0xffbfffff"}, {0xe000'0000, "0xffffffff"}, // from here on the sum would wrap
        {0xf000'0000, "0xffffffff"},
    };
    for (const auto& [base, highest] : cases) {
        SCOPED_TRACE(base);
        Firmware firmware(
            {.memory = {free_region(base, 34 * MIB), other_memory}, .ramdisk = RAMDISK});
        const Ending ending = boot(firmware);
        EXPECT_EQ(ending.destination, base + 0x8000);
        EXPECT_EQ(firmware.calls_to({"AllocatePages 2 "}),
                  Calls{"AllocatePages 2 up to " + highest});
        EXPECT_EQ(firmware.complaints(), "");
    }
}

TEST(Ramdisk, EndsWithTheLastByteThatWasLoaded) {
    Firmware firmware({.ramdisk = RAMDISK, .ramdisk_claimed_size = 9000});
    const Bytes tree = boot(firmware).tree;
    const uint64_t start = chosen_number(tree, "varnox,initrd-start", 8);
    EXPECT_EQ(bytes_at(start, chosen_number(tree, "varnox,initrd-end", 8) - start), RAMDISK);
}

TEST(Ramdisk, IsMissedOnlyIfItWasOffered) {
    const auto not_found_by = [](const std::string& call) {
        return Machine{.ramdisk = RAMDISK, .faults = {{call, Status::not_found}}};
    };
    const struct {
        const char* what;
        Machine machine;
        bool is_missed;
    } cases[] = {
        {"no device", {}, false},
        {"no protocol", not_found_by("HandleProtocol load file"), false},
        {"not wanted", {.load_options = u"noinitrd", .ramdisk = RAMDISK}, false},
        {"empty", {.ramdisk = Bytes{}}, true},
        {"larger than it said", {.ramdisk = RAMDISK, .ramdisk_claimed_size = 100}, true},
        {"no file", not_found_by("LoadFile"), true},
        {"no memory", not_found_by("AllocatePages 2 "), true},
    };
    for (const auto& [what, machine, is_missed] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware(machine);
        const Ending ending = boot(firmware);
        EXPECT_EQ(ending.status, Status::success);
        EXPECT_FALSE(property(ending.tree, "/chosen", "varnox,initrd-start"));
        EXPECT_FALSE(property(ending.tree, "/chosen", "varnox,initrd-end"));
        EXPECT_EQ(firmware.complaints(), is_missed ? "ERROR: Failed to load initrd!\n" : "");
    }
}

TEST(Ramdisk, SaysWhyThereIsNone) {
    const std::pair<Fault, Status> cases[] = {
        {{"LocateDevicePath", Status::not_found}, Status::success},
        {{"LocateDevicePath"}, Status::device_error},
        {{"LoadFile"}, Status::load_error},
        {{"AllocatePages"}, Status::device_error},
        {{.call = "LoadFile", .spared = 1}, Status::load_error},
    };
    uint32_t address = 0, size = 0;
    for (const auto& [fault, status] : cases) {
        SCOPED_TRACE(fault.call);
        const Firmware firmware({.ramdisk = RAMDISK, .faults = {fault}});
        address = size = UNTOUCHED;
        EXPECT_EQ(fetch_ramdisk_via_vendor_path(&address, &size, UINT32_MAX), status);
        EXPECT_EQ(address, failed(status) ? UNTOUCHED : 0);
        EXPECT_EQ(size, failed(status) ? UNTOUCHED : 0);
    }
    EXPECT_EQ(fetch_ramdisk_via_vendor_path(nullptr, &size, 0), Status::invalid_parameter);
    EXPECT_EQ(fetch_ramdisk_via_vendor_path(&address, nullptr, 0), Status::invalid_parameter);
}

} // namespace
