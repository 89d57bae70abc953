// The configuration tables that the stub installs.
#include "lib/cpu.h"
#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/uefi.h"
#include "uefi/firmware/types.h"

namespace {

constexpr Guid PROCESSOR_SNAPSHOT = make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2");
constexpr Guid RESERVED_RANGES = make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2");
constexpr Guid DISPLAY_INFO = make_guid("e03fc20a-85dc-406e-b90e-4ab502371d95");
constexpr Guid BOOT_ENTROPY = make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b");
constexpr Guid MEASUREMENT_LOG = make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa");

// The table's address, or 0.
uint32_t find_table(const MemoryMap& map, uint32_t system_table, const Guid& guid) {
    // The firmware has converted this pointer to a virtual address, so it needs the map, while the
    // table addresses in the entries are used as they stand. An entry is a 16-byte GUID and a
    // 4-byte address.
    uint32_t entry = physical_address(map, read(system_table + 68));
    for (uint32_t left = read(system_table + 64); left > 0; --left, entry += 20)
        if (memcmp(pointer_to(entry), &guid, sizeof guid) == 0) return read(entry + 16);
    return 0;
}

// Half a snapshot: the CPSR and that mode's control register.
void inspect_processor_state(const char* moment, uint32_t state) {
    // The CPSR comes first and the control register 4 bytes later. The mode is compared with the
    // one the kernel runs in now, so a kernel that changed its mode before this would fail.
    const uint32_t mode = read(state) & PSR_MODE;
    require(mode == (read_cpsr() & PSR_MODE), "the kernel has the mode that the firmware had");
    report(moment, mode == MODE_HYP ? "HYP" : "SVC", " mode, MMU ",
           (read(state + 4) & SCTLR_M) != 0 ? "on" : "off");
}

void inspect_snapshot(const MemoryMap& map, uint32_t table) {
    // The absent table is ruled out first, because find_table gives 0 for it. The 16 bytes are two
    // halves of 8, for entry and exit.
    require(table != 0 && has_type(map, table, 16, RegionType::loader_data),
            "there is a processor snapshot, in loader data");
    inspect_processor_state("stub entered in", table);
    inspect_processor_state("stub left in", table + 8);
}

void inspect_reserved_ranges(const MemoryMap& map, uint32_t table) {
    require(table != 0 && has_type(map, table, 16, RegionType::loader_data),
            "there is a reserved-ranges table, in loader data");
    require(read<uint64_t>(table) == 0 && read<uint64_t>(table + 8) == 0, "no range is reserved");
    report("reserved ranges", "empty");
}

void inspect_display(const MemoryMap& map, uint32_t table) {
    // Both widen to 32 bits, so that the product of two halves below is unsigned and cannot
    // overflow a signed int. Fields such as the one at 0x36 are not word-aligned, which read
    // allows for.
    const auto byte = [=](uint32_t offset) -> uint32_t { return read<uint8_t>(table + offset); };
    const auto half = [=](uint32_t offset) -> uint32_t { return read<uint16_t>(table + offset); };

    require(has_type(map, table, 64, RegionType::runtime_services_data),
            "the display table lies in runtime data");
    require(byte(0x0f) == 0x70 && half(0x32) == 1 && read(table + 0x36) == 1,
            "the display is a frame buffer below 4 GiB that the firmware has set up");
    // Bytes a line times lines: 600 lines of 3200 bytes take 1,920,000.
    require(read(table + 0x1c) == half(0x24) * half(0x14), "the frame buffer holds every line");

    report("display", half(0x12), "x", half(0x14), ", ", half(0x16), " bits, ", half(0x24),
           " bytes a line");
    report("frame buffer", Hex{read(table + 0x18)});
    report("colours", "red ", byte(0x26), " at ", byte(0x27), ", green ", byte(0x28), " at ",
           byte(0x29), ", blue ", byte(0x2a), " at ", byte(0x2b));
}

// A 4-byte length comes before the seed's bytes, hence the 4 in both the range and the address.
void inspect_seed(const MemoryMap& map, uint32_t table) {
    const uint32_t size = read(table);
    require(has_type(map, table, 4 + size, RegionType::acpi_reclaim),
            "the seed lies in ACPI reclaim memory");
    report("seed", bytes_at(table + 4, size));
}

} // namespace

// The first two tables have to exist, since their checks reject address 0. The other three are
// optional, and an address of 0 skips them.
void inspect_configuration_tables(const MemoryMap& map, uint32_t system_table) {
    const auto find = [&](const Guid& guid) { return find_table(map, system_table, guid); };

    inspect_snapshot(map, find(PROCESSOR_SNAPSHOT));
    inspect_reserved_ranges(map, find(RESERVED_RANGES));
    if (const uint32_t table = find(DISPLAY_INFO)) inspect_display(map, table);
    if (const uint32_t table = find(BOOT_ENTROPY)) inspect_seed(map, table);
    if (const uint32_t table = find(MEASUREMENT_LOG)) inspect_measurement_log(map, table);
}
