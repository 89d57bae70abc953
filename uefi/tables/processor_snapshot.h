// Tells the kernel in which state the firmware started us, and in which it let us go.
#pragma once

#include "uefi/firmware/types.h"

// A mode is the whole CPSR. A control value is HSCTLR in HYP mode, else SCTLR.
struct ProcessorSnapshot {
    uint32_t mode_at_entry;
    uint32_t control_at_entry;
    uint32_t mode_at_handoff;
    uint32_t control_at_handoff;
};

extern Guid PROCESSOR_SNAPSHOT_TABLE_GUID;
extern ProcessorSnapshot* processor_snapshot;

// Installs the snapshot's first half, and refuses a processor that the kernel cannot run on.
Status check_cpu_and_take_snapshot();

// Fills in the second half, without a firmware call.
void complete_processor_snapshot();
