#include "uefi/load/secure_boot.h"

#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"

namespace {

constexpr Guid MOK_STATE_VENDOR_GUID = make_guid("605dab50-e046-4300-abb6-3dd810dd8b23");

Status read_byte_variable(const char16_t* name, const Guid& vendor, uint32_t* attributes,
                          uint8_t& value) {
    uint32_t size = sizeof value;
    return runtime_services().GetVariable(name, &vendor, attributes, &size, &value);
}

bool is_in_setup_mode() {
    uint8_t setup_mode = 0;
    ignore(read_byte_variable(u"SetupMode", EFI_GLOBAL_VARIABLE, nullptr, setup_mode));
    return setup_mode == 1;
}

// An earlier stage of this very boot says so in a volatile variable. One that survives a reset
// could have been left by anybody.
bool has_owner_waived_validation() {
    uint32_t attributes = 0;
    uint8_t state = 0;
    return !failed(
               read_byte_variable(u"MokSBStateRT", MOK_STATE_VENDOR_GUID, &attributes, state)) &&
           (attributes & EFI_VARIABLE_NON_VOLATILE) == 0 && state == 1;
}

} // namespace

SecureBootMode query_secure_boot_mode() {
    uint8_t secure_boot = 0;
    const Status status =
        read_byte_variable(u"SecureBoot", EFI_GLOBAL_VARIABLE, nullptr, secure_boot);
    if (status == Status::not_found) return SECURE_BOOT_DISABLED;
    if (failed(status)) {
        print_stub_message(LEVEL_ERROR "ERROR: Could not determine UEFI Secure Boot status.\n");
        return SECURE_BOOT_UNDETERMINED;
    }

    if (is_in_setup_mode() || secure_boot == 0 || has_owner_waived_validation())
        return SECURE_BOOT_DISABLED;

    print_stub_message(LEVEL_INFO "UEFI Secure Boot is enabled.\n");
    return SECURE_BOOT_ENABLED;
}
