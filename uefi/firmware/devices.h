// UEFI's protocols for graphics, random numbers and PCI, and the TCG's for a TPM. Each record ends
// with the last member that we use.
#pragma once

#include "uefi/firmware/types.h"

constexpr Guid EFI_GRAPHICS_OUTPUT_PROTOCOL_GUID =
    make_guid("9042a9de-23dc-4a38-96fb-7aded080516a");

// Marks a handle that is part of the console. It has no interface.
constexpr Guid EFI_CONSOLE_OUT_DEVICE_GUID = make_guid("d3b36f2c-d551-11d4-9a46-0090273fc14d");

enum GraphicsPixelFormat : int32_t {
    PixelRedGreenBlueReserved8BitPerColor = 0,
    PixelBlueGreenRedReserved8BitPerColor = 1,
    PixelBitMask = 2,
    PixelBltOnly = 3,
};

struct PixelMasks {
    uint32_t RedMask, GreenMask, BlueMask, ReservedMask;
};

struct GraphicsModeInformation {
    uint32_t Version;
    uint32_t HorizontalResolution;
    uint32_t VerticalResolution;
    GraphicsPixelFormat PixelFormat;
    PixelMasks PixelInformation;
    uint32_t PixelsPerScanLine;
};
ASSERT_SIZE(GraphicsModeInformation, 36);

struct GraphicsOutputMode {
    uint32_t MaxMode;
    uint32_t Mode;
    GraphicsModeInformation* Info;
    uint32_t SizeOfInfo;
    PhysicalAddress FrameBufferBase;
};
ASSERT_OFFSET(GraphicsOutputMode, FrameBufferBase, 16);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
    Status (*QueryMode)(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode, uint32_t* size_of_info,
                        GraphicsModeInformation** info);
    Status (*SetMode)(EFI_GRAPHICS_OUTPUT_PROTOCOL* self, uint32_t mode);
    Unused Blt;
    GraphicsOutputMode* Mode;
};
ASSERT_OFFSET(EFI_GRAPHICS_OUTPUT_PROTOCOL, Mode, 12);

constexpr Guid EFI_RNG_PROTOCOL_GUID = make_guid("3152bca5-eade-433d-862e-c01cdc291f44");
constexpr Guid EFI_RNG_ALGORITHM_RAW = make_guid("e43176d7-b6e8-4827-b784-7ffdc4b68561");

struct EFI_RNG_PROTOCOL {
    Unused GetInfo;
    Status (*GetRNG)(EFI_RNG_PROTOCOL* self, const Guid* algorithm, uint32_t size, uint8_t* value);
};
ASSERT_OFFSET(EFI_RNG_PROTOCOL, GetRNG, 4);

constexpr Guid EFI_PCI_IO_PROTOCOL_GUID = make_guid("4cf5b200-68b8-4ca5-9eec-b23e3f50029a");

enum PciIoWidth : uint32_t {
    EfiPciIoWidthUint16 = 1,
};

struct EFI_PCI_IO_PROTOCOL {
    using ConfigAccess = Status (*)(EFI_PCI_IO_PROTOCOL* self, PciIoWidth width, uint32_t offset,
                                    uint32_t count, void* buffer);

    Unused PollMem, PollIo, Mem[2], Io[2];
    struct {
        ConfigAccess Read, Write;
    } Pci;
    Unused CopyMem, Map, Unmap, AllocateBuffer, FreeBuffer, Flush;
    Status (*GetLocation)(EFI_PCI_IO_PROTOCOL* self, uint32_t* segment, uint32_t* bus,
                          uint32_t* device, uint32_t* function);
};
ASSERT_OFFSET(EFI_PCI_IO_PROTOCOL, Pci, 24);
ASSERT_OFFSET(EFI_PCI_IO_PROTOCOL, GetLocation, 56);

constexpr Guid EFI_TCG2_PROTOCOL_GUID = make_guid("607f766c-7455-42be-930b-e4d76db2720f");
constexpr Guid EFI_TCG2_FINAL_EVENTS_TABLE_GUID = make_guid("1e2ed096-30e2-4254-bd89-863bbef82325");

enum EventLogFormat : uint32_t {
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1,
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2,
};

struct EFI_TCG2_PROTOCOL {
    Unused GetCapability;
    Status (*GetEventLog)(EFI_TCG2_PROTOCOL* self, EventLogFormat format, PhysicalAddress* location,
                          PhysicalAddress* last_entry, Boolean* truncated);
};
ASSERT_OFFSET(EFI_TCG2_PROTOCOL, GetEventLog, 4);
