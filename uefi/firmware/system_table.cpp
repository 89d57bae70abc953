#include "uefi/firmware/system_table.h"

#include <string.h>

[[gnu::used]] SystemTable* firmware_system_table = nullptr;

void* find_configuration_table(Guid guid) {
    for (uint32_t index = 0; index < firmware_system_table->NumberOfTableEntries; ++index) {
        const ConfigurationTableEntry& entry = firmware_system_table->ConfigurationTable[index];
        if (memcmp(&entry.VendorGuid, &guid, sizeof guid) == 0) return entry.VendorTable;
    }
    return nullptr;
}

Status install_configuration_table(const Guid& guid, void* table) {
    return boot_services().InstallConfigurationTable(&guid, table);
}

void withdraw_configuration_table(const Guid& guid, void* table) {
    ignore(install_configuration_table(guid, nullptr));
    free_pool(table);
}

Status locate_handles(const Guid& protocol, uint32_t& size, Handle* buffer) {
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size, buffer);
}

void free_pool(void* buffer) {
    ignore(boot_services().FreePool(buffer));
}
