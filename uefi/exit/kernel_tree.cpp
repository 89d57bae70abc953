#include "uefi/exit/kernel_tree.h"

#include "lib/address.h"
#include "lib/device_tree.h"
#include "uefi/console/console.h"
#include "uefi/firmware/system_table.h"

#include <libfdt.h>

namespace {

constexpr char MAP_START[] = "varnox,uefi-mmap-start";
constexpr char MAP_SIZE[] = "varnox,uefi-mmap-size";
constexpr char MAP_DESCRIPTOR_SIZE[] = "varnox,uefi-mmap-desc-size";
constexpr char MAP_DESCRIPTOR_VERSION[] = "varnox,uefi-mmap-desc-ver";

constexpr int ROOT_NODE = 0;

bool copy_tree(void* tree, const void* source, uint32_t source_size) {
    if (fdt_check_header(source) != 0) {
        print_stub_message(LEVEL_ERROR "ERROR: Device Tree header not valid!\n");
        return false;
    }
    if (source_size != 0 && source_size < fdt_totalsize(source)) {
        print_stub_message(LEVEL_ERROR "ERROR: Truncated device tree! foo!\n");
        return false;
    }
    return fdt_totalsize(source) <= NEW_DEVICE_TREE_SIZE && is_safe_to_copy(source) &&
           fdt_open_into(source, tree, NEW_DEVICE_TREE_SIZE) == 0;
}

bool create_empty_tree(void* tree) {
    if (fdt_create_empty_tree(tree, NEW_DEVICE_TREE_SIZE) != 0) return false;

    const int root = fdt_path_offset(tree, "/");
    fdt_setprop_u32(tree, root, "#address-cells", 2);
    fdt_setprop_u32(tree, root, "#size-cells", 2);
    return true;
}

// Under UEFI the memory map says what is reserved.
void remove_reservations(void* tree) {
    for (int index = fdt_num_mem_rsv(tree) - 1; index >= 0; --index)
        fdt_del_mem_rsv(tree, index);
}

bool write_command_line(void* tree, int chosen, const char* line) {
    if (line == nullptr || *line == '\0') return true;
    return fdt_setprop(tree, chosen, "bootargs", line, static_cast<int>(strlen(line) + 1)) == 0;
}

bool write_ramdisk(void* tree, int chosen, uint64_t address, uint64_t size) {
    if (size == 0) return true;
    return fdt_setprop_u64(tree, chosen, "varnox,initrd-start", address) == 0 &&
           fdt_setprop_u64(tree, chosen, "varnox,initrd-end", address + size) == 0;
}

bool write_firmware_properties(void* tree, int chosen) {
    const uint32_t system_table = address_of(firmware_system_table);
    return fdt_setprop_u64(tree, chosen, "varnox,uefi-system-table", system_table) == 0 &&
           fdt_setprop_u64(tree, chosen, MAP_START, UINT64_MAX) == 0 &&
           fdt_setprop_u32(tree, chosen, MAP_SIZE, UINT32_MAX) == 0 &&
           fdt_setprop_u32(tree, chosen, MAP_DESCRIPTOR_SIZE, UINT32_MAX) == 0 &&
           fdt_setprop_u32(tree, chosen, MAP_DESCRIPTOR_VERSION, UINT32_MAX) == 0;
}

bool write_chosen(void* tree, const KernelTreeContents& contents) {
    int chosen = fdt_subnode_offset(tree, ROOT_NODE, "chosen");
    if (chosen < 0) chosen = fdt_add_subnode(tree, ROOT_NODE, "chosen");
    return chosen >= 0 && write_command_line(tree, chosen, contents.command_line) &&
           write_ramdisk(tree, chosen, contents.initrd_address, contents.initrd_size) &&
           write_firmware_properties(tree, chosen);
}

} // namespace

bool build_kernel_tree(void* tree, const KernelTreeContents& contents) {
    const bool opened = contents.source != nullptr
                            ? copy_tree(tree, contents.source, contents.source_size)
                            : create_empty_tree(tree);
    if (!opened) return false;

    remove_reservations(tree);
    if (!write_chosen(tree, contents)) return false;

    fdt_pack(tree);
    return true;
}

bool write_memory_map_properties(void* tree, const MemoryMapSlots& slots) {
    const int chosen = fdt_path_offset(tree, "/chosen");
    return chosen >= 0 &&
           fdt_setprop_inplace_u64(tree, chosen, MAP_START, address_of(*slots.map)) == 0 &&
           fdt_setprop_inplace_u32(tree, chosen, MAP_SIZE, *slots.map_size) == 0 &&
           fdt_setprop_inplace_u32(tree, chosen, MAP_DESCRIPTOR_SIZE, *slots.descriptor_size) ==
               0 &&
           fdt_setprop_inplace_u32(tree, chosen, MAP_DESCRIPTOR_VERSION,
                                   *slots.descriptor_version) == 0;
}
