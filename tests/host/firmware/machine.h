// What a test says about the machine that the fake firmware runs on. Left alone, it has a
// processor, memory and a console, and nothing else.
#pragma once

#include "tests/support/bytes.h"
#include "uefi/firmware/devices.h"

#include <map>
#include <optional>
#include <string>

constexpr uint64_t MIB = 1 << 20;

struct Processor {
    uint32_t cpsr = 0x6000'01d3; // SVC mode
    uint32_t sctlr = 0x00c5'187d;
    uint32_t hsctlr = 0x30c5'183d;
    uint32_t id_mmfr0 = 0x1020'1105;
};

using MemoryMap = std::vector<MemoryDescriptor>;

constexpr MemoryDescriptor region(MemoryType type, uint64_t start, uint64_t size) {
    constexpr uint64_t WRITE_BACK = 8;
    const uint64_t runtime = type == EfiRuntimeServicesData ? EFI_MEMORY_RUNTIME : 0;
    return {type, start, 0, size / EFI_PAGE_SIZE, WRITE_BACK | runtime};
}

constexpr MemoryDescriptor free_region(uint64_t start, uint64_t size) {
    return region(EfiConventionalMemory, start, size);
}

constexpr MemoryDescriptor runtime_region(uint64_t start, uint64_t size) {
    return region(EfiRuntimeServicesData, start, size);
}

struct Table {
    std::string name; // as in guids.cpp
    Bytes contents;
};

struct Variable {
    Bytes value;
    uint32_t attributes = 0;
};

struct File {
    Bytes contents;
    std::optional<uint64_t> claimed_size = {}; // what GetInfo says in place of the truth
    uint32_t longest_read = UINT32_MAX;
};

struct Adapter {
    std::vector<GraphicsModeInformation> modes;
    uint32_t current_mode = 0;
    bool shows_console = false;
    uint64_t frame_buffer = 0x8000'0000;
};

struct PciFunction {
    std::string name;
    uint32_t bus;
    uint16_t device_class;
    uint16_t command;
};

struct TpmLog {
    Bytes events;                      // without any, the log's location is 0
    std::optional<int64_t> last_entry; // from the log's start
    bool is_truncated = false;
};

enum class Keyboard {
    absent,
    idle,
    pressed,
};

// The raw algorithm counts up from RAW_RANDOM, the default one from DEFAULT_RANDOM.
enum class Generator {
    absent,
    default_only,
    raw,
};
constexpr uint8_t RAW_RANDOM = 0x10;
constexpr uint8_t DEFAULT_RANDOM = 0x80;

// Of the calls whose entry in Firmware::calls begins with this text, one fails.
struct Fault {
    std::string call;
    Status status = Status::device_error;
    size_t spared = 0; // so many of them go through first
};

struct Machine {
    Processor processor;
    std::optional<Processor> processor_after_exit;

    MemoryMap memory = {free_region(0x4000'0000, 768 * MIB), runtime_region(0x7000'1000, 0x3000),
                        runtime_region(0x7020'0000, 2 * MIB)};
    uint32_t descriptor_size = 48;
    uint32_t descriptor_version = 1;

    // Regions that appear at the first call with this entry in Firmware::calls.
    std::map<std::string, MemoryMap> regions_at_call;

    // One for each ExitBootServices in turn: regions that appear just then, and make its key stale.
    std::vector<MemoryMap> late_regions;

    std::optional<std::u16string> load_options; // a null pointer without them
    std::optional<uint32_t> load_options_size;  // in place of their true size

    std::vector<Table> tables;
    std::map<std::u16string, Variable> variables;
    std::map<std::u16string, File> files;
    std::optional<Bytes> ramdisk;
    std::optional<uint32_t> ramdisk_claimed_size; // what LoadFile says when asked for the size

    Keyboard keyboard = Keyboard::idle;
    std::vector<Adapter> adapters;
    std::vector<PciFunction> pci;
    Generator generator = Generator::absent;
    std::map<EventLogFormat, TpmLog> tpm_logs;

    std::vector<Fault> faults;
};
