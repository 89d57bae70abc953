// Fails each firmware call of a whole boot in turn.
#include "tests/host/uefi/testing.h"

namespace {

constexpr Status BOOTS = Status::success;
constexpr Status PASSED_ON = Status::device_error; // what the failing call answers

const Names EVERYTHING = {"snapshot", "display", "log", "seed",        "ranges", "pool",
                          "pages",    "map",     "map", "reservation", "files",  "ramdisk"};
const Names EARLY_TABLES = {"snapshot", "log"};
const Names LATE_TABLES = {"snapshot", "log", "seed", "ranges"};

Names all_but(const std::string& lost) {
    Names names = EVERYTHING;
    names.erase(lost);
    return names;
}

// What comes of it if any one of these calls fails.
struct Step {
    Calls calls; // their beginnings
    Status status = BOOTS;
    Names held = EVERYTHING;
    std::string complaints = {};
};

const std::string NO_KERNEL = "ERROR: Unable to allocate memory for uncompressed kernel.\n"
                              "ERROR: Failed to relocate kernel\n";
const std::string NO_TREE = "ERROR: Failed to load device tree!\n";
const std::string IGNORING = "ERROR: Ignoring DTB from command line.\n";
const std::string RETAINING = "WARNING: Retaining bootloader-supplied seed only";
const std::string NO_HANDLES = "ERROR: Failed to locate PCI I/O handles'\n";
const std::string NO_EXIT = "ERROR: Failed to update FDT and exit boot services\n";

const std::string LOADER_POOL = "AllocatePool type 2";
const Calls FETCH_MAP = {LOADER_POOL, "GetMemoryMap", LOADER_POOL, "GetMemoryMap"};

// The whole boot in its order, but for the calls whose answer nobody looks at.
// clang-format off
const Step STEPS[] = {
    {{LOADER_POOL + " size 16"}, PASSED_ON, {}, "ERROR: allocate_pool() failed\n"},
    {{"Install snapshot"}, PASSED_ON, {}, "ERROR: install_configuration_table() failed\n"},

    {{"HandleProtocol loaded image"}, PASSED_ON, {"snapshot"},
     "ERROR: Failed to get loaded image protocol\n"},
    {{LOADER_POOL}, Status::out_of_resources, {"snapshot"},
     "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n"},
    {{LOADER_POOL}, PASSED_ON, {"snapshot"}, "ERROR: Failed to parse options\n"},

    {{"LocateHandle graphics", "AllocatePool type 6 size 64", "Install display", LOADER_POOL,
      "LocateHandle graphics", "HandleProtocol graphics"}, BOOTS, all_but("display")},
    {{"HandleProtocol console"}},
    {{"QueryMode 1"}, BOOTS, EVERYTHING, "ERROR: Couldn't get mode information\n"},
    {{"SetMode 1"}, BOOTS, EVERYTHING, "ERROR: Failed to set requested mode\n"},

    {FETCH_MAP, PASSED_ON, {"snapshot"}, NO_KERNEL},
    {{"AllocatePages 8704"}, Status::not_found, {"snapshot"}, NO_KERNEL},

    {{"LocateProtocol tcg2"}, BOOTS, all_but("log")},
    {{"GetEventLog 2"}},
    {{LOADER_POOL}, BOOTS, all_but("log"), "ERROR: Unable to allocate memory for event log\n"},
    {{"Install log"}, BOOTS, all_but("log")},

    {{"GetVariable SecureBoot"}, BOOTS, all_but("files"),
     "ERROR: Could not determine UEFI Secure Boot status.\n" + IGNORING},
    {{"GetVariable SetupMode"}},
    {{"GetVariable MokSBStateRT"}, BOOTS, all_but("files"), IGNORING},

    {{"HandleProtocol file system"}, PASSED_ON, EARLY_TABLES,
     "ERROR: Failed to handle fs_proto\n" + NO_TREE},
    {{"OpenVolume"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to open volume\n" + NO_TREE},
    {{"Open board.dtb"}, PASSED_ON, EARLY_TABLES,
     "ERROR: Failed to open file: board.dtb\n" + NO_TREE},
    {{"GetInfo"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to get file info\n" + NO_TREE},
    {{"AllocatePages 1 up to 0xffffffff"}, PASSED_ON, EARLY_TABLES,
     "ERROR: Failed to allocate memory for files\n" + NO_TREE},
    {{"Read file"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to read file\n" + NO_TREE},
    {{"Open padding"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to open file: padding\n" + NO_TREE},
    {{"GetInfo"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to get file info\n" + NO_TREE},
    {{"AllocatePages 2"}, PASSED_ON, EARLY_TABLES,
     "ERROR: Failed to allocate memory for files\n" + NO_TREE},
    {{"Read file"}, PASSED_ON, EARLY_TABLES, "ERROR: Failed to read file\n" + NO_TREE},

    {{"LocateDevicePath", "HandleProtocol load file", "LoadFile", "AllocatePages 2", "LoadFile"},
     BOOTS, all_but("ramdisk"), "ERROR: Failed to load initrd!\n"},

    {{"LocateProtocol rng"}, BOOTS, all_but("seed")},
    {{"AllocatePool type 9"}, BOOTS, all_but("seed"),
     "WARNING: Failed to allocate memory for RNG seed.\n" + RETAINING},
    {{"GetRNG raw", "Install seed"}, BOOTS, all_but("seed"),
     "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL\n" + RETAINING},

    {{LOADER_POOL + " size 16"}, BOOTS, all_but("ranges"),
     "ERROR: Failed to allocate memreserve entry!\n"},
    {{"Install ranges"}, BOOTS, all_but("ranges"),
     "ERROR: Failed to install memreserve config table!\n"},

    {FETCH_MAP, PASSED_ON, LATE_TABLES, "ERROR: Unable to retrieve UEFI memory map.\n" + NO_EXIT},
    {{"AllocatePages 512"}, Status::load_error, LATE_TABLES,
     "ERROR: Unable to allocate memory for new device tree.\n" + NO_EXIT},

    {{"LocateHandle pci"}, BOOTS, EVERYTHING, NO_HANDLES},
    {{LOADER_POOL}, BOOTS, EVERYTHING, "ERROR: Failed to allocate memory for 'pci_handle'\n"},
    {{"LocateHandle pci"}, BOOTS, EVERYTHING, NO_HANDLES},
    {{"HandleProtocol pci", "GetLocation", "Pci.Read", "DisconnectController",
      "HandleProtocol pci", "Pci.Read", "Pci.Read"}},
    {{"Pci.Write"}, BOOTS, EVERYTHING, "ERROR: Failed to disable PCI busmastering\n"},

    {FETCH_MAP, Status::load_error, LATE_TABLES, "ERROR: Exit boot services failed.\n" + NO_EXIT},
    {{"ExitBootServices", "GetMemoryMap", "ExitBootServices"}, Status::load_error,
     {"snapshot", "log", "seed", "ranges", "map"}, "ERROR: Exit boot services failed.\n" + NO_EXIT},
    {{"SetVirtualAddressMap"}},
};
// clang-format on

bool is_answer_ignored(const std::string& call) {
    return call == "OutputString" || call.starts_with("Free") || call.starts_with("Close");
}

// With a map that outgrows the first buffer, and a first key that goes stale.
Machine swept_machine(bool quiet) {
    Machine machine = full_machine();
    machine.load_options = u"dtb=board.dtb dtb=padding efi=disable_early_pci_dma "
                           u"video=efifb:mode=1";
    if (quiet) *machine.load_options += u" quiet";
    for (uint64_t index = 0; index < 30; ++index)
        machine.memory.push_back(runtime_region(index * MIB, 0x1000));
    machine.late_regions = {{}};
    return machine;
}

void expect_outcome(Machine machine, size_t failing_call, const Step& step, bool quiet) {
    machine.faults = {{.spared = failing_call}};
    Firmware firmware(machine);
    EXPECT_EQ(boot(firmware).status, step.status);

    const bool is_hushed = quiet && step.complaints.starts_with("WARNING");
    EXPECT_EQ(firmware.complaints(), is_hushed ? "" : step.complaints);
    Names held = firmware.held();
    held.erase("earlier seed"); // the firmware's own
    EXPECT_EQ(held, step.held);
}

Calls calls_of_a_good_boot(const Machine& machine) {
    Firmware firmware(machine);
    EXPECT_EQ(boot(firmware).status, BOOTS);
    return firmware.calls;
}

void sweep(bool quiet) {
    std::deque<std::pair<std::string, Step>> script;
    for (const Step& step : STEPS)
        for (const std::string& call : step.calls)
            script.emplace_back(call, step);

    const Machine machine = swept_machine(quiet);
    const Calls calls = calls_of_a_good_boot(machine);
    testing::Test::RecordProperty("calls", static_cast<int>(calls.size()));
    for (size_t index = 0; index < calls.size(); ++index) {
        SCOPED_TRACE("call " + std::to_string(index) + ", " + calls[index]);
        if (is_answer_ignored(calls[index])) {
            expect_outcome(machine, index, {}, quiet);
            continue;
        }
        ASSERT_FALSE(script.empty());
        const auto& [call, step] = script.front();
        ASSERT_TRUE(calls[index].starts_with(call)) << "in place of " << call;
        expect_outcome(machine, index, step, quiet);
        script.pop_front();
    }
    EXPECT_TRUE(script.empty());
}

TEST(Sweep, AnyCallMayFail) {
    sweep(false);
}

TEST(Sweep, QuietHidesTheWarningsButNoError) {
    sweep(true);
}

} // namespace
