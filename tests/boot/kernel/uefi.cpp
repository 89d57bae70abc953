/*
 * Checks what a UEFI boot leaves behind, step by step. The memory map comes first, because later
 * steps ask it for the type of a range or translate the firmware's virtual addresses through it.
 * Addresses from the tree are used as physical ones, while pointers inside the system table have
 * been converted. A broken rule ends the run, so a step may rely on those before it.
 */
#include "tests/boot/kernel/uefi.h"

#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/tree.h"
#include "tests/boot/protocol.h"

#include <libfdt.h>

namespace {

bool has_signature(uint32_t table, const char* signature) {
    return memcmp(pointer_to(table), signature, 8) == 0;
}

void check_tree(const MemoryMap& map, const void* tree) {
    require(fdt_check_full(tree, fdt_totalsize(tree)) == 0, "the tree is well formed");
    // With the strings block last, its end equals the total size just when no slack is left.
    require(fdt_totalsize(tree) == fdt_off_dt_strings(tree) + fdt_size_dt_strings(tree),
            "the tree is packed");
    require(fdt_num_mem_rsv(tree) == 0, "the tree reserves no memory");
    require(has_type(map, address_of(tree), fdt_totalsize(tree), RegionType::loader_data),
            "the tree lies in loader data");
}

void inspect_reservation(const MemoryMap& map, uint32_t kernel_address) {
    // A kernel at 0x40208000 gives the range from 0x40203000 to 0x42203000.
    const uint32_t start = kernel_address - 0x5000;
    const uint32_t size = 32 << 20;
    require(has_type(map, start, size, RegionType::loader_data),
            "32 MiB around the kernel are loader data");
    report("reservation", Hex{start}, " to ", Hex{start + size});
}

void inspect_ram_disk(const MemoryMap& map, const void* tree) {
    // With just one of the two present this goes on, and chosen_number fails on the other.
    if (!has_chosen(tree, "varnox,initrd-start") && !has_chosen(tree, "varnox,initrd-end")) return;
    const uint32_t start = chosen_number(tree, "varnox,initrd-start", 2);
    const uint32_t size = chosen_number(tree, "varnox,initrd-end", 2) - start;
    require(has_type(map, start, size, RegionType::loader_data),
            "the RAM disk lies in loader data");
    report("RAM disk", size, " bytes, checksum ", Hex{checksum(bytes_at(start, size))});
}

// SetVirtualAddressMap converts the system table's pointers, so following one through the map shows
// that the firmware and the kernel were told the same addresses.
void check_system_table(const MemoryMap& map, uint32_t table) {
    require(has_signature(table, "IBI SYST"), "\"/chosen\" leads to the system table");
    // ExitBootServices clears this pointer in the system table.
    require(read(table + 60) == 0, "the boot services have ended");
    require(has_signature(physical_address(map, read(table + 56)), "RUNTSERV"),
            "the runtime services lie where the map says");
}

} // namespace

void inspect_uefi_boot(const void* tree, uint32_t kernel_address) {
    const MemoryMap map = inspect_memory_map(tree);
    check_tree(map, tree);
    inspect_reservation(map, kernel_address);
    inspect_ram_disk(map, tree);

    const uint32_t system_table = chosen_number(tree, "varnox,uefi-system-table", 2);
    check_system_table(map, system_table);
    inspect_configuration_tables(map, system_table);
    inspect_pci_bridge(tree);
}
