// The boot services for memory, handles and tables, and the runtime services.
#include "lib/address.h"
#include "tests/host/firmware/firmware.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace {

Status AllocatePages(AllocateType how, MemoryType type, uint32_t pages, PhysicalAddress* address) {
    std::ostringstream call;
    call << "AllocatePages " << pages << (how == AllocateAddress ? " at 0x" : " up to 0x")
         << std::hex << *address;
    return firmware().serve(call.str(), [&] {
        require(how == AllocateAddress || how == AllocateMaxAddress, "a claim without a limit");
        require(type == EfiLoaderData && pages != 0, "a claim of no pages, or of the wrong type");
        const uint64_t size = uint64_t{pages} * EFI_PAGE_SIZE;
        return how == AllocateAddress ? firmware().memory.claim_at(type, size, *address)
                                      : firmware().memory.claim_under(type, size, *address);
    });
}

Status FreePages(PhysicalAddress address, uint32_t pages) {
    const Status fault = firmware().note_call("FreePages " + firmware().memory.name_at(address));
    firmware().memory.free_pages(address, uint64_t{pages} * EFI_PAGE_SIZE);
    return fault;
}

Status AllocatePool(MemoryType type, uint32_t size, void** buffer) {
    const std::string call =
        "AllocatePool type " + std::to_string(type) + " size " + std::to_string(size);
    return firmware().serve(call, [&] {
        *buffer = firmware().memory.allocate_pool(type, size);
        return *buffer != nullptr ? Status::success : Status::out_of_resources;
    });
}

Status FreePool(void* buffer) {
    const std::string name = firmware().memory.name_at(address_of(buffer));
    const Status fault = firmware().note_call("FreePool " + name);
    for (const ConfigurationTableEntry& entry : firmware().table_entries)
        require(entry.VendorTable != buffer, "FreePool of a table that is still installed");
    firmware().memory.free_pool(buffer);
    return fault;
}

// What lies behind a descriptor's known fields differs from one map to the next.
Bytes descriptor_padding() {
    return Bytes(firmware().machine.descriptor_size - sizeof(MemoryDescriptor),
                 static_cast<uint8_t>(firmware().memory.map_key));
}

Status GetMemoryMap(uint32_t* size, MemoryDescriptor* buffer, uint32_t* key, uint32_t* stride,
                    uint32_t* version) {
    return firmware().serve("GetMemoryMap", [&] {
        const MemoryMap map = firmware().memory.map();
        firmware().memory.rename(buffer, "map");
        memset(buffer, DIRT, *size);
        *stride = firmware().machine.descriptor_size;
        if (!has_room(size, map.size() * *stride)) return Status::buffer_too_small;

        const Bytes padding = descriptor_padding();
        for (auto* next = reinterpret_cast<uint8_t*>(buffer); const auto& descriptor : map) {
            memcpy(next, &descriptor, sizeof descriptor);
            next = std::copy(padding.begin(), padding.end(), next + sizeof descriptor);
        }
        *key = firmware().memory.map_key;
        *version = firmware().machine.descriptor_version;
        return Status::success;
    });
}

Status find_interface(Device& device, const std::string& protocol, void** interface) {
    if (!device.protocols.contains(protocol)) return Status::unsupported;
    *interface = device.protocols[protocol].get();
    return Status::success;
}

std::vector<Device*> devices_with(const std::string& protocol) {
    std::vector<Device*> found;
    for (Device& device : firmware().devices)
        if (device.protocols.contains(protocol)) found.push_back(&device);
    return found;
}

Status HandleProtocol(Handle handle, const Guid* guid, void** interface) {
    const std::string protocol = name_of(*guid);
    return firmware().serve("HandleProtocol " + protocol, [&] {
        return find_interface(*static_cast<Device*>(handle), protocol, interface);
    });
}

Status LocateProtocol(const Guid* guid, void* registration, void** interface) {
    require(registration == nullptr, "a registration that was never made");
    const std::string protocol = name_of(*guid);
    return firmware().serve("LocateProtocol " + protocol, [&] {
        const auto found = devices_with(protocol);
        return found.empty() ? Status::not_found : find_interface(*found[0], protocol, interface);
    });
}

Status LocateHandle(LocateSearchType type, const Guid* guid, void* /*key*/, uint32_t* size,
                    Handle* buffer) {
    require(type == ByProtocol, "a search that ignores its protocol");
    const std::string protocol = name_of(*guid);
    return firmware().serve("LocateHandle " + protocol, [&] {
        const auto found = devices_with(protocol);
        if (found.empty()) return Status::not_found;
        if (!has_room(size, found.size() * sizeof(Handle))) return Status::buffer_too_small;
        firmware().memory.rename(buffer, "handles");
        std::copy(found.begin(), found.end(), buffer);
        return Status::success;
    });
}

// The only device with a path is the one that offers the RAM disk.
Status LocateDevicePath(const Guid* guid, const DevicePathNode** path, Handle* device) {
    constexpr uint8_t RAMDISK_PATH[] = {0x04, 0x03, 0x14, 0x00, 0x27, 0xe4, 0x68, 0x55,
                                        0xfc, 0x68, 0x3d, 0x4f, 0xac, 0x74, 0xca, 0x55,
                                        0x52, 0x31, 0xcc, 0x68, 0x7f, 0xff, 0x04, 0x00};
    return firmware().serve("LocateDevicePath", [&] {
        const auto found = devices_with(name_of(*guid));
        if (found.empty() || memcmp(*path, RAMDISK_PATH, sizeof RAMDISK_PATH) != 0)
            return Status::not_found;
        *path += (*path)->Length / sizeof(DevicePathNode);
        *device = found[0];
        return Status::success;
    });
}

Status DisconnectController(Handle controller, Handle driver, Handle child) {
    require(driver == nullptr && child == nullptr, "only some of the drivers are disconnected");
    return firmware().note_call("DisconnectController " + static_cast<Device*>(controller)->name);
}

Status InstallConfigurationTable(const Guid* guid, void* table) {
    const Status fault =
        firmware().note_call((table != nullptr ? "Install " : "Withdraw ") + name_of(*guid));
    if (table == nullptr || !failed(fault)) firmware().set_table(*guid, table);
    return fault;
}

Status ExitBootServices(Handle image, uint32_t key) {
    const size_t attempt = firmware().exit_attempts++;
    return firmware().serve("ExitBootServices", [&] {
        Machine& machine = firmware().machine;
        require(image == firmware().image, "an exit in the name of another image");
        require(key == firmware().memory.map_key, "the stub has made its own map key stale");
        if (attempt < machine.late_regions.size())
            firmware().memory.add_regions(machine.late_regions[attempt]);
        if (key != firmware().memory.map_key) return Status::invalid_parameter;

        firmware().has_exited = true;
        machine.processor = machine.processor_after_exit.value_or(machine.processor);
        return Status::success;
    });
}

Status SetVirtualAddressMap(uint32_t size, uint32_t stride, uint32_t version,
                            MemoryDescriptor* map) {
    const Status fault = firmware().note_runtime_call("SetVirtualAddressMap");
    require(firmware().has_exited, "a virtual map while the boot services run");
    require(stride == firmware().machine.descriptor_size &&
                version == firmware().machine.descriptor_version,
            "a virtual map with descriptors of another kind");
    const Bytes padding = descriptor_padding();
    for (uint32_t offset = 0; offset < size; offset += stride)
        require(std::equal(padding.begin(), padding.end(),
                           reinterpret_cast<uint8_t*>(map + 1) + offset),
                "a descriptor that was not copied whole");
    if (!failed(fault)) firmware().virtual_map = read_descriptors(map, size, stride);
    return fault;
}

Status GetVariable(const char16_t* name, const Guid* vendor, uint32_t* attributes, uint32_t* size,
                   void* data) {
    const Status fault = firmware().note_runtime_call("GetVariable " + narrow(name));
    if (failed(fault)) return fault;

    const auto& variables = firmware().machine.variables;
    const bool is_owners = narrow(name).starts_with("Mok");
    if (!variables.contains(name) ||
        name_of(*vendor) != (is_owners ? "owner's variable" : "global variable"))
        return Status::not_found;

    const Variable& variable = variables.at(name);
    if (!has_room(size, variable.value.size())) return Status::buffer_too_small;
    memcpy(data, variable.value.data(), *size);
    if (attributes != nullptr) *attributes = variable.attributes;
    return Status::success;
}

} // namespace

void add_services(Firmware& firmware) {
    static BootServiceTable boot = {
        .AllocatePages = AllocatePages,
        .FreePages = FreePages,
        .GetMemoryMap = GetMemoryMap,
        .AllocatePool = AllocatePool,
        .FreePool = FreePool,
        .HandleProtocol = HandleProtocol,
        .LocateHandle = LocateHandle,
        .LocateDevicePath = LocateDevicePath,
        .InstallConfigurationTable = InstallConfigurationTable,
        .ExitBootServices = ExitBootServices,
        .DisconnectController = DisconnectController,
        .LocateProtocol = LocateProtocol,
    };
    static RuntimeServiceTable runtime = {
        .SetVirtualAddressMap = SetVirtualAddressMap,
        .GetVariable = GetVariable,
    };
    firmware.system_table->BootServices = &boot;
    firmware.system_table->RuntimeServices = &runtime;
}
