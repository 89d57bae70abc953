// The fake firmware is built on the stub's own declarations, so it would go along with a mistake in
// them. Here they meet a second copy of the numbers, from the UEFI and TCG standards. The fake has
// its own GUIDs, and takes each argument by its position.
#include "uefi/firmware/devices.h"
#include "uefi/firmware/services.h"

#include <gtest/gtest.h>

namespace {

struct Number {
    const char* name;
    uint64_t declared;
    uint64_t standard;
};

// clang-format off
#define NUMBER(name, standard) Number{#name, static_cast<uint64_t>(name), standard}
// clang-format on

constexpr uint64_t error(uint32_t code) {
    return 0x8000'0000 | code;
}

TEST(Standards, GiveTheNumbers) {
    const Number numbers[] = {
        NUMBER(Status::success, 0),
        NUMBER(Status::load_error, error(1)),
        NUMBER(Status::invalid_parameter, error(2)),
        NUMBER(Status::unsupported, error(3)),
        NUMBER(Status::buffer_too_small, error(5)),
        NUMBER(Status::device_error, error(7)),
        NUMBER(Status::out_of_resources, error(9)),
        NUMBER(Status::not_found, error(14)),
        NUMBER(Status::timeout, error(18)),

        NUMBER(EFI_PAGE_SIZE, 4096),
        NUMBER(EFI_MEMORY_RUNTIME, 0x8000'0000'0000'0000),
        NUMBER(EfiLoaderData, 2),
        NUMBER(EfiRuntimeServicesData, 6),
        NUMBER(EfiConventionalMemory, 7),
        NUMBER(EfiACPIReclaimMemory, 9),
        NUMBER(AllocateMaxAddress, 1),
        NUMBER(AllocateAddress, 2),

        NUMBER(EFI_SYSTEM_TABLE_SIGNATURE, 0x5453'5953'2049'4249),
        NUMBER(ByProtocol, 2),
        NUMBER(EVT_TIMER, 0x8000'0000),
        NUMBER(TimerRelative, 2),
        NUMBER(EFI_VARIABLE_NON_VOLATILE, 1),
        NUMBER(EFI_PROPERTIES_NON_EXECUTABLE_PE_DATA, 1),
        NUMBER(EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP, 0x80),

        NUMBER(MEDIA_DEVICE_PATH, 4),
        NUMBER(MEDIA_VENDOR_DP, 3),
        NUMBER(END_DEVICE_PATH_TYPE, 0x7f),
        NUMBER(END_ENTIRE_DEVICE_PATH_SUBTYPE, 0xff),
        NUMBER(EFI_FILE_MODE_READ, 1),

        NUMBER(PixelRedGreenBlueReserved8BitPerColor, 0),
        NUMBER(PixelBlueGreenRedReserved8BitPerColor, 1),
        NUMBER(PixelBitMask, 2),
        NUMBER(PixelBltOnly, 3),
        NUMBER(EfiPciIoWidthUint16, 1),
        NUMBER(EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, 1),
        NUMBER(EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, 2),

        // A wider argument would push those behind it into other registers.
        NUMBER(sizeof(Status), 4),
        NUMBER(sizeof(Boolean), 1),
        NUMBER(sizeof(AllocateType), 4),
        NUMBER(sizeof(LocateSearchType), 4),
        NUMBER(sizeof(TimerDelay), 4),
        NUMBER(sizeof(PciIoWidth), 4),
        NUMBER(sizeof(EventLogFormat), 4),
    };
    for (const auto& [name, declared, standard] : numbers)
        EXPECT_EQ(declared, standard) << name;
}

struct Member {
    const char* name;
    size_t declared_offset, declared_size;
    size_t offset, size;
};

// clang-format off
#define MEMBER(record, member, ...) \
    Member{#record "::" #member, offsetof(record, member), \
           sizeof(record{}.member), __VA_ARGS__} // NOLINT(bugprone-sizeof-expression)
// clang-format on

// Offsets count in pointers where those come before, so they hold here and with 32 bits alike. A
// 32-bit number between two pointers takes the room of a third.
constexpr size_t POINTER = sizeof(void*);
constexpr size_t HEADER = 24;

// Every member that the stub uses. The others only have to keep these in their places.
TEST(Standards, GiveTheLayouts) {
    const Member members[] = {
        MEMBER(Guid, Data1, 0, 4),
        MEMBER(Guid, Data2, 4, 2),
        MEMBER(Guid, Data3, 6, 2),
        MEMBER(Guid, Data4, 8, 8),

        MEMBER(DevicePathNode, Type, 0, 1),
        MEMBER(DevicePathNode, SubType, 1, 1),
        MEMBER(DevicePathNode, Length, 2, 2),

        MEMBER(MemoryDescriptor, Type, 0, 4),
        MEMBER(MemoryDescriptor, PhysicalStart, 8, 8),
        MEMBER(MemoryDescriptor, VirtualStart, 16, 8),
        MEMBER(MemoryDescriptor, NumberOfPages, 24, 8),
        MEMBER(MemoryDescriptor, Attribute, 32, 8),

        MEMBER(SystemTable, Hdr.Signature, 0, 8),
        MEMBER(SystemTable, ConIn, HEADER + 3 * POINTER, POINTER),
        MEMBER(SystemTable, ConOut, HEADER + 5 * POINTER, POINTER),
        MEMBER(SystemTable, RuntimeServices, HEADER + 8 * POINTER, POINTER),
        MEMBER(SystemTable, BootServices, HEADER + 9 * POINTER, POINTER),
        MEMBER(SystemTable, NumberOfTableEntries, HEADER + 10 * POINTER, 4),
        MEMBER(SystemTable, ConfigurationTable, HEADER + 11 * POINTER, POINTER),

        MEMBER(BootServiceTable, AllocatePages, HEADER + 2 * POINTER, POINTER),
        MEMBER(BootServiceTable, FreePages, HEADER + 3 * POINTER, POINTER),
        MEMBER(BootServiceTable, GetMemoryMap, HEADER + 4 * POINTER, POINTER),
        MEMBER(BootServiceTable, AllocatePool, HEADER + 5 * POINTER, POINTER),
        MEMBER(BootServiceTable, FreePool, HEADER + 6 * POINTER, POINTER),
        MEMBER(BootServiceTable, CreateEvent, HEADER + 7 * POINTER, POINTER),
        MEMBER(BootServiceTable, SetTimer, HEADER + 8 * POINTER, POINTER),
        MEMBER(BootServiceTable, WaitForEvent, HEADER + 9 * POINTER, POINTER),
        MEMBER(BootServiceTable, CloseEvent, HEADER + 11 * POINTER, POINTER),
        MEMBER(BootServiceTable, HandleProtocol, HEADER + 16 * POINTER, POINTER),
        MEMBER(BootServiceTable, LocateHandle, HEADER + 19 * POINTER, POINTER),
        MEMBER(BootServiceTable, LocateDevicePath, HEADER + 20 * POINTER, POINTER),
        MEMBER(BootServiceTable, InstallConfigurationTable, HEADER + 21 * POINTER, POINTER),
        MEMBER(BootServiceTable, ExitBootServices, HEADER + 26 * POINTER, POINTER),
        MEMBER(BootServiceTable, Stall, HEADER + 28 * POINTER, POINTER),
        MEMBER(BootServiceTable, DisconnectController, HEADER + 31 * POINTER, POINTER),
        MEMBER(BootServiceTable, LocateProtocol, HEADER + 37 * POINTER, POINTER),

        MEMBER(RuntimeServiceTable, SetVirtualAddressMap, HEADER + 4 * POINTER, POINTER),
        MEMBER(RuntimeServiceTable, GetVariable, HEADER + 6 * POINTER, POINTER),

        MEMBER(ConfigurationTableEntry, VendorGuid, 0, 16),
        MEMBER(ConfigurationTableEntry, VendorTable, 16, POINTER),
        MEMBER(EFI_PROPERTIES_TABLE, MemoryProtectionAttribute, 8, 8),
        MEMBER(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported, 4, 4),

        MEMBER(EFI_INPUT_KEY, ScanCode, 0, 2),
        MEMBER(EFI_INPUT_KEY, UnicodeChar, 2, 2),
        MEMBER(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, ReadKeyStroke, POINTER, POINTER),
        MEMBER(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey, 2 * POINTER, POINTER),
        MEMBER(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString, POINTER, POINTER),

        MEMBER(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle, 3 * POINTER, POINTER),
        MEMBER(EFI_LOADED_IMAGE_PROTOCOL, LoadOptionsSize, 6 * POINTER, 4),
        MEMBER(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions, 7 * POINTER, POINTER),

        MEMBER(EFI_LOAD_FILE2_PROTOCOL, LoadFile, 0, POINTER),
        MEMBER(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, OpenVolume, 8, POINTER),
        MEMBER(EFI_FILE_PROTOCOL, Open, 8, POINTER),
        MEMBER(EFI_FILE_PROTOCOL, Close, 8 + POINTER, POINTER),
        MEMBER(EFI_FILE_PROTOCOL, Read, 8 + 3 * POINTER, POINTER),
        MEMBER(EFI_FILE_PROTOCOL, GetInfo, 8 + 7 * POINTER, POINTER),
        MEMBER(EFI_FILE_INFO, FileSize, 8, 8),

        MEMBER(EFI_GRAPHICS_OUTPUT_PROTOCOL, QueryMode, 0, POINTER),
        MEMBER(EFI_GRAPHICS_OUTPUT_PROTOCOL, SetMode, POINTER, POINTER),
        MEMBER(EFI_GRAPHICS_OUTPUT_PROTOCOL, Mode, 3 * POINTER, POINTER),
        MEMBER(GraphicsOutputMode, MaxMode, 0, 4),
        MEMBER(GraphicsOutputMode, Mode, 4, 4),
        MEMBER(GraphicsOutputMode, Info, 8, POINTER),
        MEMBER(GraphicsOutputMode, FrameBufferBase, 8 + 2 * POINTER, 8),
        MEMBER(GraphicsModeInformation, HorizontalResolution, 4, 4),
        MEMBER(GraphicsModeInformation, VerticalResolution, 8, 4),
        MEMBER(GraphicsModeInformation, PixelFormat, 12, 4),
        MEMBER(GraphicsModeInformation, PixelInformation.RedMask, 16, 4),
        MEMBER(GraphicsModeInformation, PixelInformation.GreenMask, 20, 4),
        MEMBER(GraphicsModeInformation, PixelInformation.BlueMask, 24, 4),
        MEMBER(GraphicsModeInformation, PixelInformation.ReservedMask, 28, 4),
        MEMBER(GraphicsModeInformation, PixelsPerScanLine, 32, 4),

        MEMBER(EFI_PCI_IO_PROTOCOL, Pci.Read, 6 * POINTER, POINTER),
        MEMBER(EFI_PCI_IO_PROTOCOL, Pci.Write, 7 * POINTER, POINTER),
        MEMBER(EFI_PCI_IO_PROTOCOL, GetLocation, 14 * POINTER, POINTER),
        MEMBER(EFI_RNG_PROTOCOL, GetRNG, POINTER, POINTER),
        MEMBER(EFI_TCG2_PROTOCOL, GetEventLog, POINTER, POINTER),
    };
    for (const auto& [name, declared_offset, declared_size, offset, size] : members) {
        EXPECT_EQ(declared_offset, offset) << name;
        EXPECT_EQ(declared_size, size) << name;
    }
}

} // namespace
