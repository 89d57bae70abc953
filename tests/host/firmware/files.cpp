// The loaded image, the volume that it came from, and the device that offers a RAM disk.
#include "tests/host/firmware/firmware.h"

#include <algorithm>
#include <cstring>

namespace {

// Closing one frees it, so ASan sees any later use.
struct OpenFile : EFI_FILE_PROTOCOL {
    const File* file; // null for the volume's root
    // Read moves this by no more than what is left, so it stays within the contents.
    size_t position;
};

EFI_FILE_PROTOCOL* open_file(const File* file);

Status Open(EFI_FILE_PROTOCOL* self, EFI_FILE_PROTOCOL** opened, const char16_t* name,
            uint64_t mode, uint64_t attributes) {
    require(static_cast<OpenFile*>(self)->file == nullptr, "a name is looked up in a file");
    return firmware().serve("Open " + narrow(name), [&] {
        require(mode == 1 && attributes == 0, "a file is opened for more than reading");
        // The check has to come before operator[], which would otherwise add an empty File under
        // the unknown name and let the next Open of it succeed.
        if (!firmware().machine.files.contains(name)) return Status::not_found;
        *opened = open_file(&firmware().machine.files[name]);
        return Status::success;
    });
}

Status Close(EFI_FILE_PROTOCOL* self) {
    // Taking the entry out first means that a second Close of the same pointer finds nothing and
    // returns before the delete. The object goes even when note_call answers with a fault, which
    // is why serve isn't used here.
    const auto entry = firmware().open_objects.extract(self);
    if (!require(!entry.empty(), "Close of something that is not open"))
        return Status::invalid_parameter;
    delete static_cast<OpenFile*>(self);
    return firmware().note_call("Close " + entry.mapped());
}

Status Read(EFI_FILE_PROTOCOL* self, uint32_t* size, void* buffer) {
    return firmware().serve("Read file", [&] {
        OpenFile& open = *static_cast<OpenFile*>(self);
        // A read gives the least of what is asked for, what is left and longest_read. With 10
        // bytes of contents, a longest_read of 4 and requests for 100, successive reads give 4, 4,
        // 2 and then 0.
        const ByteView rest = ByteView(open.file->contents).subspan(open.position);
        *size = std::min({*size, static_cast<uint32_t>(rest.size()), open.file->longest_read});
        std::copy_n(rest.begin(), *size, static_cast<uint8_t*>(buffer));
        open.position += *size;
        firmware().memory.rename(buffer, "files");
        return Status::success;
    });
}

// As for a file with the longest name that the stub can ask for.
Status GetInfo(EFI_FILE_PROTOCOL* self, const Guid* type, uint32_t* size, void* buffer) {
    constexpr uint32_t INFO_SIZE = 592;
    return firmware().serve("GetInfo", [&] {
        if (name_of(*type) != "file info") return Status::unsupported;
        if (!has_room(size, INFO_SIZE)) return Status::buffer_too_small;

        const File& file = *static_cast<OpenFile*>(self)->file;
        // FileSize is the one field written after this, so a stub that relied on another would
        // read the filling.
        memset(buffer, DIRT, INFO_SIZE);
        static_cast<EFI_FILE_INFO*>(buffer)->FileSize =
            file.claimed_size.value_or(file.contents.size());
        return Status::success;
    });
}

EFI_FILE_PROTOCOL* open_file(const File* file) {
    EFI_FILE_PROTOCOL* opened =
        new OpenFile{{.Open = Open, .Close = Close, .Read = Read, .GetInfo = GetInfo}, file, 0};
    // Close accepts a pointer only while it has an entry here, and held() reports it by this name.
    firmware().open_objects[opened] = file != nullptr ? "file" : "volume";
    return opened;
}

Status OpenVolume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* self, EFI_FILE_PROTOCOL** root) {
    firmware().check_self(self, "file system");
    return firmware().serve("OpenVolume", [&] {
        *root = open_file(nullptr);
        return Status::success;
    });
}

Status LoadFile(EFI_LOAD_FILE2_PROTOCOL* self, const DevicePathNode* path, Boolean boot_policy,
                uint32_t* size, void* buffer) {
    firmware().check_self(self, "load file");
    return firmware().serve("LoadFile", [&] {
        require(path->Type == 0x7f && !boot_policy, "LoadFile is asked for another file");
        const Bytes ramdisk = firmware().machine.ramdisk.value_or(Bytes{});
        const size_t claimed = firmware().machine.ramdisk_claimed_size.value_or(ramdisk.size());
        // A null buffer is measured against the claimed size, a real one against the true size.
        // With 100 bytes and a claim of 50, a first call with a size of 0 reports 50, and a second
        // with a 50-byte buffer is refused and reports 100.
        if (!has_room(size, buffer == nullptr ? claimed : ramdisk.size()))
            return Status::buffer_too_small;
        std::copy(ramdisk.begin(), ramdisk.end(), static_cast<uint8_t*>(buffer));
        firmware().memory.rename(buffer, "ramdisk");
        return Status::success;
    });
}

// They have no terminator, and the byte behind them is poisoned.
void set_load_options(Firmware& firmware, EFI_LOADED_IMAGE_PROTOCOL& image) {
    const auto& options = firmware.machine.load_options;
    const auto whole = static_cast<uint32_t>(options ? options->size() * sizeof(char16_t) : 0);
    // A smaller size given here also shortens the copy: u"ab" makes 4 bytes, and with 3 in
    // load_options_size just 3 of them are placed.
    image.LoadOptionsSize = firmware.machine.load_options_size.value_or(whole);
    if (options)
        image.LoadOptions =
            static_cast<char16_t*>(firmware.memory.place(options->data(), image.LoadOptionsSize));
}

} // namespace

void add_files(Firmware& firmware) {
    // References and handles to a device stay valid while more are added, because a deque doesn't
    // move its elements when it grows at the end.
    Device& disk = firmware.devices.emplace_back();
    disk.add("file system", EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{.OpenVolume = OpenVolume});

    Device& image = firmware.devices.emplace_back();
    firmware.image = &image;
    // add returns the stored instance, so the options set below reach the interface that the
    // device offers.
    firmware.loaded_image =
        &image.add("loaded image", EFI_LOADED_IMAGE_PROTOCOL{.DeviceHandle = &disk});
    set_load_options(firmware, *firmware.loaded_image);

    if (firmware.machine.ramdisk)
        firmware.devices.emplace_back().add("load file", EFI_LOAD_FILE2_PROTOCOL{LoadFile});
}
