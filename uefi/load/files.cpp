#include "uefi/load/files.h"

#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/firmware/memory.h"
#include "uefi/firmware/system_table.h"
#include "uefi/options/command_line.h"

#include <string.h>

namespace {

constexpr uint32_t FILE_NAME_CHARS = 256;
constexpr uint32_t FILE_INFO_BUFFER_SIZE = 592;

using FileName = char16_t[FILE_NAME_CHARS];

struct NameSearch {
    std::span<const char16_t> unread;
    const char16_t* option;
    uint32_t option_size;
};

// The pages that the files fill.
struct Load {
    uint32_t soft_limit;
    uint32_t hard_limit;
    uint32_t base; // the pages that cover `total` bytes
    uint32_t total;
};

char16_t take_unit(NameSearch& search) {
    const char16_t unit = search.unread.front();
    search.unread = search.unread.subspan(1);
    return unit;
}

// Moves behind the next occurrence of the option text, wherever it stands, that isn't at the end.
bool take_option(NameSearch& search) {
    const uint32_t option_units = search.option_size / uint32_t{sizeof(char16_t)};
    for (; search.unread.size() > option_units; take_unit(search)) {
        if (memcmp(search.unread.data(), search.option, search.option_size) == 0) {
            search.unread = search.unread.subspan(option_units);
            return true;
        }
    }
    return false;
}

// The name comes out relative to the volume's root, with UEFI's backslashes.
void take_name(NameSearch& search, FileName& name) {
    uint32_t length = 0;
    while (!search.unread.empty() && length < FILE_NAME_CHARS - 1) {
        const char16_t unit = take_unit(search);
        if (unit == 0 || unit == ' ' || unit == '\n') break;

        if (unit != '/' && unit != '\\')
            name[length++] = unit;
        else if (length != 0)
            name[length++] = '\\';
    }
    name[length] = 0;
}

Status open_volume(Handle device, EFI_FILE_PROTOCOL*& volume) {
    EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system = nullptr;
    Status status = handle_protocol(device, EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID, file_system);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to handle fs_proto\n");

    status = file_system->OpenVolume(file_system, &volume);
    if (failed(status)) return report_failure(status, LEVEL_ERROR "ERROR: Failed to open volume\n");
    return Status::success;
}

Status claim_within_limits(const Load& load, uint32_t size, uint32_t& address) {
    if (load.soft_limit < load.hard_limit) {
        const Status status = claim_pages_under_limit(size, address, load.soft_limit);
        if (status != Status::out_of_resources) return status;
    }
    return claim_pages_under_limit(size, address, load.hard_limit);
}

// Adds `more` bytes to the total, and moves to a larger claim if they need another page.
Status grow(Load& load, uint64_t more) {
    if (more > UINT32_MAX - load.total) return Status::out_of_resources;
    const uint32_t new_total = load.total + static_cast<uint32_t>(more);

    if (pages_covering(new_total) > pages_covering(load.total)) {
        uint32_t new_base = 0;
        const Status status = claim_within_limits(load, new_total, new_base);
        if (failed(status)) return status;

        if (load.total != 0) memcpy(pointer_to(new_base), pointer_to(load.base), load.total);
        free_pages_of_size(load.total, load.base);
        load.base = new_base;
    }
    load.total = new_total;
    return Status::success;
}

Status read_exactly(EFI_FILE_PROTOCOL* file, uint32_t address, uint32_t size) {
    while (size != 0) {
        uint32_t count = size;
        const Status status = file->Read(file, &count, pointer_to(address));
        if (failed(status)) return status;
        if (count == 0) return Status::device_error; // the file is shorter than it claimed

        address += count;
        size -= count;
    }
    return Status::success;
}

Status append_open_file(EFI_FILE_PROTOCOL* file, Load& load) {
    struct {
        EFI_FILE_INFO info;
        FileName name;
    } buffer;
    static_assert(sizeof buffer == FILE_INFO_BUFFER_SIZE);

    uint32_t buffer_size = sizeof buffer;
    Status status = file->GetInfo(file, &EFI_FILE_INFO_ID, &buffer_size, &buffer);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to get file info\n");

    const uint32_t offset = load.total;
    status = grow(load, buffer.info.FileSize);
    if (failed(status))
        return report_failure(status, LEVEL_ERROR "ERROR: Failed to allocate memory for files\n");

    status = read_exactly(file, load.base + offset, load.total - offset);
    if (failed(status)) return report_failure(status, LEVEL_ERROR "ERROR: Failed to read file\n");
    return Status::success;
}

Status append_file(EFI_FILE_PROTOCOL* volume, const FileName& name, Load& load) {
    EFI_FILE_PROTOCOL* file = nullptr;
    Status status = volume->Open(volume, &file, name, EFI_FILE_MODE_READ, 0);
    if (failed(status)) {
        print_stub_message(LEVEL_ERROR "ERROR: Failed to open file: %ls\n", name);
        return status;
    }

    status = append_open_file(file, load);
    ignore(file->Close(file));
    return status;
}

Status append_named_files(Handle device, NameSearch search, Load& load) {
    if (!take_option(search)) return Status::success;

    EFI_FILE_PROTOCOL* volume = nullptr;
    Status status = open_volume(device, volume);
    if (failed(status)) return status;

    do {
        FileName name;
        take_name(search, name);
        status = append_file(volume, name, load);
    } while (!failed(status) && take_option(search));

    ignore(volume->Close(volume));
    return status;
}

} // namespace

Status load_files_named_by_option(const EFI_LOADED_IMAGE_PROTOCOL& loaded_image,
                                  const char16_t* option, int32_t option_size, uint32_t soft_limit,
                                  uint32_t hard_limit, uint32_t* address, uint32_t* size) {
    if (address == nullptr || size == nullptr) return Status::invalid_parameter;

    const char16_t* options = loaded_image.LoadOptions;
    uint32_t options_size = loaded_image.LoadOptionsSize;
    adjust_load_options(&options, &options_size);
    const NameSearch search{load_option_units(options, options_size), option,
                            static_cast<uint32_t>(option_size)};

    Load load{soft_limit, hard_limit, 0, 0};
    const Status status = append_named_files(loaded_image.DeviceHandle, search, load);
    if (failed(status)) {
        free_pages_of_size(load.total, load.base);
        return status;
    }

    *address = load.base;
    *size = load.total;
    return Status::success;
}
