// The flow as a whole: what it says, what the kernel receives, and how it gives up.
#include "tests/host/uefi/testing.h"
#include "uefi/firmware/system_table.h"

namespace {

// With no options, tree or ramdisk on offer, the stub has to make up an empty tree and still reach
// the kernel.
TEST(Boot, NeedsNothingButMemory) {
    Firmware firmware;
    const Ending ending = boot(firmware);
    EXPECT_EQ(ending.destination, 0x4000'8000);
    EXPECT_EQ(firmware.screen(),
              BANNER + std::string("EFI stub: Generating empty DTB\n") + FAREWELL);
    EXPECT_EQ(firmware.tables(), (Names{"snapshot", "ranges"}));
    // A table that was installed must stay installed after success, because the kernel reads it.
    EXPECT_EQ(firmware.calls_to({"Withdraw"}), Calls{});
}

TEST(Boot, GivesTheKernelAllThatTheFirmwareOffers) {
    Machine machine = full_machine();
    // Quotes, a two-byte character and a surrogate pair must all survive the conversion from
    // UTF-16 to the UTF-8 of bootargs.
    machine.load_options = u"root=\"é 😀\" efi=debug -- quiet";
    Firmware firmware(machine);
    const Ending ending = boot(firmware);

    EXPECT_EQ(firmware.screen(),
              "EFI stub: Entering in SVC mode with MMU enabled\n"
              "EFI stub: Booting Varnox Kernel...\n"
              "EFI stub: DEBUG: image addr == 0x40008000, reserve_addr == 0x40003000\n"
              "EFI stub: Using DTB from configuration table\n"
              "EFI stub: Loaded initrd from VARNOX_EFI_INITRD_MEDIA_GUID device path\n"
              "EFI stub: Exiting boot services...\n");

    // The model shows which tree was used: the firmware's own, extended by the properties checked
    // below.
    EXPECT_EQ(property(ending.tree, "/", "model"), c_string("firmware"));
    EXPECT_EQ(property(ending.tree, "/chosen", "bootargs"),
              c_string("root=\"é 😀\" efi=debug -- quiet"));
    EXPECT_EQ(chosen_number(ending.tree, "varnox,uefi-system-table", 8),
              address_of(firmware.system_table));
    // The tree holds a start and an end address, so the size is their difference; the end itself
    // lies outside the ramdisk.
    const uint64_t ramdisk = chosen_number(ending.tree, "varnox,initrd-start", 8);
    EXPECT_EQ(bytes_at(ramdisk, chosen_number(ending.tree, "varnox,initrd-end", 8) - ramdisk),
              machine.ramdisk);

    EXPECT_EQ(firmware.table("ranges"), Bytes(16));
    // UEFI numbers loader data 2, runtime services data 6 and ACPI reclaim memory 9. The type
    // decides how long the kernel must leave a table's memory alone.
    for (const char* table : {"snapshot", "log", "ranges"})
        EXPECT_EQ(firmware.table_type(table), MemoryType{2}) << table;
    EXPECT_EQ(firmware.table_type("display"), MemoryType{6});
    EXPECT_EQ(firmware.table_type("seed"), MemoryType{9});
}

TEST(Boot, IsSilentOnceItHasReadQuiet) {
    // The second string adds loading a tree from a file, whose messages have to be held back too.
    for (const char16_t* options : {u"quiet", u"quiet dtb=board.dtb"}) {
        Machine machine = full_machine();
        machine.load_options = options;
        machine.memory[0] = free_region(0x4000'4000, 64 * MIB);
        Firmware firmware(machine);
        EXPECT_EQ(boot(firmware).status, Status::success);
        // The processor's mode is reported before the options are read, so quiet comes too late
        // for this one line.
        EXPECT_EQ(firmware.screen(), "EFI stub: Entering in SVC mode with MMU enabled\n");
    }
}

TEST(Boot, ShowsErrorsButNoNewsWhenQuiet) {
    const Bytes tree = tree_of_model("file");
    const std::string no_tree = "EFI stub: ERROR: Unable to construct new device tree.\n"
                                "EFI stub: ERROR: Failed to update FDT and exit boot services\n";
    // The first two rows lose their tree and carry on: Secure Boot forbids the file, and an empty
    // file loads as nothing, which gives the firmware's table its turn. In the last two the file
    // was accepted as the source, so a bad header or a missing last byte ends the boot with
    // no_tree.
    const std::pair<Machine, std::string> cases[] = {
        {{.variables = {{u"SecureBoot", {{1}}}}},
         "EFI stub: ERROR: Ignoring DTB from command line.\n"},
        {{.tables = {{"tree", noise(64)}}, .files = {{u"a", {}}}},
         "EFI stub: ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n"},
        {{.files = {{u"a", {noise(64)}}}},
         "EFI stub: ERROR: Device Tree header not valid!\n" + no_tree},
        {{.files = {{u"a", {Bytes(tree.begin(), tree.end() - 1)}}}},
         "EFI stub: ERROR: Truncated device tree! foo!\n" + no_tree},
    };
    // Taken by value, because the rows are const and the options are filled in here.
    for (auto [machine, errors] : cases) {
        machine.load_options = u"quiet dtb=a";
        Firmware firmware(machine);
        boot(firmware);
        EXPECT_EQ(firmware.screen(), "EFI stub: Entering in SVC mode with MMU enabled\n" + errors);
    }
}

TEST(Boot, RefusesAForeignSystemTable) {
    Firmware firmware;
    // Flipping the top bit leaves the lower half intact, so comparing 32 bits would miss it.
    firmware.system_table->Hdr.Signature ^= uint64_t{1} << 63;
    EXPECT_EQ(boot(firmware).status, Status::invalid_parameter);
    // Not even an error message is printed, since the console is reached through the very table
    // that was refused.
    EXPECT_EQ(firmware.calls, Calls{});
}

TEST(Boot, ReleasesInReverseOrder) {
    Machine machine = full_machine();
    machine.load_options = u"dtb=board.dtb";
    // Leaving the boot services is the last step that can fail, so by then everything is held and
    // has to be released.
    machine.faults = {{"ExitBootServices"}};
    Firmware firmware(machine);
    EXPECT_EQ(boot(firmware).status, Status::load_error);

    Calls calls = firmware.calls_to({"Exit", "Free", "Withdraw"});
    // Releases before the failed exit belong to the normal flow and are dropped. If the exit was
    // never tried, this empties the list and the comparison fails.
    calls.erase(calls.begin(), std::find(calls.begin(), calls.end(), "ExitBootServices"));
    // The display table is withdrawn before its pool is freed; the other way round, the firmware's
    // list would briefly point at freed memory.
    EXPECT_EQ(calls, (Calls{"ExitBootServices", "FreePages pages", "FreePool map",
                            "FreePages ramdisk", "FreePages files", "FreePages reservation",
                            "Withdraw display", "FreePool display", "FreePool pool"}));
}

TEST(Boot, FindsTheFirstTableWithTheWholeGuid) {
    // Two tables share one GUID and differ in contents, which shows that the earlier entry wins.
    const Firmware firmware({.tables = {{"tree", {1}}, {"tree", {2}}}});
    Guid guid = guid_named("tree");
    EXPECT_EQ(bytes_at(address_of(find_configuration_table(guid)), 1), Bytes{1});
    // One bit in the last of the 16 bytes must be enough to make the search fail.
    guid.Data4[7] ^= 1;
    EXPECT_EQ(find_configuration_table(guid), nullptr);
}

TEST(Processor, IsRecordedBeforeAndAfterTheExit) {
    // The low five bits of the first word are the mode: 0x13 is SVC, 0x1f SYS and 0x1a HYP. Then
    // come the control registers for the modes below HYP and for HYP, with the MMU switch in bit
    // 0. In each constant the two disagree in that bit, so reading the wrong register shows.
    const Processor svc = {0x6000'0153, 0x1001, 0};
    const Processor sys = {0x0000'01df, 0x2000, 1};
    const Processor hyp = {0x2000'01da, 1, 0x3000};
    const Processor hyp_with_mmu = {0x8000'011a, 0, 0x4001};
    const struct {
        Processor before, after;
        uint32_t control_before, control_after;
        const char* message;
    } cases[] = {
        {svc, sys, 0x1001, 0x2000, "SVC mode with MMU enabled"},
        {sys, hyp, 0x2000, 0x3000, "SVC mode with MMU disabled"},
        {hyp, hyp_with_mmu, 0x3000, 0x4001, "HYP mode with MMU disabled"},
        {hyp_with_mmu, svc, 0x4001, 0x1001, "HYP mode with MMU enabled"},
    };
    // The four processors form a ring, so each serves once as the state before and once as the
    // state after the exit.
    for (const auto& [before, after, control_before, control_after, message] : cases) {
        Firmware firmware(
            {.processor = before, .processor_after_exit = after, .load_options = u"quiet"});
        boot(firmware);
        EXPECT_EQ(firmware.screen(), "EFI stub: Entering in " + std::string(message) + "\n");
        // The record is four little-endian words: status and control before, then the same pair
        // after, each control word taken from the register that belongs to its mode.
        EXPECT_EQ(firmware.table("snapshot"), le32(before.cpsr) + le32(control_before) +
                                                  le32(after.cpsr) + le32(control_after));
    }
}

TEST(Processor, NeedsTheLargePhysicalAddressExtension) {
    for (uint32_t vmsa = 0; vmsa < 16; ++vmsa) {
        SCOPED_TRACE(vmsa);
        // The tested field is the low four bits. The neighbouring field holds 5, which would pass
        // for any row if the wrong four bits were read.
        Firmware firmware({.processor = {.id_mmfr0 = 0x1020'1150 | vmsa}});
        const Status status = boot(firmware).status;
        if (vmsa >= 5 && vmsa <= 7) {
            EXPECT_EQ(status, Status::success);
            continue;
        }
        EXPECT_EQ(status, Status::unsupported);
        EXPECT_EQ(firmware.complaints(), "ERROR: This LPAE kernel is not supported by your CPU\n");
        // The refusal must leave no memory or table behind in the firmware.
        EXPECT_EQ(firmware.held(), Names{});
    }
}

} // namespace
