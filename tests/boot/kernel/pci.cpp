// The first PCI-to-PCI bridge on bus 0, read straight from configuration space.
#include "lib/address.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/uefi.h"

#include <libfdt.h>

namespace {

constexpr uint32_t DEVICES_ON_A_BUS = 32;
constexpr uint32_t DEVICE_STRIDE = 0x8000;
constexpr uint32_t COMMAND_OFFSET = 0x04;
constexpr uint32_t CLASS_OFFSET = 0x0a;
constexpr uint32_t CLASS_PCI_BRIDGE = 0x0604;

// A volatile 16-bit load, which keeps the compiler from dropping or merging accesses to device
// registers.
uint32_t read_configuration(uint32_t address) {
    return *pointer_to<const volatile uint16_t>(address);
}

} // namespace

void inspect_pci_bridge(const void* tree) {
    const int host = fdt_node_offset_by_compatible(tree, -1, "pci-host-ecam-generic");
    const auto* reg = static_cast<const fdt32_t*>(fdt_getprop(tree, host, "reg", nullptr));
    // A missing host bridge gives a negative offset, for which fdt_getprop returns null, so this
    // test covers that case too.
    if (reg == nullptr || reg[0] != 0) return; // none, or out of reach above 4 GiB

    for (uint32_t number = 0; number < DEVICES_ON_A_BUS; ++number) {
        // Function 0 of device 3, for instance, lies 0x18000 from the base. The scan stops at the
        // first bridge and reports nothing if there is none.
        const uint32_t device = fdt32_to_cpu(reg[1]) + number * DEVICE_STRIDE;
        if (read_configuration(device + CLASS_OFFSET) == CLASS_PCI_BRIDGE)
            return report("bridge command", Hex{read_configuration(device + COMMAND_OFFSET)});
    }
}
