// This runs before the global offset table is fixed up and the zero-initialised data is cleared, so
// it has no variables but its locals.
#include "wrapper/ram_base.h"

#include "lib/address.h"
#include "lib/device_tree.h"

#include <libfdt.h>

namespace {

constexpr uint32_t DEFAULT_CELL_COUNT = 1;
constexpr uint32_t RAM_BASE_ALIGN = 0x200000;
constexpr uint32_t HIGHEST_RAM_BASE = round_down(UINT32_MAX, RAM_BASE_ALIGN);

struct Cells {
    const fdt32_t* next;
    uint32_t count;
};

// The alignment comes first: libfdt's own way of rejecting it needs more than ARMv4.
bool is_device_tree(const void* tree) {
    return tree != nullptr && address_of(tree) % 8 == 0 && fdt_magic(tree) == FDT_MAGIC;
}

Cells read_cells(const void* tree, int node, const char* name) {
    int length = 0;
    const auto* value = static_cast<const fdt32_t*>(fdt_getprop(tree, node, name, &length));
    if (value == nullptr || length < 0) return {};
    return {value, static_cast<uint32_t>(length) / uint32_t{sizeof(fdt32_t)}};
}

uint64_t take_number(Cells& cells, uint32_t cell_count) {
    uint64_t number = 0;
    for (; cell_count != 0; --cell_count, --cells.count)
        number = number << 32 | fdt32_ld(cells.next++);
    return number;
}

uint32_t read_root_cells(const void* tree, const char* name) {
    const int root = fdt_path_offset(tree, "/");
    if (root < 0) return DEFAULT_CELL_COUNT;

    const Cells cells = read_cells(tree, root, name);
    return cells.count == 0 ? DEFAULT_CELL_COUNT : fdt32_ld(cells.next);
}

bool is_readable_cell_count(uint32_t count) {
    return count == 1 || count == 2;
}

// A damaged tree can end in the middle of the value.
bool is_memory_node(const void* tree, int node) {
    const auto* type = static_cast<const char*>(fdt_getprop(tree, node, "device_type", nullptr));
    return type != nullptr &&
           address_of(type) - address_of(tree) + sizeof "memory" <= fdt_totalsize(tree) &&
           strcmp(type, "memory") == 0;
}

Cells read_bank_list(const void* tree, int node) {
    if (!is_memory_node(tree, node)) return {};

    const Cells usable = read_cells(tree, node, "varnox,usable-memory");
    return usable.next != nullptr ? usable : read_cells(tree, node, "reg");
}

} // namespace

uint32_t validate_ram_base(uint32_t guess, const void* tree) {
    if (!is_device_tree(tree) || !is_safe_to_search(tree)) return guess;

    const uint32_t address_cells = read_root_cells(tree, "#address-cells");
    const uint32_t size_cells = read_root_cells(tree, "#size-cells");
    if (!is_readable_cell_count(address_cells) || !is_readable_cell_count(size_cells)) return guess;

    uint32_t lowest = UINT32_MAX;
    for (int node = fdt_next_node(tree, -1, nullptr); node >= 0;
         node = fdt_next_node(tree, node, nullptr)) {
        Cells banks = read_bank_list(tree, node);
        while (banks.count >= address_cells + size_cells) {
            const uint64_t base = take_number(banks, address_cells);
            const uint64_t size = take_number(banks, size_cells);
            if (size == 0) continue;
            if (base <= guess && guess - base < size) return guess;
            if (base < lowest) lowest = static_cast<uint32_t>(base);
        }
    }
    return lowest <= HIGHEST_RAM_BASE ? round_up(lowest, RAM_BASE_ALIGN) : guess;
}
