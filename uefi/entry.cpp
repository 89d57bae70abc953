// The UEFI boot flow. It reads from the bottom: uefi_boot_entry, then prepare_and_exit with the
// order of the steps, then the steps that take more than one call.
#include "uefi/entry.h"

#include "lib/address.h"
#include "lib/stack_guard.h"
#include "uefi/console/console.h"
#include "uefi/exit/exit.h"
#include "uefi/exit/runtime_map.h"
#include "uefi/firmware/devices.h"
#include "uefi/firmware/system_table.h"
#include "uefi/load/files.h"
#include "uefi/load/firmware_tree.h"
#include "uefi/load/placement.h"
#include "uefi/load/ramdisk.h"
#include "uefi/load/secure_boot.h"
#include "uefi/options/command_line.h"
#include "uefi/options/options.h"
#include "uefi/tables/display.h"
#include "uefi/tables/entropy.h"
#include "uefi/tables/measurement_log.h"
#include "uefi/tables/processor_snapshot.h"
#include "uefi/tables/reserved_ranges.h"
#include "wrapper/uefi_handoff.h"

#include <algorithm>

#include <libfdt.h>

namespace {

// The RAM disk stays within the memory that a kernel maps early.
constexpr uint32_t INITRD_ADDRESS_WINDOW = 0x2000'0000;
constexpr uint32_t INITRD_WINDOW_ALIGN = 0x40'0000;

struct Range {
    uint32_t address;
    uint32_t size;
};

// What passes from step to step. Whatever is still 0 is not held.
struct Boot {
    EFI_LOADED_IMAGE_PROTOCOL* loaded_image;
    char* command_line;
    DisplayInfo* display;
    uint32_t destination;
    Range reservation;
    Range tree_files;
    Range ramdisk;
    uint32_t kernel_tree;
};

Status read_options(Handle image, Boot& boot) {
    Status status = handle_protocol(image, EFI_LOADED_IMAGE_PROTOCOL_GUID, boot.loaded_image);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to get loaded image protocol\n");

    int32_t length = 0;
    boot.command_line = convert_load_options_to_command_line(*boot.loaded_image, length);
    if (boot.command_line == nullptr)
        return report_failure(Status::out_of_resources, LEVEL_ERROR
                              "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n");

    status = apply_command_line_options(boot.command_line);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to parse options\n");
    return Status::success;
}

DisplayInfo* set_up_graphics() {
    const Guid& protocol = EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID;
    uint32_t handles_size = 0;
    if (locate_handles(protocol, handles_size, nullptr) != Status::buffer_too_small) return nullptr;

    DisplayInfo* display = create_display_info_table();
    if (display != nullptr && failed(configure_graphics_output(*display, protocol, handles_size))) {
        remove_display_info_table(display);
        return nullptr;
    }
    return display;
}

// No signature covers a tree from a file, so it is taken only with Secure Boot known to be off.
Status load_tree_files(Boot& boot) {
    if (query_secure_boot_mode() == SECURE_BOOT_DISABLED) {
        constexpr char16_t OPTION[] = {'d', 't', 'b', '='};
        return load_files_named_by_option(*boot.loaded_image, OPTION, sizeof OPTION, UINT32_MAX,
                                          UINT32_MAX, &boot.tree_files.address,
                                          &boot.tree_files.size);
    }
    if (strstr(boot.command_line, "dtb=") != nullptr)
        print_stub_message(LEVEL_ERROR "ERROR: Ignoring DTB from command line.\n");
    return Status::success;
}

Range choose_source_tree(Range tree_files) {
    if (tree_files.address != 0) {
        print_stub_message(LEVEL_INFO "Using DTB from command line\n");
        return tree_files;
    }
    uint32_t size = 0;
    if (const void* tree = find_firmware_device_tree(size); tree != nullptr) {
        print_stub_message(LEVEL_INFO "Using DTB from configuration table\n");
        return {address_of(tree), size};
    }
    print_stub_message(LEVEL_INFO "Generating empty DTB\n");
    return {};
}

void load_ramdisk(Boot& boot) {
    const uint32_t base = round_down(boot.destination, INITRD_WINDOW_ALIGN);
    const uint32_t highest = base + std::min(INITRD_ADDRESS_WINDOW, UINT32_MAX - base);
    if (failed(fetch_ramdisk_via_vendor_path(&boot.ramdisk.address, &boot.ramdisk.size, highest)))
        print_stub_message(LEVEL_ERROR "ERROR: Failed to load initrd!\n");
}

void read_firmware_properties() {
    // Firmware that splits its runtime images into code and data needs the parts kept together.
    const auto* properties =
        static_cast<EFI_PROPERTIES_TABLE*>(find_configuration_table(EFI_PROPERTIES_TABLE_GUID));
    identity_runtime_mapping =
        properties != nullptr &&
        (properties->MemoryProtectionAttribute & EFI_PROPERTIES_NON_EXECUTABLE_PE_DATA) != 0;

    const auto* runtime = static_cast<EFI_RT_PROPERTIES_TABLE*>(
        find_configuration_table(EFI_RT_PROPERTIES_TABLE_GUID));
    if (runtime != nullptr &&
        (runtime->RuntimeServicesSupported & EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP) == 0)
        skip_virtual_address_map = true;
}

Status prepare_and_exit(Handle image, Boot& boot) {
    Status status = check_cpu_and_take_snapshot();
    if (failed(status)) return status;

    status = read_options(image, boot);
    if (failed(status)) return status;

    print_stub_message(LEVEL_INFO "Booting Varnox Kernel...\n");
    boot.display = set_up_graphics();

    status = place_kernel_image(boot.destination, boot.reservation.address, boot.reservation.size);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to relocate kernel\n");

    install_measurement_log_table();

    status = load_tree_files(boot);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to load device tree!\n");
    const Range source = choose_source_tree(boot.tree_files);

    if (!skip_initrd) load_ramdisk(boot);
    ignore(install_boot_entropy_table());
    read_firmware_properties();
    install_reserved_ranges_table();

    status = build_device_tree_and_exit_boot_services(image, boot.kernel_tree, boot.ramdisk.address,
                                                      boot.ramdisk.size, boot.command_line,
                                                      pointer_to(source.address), source.size);
    if (failed(status))
        return report_failure(status,
                              LEVEL_ERROR "ERROR: Failed to update FDT and exit boot services\n");
    return Status::success;
}

// The other tables that were installed on the way stay.
void release(const Boot& boot) {
    free_pages_of_size(boot.ramdisk.size, boot.ramdisk.address);
    free_pages_of_size(boot.tree_files.size, boot.tree_files.address);
    free_pages_of_size(boot.reservation.size, boot.reservation.address);
    remove_display_info_table(boot.display);
    if (boot.command_line != nullptr) free_pool(boot.command_line);
}

} // namespace

[[gnu::used]] Status uefi_boot_entry(Handle image, SystemTable* system_table) {
    firmware_system_table = system_table;
    if (system_table->Hdr.Signature != EFI_SYSTEM_TABLE_SIGNATURE) return Status::invalid_parameter;
    bind_stack_guard();

    Boot boot{};
    const Status status = prepare_and_exit(image, boot);
    if (failed(status)) {
        release(boot);
        return status;
    }

    complete_processor_snapshot();
    const void* tree = pointer_to(boot.kernel_tree);
    uefi_stub_handoff(boot.destination, tree, fdt_totalsize(tree));
}
