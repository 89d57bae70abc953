/*
 * Builds a firmware from a Machine, then records and judges what the stub does to it. The
 * constructor places the system table first, because publishing a table writes into it, and sets
 * the running instance near its end, so firmware() can be used only from then until the
 * destructor. During a run, services report through note_call or note_runtime_call, which log the
 * call and pick its status. Tests then read the log, the ledgers, the tables and the console text
 * through the const queries.
 */
#include "tests/host/firmware/firmware.h"

#include "lib/address.h"
#include "uefi/console/console.h"
#include "uefi/exit/runtime_map.h"
#include "uefi/firmware/system_table.h"
#include "uefi/options/graphics_request.h"
#include "uefi/options/options.h"
#include "uefi/tables/processor_snapshot.h"

#include <cstring>
#include <tuple>

namespace {

Firmware* running = nullptr;

// Real firmware loads a new copy of the image for every start.
void reload_stub() {
    // These are references, so the assignment below writes to the stub's own globals. Their first
    // values are copied once, when the first Firmware is made. A global that changes during a run
    // and isn't listed here would carry over into the next one.
    auto variables =
        std::tie(message_threshold, skip_initrd, skip_virtual_address_map, quiesce_pci_at_exit,
                 spare_option_flag, graphics_request, identity_runtime_mapping, processor_snapshot);
    static const auto as_loaded =
        std::apply([](auto... values) { return std::tuple(values...); }, variables);
    variables = as_loaded;
}

void publish(Firmware& firmware, const Table& table) {
    const size_t size = table.contents.size();
    void* copy = nullptr;
    if (table.name == "seed") { // the one table that the stub may free
        copy = firmware.memory.allocate_pool(EfiACPIReclaimMemory, size);
        firmware.memory.rename(memcpy(copy, table.contents.data(), size), "earlier seed");
    } else {
        copy = firmware.memory.place(table.contents.data(), size);
    }
    // push_back may move the entries, so the system table's pointer is set again each time.
    firmware.table_entries.push_back({guid_named(table.name), copy});
    firmware.system_table->ConfigurationTable = firmware.table_entries.data();
    ++firmware.system_table->NumberOfTableEntries;
}

} // namespace

Firmware::Firmware(Machine description) : machine(std::move(description)), memory(machine.memory) {
    SystemTable blank{};
    memcpy(&blank.Hdr.Signature, "IBI SYST", sizeof blank.Hdr.Signature);
    system_table = static_cast<SystemTable*>(memory.place(&blank, sizeof blank));

    add_services(*this);
    add_console(*this);
    add_files(*this);
    add_devices(*this);
    for (const Table& table : machine.tables)
        publish(*this, table);

    require(running == nullptr, "two firmwares at once");
    running = this;
    reload_stub();
    firmware_system_table = system_table;
}

Firmware::~Firmware() {
    running = nullptr;
}

Firmware& firmware() {
    return *running;
}

Status Firmware::note_runtime_call(const std::string& call) {
    if (awaits_stack_guard) raise_objection(call + " comes before bind_stack_guard");
    calls.push_back(call);
    // This matches the whole text and is removed on use, so the regions appear once, while a fault
    // matches by the beginning of the text.
    if (const auto due = machine.regions_at_call.extract(call)) memory.add_regions(due.mapped());

    // A count that has passed 0 wraps, and never gets there again.
    Status status = Status::success;
    // Only a matching call counts down. With spared at 2, two matches go through, the third fails,
    // and later ones go through again. If two faults fall due on one call, the later in the list
    // sets the status.
    for (Fault& fault : machine.faults)
        if (call.starts_with(fault.call) && fault.spared-- == 0) status = fault.status;
    return status;
}

Status Firmware::note_call(const std::string& call) {
    if (has_exited) raise_objection(call + " after the boot services have ended");
    return note_runtime_call(call);
}

void Firmware::check_self(const void* self, const std::string& protocol) const {
    for (const Device& device : devices)
        if (device.protocols.contains(protocol) && device.protocols.at(protocol).get() == self)
            return;
    raise_objection("a call without its interface: " + protocol);
}

void Firmware::set_table(const Guid& guid, void* table) {
    const std::string name = name_of(guid);
    void* const replaced = find_table(name);
    require(table != nullptr || replaced != nullptr, "withdrawal of a table that is not there");

    // For a new table, replaced is null and no entry goes. The memory of a replaced or withdrawn
    // table stays in the ledger until it is freed separately.
    std::erase_if(table_entries, [&](const auto& entry) { return entry.VendorTable == replaced; });
    if (table != nullptr) {
        // table() and table_type() look the pool up by this address, so it has to be the pool's
        // start and not a place inside it.
        require(memory.pools.contains(address_of(table)), "a table that would not last");
        memory.rename(table, name);
        table_entries.push_back({guid, table});
    }
    system_table->ConfigurationTable = table_entries.data();
    system_table->NumberOfTableEntries = static_cast<uint32_t>(table_entries.size());
    ++memory.map_key;
}

void* Firmware::find_table(const std::string& name) const {
    for (const auto& [guid, table] : table_entries)
        if (name_of(guid) == name) return table;
    return nullptr;
}

Names Firmware::held() const {
    Names names;
    for (const Ledger* ledger : {&memory.pools, &memory.pages})
        for (const auto& [address, holding] : *ledger)
            names.insert(holding.name);
    for (const auto& [object, name] : open_objects)
        names.insert(name);
    return names;
}

Names Firmware::tables() const {
    Names names;
    for (const ConfigurationTableEntry& entry : table_entries)
        names.insert(name_of(entry.VendorGuid));
    return names;
}

Bytes Firmware::table(const std::string& name) const {
    const auto* bytes = static_cast<uint8_t*>(find_table(name));
    if (bytes == nullptr) return {};
    return {bytes, bytes + memory.pools.at(address_of(bytes)).size};
}

MemoryType Firmware::table_type(const std::string& name) const {
    return memory.pools.at(address_of(find_table(name))).type;
}

Calls Firmware::calls_to(std::initializer_list<std::string> beginnings) const {
    Calls chosen;
    // The calls keep their order, and one that fits two of the beginnings is listed twice.
    for (const std::string& call : calls)
        for (const std::string& beginning : beginnings)
            if (call.starts_with(beginning)) chosen.push_back(call);
    return chosen;
}

std::string Firmware::screen() const {
    std::string text;
    for (const std::u16string& write : console_writes)
        text += narrow(write);
    std::erase(text, '\r');
    return text;
}

std::string Firmware::complaints() const {
    const std::string prefix = "EFI stub: ";
    const std::string text = screen();
    std::string found;
    // Each message runs from behind one prefix to the next prefix, or to the end of the text. In
    // "EFI stub: Booting\nEFI stub: ERROR: no tree\n" the first runs from 10 to 18 and is dropped,
    // and the second starts at 28 and is kept.
    for (size_t start = text.find(prefix); start != std::string::npos;) {
        const size_t next = text.find(prefix, start += prefix.size());
        const std::string message = text.substr(start, next - start);
        // Only the first line is kept, with its newline. Without a newline, find returns npos, and
        // the min keeps the added 1 from wrapping the length to 0.
        if (message.starts_with("ERROR: ") || message.starts_with("WARNING: "))
            found += message.substr(0, std::min(message.find('\n'), message.size()) + 1);
        start = next;
    }
    return found;
}

MemoryMap read_descriptors(const void* map, uint32_t size, uint32_t stride) {
    // The stride may be larger than a descriptor: 96 bytes at a stride of 48 give two, read from
    // offsets 0 and 48. It must not be 0.
    require(size % stride == 0, "a memory map that ends inside a descriptor");
    MemoryMap descriptors(size / stride);
    for (const auto* next = static_cast<const uint8_t*>(map); auto& descriptor : descriptors) {
        memcpy(&descriptor, next, sizeof descriptor);
        next += stride;
    }
    return descriptors;
}

std::string narrow(const std::u16string& text) {
    std::string narrowed;
    for (const char16_t unit : text)
        narrowed += unit < 0x80 ? static_cast<char>(unit) : '?';
    return narrowed;
}
