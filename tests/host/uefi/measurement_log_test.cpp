#include "uefi/tables/measurement_log.h"

#include "tests/host/uefi/testing.h"

namespace {

constexpr EventLogFormat LEGACY{1}, AGILE{2};

// Of odd sizes, so that what follows them is not aligned.
const Bytes HEADER = header_event();
const Bytes EVENT = agile_event(5, noise(3));
const Bytes OLD_EVENT = legacy_event(5, noise(3));
const Bytes UNKNOWN_ALGORITHM = agile_event(5, noise(3), {SHA_1, SHA_384});

Bytes record(uint8_t version, const Bytes& log, size_t final_bytes = 0) {
    return le32(log.size()) + le32(final_bytes) + Bytes{version} + log + Bytes(3);
}

Bytes patched(Bytes bytes, size_t offset, const Bytes& patch) {
    std::copy(patch.begin(), patch.end(), &bytes.at(offset));
    return bytes;
}

Bytes installed_record(const std::map<EventLogFormat, TpmLog>& logs,
                       const std::vector<Table>& tables = {}) {
    const Firmware firmware({.tables = tables, .tpm_logs = logs});
    install_measurement_log_table();
    EXPECT_EQ(firmware.screen(), "");
    Bytes table = firmware.table("log");
    EXPECT_EQ(firmware.held(), table.empty() ? Names{} : Names{"log"});
    return table;
}

TEST(MeasurementLog, IsCopiedInTheBestFormat) {
    const TpmLog agile = log_of({HEADER, EVENT, EVENT});
    const TpmLog legacy = log_of({OLD_EVENT, OLD_EVENT});
    const TpmLog nowhere = {};
    const struct {
        const char* what;
        std::map<EventLogFormat, TpmLog> logs;
        Bytes record;
    } cases[] = {
        {"both", {{AGILE, agile}, {LEGACY, legacy}}, record(2, agile.events, EVENT.size())},
        {"the old one only", {{LEGACY, legacy}}, record(1, legacy.events)},
        {"an old one that looks new", {{LEGACY, log_of({HEADER})}}, record(1, HEADER)},
        {"the new one at 0", {{AGILE, nowhere}, {LEGACY, legacy}}, record(1, legacy.events)},
        {"both at 0", {{AGILE, nowhere}, {LEGACY, nowhere}}, {}},
        {"truncated", {{LEGACY, {OLD_EVENT, 0, true}}}, record(1, OLD_EVENT)},
        {"no last entry", {{AGILE, {HEADER, {}}}}, record(2, {}, EVENT.size())},
        {"none in the old one", {{LEGACY, {OLD_EVENT, {}}}}, record(1, {})},
        {"a last entry below the log", {{AGILE, {agile.events, -100}}}, {}},
        {"a record of 4 GiB", {{LEGACY, log_of({patched(OLD_EVENT, 28, le32(-44))})}}, {}},
        {"an old event that wraps", {{LEGACY, log_of({patched(OLD_EVENT, 28, le32(-1))})}}, {}},
        {"a new event that wraps", {{AGILE, log_of({HEADER, patched(EVENT, 68, le32(-1))})}}, {}},
    };
    for (const auto& [what, logs, expected] : cases)
        EXPECT_EQ(installed_record(logs, {final_events_table(1, EVENT)}), expected) << what;
}

TEST(MeasurementLog, LeavesOutALastEventThatCannotBeSized) {
    const struct {
        const char* what;
        Bytes header;
        Bytes last;
        bool is_copied = false;
    } cases[] = {
        {"digests in another order", HEADER, agile_event(5, {}, {SHA_256, SHA_1}), true},
        {"type 0 with data", HEADER, agile_event(0, {1}), true},
        {"type 0 without", HEADER, agile_event(0, {})},
        {"an unknown algorithm", HEADER, UNKNOWN_ALGORITHM},
        {"one from behind the list", patched(HEADER, 56, {1}), agile_event(5, {}, {SHA_256})},
        {"too few digests", HEADER, agile_event(5, {}, {SHA_1})},
        {"a header for PCR 1", patched(HEADER, 0, {1}), EVENT},
        {"a header of another type", patched(HEADER, 4, {4}), EVENT},
        {"a header with a digest", patched(HEADER, 27, {1}), EVENT},
        {"a signature without its end", patched(HEADER, 47, {'x'}), EVENT},
        {"no algorithms", patched(HEADER, 56, {0}), agile_event(5, {}, {})},
    };
    for (const auto& [what, header, last, is_copied] : cases)
        EXPECT_EQ(installed_record({{AGILE, log_of({header, last})}}),
                  record(2, is_copied ? header + last : header))
            << what;
}

TEST(MeasurementLog, CountsTheFinalEventsThatCanBeSized) {
    const struct {
        const char* what;
        uint64_t count;
        Bytes events;
        size_t counted;
    } cases[] = {
        {"as many as it says", 2, EVENT + EVENT + EVENT, 2},
        {"none", 0, EVENT, 0},
        {"a negative count", 0x8000'0001, EVENT, 0},
        {"the count's low half", 0x1'0000'0001, EVENT + EVENT, 1},
        {"up to a bad one", 0x7fff'ffff, EVENT + UNKNOWN_ALGORITHM + EVENT, 1},
        {"up to one that wraps", 3, EVENT + patched(EVENT, 68, le32(-100)), 1},
        {"up to one of 4 GiB", 2, EVENT + patched(EVENT, 68, le32(-1)), 1},
    };
    for (const auto& [what, count, events, counted] : cases)
        EXPECT_EQ(installed_record({{AGILE, log_of({HEADER, EVENT})}},
                                   {final_events_table(count, events)}),
                  record(2, HEADER + EVENT, counted * EVENT.size()))
            << what;
}

} // namespace
