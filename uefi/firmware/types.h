// UEFI's basic types in their 32-bit binding. A UINTN is a uint32_t, on the host as well.
#pragma once

#include "lib/characters.h"

#include <cstddef>
#include <cstdint>

// Firmware's records prove their layout where it matters: with 32-bit pointers.
#define ASSERT_OFFSET(type, field, offset)                                                         \
    static_assert(sizeof(void*) != 4 || offsetof(type, field) == (offset))
#define ASSERT_SIZE(type, size) static_assert(sizeof(void*) != 4 || sizeof(type) == (size))

// clang-format off
enum class [[nodiscard]] Status : uint32_t {
    success = 0,
    load_error = 0x8000'0001,
    invalid_parameter = 0x8000'0002,
    unsupported = 0x8000'0003,
    buffer_too_small = 0x8000'0005,
    device_error = 0x8000'0007,
    out_of_resources = 0x8000'0009,
    not_found = 0x8000'000e,
    timeout = 0x8000'0012,
};
// clang-format on

constexpr bool failed(Status status) {
    return status != Status::success;
}

// For a call whose failure leaves nothing to be done.
constexpr void ignore(Status /*status*/) {}

using Handle = void*;
using Event = void*;
using Boolean = uint8_t;
using PhysicalAddress = uint64_t;

// Holds the place of a function or a pointer that we never use.
using Unused = void*;

struct Guid {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
ASSERT_SIZE(Guid, 16);

// From the usual notation, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
consteval Guid make_guid(const char (&text)[37]) {
    const char* next = text;
    const auto take = [&next](int digits) {
        if (*next == '-') ++next;
        uint32_t value = 0;
        while (digits-- != 0)
            value = value << 4 | digit_value(*next++);
        return value;
    };

    Guid guid{take(8), static_cast<uint16_t>(take(4)), static_cast<uint16_t>(take(4)), {}};
    for (uint8_t& byte : guid.Data4)
        byte = static_cast<uint8_t>(take(2));
    return guid;
}

constexpr uint8_t MEDIA_DEVICE_PATH = 0x04;
constexpr uint8_t MEDIA_VENDOR_DP = 0x03;
constexpr uint8_t END_DEVICE_PATH_TYPE = 0x7f;
constexpr uint8_t END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xff;

struct DevicePathNode {
    uint8_t Type;
    uint8_t SubType;
    uint16_t Length;
};
ASSERT_SIZE(DevicePathNode, 4);

constexpr uint32_t EFI_PAGE_SIZE = 0x1000;
constexpr uint64_t EFI_MEMORY_RUNTIME = uint64_t{1} << 63;

enum MemoryType : uint32_t {
    EfiLoaderData = 2,
    EfiRuntimeServicesData = 6,
    EfiConventionalMemory = 7,
    EfiACPIReclaimMemory = 9,
};

struct MemoryDescriptor {
    MemoryType Type;
    PhysicalAddress PhysicalStart;
    uint64_t VirtualStart;
    uint64_t NumberOfPages;
    uint64_t Attribute;
};
ASSERT_OFFSET(MemoryDescriptor, PhysicalStart, 8);
ASSERT_OFFSET(MemoryDescriptor, Attribute, 32);
ASSERT_SIZE(MemoryDescriptor, 40);
