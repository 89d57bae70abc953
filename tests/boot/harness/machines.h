// The machines and the firmware that start an image, as options for QEMU. Files go by their names
// in the scratch folder.
#pragma once

#include "tests/boot/harness/qemu.h"

using Files = std::vector<std::string>;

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

// U-Boot runs these UEFI applications in turn, from a disk that also holds the other files. If the
// last one returns, it turns the machine off.
Options start_by_u_boot_uefi(const Files& applications, const std::string& command_line,
                             Files others = {});
