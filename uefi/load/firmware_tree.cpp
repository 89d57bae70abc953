#include "uefi/load/firmware_tree.h"

#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"

#include <libfdt.h>

const void* find_firmware_device_tree(uint32_t& size) {
    const void* tree = find_configuration_table(EFI_DTB_TABLE_GUID);
    if (tree == nullptr) return nullptr;

    if (fdt_check_header(tree) != 0) {
        print_stub_message(LEVEL_ERROR
                           "ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\n");
        return nullptr;
    }
    size = fdt_totalsize(tree);
    return tree;
}
