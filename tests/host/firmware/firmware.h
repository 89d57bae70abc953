// UEFI firmware for the stub to run on, here on the host. It notes every call, can fail any of
// them, keeps a ledger of what the stub holds, and objects when a rule is broken.
#pragma once

#include "tests/host/firmware/guids.h"
#include "tests/host/firmware/memory.h"
#include "tests/host/firmware/objection.h"
#include "uefi/firmware/services.h"

#include <deque>
#include <memory>
#include <set>
#include <utility>

using Names = std::multiset<std::string>;
using Calls = std::vector<std::string>;

// What a handle stands for.
struct Device {
    std::string name;
    std::map<std::string, std::shared_ptr<void>> protocols;

    template <typename Interface>
    Interface& add(const std::string& protocol, const Interface& interface) {
        const auto instance = std::make_shared<Interface>(interface);
        protocols[protocol] = instance;
        return *instance;
    }
};

struct Firmware {
    // There is one at a time. It starts the stub afresh, with firmware_system_table set, so that a
    // test can call any single step.
    explicit Firmware(Machine description = {});
    Firmware(const Firmware&) = delete;
    ~Firmware();

    // What a test can ask
    Names held() const;                         // the pools, pages, files and events in the ledger
    Names tables() const;                       // the configuration tables
    Bytes table(const std::string& name) const; // one of the stub's; empty if it isn't installed
    MemoryType table_type(const std::string& name) const;
    Calls calls_to(std::initializer_list<std::string> beginnings) const;
    std::string screen() const;     // the console's text, without carriage returns
    std::string complaints() const; // the errors and warnings in it, without their prefix

    Machine machine; // as the stub has left it
    Memory memory;
    SystemTable* system_table;
    Handle image = nullptr;
    EFI_LOADED_IMAGE_PROTOCOL* loaded_image = nullptr;

    Calls calls; // each the service's name, and then what it was called for
    std::vector<std::u16string> console_writes;
    std::optional<MemoryMap> virtual_map;
    size_t exit_attempts = 0;
    bool has_exited = false;

    // What the services share
    std::deque<Device> devices;
    std::vector<ConfigurationTableEntry> table_entries;
    std::map<void*, std::string> open_objects; // files and events
    bool awaits_stack_guard = false;

    // Notes a call, and answers whether it is to fail.
    Status note_runtime_call(const std::string& call);
    Status note_call(const std::string& call);

    // A release that is to fail says so and happens all the same, so the stub isn't blamed for it.
    // Any other call that is to fail does nothing.
    template <typename Work>
    Status serve(const std::string& call, Work work) {
        const Status fault = note_call(call);
        return failed(fault) ? fault : work();
    }

    // Objects unless a protocol's function is given the interface that it was taken from.
    void check_self(const void* self, const std::string& protocol) const;

    void set_table(const Guid& guid, void* table); // null removes it
    void* find_table(const std::string& name) const;
};

// The one that exists.
Firmware& firmware();

// UEFI's way with a caller's buffer: the size that is needed comes back in either case.
inline bool has_room(uint32_t* size, size_t needed) {
    return std::exchange(*size, needed) >= needed;
}

// Walks a memory map by its stride.
MemoryMap read_descriptors(const void* map, uint32_t size, uint32_t stride);

// Beyond ASCII, every unit shows as '?'.
std::string narrow(const std::u16string& text);

// Each source file beside this one adds its share to a new firmware.
void add_services(Firmware& firmware);
void add_console(Firmware& firmware);
void add_files(Firmware& firmware);
void add_devices(Firmware& firmware);
