// This also stands in for the processor and the wrapper.
#include "tests/host/firmware/boot.h"

#include "lib/address.h"
#include "lib/cpu.h"
#include "lib/stack_guard.h"
#include "uefi/entry.h"
#include "uefi/firmware/system_table.h"
#include "wrapper/uefi_handoff.h"

#include <cstring>

#include <libfdt.h>

namespace {

struct Handoff {
    uint32_t destination;
    const uint8_t* tree;
    uint32_t tree_size;
};

bool holds(const Ledger& ledger, uint64_t address, uint64_t size) {
    return ledger.contains(address) && ledger.at(address).size == size;
}

MemoryMap read_final_map(Firmware& firmware, const Bytes& tree) {
    const auto start = static_cast<uint32_t>(chosen_number(tree, "varnox,uefi-mmap-start", 8));
    const auto size = static_cast<uint32_t>(chosen_number(tree, "varnox,uefi-mmap-size", 4));
    const uint32_t stride = firmware.machine.descriptor_size;
    if (!require(firmware.memory.name_at(start) == "map" &&
                     size == firmware.memory.map().size() * stride &&
                     chosen_number(tree, "varnox,uefi-mmap-desc-size", 4) == stride &&
                     chosen_number(tree, "varnox,uefi-mmap-desc-ver", 4) ==
                         firmware.machine.descriptor_version,
                 "the tree does not lead to the final memory map"))
        return {};
    return read_descriptors(pointer_to(start), size, stride);
}

Ending receive(Firmware& firmware, const Handoff& handoff) {
    const Ledger& pages = firmware.memory.pages;
    require(firmware.has_exited, "a hand-off while the boot services run");
    require(handoff.destination % (2 * MIB) == 0x8000 &&
                holds(pages, handoff.destination - 0x5000, 32 * MIB),
            "the kernel's destination is not reserved");
    require(holds(pages, address_of(handoff.tree), 2 * MIB) &&
                handoff.tree_size == fdt_totalsize(handoff.tree),
            "the kernel's tree is not what was claimed for it");

    const Bytes tree(handoff.tree, handoff.tree + handoff.tree_size);
    return {Status::success, handoff.destination, tree, read_final_map(firmware, tree)};
}

// Installed tables last beyond any ending, but for the display's after a failure.
void audit(const Firmware& firmware, const Ending& ending) {
    Names allowed = firmware.tables();
    allowed.insert("earlier seed");
    if (failed(ending.status)) {
        allowed.erase("display");
        if (firmware.exit_attempts != 0) allowed.insert("map"); // too late to free it
    } else {
        // The command line and the tree are what the firmware knows as a pool and as pages.
        allowed.insert({"pool", "pages", "map", "map", "reservation", "files"});
        if (property(ending.tree, "/chosen", "varnox,initrd-start")) allowed.insert("ramdisk");
    }
    for (const std::string& name : firmware.held())
        require(!allowed.extract(name).empty(), "leaked: " + name);
}

Ending run_stub(Firmware& firmware) try {
    const Status status = uefi_boot_entry(firmware.image, firmware.system_table);
    require(failed(status) && !firmware.has_exited, "a return that should have been a hand-off");
    return {.status = status};
} catch (const Handoff& handoff) {
    return receive(firmware, handoff);
}

} // namespace

Ending boot(Firmware& firmware) {
    firmware_system_table = nullptr;

    // Every way to libfdt leads past some firmware call, so none may come before the guard.
    firmware.awaits_stack_guard = true;
    Ending ending = run_stub(firmware);
    audit(firmware, ending);
    return ending;
}

std::optional<Bytes> property(const Bytes& tree, const char* path, const std::string& name) {
    if (tree.empty()) return std::nullopt;
    int size = 0;
    const auto* value = static_cast<const uint8_t*>(
        fdt_getprop(tree.data(), fdt_path_offset(tree.data(), path), name.c_str(), &size));
    if (value == nullptr) return std::nullopt;
    return Bytes(value, value + size);
}

uint64_t chosen_number(const Bytes& tree, const std::string& name, size_t size) {
    const Bytes value = property(tree, "/chosen", name).value_or(Bytes{});
    if (!require(value.size() == size, name + " is missing, or has the wrong size")) return 0;
    uint64_t number = 0;
    for (const uint8_t byte : value)
        number = number << 8 | byte;
    return number;
}

void bind_stack_guard() {
    firmware().awaits_stack_guard = false;
}

void uefi_stub_handoff(uint32_t destination, const void* tree, uint32_t tree_size) {
    throw Handoff{destination, static_cast<const uint8_t*>(tree), tree_size};
}

uint32_t read_cpsr() {
    return firmware().machine.processor.cpsr;
}

uint32_t read_sctlr() {
    return firmware().machine.processor.sctlr;
}

uint32_t read_hsctlr() {
    require((read_cpsr() & 0x1f) == 0x1a, "HSCTLR is undefined outside HYP mode");
    return firmware().machine.processor.hsctlr;
}

uint32_t read_id_mmfr0() {
    return firmware().machine.processor.id_mmfr0;
}
