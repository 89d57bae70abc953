// The events are those of the TCG's PC Client Platform Firmware Profile. They follow each other
// without gaps, so a field may lie at any address.
#include "uefi/tables/measurement_log.h"

#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/firmware/devices.h"
#include "uefi/firmware/system_table.h"

#include <string.h>

namespace {

// Every event of a TCG 1.2 log, and the first of a crypto-agile one. Its data follows.
struct [[gnu::packed]] TCG_PCR_EVENT {
    uint32_t PCRIndex;
    uint32_t EventType;
    uint8_t Digest[20];
    uint32_t EventSize;
};

struct [[gnu::packed]] AlgorithmSize {
    uint16_t algorithmId;
    uint16_t digestSize;
};

// That first event, which lists the log's digests.
struct [[gnu::packed]] HeaderEvent {
    TCG_PCR_EVENT event;
    char signature[16];
    uint8_t class_and_versions[8];
    uint32_t numberOfAlgorithms;
    AlgorithmSize digestSizes[];
};
static_assert(offsetof(HeaderEvent, numberOfAlgorithms) == 56);

// Every later event. The digests follow, each behind its 16-bit ID, then a 32-bit size and the
// data.
struct [[gnu::packed]] TCG_PCR_EVENT2 {
    uint32_t PCRIndex;
    uint32_t EventType;
    uint32_t DigestCount;
};

// Such events follow.
struct [[gnu::packed]] EFI_TCG2_FINAL_EVENTS_TABLE {
    uint64_t Version;
    uint64_t NumberOfEvents;
};

constexpr uint32_t EV_NO_ACTION = 3;

struct EventLog {
    EventLogFormat format;
    PhysicalAddress location;
    PhysicalAddress last_entry; // 0: the log is empty
};

template <typename T>
T take_field(uint32_t& address) {
    T field;
    memcpy(&field, pointer_to(address), sizeof field);
    address += uint32_t{sizeof field};
    return field;
}

const HeaderEvent& header_of(const EventLog& log) {
    return *pointer_to<HeaderEvent>(static_cast<uint32_t>(log.location));
}

bool is_valid(const HeaderEvent& header) {
    constexpr TCG_PCR_EVENT EXPECTED{0, EV_NO_ACTION, {}, 0};
    return memcmp(&header.event, &EXPECTED, offsetof(TCG_PCR_EVENT, EventSize)) == 0 &&
           memcmp(header.signature, "Spec ID Event03", sizeof header.signature) == 0 &&
           header.numberOfAlgorithms != 0;
}

const AlgorithmSize* find_algorithm(const HeaderEvent& header, uint16_t id) {
    for (uint32_t index = 0; index < header.numberOfAlgorithms; ++index)
        if (header.digestSizes[index].algorithmId == id) return &header.digestSizes[index];
    return nullptr;
}

// 0 if the event cannot be sized.
uint64_t crypto_agile_event_size(const HeaderEvent& header, uint32_t start) {
    if (!is_valid(header)) return 0;

    uint32_t next = start;
    const auto event = take_field<TCG_PCR_EVENT2>(next);
    if (event.DigestCount != header.numberOfAlgorithms) return 0;

    for (uint32_t index = 0; index < event.DigestCount; ++index) {
        const AlgorithmSize* algorithm = find_algorithm(header, take_field<uint16_t>(next));
        if (algorithm == nullptr) return 0;
        next += algorithm->digestSize;
    }

    const auto data_size = take_field<uint32_t>(next);
    if (event.EventType == 0 && data_size == 0) return 0;
    return uint64_t{next - start} + data_size;
}

bool get_event_log(EFI_TCG2_PROTOCOL* tcg2, EventLogFormat format, EventLog& log) {
    log = {format, 0, 0};
    Boolean truncated = false;
    return !failed(tcg2->GetEventLog(tcg2, format, &log.location, &log.last_entry, &truncated)) &&
           log.location != 0;
}

// Up to the end of the last event. Returns false if no table could hold that.
bool measure_log(const EventLog& log, uint32_t& size) {
    size = 0;
    if (log.last_entry == 0) return true;

    const auto first = static_cast<uint32_t>(log.location);
    const auto last = static_cast<uint32_t>(log.last_entry);
    if (last < first) return false;

    const uint64_t last_size =
        log.format == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2
            ? crypto_agile_event_size(header_of(log), last)
            : uint64_t{sizeof(TCG_PCR_EVENT)} + pointer_to<TCG_PCR_EVENT>(last)->EventSize;
    const uint64_t total = last - first + last_size;
    size = static_cast<uint32_t>(total);
    return total <= UINT32_MAX - sizeof(MeasurementLogTable);
}

uint32_t measure_final_events(const EventLog& log) {
    if (log.format != EFI_TCG2_EVENT_LOG_FORMAT_TCG_2) return 0;
    const auto* table = static_cast<const EFI_TCG2_FINAL_EVENTS_TABLE*>(
        find_configuration_table(EFI_TCG2_FINAL_EVENTS_TABLE_GUID));
    if (table == nullptr) return 0;

    const uint32_t first = address_of(table + 1);
    uint32_t next = first;
    for (auto left = static_cast<int32_t>(table->NumberOfEvents); left > 0; --left) {
        const uint64_t size = crypto_agile_event_size(header_of(log), next);
        if (size == 0 || size > UINT32_MAX - next) break;
        next += static_cast<uint32_t>(size);
    }
    return next - first;
}

} // namespace

void install_measurement_log_table() {
    EFI_TCG2_PROTOCOL* tcg2 = nullptr;
    if (failed(locate_protocol(EFI_TCG2_PROTOCOL_GUID, tcg2))) return;

    EventLog log{};
    if (!get_event_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log) &&
        !get_event_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, log))
        return;

    uint32_t log_size = 0;
    if (!measure_log(log, log_size)) return;

    const uint32_t table_size = uint32_t{sizeof(MeasurementLogTable)} + log_size;
    MeasurementLogTable* table = nullptr;
    if (failed(allocate_pool(EfiLoaderData, table_size, table))) {
        print_stub_message(LEVEL_ERROR "ERROR: Unable to allocate memory for event log\n");
        return;
    }

    memset(table, 0, table_size);
    table->size = log_size;
    table->final_log_early_bytes = measure_final_events(log);
    table->version = static_cast<uint8_t>(log.format);
    memcpy(table->log, pointer_to(static_cast<uint32_t>(log.location)), log_size);

    if (failed(install_configuration_table(MEASUREMENT_LOG_TABLE_GUID, table))) free_pool(table);
}
