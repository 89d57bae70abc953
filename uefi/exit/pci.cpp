#include "uefi/exit/pci.h"

#include "uefi/console/console.h"
#include "uefi/firmware/devices.h"
#include "uefi/firmware/system_table.h"

#include <span>

namespace {

// Words of the configuration space
constexpr uint32_t COMMAND_OFFSET = 0x04;
constexpr uint32_t CLASS_OFFSET = 0x0a;

constexpr uint16_t BUS_MASTER_ENABLE = 1 << 2;
constexpr uint16_t CLASS_VGA_CONTROLLER = 0x0300;
constexpr uint16_t CLASS_PCI_BRIDGE = 0x0604;

EFI_PCI_IO_PROTOCOL* find_function(Handle handle) {
    EFI_PCI_IO_PROTOCOL* pci = nullptr;
    ignore(handle_protocol(handle, EFI_PCI_IO_PROTOCOL_GUID, pci));
    return pci;
}

bool read_word(EFI_PCI_IO_PROTOCOL* pci, uint32_t offset, uint16_t& word) {
    return !failed(pci->Pci.Read(pci, EfiPciIoWidthUint16, offset, 1, &word));
}

// A driver should stop its device before the bridge cuts it off. Bus 0 is behind no bridge, and a
// VGA controller keeps its driver so that the frame buffer stays.
void disconnect_driver(Handle handle) {
    EFI_PCI_IO_PROTOCOL* pci = find_function(handle);
    if (pci == nullptr) return;

    uint32_t segment = 0;
    uint32_t bus = 0;
    uint32_t device = 0;
    uint32_t function = 0;
    if (failed(pci->GetLocation(pci, &segment, &bus, &device, &function)) || bus == 0) return;

    uint16_t device_class = 0;
    if (read_word(pci, CLASS_OFFSET, device_class) && device_class != CLASS_VGA_CONTROLLER)
        ignore(boot_services().DisconnectController(handle, nullptr, nullptr));
}

void stop_bridge(Handle handle) {
    EFI_PCI_IO_PROTOCOL* pci = find_function(handle);
    if (pci == nullptr) return;

    uint16_t device_class = 0;
    if (!read_word(pci, CLASS_OFFSET, device_class) || device_class != CLASS_PCI_BRIDGE) return;

    uint16_t command = 0;
    if (!read_word(pci, COMMAND_OFFSET, command) || (command & BUS_MASTER_ENABLE) == 0) return;

    command ^= BUS_MASTER_ENABLE;
    if (failed(pci->Pci.Write(pci, EfiPciIoWidthUint16, COMMAND_OFFSET, 1, &command)))
        print_stub_message(LEVEL_ERROR "ERROR: Failed to disable PCI busmastering\n");
}

void report_missing_handles() {
    print_stub_message(LEVEL_ERROR "ERROR: Failed to locate PCI I/O handles'\n");
}

void quiesce_with_buffer(Handle* buffer, uint32_t size) {
    if (failed(locate_handles(EFI_PCI_IO_PROTOCOL_GUID, size, buffer)))
        return report_missing_handles();

    const std::span handles(buffer, size / sizeof(Handle));
    for (Handle handle : handles)
        disconnect_driver(handle);
    for (Handle handle : handles)
        stop_bridge(handle);
}

} // namespace

void quiesce_pci_dma() {
    uint32_t size = 0;
    const Status status = locate_handles(EFI_PCI_IO_PROTOCOL_GUID, size, nullptr);
    if (status == Status::success || status == Status::not_found) return;
    if (status != Status::buffer_too_small) return report_missing_handles();

    Handle* buffer = nullptr;
    if (failed(allocate_pool(EfiLoaderData, size, buffer))) {
        print_stub_message(LEVEL_ERROR "ERROR: Failed to allocate memory for 'pci_handle'\n");
        return;
    }
    quiesce_with_buffer(buffer, size);
    free_pool(buffer);
}
