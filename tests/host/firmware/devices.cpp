// Graphics adapters, PCI functions, the random-number generator and the TPM.
#include "lib/address.h"
#include "tests/host/firmware/firmware.h"

#include <cstring>
#include <numeric>

namespace {

struct GraphicsOutput : EFI_GRAPHICS_OUTPUT_PROTOCOL {
    Adapter* adapter;
    GraphicsOutputMode state;
};

void enter_mode(GraphicsOutput& output, uint32_t mode) {
    Adapter& adapter = *output.adapter;
    adapter.current_mode = mode;
    output.state = {static_cast<uint32_t>(adapter.modes.size()), mode, &adapter.modes.at(mode),
                    sizeof adapter.modes[0], adapter.frame_buffer};
    output.Mode = &output.state;
}

Status QueryMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode, uint32_t* size,
                 GraphicsModeInformation** info) {
    return firmware().serve("QueryMode " + std::to_string(mode), [&] {
        *size = sizeof **info;
        void* answer = firmware().memory.allocate_pool(MemoryType{4}, *size);
        firmware().memory.rename(answer, "mode");
        *info = new (answer) auto(static_cast<GraphicsOutput*>(self)->adapter->modes.at(mode));
        return Status::success;
    });
}

Status SetMode(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode) {
    return firmware().serve("SetMode " + std::to_string(mode), [&] {
        enter_mode(*static_cast<GraphicsOutput*>(self), mode);
        return Status::success;
    });
}

void add_adapter(Device& device, Adapter& adapter) {
    const GraphicsOutput output = {{.QueryMode = QueryMode, .SetMode = SetMode}, &adapter, {}};
    enter_mode(device.add("graphics", output), adapter.current_mode);
    if (adapter.shows_console) device.protocols["console"] = nullptr;
}

struct PciIo : EFI_PCI_IO_PROTOCOL {
    PciFunction* function;
};

PciFunction& function_of(EFI_PCI_IO_PROTOCOL* self) {
    return *static_cast<PciIo*>(self)->function;
}

uint16_t& word_at(PciFunction& function, PciIoWidth width, uint32_t offset, uint32_t count) {
    require(width == 1 && count == 1 && (offset == 0x04 || offset == 0x0a),
            "an access to neither the command word nor the class word");
    return offset == 0x04 ? function.command : function.device_class;
}

Status PciRead(EFI_PCI_IO_PROTOCOL* self, PciIoWidth width, uint32_t offset, uint32_t count,
               void* buffer) {
    return firmware().serve("Pci.Read " + function_of(self).name, [&] {
        *static_cast<uint16_t*>(buffer) = word_at(function_of(self), width, offset, count);
        return Status::success;
    });
}

Status PciWrite(EFI_PCI_IO_PROTOCOL* self, PciIoWidth width, uint32_t offset, uint32_t count,
                void* buffer) {
    return firmware().serve("Pci.Write " + function_of(self).name, [&] {
        word_at(function_of(self), width, offset, count) = *static_cast<uint16_t*>(buffer);
        return Status::success;
    });
}

Status GetLocation(EFI_PCI_IO_PROTOCOL* self, uint32_t* segment, uint32_t* bus, uint32_t* device,
                   uint32_t* function) {
    return firmware().serve("GetLocation " + function_of(self).name, [&] {
        *segment = 0;
        *bus = function_of(self).bus;
        *device = 3;
        *function = 0;
        return Status::success;
    });
}

void add_pci_function(Device& device, PciFunction& function) {
    device.name = function.name;
    device.add("pci", PciIo{{.Pci = {PciRead, PciWrite}, .GetLocation = GetLocation}, &function});
}

Status GetRNG(EFI_RNG_PROTOCOL* self, const Guid* algorithm, uint32_t size, uint8_t* bytes) {
    firmware().check_self(self, "rng");
    const std::string name = algorithm != nullptr ? name_of(*algorithm) : "default";
    return firmware().serve("GetRNG " + name, [&] {
        if (name == "raw" && firmware().machine.generator != Generator::raw)
            return Status::unsupported;
        std::iota(bytes, bytes + size, name == "raw" ? RAW_RANDOM : DEFAULT_RANDOM);
        return Status::success;
    });
}

Status GetEventLog(EFI_TCG2_PROTOCOL* self, EventLogFormat format, PhysicalAddress* location,
                   PhysicalAddress* last_entry, Boolean* truncated) {
    firmware().check_self(self, "tcg2");
    return firmware().serve("GetEventLog " + std::to_string(format), [&] {
        if (!firmware().machine.tpm_logs.contains(format)) return Status::invalid_parameter;
        const auto& [events, last, is_truncated] = firmware().machine.tpm_logs[format];
        *location =
            events.empty() ? 0 : address_of(firmware().memory.place(events.data(), events.size()));
        *last_entry = last ? *location + *last : 0;
        *truncated = is_truncated;
        return Status::success;
    });
}

} // namespace

void add_devices(Firmware& firmware) {
    Machine& machine = firmware.machine;
    for (Adapter& adapter : machine.adapters)
        add_adapter(firmware.devices.emplace_back(), adapter);
    for (PciFunction& function : machine.pci)
        add_pci_function(firmware.devices.emplace_back(), function);
    if (machine.generator != Generator::absent)
        firmware.devices.emplace_back().add("rng", EFI_RNG_PROTOCOL{.GetRNG = GetRNG});
    if (!machine.tpm_logs.empty())
        firmware.devices.emplace_back().add("tcg2", EFI_TCG2_PROTOCOL{.GetEventLog = GetEventLog});
}
