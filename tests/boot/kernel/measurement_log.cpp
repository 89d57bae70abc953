// The copy of the TPM's event log, in the crypto-agile format of the TCG PC Client Platform
// Firmware Profile.
#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/uefi.h"

namespace {

constexpr uint32_t EV_EFI_BOOT_SERVICES_APPLICATION = 0x80000003;
constexpr uint16_t TPM_ALG_SHA256 = 0x000b;

// The log's first event lists the algorithms and their sizes.
uint32_t digest_size(uint32_t log, uint16_t algorithm) {
    // The count lies at byte 56 and the entries follow it, 4 bytes apiece: a 16-bit algorithm
    // identifier, then its 16-bit digest size.
    uint32_t entry = log + 60;
    for (uint32_t left = read(log + 56); left > 0; --left, entry += 4)
        if (read<uint16_t>(entry) == algorithm) return read<uint16_t>(entry + 2);
    fail("the log's header lists every algorithm");
}

struct Event {
    uint32_t type;
    uint32_t sha256; // the digest's address
    uint32_t end;
};

// Walks one event: type at 4, digest count at 8, digests from 12, then the data's size and the
// data. With a lone SHA-256 digest the size field lies at 12 + 2 + 32 = 46, and the event ends at
// 50 plus that size. Without such a digest, sha256 stays 0.
Event read_event(uint32_t log, uint32_t start) {
    uint32_t sha256 = 0;
    uint32_t field = start + 12;
    for (uint32_t left = read(start + 8); left > 0; --left) {
        const auto algorithm = read<uint16_t>(field);
        if (algorithm == TPM_ALG_SHA256) sha256 = field + 2;
        field += 2 + digest_size(log, algorithm);
    }
    return {.type = read(start + 4), .sha256 = sha256, .end = field + 4 + read(field)};
}

} // namespace

void inspect_measurement_log(const MemoryMap& map, uint32_t table) {
    const uint32_t size = read(table);
    const uint32_t log = table + 9;
    require(has_type(map, table, 12 + size, RegionType::loader_data),
            "the log lies in loader data");
    require(read<uint8_t>(table + 8) == 2 &&
                memcmp(pointer_to(log + 32), "Spec ID Event03", 16) == 0,
            "the log has the crypto-agile format");

    uint32_t count = 0;
    // The first event has a different layout, 32 bytes of header with the size of its data at 28,
    // so it is stepped over here and not counted.
    uint32_t next = log + 32 + read(log + 28);
    for (; next < log + size; ++count) {
        const Event event = read_event(log, next);
        if (event.type == EV_EFI_BOOT_SERVICES_APPLICATION && event.sha256 != 0)
            report("measured image", bytes_at(event.sha256, 32));
        next = event.end;
    }
    // An event whose sizes run past the log leaves next beyond the end.
    require(next == log + size, "the log ends with a whole event");
    report("measurement log", count, " events in ", size, " bytes");
}
