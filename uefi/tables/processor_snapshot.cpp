#include "uefi/tables/processor_snapshot.h"

#include "lib/cpu.h"
#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"

[[gnu::used]] Guid PROCESSOR_SNAPSHOT_TABLE_GUID =
    make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2");
[[gnu::used]] ProcessorSnapshot* processor_snapshot = nullptr;

namespace {

bool is_hyp_mode(uint32_t cpsr) {
    return (cpsr & PSR_MODE) == MODE_HYP;
}

uint32_t read_control_register(uint32_t cpsr) {
    return is_hyp_mode(cpsr) ? read_hsctlr() : read_sctlr();
}

// The field is signed, so 7 is its highest value. From 5 on it has long descriptors.
bool has_large_physical_address_extension() {
    const uint32_t vmsa = read_id_mmfr0() & ID_MMFR0_VMSA;
    return vmsa >= 5 && vmsa <= 7;
}

} // namespace

Status check_cpu_and_take_snapshot() {
    const uint32_t cpsr = read_cpsr();
    const uint32_t control = read_control_register(cpsr);
    print_stub_message(LEVEL_INFO "Entering in %s mode with MMU %sabled\n",
                       is_hyp_mode(cpsr) ? "HYP" : "SVC", (control & SCTLR_M) != 0 ? "en" : "dis");

    Status status = allocate_pool(EfiLoaderData, sizeof(ProcessorSnapshot), processor_snapshot);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: allocate_pool() failed\n");
    processor_snapshot->mode_at_entry = cpsr;
    processor_snapshot->control_at_entry = control;

    status = install_configuration_table(PROCESSOR_SNAPSHOT_TABLE_GUID, processor_snapshot);
    if (failed(status)) {
        print_stub_message(LEVEL_ERROR "ERROR: install_configuration_table() failed\n");
        free_pool(processor_snapshot);
        return status;
    }

    if (!has_large_physical_address_extension()) {
        print_stub_message(LEVEL_ERROR "ERROR: This LPAE kernel is not supported by your CPU\n");
        withdraw_configuration_table(PROCESSOR_SNAPSHOT_TABLE_GUID, processor_snapshot);
        return Status::unsupported;
    }
    return Status::success;
}

void complete_processor_snapshot() {
    const uint32_t cpsr = read_cpsr();
    processor_snapshot->mode_at_handoff = cpsr;
    processor_snapshot->control_at_handoff = read_control_register(cpsr);
}
