// The other tests count on the fake to notice these things.
#include "tests/host/uefi/testing.h"
#include "uefi/firmware/memory.h"
#include "uefi/firmware/system_table.h"

#include <gtest/gtest-spi.h>
#include <libfdt.h>

namespace {

TEST(FakeFirmware, ObjectsToBrokenRules) {
    Firmware firmware;
    uint8_t* pool = nullptr;
    uint32_t pages = 0;
    ASSERT_EQ(allocate_pool(EfiLoaderData, 5, pool), Status::success);
    ASSERT_EQ(claim_pages_under_limit(0x2000, pages, UINT32_MAX), Status::success);

    free_pool(pool);
    EXPECT_NONFATAL_FAILURE(free_pool(pool), "not held");
    EXPECT_NONFATAL_FAILURE(free_pages_of_size(0x3000, pages), "not held");

    ASSERT_EQ(boot_services().ExitBootServices(firmware.image, firmware.memory.map_key),
              Status::success);
    EXPECT_NONFATAL_FAILURE(free_pages_of_size(0x2000, pages), "after the boot services");
}

TEST(FakeFirmware, ObjectsToALeak) {
    Firmware firmware;
    firmware.memory.allocate_pool(EfiLoaderData, 1);
    EXPECT_NONFATAL_FAILURE(boot(firmware), "leaked: pool");
}

TEST(FakeFirmware, StopsAnOverrun) {
    Firmware firmware;
    volatile uint8_t* pool = nullptr;
    uint32_t pages = 0;
    ASSERT_EQ(allocate_pool(EfiLoaderData, 5, pool), Status::success);
    ASSERT_EQ(claim_pages_under_limit(1, pages, UINT32_MAX), Status::success);
    EXPECT_DEATH(pool[5] = 0, "use-after-poison");
    EXPECT_DEATH(fdt_check_header(pointer_to(pages + EFI_PAGE_SIZE)), "SEGV");
}

} // namespace
