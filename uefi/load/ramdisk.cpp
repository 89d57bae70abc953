#include "uefi/load/ramdisk.h"

#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/firmware/memory.h"
#include "uefi/firmware/system_table.h"

namespace {

constexpr Guid VARNOX_EFI_INITRD_MEDIA_GUID = make_guid("5568e427-68fc-4f3d-ac74-ca555231cc68");

constexpr struct {
    DevicePathNode vendor{MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP, sizeof vendor + sizeof(Guid)};
    Guid guid = VARNOX_EFI_INITRD_MEDIA_GUID;
    DevicePathNode end{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof end};
} INITRD_MEDIA_DEVICE_PATH;
static_assert(sizeof INITRD_MEDIA_DEVICE_PATH == 24);

struct Provider {
    EFI_LOAD_FILE2_PROTOCOL* protocol;
    const DevicePathNode* path; // what is left of the path behind the provider's handle
};

Status find_provider(Provider& provider) {
    provider.path = &INITRD_MEDIA_DEVICE_PATH.vendor;
    Handle handle = nullptr;
    const Status status =
        boot_services().LocateDevicePath(&EFI_LOAD_FILE2_PROTOCOL_GUID, &provider.path, &handle);
    if (failed(status)) return status;
    return handle_protocol(handle, EFI_LOAD_FILE2_PROTOCOL_GUID, provider.protocol);
}

Status load_file(const Provider& provider, uint32_t& size, void* buffer) {
    return provider.protocol->LoadFile(provider.protocol, provider.path, false, &size, buffer);
}

} // namespace

Status fetch_ramdisk_via_vendor_path(uint32_t* address, uint32_t* size, uint32_t highest) {
    if (address == nullptr || size == nullptr) return Status::invalid_parameter;

    Provider provider{};
    Status status = find_provider(provider);
    if (status == Status::not_found) {
        *address = *size = 0;
        return Status::success;
    }
    if (failed(status)) return status;

    uint32_t claimed_size = 0;
    if (load_file(provider, claimed_size, nullptr) != Status::buffer_too_small)
        return Status::load_error;

    uint32_t pages = 0;
    status = claim_pages_under_limit(claimed_size, pages, highest);
    if (failed(status)) return status;

    uint32_t loaded_size = claimed_size;
    if (failed(load_file(provider, loaded_size, pointer_to(pages)))) {
        free_pages_of_size(claimed_size, pages);
        return Status::load_error;
    }

    *address = pages;
    *size = loaded_size;
    print_stub_message(LEVEL_INFO "Loaded initrd from VARNOX_EFI_INITRD_MEDIA_GUID device path\n");
    return Status::success;
}
