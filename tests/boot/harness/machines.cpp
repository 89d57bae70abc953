/*
 * Builds QEMU command lines from pieces of text, each beginning with a space so that callers can
 * join them with a plus. The starts also write the files that their options name, under fixed
 * names in the scratch folder, so one start has to be run before the next is built. Both starts by
 * the boot protocol dirty the same stretch of RAM and put the tree at the same offset: one passes
 * its addresses as words behind a small ARM program, the other as a U-Boot script.
 */
#include "tests/boot/harness/machines.h"

#include "image/pack/files.h"

#include <filesystem>

namespace {

// Offsets from the start of RAM.
constexpr uint32_t DIRTY_END = 0x4000000;
// Exactly where the dirt ends. QEMU places the tree and the bare loader before the machine runs,
// so both offsets have to stay out of the range that the loader then overwrites.
constexpr uint32_t TREE_OFFSET = 0x4000000;
constexpr uint32_t LOADER_OFFSET = 0x5000000;

// Without force-raw, QEMU would look for a format such as ELF in the file and might place it by
// its headers instead of at the address.
Options file_in_memory(const std::string& file, uint32_t address) {
    return " -device loader,force-raw=on,file=" + file + ",addr=" + hex(address);
}

// Drives without a unit number take the flash banks in the order given, so EDK2's code has to come
// before its variable store.
Options flash(const std::string& settings) {
    return " -drive if=pflash,format=raw," + settings;
}

Options edk2_code() {
    return flash("readonly=on,file=/usr/share/AAVMF/AAVMF32_CODE.fd");
}

// QEMU presents a folder as a disk with one FAT partition.
Options disk(const Files& files) {
    // Clears out the files of an earlier start, which the machine would otherwise see too.
    std::filesystem::remove_all(scratch_path("disk"));
    std::filesystem::create_directory(scratch_path("disk"));
    for (const std::string& file : files)
        std::filesystem::copy(scratch_path(file), scratch_path("disk"));
    return " -drive if=none,id=disk,format=raw,readonly=on,file=fat:disk"
           " -device virtio-blk-device,drive=disk";
}

// Runs the commands, with the files on a disk, and then turns the machine off.
Options u_boot(const Files& files, const std::vector<std::string>& commands) {
    // The scan has to come first, since U-Boot finds the disk that the load commands read only
    // through it.
    std::string script = "virtio scan; ";
    for (const std::string& command : commands)
        script += command + "; ";
    // A bootdelay of -2 runs bootcmd at once and ignores key presses, so console input cannot stop
    // the script.
    write_scratch("environment.txt", "bootdelay=-2\nbootcmd=" + script + "poweroff\n");
    // The size given to mkenvimage has to be the one U-Boot was built with, as the checksum covers
    // all of it. The padding fills the board's 64 MiB flash bank, whose size QEMU insists on.
    must_run("mkenvimage -s 0x40000 -o environment environment.txt && truncate -s 64M environment");
    return " -bios /usr/lib/u-boot/qemu_arm/u-boot.bin" + flash("unit=1,file=environment") +
           disk(files);
}

std::string u_boot_load(const std::string& file, uint32_t address) {
    return "load virtio 0:1 " + hex(address) + ' ' + file;
}

} // namespace

std::string name_of(Mode mode) {
    return mode == Mode::hyp ? "HYP" : "SVC";
}

Options virt_machine(Mode mode) {
    const std::string board = mode == Mode::hyp ? "virt,virtualization=on" : "virt";
    return " -M " + board + " -cpu cortex-a15 -m 256";
}

Options bare_machine(const std::string& processor) {
    return " -M none -cpu " + processor + " -m 128";
}

Options kernel_option(const std::string& file, const std::string& command_line) {
    return " -kernel " + file + " -append " + quoted_word(command_line);
}

Options edk2() {
    // With snapshot=on, writes go to a temporary file and the installed store keeps its contents.
    return edk2_code() + flash(std::string("snapshot=on,file=") + EDK2_EMPTY_STORE);
}

Options edk2(const std::string& variable_store) {
    return edk2_code() + flash("file=" + variable_store);
}

Options start_by_bare_loader(const Start& start) {
    const Bytes image = must(read_file(scratch_path(start.image)));
    // The program, these words and the image are joined without gaps, so their order and number
    // have to match what bare_loader reads.
    const uint32_t orders[] = {start.ram,
                               start.ram + DIRTY_END,
                               start.ram + start.load_offset,
                               static_cast<uint32_t>(image.size()),
                               start.machine_type,
                               start.ram + TREE_OFFSET};

    Bytes loader = arm_program("bare_loader");
    for (const std::byte byte : as_bytes(std::span(orders)))
        loader.push_back(static_cast<uint8_t>(byte));
    loader.insert(loader.end(), image.begin(), image.end());

    write_scratch("loader", loader);
    write_scratch("tree", start.tree);
    // Naming a CPU also makes it start at the file's address, which is what sets the loader going.
    return file_in_memory("tree", start.ram + TREE_OFFSET) +
           file_in_memory("loader", start.ram + LOADER_OFFSET) + ",cpu-num=0";
}

Options start_by_u_boot(const Start& start) {
    const uint32_t image_address = start.ram + start.load_offset;
    const uint32_t tree_address = start.ram + TREE_OFFSET;
    write_scratch("tree", start.tree);
    // The fill comes before the loads, because the image may land inside the dirtied range. mw.l
    // counts 32-bit words: 0x4000000 bytes are 0x1000000 of them. The lone dash tells bootz that
    // there is no initial RAM disk.
    return u_boot({start.image, "tree"},
                  {"mw.l " + hex(start.ram) + " 0xa5a5a5a5 " + hex(DIRTY_END / 4),
                   u_boot_load(start.image, image_address), u_boot_load("tree", tree_address),
                   "setenv machid " + hex(start.machine_type),
                   "bootz " + hex(image_address) + " - " + hex(tree_address)});
}

Options start_by_u_boot_uefi(const Files& applications, const std::string& command_line,
                             Files others) {
    // One address serves all the applications, as each is started before the next is loaded over
    // it.
    const uint32_t address = VIRT_RAM + LOADER_OFFSET;
    std::vector<std::string> commands = {"setenv bootargs " + quoted_word(command_line)};
    for (const std::string& application : applications) {
        others.push_back(application);
        commands.push_back(u_boot_load(application, address));
        commands.push_back("bootefi " + hex(address));
    }
    return u_boot(others, commands);
}
