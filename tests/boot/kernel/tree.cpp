/*
 * Looks up properties with libfdt, to report on the tree and to give the UEFI checks their
 * numbers. inspect_tree checks alignment and magic, so it has to run before the other lookups.
 */
#include "tests/boot/kernel/tree.h"

#include "lib/address.h"
#include "tests/boot/kernel/report.h"

#include <libfdt.h>

namespace {

void report_text(const void* tree, const char* path, const char* name) {
    int size = 0;
    const auto* text =
        static_cast<const char*>(fdt_getprop(tree, fdt_path_offset(tree, path), name, &size));
    // A missing path ends here as well, because its negative offset makes fdt_getprop return null.
    if (text == nullptr) return;
    require(size > 0 && text[size - 1] == '\0', "a text property ends with a NUL");
    report(name, text);
}

const fdt32_t* find_chosen(const void* tree, const char* name, int* size) {
    return static_cast<const fdt32_t*>(
        fdt_getprop(tree, fdt_path_offset(tree, "/chosen"), name, size));
}

} // namespace

void inspect_tree(const void* tree) {
    require(address_of(tree) % 8 == 0 && fdt_magic(tree) == FDT_MAGIC, "r2 is a device tree");
    report("tree", fdt_totalsize(tree), " bytes");
    report_text(tree, "/", "test-label");
    report_text(tree, "/chosen", "bootargs");
}

bool has_chosen(const void* tree, const char* name) {
    return find_chosen(tree, name, nullptr) != nullptr;
}

uint32_t chosen_number(const void* tree, const char* name, int cells) {
    int size = 0;
    const fdt32_t* value = find_chosen(tree, name, &size);
    // The width is checked before the cells are read. Cells are big-endian, the high one first: 0
    // and 0x48000000 give 0x48000000, while a nonzero high cell fails.
    if (value == nullptr || size != 4 * cells || (cells == 2 && value[0] != 0)) {
        report("bad property", name);
        fail("\"/chosen\" has its numbers, each of the right width");
    }
    return fdt32_to_cpu(value[cells - 1]);
}
