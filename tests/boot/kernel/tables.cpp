// The configuration tables that the stub installs.
#include "lib/cpu.h"
#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/uefi.h"

namespace {

struct Guid {
    uint32_t first;
    uint16_t second;
    uint16_t third;
    uint8_t rest[8];
};

constexpr Guid PROCESSOR_SNAPSHOT = {
    0xef79e4aa, 0x3c3d, 0x4989, {0xb9, 0x02, 0x07, 0xa9, 0x43, 0xe5, 0x50, 0xd2}};
constexpr Guid RESERVED_RANGES = {
    0x888eb0c6, 0x8ede, 0x4ff5, {0xa8, 0xf0, 0x9a, 0xee, 0x5c, 0xb9, 0x77, 0xc2}};
constexpr Guid DISPLAY_INFO = {
    0xe03fc20a, 0x85dc, 0x406e, {0xb9, 0x0e, 0x4a, 0xb5, 0x02, 0x37, 0x1d, 0x95}};
constexpr Guid BOOT_ENTROPY = {
    0x1ce1e5bc, 0x7ceb, 0x42f2, {0x81, 0xe5, 0x8a, 0xad, 0xf1, 0x80, 0xf5, 0x7b}};
constexpr Guid MEASUREMENT_LOG = {
    0xb7799cb0, 0xeca2, 0x4943, {0x96, 0x67, 0x1f, 0xae, 0x07, 0xb7, 0x47, 0xfa}};

// The table's address, or 0.
uint32_t find_table(const MemoryMap& map, uint32_t system_table, const Guid& guid) {
    uint32_t entry = physical_address(map, read(system_table + 68));
    for (uint32_t left = read(system_table + 64); left > 0; --left, entry += 20)
        if (memcmp(pointer_to(entry), &guid, sizeof guid) == 0) return read(entry + 16);
    return 0;
}

// Half a snapshot: the CPSR and that mode's control register.
void inspect_processor_state(const char* moment, uint32_t state) {
    const uint32_t mode = read(state) & PSR_MODE;
    require(mode == (read_cpsr() & PSR_MODE), "the kernel has the mode that the firmware had");
    report(moment, mode == MODE_HYP ? "HYP" : "SVC", " mode, MMU ",
           (read(state + 4) & SCTLR_M) != 0 ? "on" : "off");
}

void inspect_snapshot(const MemoryMap& map, uint32_t table) {
    require(table != 0 && has_type(map, table, 16, MemoryType::loader_data),
            "there is a processor snapshot, in loader data");
    inspect_processor_state("stub entered in", table);
    inspect_processor_state("stub left in", table + 8);
}

void inspect_reserved_ranges(const MemoryMap& map, uint32_t table) {
    require(table != 0 && has_type(map, table, 16, MemoryType::loader_data),
            "there is a reserved-ranges table, in loader data");
    require(read<uint64_t>(table) == 0 && read<uint64_t>(table + 8) == 0, "no range is reserved");
    report("reserved ranges", "empty");
}

void inspect_display(const MemoryMap& map, uint32_t table) {
    const auto byte = [=](uint32_t offset) -> uint32_t { return read<uint8_t>(table + offset); };
    const auto half = [=](uint32_t offset) -> uint32_t { return read<uint16_t>(table + offset); };

    require(has_type(map, table, 64, MemoryType::runtime_services_data),
            "the display table lies in runtime data");
    require(byte(0x0f) == 0x70 && half(0x32) == 1 && read(table + 0x36) == 1,
            "the display is a frame buffer below 4 GiB that the firmware has set up");
    require(read(table + 0x1c) == half(0x24) * half(0x14), "the frame buffer holds every line");

    report("display", half(0x12), "x", half(0x14), ", ", half(0x16), " bits, ", half(0x24),
           " bytes a line");
    report("frame buffer", Hex{read(table + 0x18)});
    report("colours", "red ", byte(0x26), " at ", byte(0x27), ", green ", byte(0x28), " at ",
           byte(0x29), ", blue ", byte(0x2a), " at ", byte(0x2b));
}

void inspect_seed(const MemoryMap& map, uint32_t table) {
    const uint32_t size = read(table);
    require(has_type(map, table, 4 + size, MemoryType::acpi_reclaim),
            "the seed lies in ACPI reclaim memory");
    report("seed", bytes_at(table + 4, size));
}

} // namespace

void inspect_configuration_tables(const MemoryMap& map, uint32_t system_table) {
    const auto find = [&](const Guid& guid) { return find_table(map, system_table, guid); };

    inspect_snapshot(map, find(PROCESSOR_SNAPSHOT));
    inspect_reserved_ranges(map, find(RESERVED_RANGES));
    if (const uint32_t table = find(DISPLAY_INFO)) inspect_display(map, table);
    if (const uint32_t table = find(BOOT_ENTROPY)) inspect_seed(map, table);
    if (const uint32_t table = find(MEASUREMENT_LOG)) inspect_measurement_log(map, table);
}
