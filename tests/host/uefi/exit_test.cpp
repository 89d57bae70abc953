// Leaving the boot services, and the virtual addresses of the runtime regions.
#include "uefi/exit/exit.h"

#include "tests/host/uefi/testing.h"
#include "tests/support/support.h"

namespace {

using Addresses = std::vector<uint64_t>;

constexpr uint64_t KIB = 1024;

Addresses virtual_addresses(const MemoryMap& map) {
    Addresses addresses;
    for (const MemoryDescriptor& descriptor : map) {
        // The attribute alone decides. Other descriptors must keep a virtual address of 0.
        if ((descriptor.Attribute & EFI_MEMORY_RUNTIME) != 0)
            addresses.push_back(descriptor.VirtualStart);
        else
            EXPECT_EQ(descriptor.VirtualStart, 0);
    }
    return addresses;
}

// What SetVirtualAddressMap was given, if it took it.
std::optional<Addresses> installed_addresses(const Firmware& firmware) {
    // No value means that the firmware got no map or refused it, which differs from an empty map.
    if (!firmware.virtual_map) return std::nullopt;
    const Addresses addresses = virtual_addresses(*firmware.virtual_map);
    // Equal sizes prove that the installed map consists of runtime regions and nothing else.
    EXPECT_EQ(addresses.size(), firmware.virtual_map->size());
    return addresses;
}

TEST(RuntimeMap, FollowsTheOptionsAndTheFirmwaresProperties) {
    const MemoryMap memory = {
        runtime_region(0x7000'0000, 2 * MIB), runtime_region(0x7100'1000, 12 * KIB),
        free_region(0x4000'0000, 64 * MIB),   runtime_region(0x7201'0000, 4 * KIB),
        runtime_region(0x7300'2000, 3 * MIB), runtime_region(0x1'0000'0000, 2 * MIB),
        runtime_region(0x7400'0000, 4 * KIB), runtime_region(0x7500'0000, 2044 * KIB),
    };
    const Addresses physical = {0x7000'0000,   0x7100'1000, 0x7201'0000, 0x7300'2000,
                                0x1'0000'0000, 0x7400'0000, 0x7500'0000};
    // Addresses are given out from 0x20000000 up. Each region keeps its offset within 64 KiB, and
    // the next starts at a 64 KiB boundary: 12 KiB at offset 0x1000 end at 0x20204000, so the next
    // gets 0x20210000. A region of at least 2 MiB at a 2 MiB physical boundary is aligned to 2
    // MiB, which moves the sixth-last step from 0x20530000 to 0x20600000. The 2044 KiB region
    // falls short and follows directly.
    const Addresses packed = {0x2000'0000, 0x2020'1000, 0x2021'0000, 0x2022'2000,
                              0x2060'0000, 0x2080'0000, 0x2081'0000};
    // With bit 0 in the properties table, regions keep their distances by being mapped at their
    // physical addresses. 0x3f7f lacks just the 0x80 bit that announces SetVirtualAddressMap. A
    // refused call has to leave zeros, or the kernel would trust addresses that are not in force.
    const struct {
        const char* what;
        Machine machine;
        Addresses addresses;
        bool is_installed;
    } cases[] = {
        {"by default", {}, packed, true},
        {"without padding", {.descriptor_size = 40}, packed, true},
        {"a later version", {.descriptor_version = 2}, packed, true},
        {"code and data kept together", {.tables = {properties_table(1)}}, physical, true},
        {"other protections", {.tables = {properties_table(~uint64_t{1})}}, packed, true},
        {"supported", {.tables = {runtime_properties_table(0x80)}}, packed, true},
        {"unsupported", {.tables = {runtime_properties_table(0x3f7f)}}, physical, false},
        {"unwanted",
         {.load_options = u"efi=novamap", .tables = {runtime_properties_table(0x3fff)}},
         physical,
         false},
        {"refused", {.faults = {{"SetVirtualAddressMap"}}}, Addresses(7), false},
    };
    for (auto [what, machine, addresses, is_installed] : cases) {
        SCOPED_TRACE(what);
        // The rows share one set of regions; what varies is the firmware's tables, descriptor
        // layout and options.
        machine.memory = memory;
        Firmware firmware(machine);
        EXPECT_EQ(virtual_addresses(boot(firmware).final_map), addresses);
        EXPECT_EQ(installed_addresses(firmware),
                  is_installed ? std::optional(addresses) : std::nullopt);
    }
}

TEST(RuntimeMap, GivesEachRegionRoomForItsOffset) {
    // The attribute makes a runtime region, whatever the type.
    constexpr MemoryType RUNTIME_CODE{5}, MAPPED_IO{11};
    // The first region is 8 KiB at offset 0xf000 and reaches 0x20011000, so the next must start at
    // 0x20020000; rounding up the size alone would give 0x20010000 and overlap. The 4 GiB region
    // pushes the last address beyond 32 bits.
    Firmware firmware({.memory = {free_region(0x4000'0000, 64 * MIB),
                                  {RUNTIME_CODE, 0x7000'f000, 0, 2, EFI_MEMORY_RUNTIME},
                                  {MAPPED_IO, 0x0900'0000, 0, 1, EFI_MEMORY_RUNTIME},
                                  {MAPPED_IO, 0x0a00'0000, 0, 1, 0},
                                  runtime_region(0x1'0000'0000, 4096 * MIB),
                                  runtime_region(0x7100'0000, 4 * KIB)}});
    boot(firmware);
    EXPECT_EQ(installed_addresses(firmware),
              (Addresses{0x2000'f000, 0x2002'0000, 0x2020'0000, 0x1'2020'0000}));
}

// From the first attempt on, up to the message that ends a failed one.
Calls calls_of_the_exit(const Firmware& firmware) {
    // If no exit was attempted, both searches stop at the end and the list is empty.
    const auto first = std::find(firmware.calls.begin(), firmware.calls.end(), "ExitBootServices");
    return {first, std::find(first, firmware.calls.end(), "OutputString")};
}

TEST(Exit, TakesTheMapAfreshForAStaleKey) {
    // The one entry makes the first attempt fail with a stale key and adds eight regions to the
    // map.
    Firmware firmware({.late_regions = {MemoryMap(8, runtime_region(0x7100'0000, 64 * KIB))}});
    const Ending ending = boot(firmware);
    // Nothing is allocated between the attempts: the second map goes into the buffer of the first.
    EXPECT_EQ(calls_of_the_exit(firmware), (Calls{"ExitBootServices", "GetMemoryMap",
                                                  "ExitBootServices", "SetVirtualAddressMap"}));

    // Two regions come from the default machine. The eight late ones share a physical address, yet
    // each gets 64 KiB of its own.
    Addresses expected = {0x2000'1000, 0x2020'0000};
    for (uint64_t index = 0; index < 8; ++index)
        expected.push_back(0x2040'0000 + index * 64 * KIB);
    EXPECT_EQ(virtual_addresses(ending.final_map), expected);
    EXPECT_EQ(installed_addresses(firmware), expected);
}

TEST(Exit, IsTriedTwiceAtMost) {
    // A stale key earns one retry, any other failure none. If the new map does not fit the buffer,
    // there is no second exit, since a larger buffer would have to be allocated.
    const struct {
        const char* what;
        Machine machine;
        Calls calls;
    } cases[] = {
        {"stale again",
         {.late_regions = {{}, {}}},
         {"ExitBootServices", "GetMemoryMap", "ExitBootServices"}},
        {"the map outgrows its buffer",
         {.late_regions = {MemoryMap(30, free_region(0, MIB))}},
         {"ExitBootServices", "GetMemoryMap"}},
        {"another failure", {.faults = {{"ExitBootServices"}}}, {"ExitBootServices"}},
    };
    for (const auto& [what, machine, calls] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware(machine);
        EXPECT_EQ(boot(firmware).status, Status::load_error);
        EXPECT_EQ(calls_of_the_exit(firmware), calls);
    }
}

// That buffer holds 20 descriptors. The machine has two runtime regions when it is allocated, and
// gains more before the final map is fetched, or between the two attempts.
TEST(Exit, HasTheFirstMapsBufferForTheRuntimeMap) {
    const auto regions = [](size_t count) { return MemoryMap(count, runtime_region(0, MIB)); };
    // 18 early regions and the machine's two fill the 20 places, and 19 are one too many. A region
    // that arrives late is noticed when the runtime map is rebuilt, after the second GetMemoryMap.
    // With novamap no runtime map is built, so its size does not matter.
    const struct {
        const char* what;
        size_t early;
        std::vector<MemoryMap> late;
        Status status;
        Calls calls;
        std::u16string options = {};
    } cases[] = {
        {"full", 18, {}, Status::success, {"ExitBootServices", "SetVirtualAddressMap"}},
        {"one too many", 19, {}, Status::load_error, {}},
        {"on retry", 18, {regions(1)}, Status::load_error, {"ExitBootServices", "GetMemoryMap"}},
        {"not needed", 19, {}, Status::success, {"ExitBootServices"}, u"efi=novamap"},
    };
    for (const auto& [what, early, late, status, calls, options] : cases) {
        SCOPED_TRACE(what);
        // The early regions appear at the claim of 512 pages, which falls between allocating the
        // buffer and fetching the final map. If that claim changes, this text has to follow.
        Firmware firmware(
            {.descriptor_size = 64,
             .regions_at_call = {{"AllocatePages 512 up to 0xffffffff", regions(early)}},
             .late_regions = late,
             .load_options = options});
        EXPECT_EQ(boot(firmware).status, status);
        EXPECT_EQ(calls_of_the_exit(firmware), calls);
    }
}

TEST(Exit, NeedsRoomInTheRuntimeMapAndInTheTree) {
    // Room for two descriptors at the default stride of 48 bytes, so a third runtime region must
    // stop the exit.
    constexpr uint32_t CAPACITY = 2 * 48;
    const struct {
        size_t regions;
        Status status;
        // Placeholders of the final width: two cells for the start address, one for each of the
        // others. The values are filled in without growing the tree, so the last row, which lacks
        // them, fails.
        std::string tree = R"(/ { chosen {
            varnox,uefi-mmap-start = <0 0>;   varnox,uefi-mmap-size = <0>;
            varnox,uefi-mmap-desc-size = <0>; varnox,uefi-mmap-desc-ver = <0>; }; };)";
    } cases[] = {
        {0, Status::success},
        {2, Status::success},
        {3, Status::load_error},
        {1, Status::load_error, "/ { chosen { }; };"},
    };
    for (const auto& [regions, status, source] : cases) {
        SCOPED_TRACE(regions);
        // There is no free memory at all, which is enough because the exit is called directly and
        // loads nothing.
        Firmware firmware({.memory = MemoryMap(regions, runtime_region(0, MIB))});
        Bytes tree = compile_tree(source);
        Bytes runtime_map(CAPACITY);
        uint32_t count = 0;
        FinalMapContext context = {reinterpret_cast<MemoryDescriptor*>(runtime_map.data()), &count,
                                   tree.data(), CAPACITY};

        MemoryDescriptor* map = nullptr;
        uint32_t size = 0, stride = 0, version = 0, key = 0, buffer_size = 0;
        EXPECT_EQ(exit_boot_services_with_map(firmware.image,
                                              {&map, &size, &stride, &version, &key, &buffer_size},
                                              &context, record_final_memory_map),
                  status);
        // The callback runs before the services are left, so its failure still leaves them usable.
        EXPECT_EQ(firmware.has_exited, !failed(status));
        // After success the kernel owns the map's buffer; after failure it has to be freed.
        EXPECT_EQ(firmware.held(), failed(status) ? Names{} : Names{"map"});
    }
}

} // namespace
