// The machines and the firmware that start an image, as options for QEMU. Files go by their names
// in the scratch folder.
#pragma once

#include "tests/boot/harness/qemu.h"

enum class Mode {
    svc,
    hyp,
};

// "SVC" or "HYP".
std::string name_of(Mode mode);

// A Cortex-A15 on the "virt" board, which starts in that mode.
Options virt_machine(Mode mode = Mode::svc);
constexpr uint32_t VIRT_RAM = 0x40000000;

// A processor with RAM at 0 and nothing else.
Options bare_machine(const std::string& processor);

// QEMU starts the file itself or, where there is EDK2, hands it to the firmware.
Options kernel_option(const std::string& file, const std::string& command_line);

// EDK2, with an empty variable store that forgets what it is told, or with one that is a file.
Options edk2();
Options edk2(const std::string& variable_store);
constexpr char EDK2_EMPTY_STORE[] = "/usr/share/AAVMF/AAVMF32_VARS.fd";

// U-Boot, with the files on a disk. It runs the commands and then turns the machine off.
Options u_boot(const std::vector<std::string>& files, const std::vector<std::string>& commands);

// Its command to read one of those files.
std::string u_boot_load(const std::string& file, uint32_t address);

// A start by the ARM boot protocol. The loader first dirties the 64 MiB at the start of RAM.
struct Start {
    std::string image;
    uint32_t ram;
    uint32_t load_offset;
    uint32_t machine_type;
    Bytes tree;
};

Options start_by_bare_loader(const Start& start);
Options start_by_u_boot(const Start& start);

// A start by U-Boot's UEFI, after any other commands.
struct UefiStart {
    std::string image;
    std::string command_line;
    std::vector<std::string> other_files = {};
    std::vector<std::string> commands = {};
};

Options start_by_u_boot_uefi(UefiStart start);
