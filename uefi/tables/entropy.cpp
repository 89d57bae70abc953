#include "uefi/tables/entropy.h"

#include "uefi/console/console.h"
#include "uefi/firmware/devices.h"
#include "uefi/firmware/system_table.h"

#include <string.h>

namespace {

constexpr uint32_t FRESH_ENTROPY_BYTES = 32;
constexpr uint32_t MERGED_ENTROPY_LIMIT = 512;

uint32_t mergeable_size(const BootEntropyTable* earlier) {
    return earlier != nullptr && earlier->size <= MERGED_ENTROPY_LIMIT ? earlier->size : 0;
}

Status fill_and_install(EFI_RNG_PROTOCOL* rng, BootEntropyTable* table,
                        const BootEntropyTable* earlier) {
    Status status = rng->GetRNG(rng, &EFI_RNG_ALGORITHM_RAW, FRESH_ENTROPY_BYTES, table->seed);
    if (status == Status::unsupported)
        status = rng->GetRNG(rng, nullptr, FRESH_ENTROPY_BYTES, table->seed);
    if (failed(status)) return status;

    const uint32_t merged_size = mergeable_size(earlier);
    table->size = FRESH_ENTROPY_BYTES + merged_size;
    if (merged_size != 0) memcpy(table->seed + FRESH_ENTROPY_BYTES, earlier->seed, merged_size);
    return install_configuration_table(BOOT_ENTROPY_TABLE_GUID, table);
}

Status publish_seed(EFI_RNG_PROTOCOL* rng, const BootEntropyTable* earlier) {
    const uint32_t table_size =
        uint32_t{sizeof(BootEntropyTable)} + FRESH_ENTROPY_BYTES + mergeable_size(earlier);
    BootEntropyTable* table = nullptr;
    Status status = allocate_pool(EfiACPIReclaimMemory, table_size, table);
    if (failed(status))
        return report_failure(status,
                              LEVEL_WARNING "WARNING: Failed to allocate memory for RNG seed.\n");

    status = fill_and_install(rng, table, earlier);
    if (failed(status)) {
        memset(table, 0, table_size);
        free_pool(table);
        print_stub_message(LEVEL_WARNING "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL\n");
    }
    return status;
}

} // namespace

Status install_boot_entropy_table() {
    EFI_RNG_PROTOCOL* rng = nullptr;
    Status status = locate_protocol(EFI_RNG_PROTOCOL_GUID, rng);
    if (failed(status)) return status;

    auto* earlier =
        static_cast<BootEntropyTable*>(find_configuration_table(BOOT_ENTROPY_TABLE_GUID));
    status = publish_seed(rng, earlier);
    if (failed(status)) {
        if (earlier != nullptr)
            print_stub_message(LEVEL_WARNING "WARNING: Retaining bootloader-supplied seed only");
        return status;
    }

    if (const uint32_t merged_size = mergeable_size(earlier); merged_size != 0) {
        memset(earlier->seed, 0, merged_size);
        free_pool(earlier);
    }
    return Status::success;
}

Status read_firmware_random(uint32_t size, uint8_t* buffer) {
    EFI_RNG_PROTOCOL* rng = nullptr;
    const Status status = locate_protocol(EFI_RNG_PROTOCOL_GUID, rng);
    return failed(status) ? status : rng->GetRNG(rng, nullptr, size, buffer);
}
