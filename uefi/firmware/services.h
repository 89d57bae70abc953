// The system table and what hangs from it (UEFI, chapters 4, 7 and 8).
#pragma once

#include "uefi/firmware/protocols.h"

struct TableHeader {
    uint64_t Signature;
    uint32_t Revision;
    uint32_t HeaderSize;
    uint32_t CRC32;
    uint32_t Reserved;
};
ASSERT_SIZE(TableHeader, 24);

enum AllocateType : uint32_t {
    AllocateMaxAddress = 1,
    AllocateAddress = 2,
};

enum LocateSearchType : uint32_t {
    ByProtocol = 2,
};

enum TimerDelay : uint32_t {
    TimerRelative = 2,
};

constexpr uint32_t EVT_TIMER = 0x8000'0000;

struct BootServiceTable {
    TableHeader Hdr;
    Unused RaiseTPL, RestoreTPL;
    Status (*AllocatePages)(AllocateType type, MemoryType memory_type, uint32_t pages,
                            PhysicalAddress* memory);
    Status (*FreePages)(PhysicalAddress memory, uint32_t pages);
    Status (*GetMemoryMap)(uint32_t* map_size, MemoryDescriptor* map, uint32_t* map_key,
                           uint32_t* descriptor_size, uint32_t* descriptor_version);
    Status (*AllocatePool)(MemoryType memory_type, uint32_t size, void** buffer);
    Status (*FreePool)(void* buffer);
    Status (*CreateEvent)(uint32_t type, uint32_t notify_level, void (*notify)(Event, void*),
                          void* context, Event* event);
    Status (*SetTimer)(Event event, TimerDelay type, uint64_t time_in_100_ns);
    Status (*WaitForEvent)(uint32_t count, Event* events, uint32_t* index);
    Unused SignalEvent;
    Status (*CloseEvent)(Event event);
    Unused CheckEvent;
    Unused InstallProtocolInterface, ReinstallProtocolInterface, UninstallProtocolInterface;
    Status (*HandleProtocol)(Handle handle, const Guid* protocol, void** interface);
    Unused Reserved, RegisterProtocolNotify;
    Status (*LocateHandle)(LocateSearchType type, const Guid* protocol, void* search_key,
                           uint32_t* buffer_size, Handle* buffer);
    Status (*LocateDevicePath)(const Guid* protocol, const DevicePathNode** path, Handle* device);
    Status (*InstallConfigurationTable)(const Guid* guid, void* table);
    Unused LoadImage, StartImage, Exit, UnloadImage;
    Status (*ExitBootServices)(Handle image, uint32_t map_key);
    Unused GetNextMonotonicCount;
    Status (*Stall)(uint32_t microseconds);
    Unused SetWatchdogTimer, ConnectController;
    Status (*DisconnectController)(Handle controller, Handle driver_image, Handle child);
    Unused OpenProtocol, CloseProtocol, OpenProtocolInformation;
    Unused ProtocolsPerHandle, LocateHandleBuffer;
    Status (*LocateProtocol)(const Guid* protocol, void* registration, void** interface);
};
ASSERT_OFFSET(BootServiceTable, AllocatePages, 32);
ASSERT_OFFSET(BootServiceTable, CloseEvent, 68);
ASSERT_OFFSET(BootServiceTable, HandleProtocol, 88);
ASSERT_OFFSET(BootServiceTable, LocateHandle, 100);
ASSERT_OFFSET(BootServiceTable, ExitBootServices, 128);
ASSERT_OFFSET(BootServiceTable, Stall, 136);
ASSERT_OFFSET(BootServiceTable, DisconnectController, 148);
ASSERT_OFFSET(BootServiceTable, LocateProtocol, 172);

constexpr Guid EFI_GLOBAL_VARIABLE = make_guid("8be4df61-93ca-11d2-aa0d-00e098032b8c");
constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 1;

struct RuntimeServiceTable {
    TableHeader Hdr;
    Unused GetTime, SetTime, GetWakeupTime, SetWakeupTime;
    Status (*SetVirtualAddressMap)(uint32_t map_size, uint32_t descriptor_size,
                                   uint32_t descriptor_version, MemoryDescriptor* map);
    Unused ConvertPointer;
    Status (*GetVariable)(const char16_t* name, const Guid* vendor, uint32_t* attributes,
                          uint32_t* size, void* data);
};
ASSERT_OFFSET(RuntimeServiceTable, SetVirtualAddressMap, 40);
ASSERT_OFFSET(RuntimeServiceTable, GetVariable, 48);

struct ConfigurationTableEntry {
    Guid VendorGuid;
    void* VendorTable;
};
ASSERT_SIZE(ConfigurationTableEntry, 20);

constexpr uint64_t EFI_SYSTEM_TABLE_SIGNATURE = 0x5453'5953'2049'4249; // "IBI SYST"

struct SystemTable {
    TableHeader Hdr;
    Unused FirmwareVendor;
    uint32_t FirmwareRevision;
    Handle ConsoleInHandle;
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
    Handle ConsoleOutHandle;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
    Unused StandardErrorHandle, StdErr;
    RuntimeServiceTable* RuntimeServices;
    BootServiceTable* BootServices;
    uint32_t NumberOfTableEntries;
    ConfigurationTableEntry* ConfigurationTable;
};
ASSERT_OFFSET(SystemTable, ConIn, 36);
ASSERT_OFFSET(SystemTable, ConOut, 44);
ASSERT_OFFSET(SystemTable, RuntimeServices, 56);
ASSERT_OFFSET(SystemTable, ConfigurationTable, 68);

constexpr Guid EFI_DTB_TABLE_GUID = make_guid("b1b621d5-f19c-41a5-830b-d9152c69aae0");

constexpr Guid EFI_PROPERTIES_TABLE_GUID = make_guid("880aaca3-4adc-4a04-9079-b747340825e5");
constexpr uint64_t EFI_PROPERTIES_NON_EXECUTABLE_PE_DATA = 1;

struct EFI_PROPERTIES_TABLE {
    uint32_t Version;
    uint32_t Length;
    uint64_t MemoryProtectionAttribute;
};
ASSERT_OFFSET(EFI_PROPERTIES_TABLE, MemoryProtectionAttribute, 8);

constexpr Guid EFI_RT_PROPERTIES_TABLE_GUID = make_guid("eb66918a-7eef-402a-842e-931d21c38ae9");
constexpr uint32_t EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP = 0x80;

struct EFI_RT_PROPERTIES_TABLE {
    uint16_t Version;
    uint16_t Length;
    uint32_t RuntimeServicesSupported;
};
ASSERT_OFFSET(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported, 4);
