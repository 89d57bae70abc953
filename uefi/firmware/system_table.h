// The way to the firmware, and typed forms of the calls that several steps make.
#pragma once

#include "uefi/firmware/services.h"

extern SystemTable* firmware_system_table;

// A call takes less room than finding the variable by its distance each time.
[[gnu::noinline]] inline BootServiceTable& boot_services() {
    return *firmware_system_table->BootServices;
}

inline RuntimeServiceTable& runtime_services() {
    return *firmware_system_table->RuntimeServices;
}

// The first table with this GUID, or null.
void* find_configuration_table(Guid guid);

Status install_configuration_table(const Guid& guid, void* table);

// Takes a table of ours out of the system table again, and frees it.
void withdraw_configuration_table(const Guid& guid, void* table);

// With a size of 0 and no buffer, this asks for the size.
Status locate_handles(const Guid& protocol, uint32_t& size, Handle* buffer);

void free_pool(void* buffer);

// Firmware hands out untyped pointers. The result is stored on success only.
template <typename T, typename Service, typename... Arguments>
Status receive_pointer(T*& result, Service service, Arguments... arguments) {
    void* pointer = nullptr;
    const Status status = service(arguments..., &pointer);
    if (!failed(status)) result = static_cast<T*>(pointer);
    return status;
}

template <typename T>
Status allocate_pool(MemoryType type, uint32_t size, T*& buffer) {
    return receive_pointer(buffer, boot_services().AllocatePool, type, size);
}

template <typename T>
Status handle_protocol(Handle handle, const Guid& protocol, T*& interface) {
    return receive_pointer(interface, boot_services().HandleProtocol, handle, &protocol);
}

template <typename T>
Status locate_protocol(const Guid& protocol, T*& interface) {
    return receive_pointer(interface, boot_services().LocateProtocol, &protocol, nullptr);
}
