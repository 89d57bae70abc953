// A copy of the firmware's TPM event log, which would otherwise go with the boot services.
#pragma once

#include "uefi/firmware/types.h"

constexpr Guid MEASUREMENT_LOG_TABLE_GUID = make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa");

struct MeasurementLogTable {
    uint32_t size;                  // of the log
    uint32_t final_log_early_bytes; // how full the firmware's final-events table was at the copy
    uint8_t version;                // the log's format: 1 for TCG 1.2, 2 for crypto-agile
    uint8_t log[];
};
static_assert(offsetof(MeasurementLogTable, log) == 9 && sizeof(MeasurementLogTable) == 12);

void install_measurement_log_table();
