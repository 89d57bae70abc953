#include <cstdint>

// The firmware's entry point. It answers EFI_UNSUPPORTED.
extern "C" uint32_t uefi_boot_entry(void* /*image*/, void* /*system_table*/) {
    return 0x8000'0003;
}
