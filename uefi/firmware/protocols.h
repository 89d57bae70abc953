// UEFI's protocols for the console, the loaded image and files. Each record ends with the last
// member that we use.
#pragma once

#include "uefi/firmware/types.h"

struct EFI_INPUT_KEY {
    uint16_t ScanCode;
    char16_t UnicodeChar;
};
ASSERT_SIZE(EFI_INPUT_KEY, 4);

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
    Unused Reset;
    Status (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* self, EFI_INPUT_KEY* key);
    Event WaitForKey;
};
ASSERT_OFFSET(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey, 8);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
    Unused Reset;
    Status (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* self, const char16_t* text);
};
ASSERT_OFFSET(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString, 4);

constexpr Guid EFI_LOADED_IMAGE_PROTOCOL_GUID = make_guid("5b1b31a1-9562-11d2-8e3f-00a0c969723b");

struct EFI_LOADED_IMAGE_PROTOCOL {
    uint32_t Revision;
    Unused ParentHandle, SystemTable;
    Handle DeviceHandle;
    Unused FilePath, Reserved;
    uint32_t LoadOptionsSize; // in bytes
    const char16_t* LoadOptions;
};
ASSERT_OFFSET(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle, 12);
ASSERT_OFFSET(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions, 28);

constexpr Guid EFI_LOAD_FILE2_PROTOCOL_GUID = make_guid("4006c0c1-fcb3-403e-996d-4a6c8724e06d");

struct EFI_LOAD_FILE2_PROTOCOL {
    Status (*LoadFile)(EFI_LOAD_FILE2_PROTOCOL* self, const DevicePathNode* path,
                       Boolean boot_policy, uint32_t* size, void* buffer);
};

constexpr Guid EFI_FILE_INFO_ID = make_guid("09576e92-6d3f-11d2-8e39-00a0c969723b");

// The file's name follows.
struct EFI_FILE_INFO {
    uint64_t Size;
    uint64_t FileSize;
    uint64_t PhysicalSize;
    uint8_t CreateTime[16], LastAccessTime[16], ModificationTime[16];
    uint64_t Attribute;
};
ASSERT_SIZE(EFI_FILE_INFO, 80);

constexpr uint64_t EFI_FILE_MODE_READ = 1;

struct EFI_FILE_PROTOCOL {
    uint64_t Revision;
    Status (*Open)(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** file, const char16_t* name,
                   uint64_t mode, uint64_t attributes);
    Status (*Close)(EFI_FILE_PROTOCOL* self);
    Unused Delete;
    Status (*Read)(EFI_FILE_PROTOCOL* self, uint32_t* size, void* buffer);
    Unused Write, GetPosition, SetPosition;
    Status (*GetInfo)(EFI_FILE_PROTOCOL* self, const Guid* type, uint32_t* size, void* buffer);
};
ASSERT_OFFSET(EFI_FILE_PROTOCOL, Read, 20);
ASSERT_OFFSET(EFI_FILE_PROTOCOL, GetInfo, 36);

constexpr Guid EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID =
    make_guid("964e5b22-6459-11d2-8e39-00a0c969723b");

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    uint64_t Revision;
    Status (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root);
};
ASSERT_OFFSET(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, OpenVolume, 8);
