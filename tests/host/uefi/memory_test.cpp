#include "uefi/firmware/memory.h"

#include "tests/host/uefi/testing.h"
#include "uefi/console/console.h"
#include "uefi/load/placement.h"

namespace {

TEST(MemoryMap, AlwaysHasRoomForEightMoreDescriptors) {
    const struct {
        uint32_t descriptors;
        uint32_t stride;
        uint32_t buffer_size;
        size_t attempts;
    } cases[] = {{24, 40, 1280, 1}, {25, 40, 1320, 2}, {19, 48, 1296, 2}, {50, 48, 2784, 2}};
    for (const auto& expected : cases) {
        SCOPED_TRACE(expected.descriptors);
        const Firmware firmware({.memory = MemoryMap(expected.descriptors, free_region(0, MIB)),
                                 .descriptor_size = expected.stride});
        MemoryDescriptor* map = nullptr;
        uint32_t size = 0, stride = 0, version = 0, key = 0, buffer_size = 0;
        ASSERT_EQ(fetch_memory_map({&map, &size, &stride, &version, &key, &buffer_size}),
                  Status::success);

        EXPECT_EQ(size, expected.descriptors * expected.stride);
        EXPECT_EQ(buffer_size, expected.buffer_size);
        EXPECT_EQ(firmware.memory.pools.at(address_of(map)).size, buffer_size);
        EXPECT_EQ(key, firmware.memory.map_key);
        EXPECT_EQ(firmware.calls_to({"GetMemoryMap"}).size(), expected.attempts);
        EXPECT_EQ(firmware.held(), Names{"map"});
    }
}

TEST(MemoryMap, IsNullAfterAFailure) {
    const Firmware firmware({.faults = {{"GetMemoryMap"}}});
    auto* map = pointer_to<MemoryDescriptor>(UNTOUCHED);
    uint32_t size = 0, stride = 0, buffer_size = 0;
    EXPECT_EQ(fetch_memory_map({&map, &size, &stride, nullptr, nullptr, &buffer_size}),
              Status::device_error);
    EXPECT_EQ(map, nullptr);
}

TEST(Pages, AreClaimedWholeUnderALimit) {
    const struct {
        uint32_t size;
        uint32_t highest;
        const char* call;
        bool succeeds;
    } cases[] = {
        {0x20'0001, 0x6000'0000, "AllocatePages 513 up to 0x5fffffff", true},
        {0x1000, 0x5fff'fffe, "AllocatePages 1 up to 0x5fffefff", true},
        {1, 0xffff'ffff, "AllocatePages 1 up to 0xffffffff", true},
        {0xffff'ffff, 0xffff'ffff, "AllocatePages 1048576 up to 0xffffffff", false},
    };
    for (const auto& [size, highest, call, succeeds] : cases) {
        SCOPED_TRACE(call);
        const Firmware firmware;
        uint32_t address = UNTOUCHED;
        EXPECT_EQ(claim_pages_under_limit(size, address, highest),
                  succeeds ? Status::success : Status::out_of_resources);
        EXPECT_EQ(firmware.calls, Calls{call});

        if (succeeds)
            free_pages_of_size(size, address);
        else
            EXPECT_EQ(address, UNTOUCHED);
        EXPECT_EQ(firmware.held(), Names{});
    }
}

TEST(Pages, AreClaimedAtTheFirstPlaceThatFits) {
    constexpr uint64_t GIB = 1024 * MIB;
    const MemoryDescriptor low = free_region(0x4000'1000, 4 * MIB);
    const MemoryDescriptor high = free_region(0x5000'0000, 4 * MIB);
    const MemoryDescriptor acpi = region(EfiACPIReclaimMemory, 0x2000'0000, 8 * MIB);
    const MemoryDescriptor top = free_region(4 * GIB - MIB, GIB);
    const struct {
        const char* what;
        Machine machine;
        uint32_t address;
        uint32_t size = 2 * MIB;
        uint32_t alignment = 1;
        uint32_t lowest = 0;
    } cases[] = {
        {"in the map's order", {.memory = {high, low}}, 0x5000'0000},
        {"only free memory", {.memory = {runtime_region(0, 8 * MIB), acpi, low}}, 0x4000'1000},
        {"an exact fit", {.memory = {low, high}}, 0x4000'1000, 4 * MIB},
        {"a byte too large", {.memory = {low, high}}, UNTOUCHED, 4 * MIB + 1},
        {"aligned", {.memory = {low, high}}, 0x4020'0000, 2 * MIB, 2 * MIB},
        {"too small once aligned", {.memory = {low, high}}, 0x5000'0000, 3 * MIB, 2 * MIB},
        {"above the lowest", {.memory = {low, high}}, 0x4010'1000, 2 * MIB, 1, 0x4010'0001},
        {"no room above the lowest", {.memory = {low, high}}, 0x5000'0000, 2 * MIB, 1, 0x4030'0000},
        {"refused", {.memory = {low, high}, .faults = {{"AllocatePages"}}}, 0x5000'0000},
        {"above 4 GiB", {.memory = {free_region(5 * GIB, GIB), high}}, 0x5000'0000},
        {"across 4 GiB", {.memory = {top, high}}, 0x5000'0000},
        {"up to 4 GiB", {.memory = {free_region(4 * GIB - 2 * MIB, GIB)}}, 0xffe0'0000},
        {"aligned to 4 GiB", {.memory = {top, high}}, 0x5000'0000, MIB, 2 * MIB},
        {"a size near 4 GiB", {.memory = {low, free_region(GIB, 8 * GIB)}}, UNTOUCHED, 0xffff'f001},
    };
    for (const auto& [what, machine, expected, size, alignment, lowest] : cases) {
        SCOPED_TRACE(what);
        const Firmware firmware(machine);
        const bool fits = expected != UNTOUCHED;
        uint32_t address = UNTOUCHED;
        EXPECT_EQ(claim_first_fitting_pages(size, alignment, address, lowest),
                  fits ? Status::success : Status::not_found);
        EXPECT_EQ(address, expected);
        EXPECT_EQ(firmware.calls_to({"AllocatePages"}).size(),
                  machine.faults.size() + (fits ? 1 : 0));
        EXPECT_EQ(firmware.held(), fits ? Names{"reservation"} : Names{});
    }
}

TEST(Placement, KeepsOnlyTheReservation) {
    const struct {
        uint32_t free_memory;
        uint32_t base;
        const char* screen = "";
    } cases[] = {
        {0x4000'0000, 0x4000'0000},
        {0x4000'1000, 0x4000'0000},
        {0x4000'3000, 0x4000'0000},
        {0x4000'4000, 0x4020'0000,
         "EFI stub: Free memory starts at 0x40004000, setting kernel_base to 0x40200000\n"},
        {0, 0},
        {0xfde0'0000, 0xfde0'0000}, // it ends at 4 GiB
    };
    for (const auto& [free_memory, base, screen] : cases) {
        SCOPED_TRACE(free_memory);
        const Firmware firmware({.memory = {free_region(0x1000'0000, 34 * MIB - 0x1000),
                                            free_region(free_memory, 34 * MIB)}});
        uint32_t destination = 0, reservation = 0, size = 0;
        ASSERT_EQ(place_kernel_image(destination, reservation, size), Status::success);

        EXPECT_EQ(destination, base + 0x8000);
        EXPECT_EQ(reservation, base + 0x3000);
        EXPECT_EQ(size, 32 * MIB);
        EXPECT_EQ(firmware.held(), Names{"reservation"});
        EXPECT_EQ(firmware.memory.pages.at(reservation).size, size);
        EXPECT_EQ(firmware.screen(), screen);
    }
}

TEST(Placement, RelocatesAnImage) {
    const Bytes image = noise(100);
    const struct {
        const char* what;
        uint32_t image_size;
        uint32_t allocation_size;
        uint32_t preferred;
        Status status;
        uint32_t address = 0;
        const char* complaints = "";
    } cases[] = {
        {"as preferred", 100, 0x1001, 0x5000'0000, Status::success, 0x5000'0000},
        {"or by the search", 100, 0x1001, 0x1000'0000, Status::success, 0x4020'0000},
        {"nothing to spare", 100, 100, 0x5000'0000, Status::success, 0x5000'0000},
        {"no room", 100, 0x8000'0000, 0x5000'0000, Status::not_found, 0,
         "ERROR: Failed to allocate usable memory for kernel.\n"},
        {"no image", 0, 0x1000, 0x5000'0000, Status::invalid_parameter},
        {"a short allocation", 100, 99, 0x5000'0000, Status::invalid_parameter},
    };
    for (const auto& [what, size, allocation_size, preferred, status, moved, complaints] : cases) {
        SCOPED_TRACE(what);
        Firmware firmware;
        message_threshold = QUIET_THRESHOLD;
        const uint32_t old = address_of(firmware.memory.place(image.data(), image.size()));
        uint32_t address = old;
        EXPECT_EQ(relocate_image(&address, size, allocation_size, preferred, 2 * MIB, 0x4000'1000),
                  status);

        EXPECT_EQ(address, failed(status) ? old : moved);
        EXPECT_EQ(bytes_at(address, image.size()), image);
        EXPECT_EQ(firmware.complaints(), complaints);
        if (failed(status))
            EXPECT_EQ(firmware.held(), Names{});
        else
            EXPECT_EQ(firmware.memory.pages.at(address).size, round_up(allocation_size, 0x1000));
    }
    EXPECT_EQ(relocate_image(nullptr, 1, 1, 0, 0, 0), Status::invalid_parameter);
}

} // namespace
