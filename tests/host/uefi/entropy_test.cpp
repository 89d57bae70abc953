/*
 * Checks the random seed that is handed to the kernel as a table: a 32-bit size followed by the
 * bytes. Fresh random bytes come first and a usable earlier seed is appended, after which the old
 * copy is wiped and freed. The firmware double returns counting bytes whose first value depends on
 * the algorithm, so the contents reveal which one was asked.
 */
#include "uefi/tables/entropy.h"

#include "tests/host/uefi/testing.h"

#include <numeric>

namespace {

Bytes counting_from(uint8_t first, size_t size = 32) {
    Bytes bytes(size);
    std::iota(bytes.begin(), bytes.end(), first);
    return bytes;
}

TEST(Seed, IsRawIfTheFirmwareCan) {
    // Raw output is preferred and the default algorithm is the fallback. A missing generator is no
    // cause for a message, unlike the failures further down.
    const std::pair<Generator, Bytes> cases[] = {
        {Generator::raw, le32(32) + counting_from(RAW_RANDOM)},
        {Generator::default_only, le32(32) + counting_from(DEFAULT_RANDOM)},
        {Generator::absent, {}},
    };
    for (const auto& [generator, table] : cases) {
        const Firmware firmware({.generator = generator});
        EXPECT_EQ(install_boot_entropy_table(),
                  table.empty() ? Status::not_found : Status::success);
        EXPECT_EQ(firmware.table("seed"), table);
        EXPECT_EQ(firmware.screen(), "");
    }
}

TEST(Seed, TakesInAnEarlierOneAndWipesIt) {
    // The smallest and the largest size that are taken over.
    for (const size_t size : {1, 512}) {
        const Firmware firmware({.tables = {seed_table(noise(size))}, .generator = Generator::raw});
        EXPECT_EQ(install_boot_entropy_table(), Status::success);
        EXPECT_EQ(firmware.table("seed"),
                  le32(32 + size) + counting_from(RAW_RANDOM) + noise(size));
        // The freed block still has its size word, but the seed bytes behind it are zero.
        EXPECT_EQ(firmware.memory.freed_pools, std::vector<Bytes>{le32(size) + Bytes(size)});
    }
}

TEST(Seed, LeavesAnEmptyOrOversizedOneAlone) {
    for (const size_t size : {0, 513}) {
        const Table earlier = seed_table(noise(size));
        const Firmware firmware({.tables = {earlier}, .generator = Generator::raw});
        // The address is taken beforehand, because afterwards the name leads to the new table.
        const uint32_t address = address_of(firmware.find_table("seed"));
        EXPECT_EQ(install_boot_entropy_table(), Status::success);
        EXPECT_EQ(firmware.table("seed"), le32(32) + counting_from(RAW_RANDOM));
        // An ignored table must be neither wiped nor freed.
        EXPECT_EQ(bytes_at(address, earlier.contents.size()), earlier.contents);
    }
}

TEST(Seed, ThatCannotBePublishedIsWiped) {
    const std::string warning = "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL\n";
    const std::string retaining = "WARNING: Retaining bootloader-supplied seed only";
    // A record is 4 + 32 = 36 bytes, or 46 with the earlier 10; the 600 are over the limit and
    // never copied in. The first row also shows that a failing raw request is not repeated with
    // the default algorithm.
    const struct {
        const char* failing_call;
        std::vector<Table> earlier;
        size_t record_size;
        std::string complaints;
    } cases[] = {
        {"GetRNG raw", {}, 36, warning},
        {"Install seed", {seed_table(noise(10))}, 46, warning + retaining},
        {"Install seed", {seed_table(noise(600))}, 36, warning + retaining},
    };
    for (const auto& [failing_call, earlier, record_size, complaints] : cases) {
        SCOPED_TRACE(failing_call);
        const Firmware firmware(
            {.tables = earlier, .generator = Generator::raw, .faults = {{failing_call}}});
        EXPECT_EQ(install_boot_entropy_table(), Status::device_error);
        // The record is zeroed as a whole, size word included, before its memory goes back to the
        // firmware.
        EXPECT_EQ(firmware.memory.freed_pools, std::vector<Bytes>{Bytes(record_size)});
        EXPECT_EQ(firmware.table("seed"), earlier.empty() ? Bytes{} : earlier[0].contents);
        EXPECT_EQ(firmware.complaints(), complaints);
    }
}

TEST(FirmwareRandom, UsesTheDefaultAlgorithm) {
    const struct {
        Machine machine;
        Status status;
    } cases[] = {
        {{.generator = Generator::raw}, Status::success},
        {{.generator = Generator::raw, .faults = {{"GetRNG"}}}, Status::device_error},
        {{}, Status::not_found},
    };
    for (const auto& [machine, status] : cases) {
        const Firmware firmware(machine);
        Bytes bytes(5);
        EXPECT_EQ(read_firmware_random(5, bytes.data()), status);
        // After a failure the caller's buffer is still zero, as it was before the call.
        EXPECT_EQ(bytes, failed(status) ? Bytes(5) : counting_from(DEFAULT_RANDOM, 5));
    }
}

} // namespace
