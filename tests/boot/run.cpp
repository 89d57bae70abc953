// What `make run` shows: one image, started both ways.
#include "tests/boot/harness/machines.h"

#include <filesystem>
#include <iostream>

// The handler covers the whole of main, so a failure to pack or boot becomes a message and status
// 1.
int main() try {
    const TestImage image = pack_test_kernel();
    std::cout << "\nPacked the test kernel, " << SMALL_KERNEL_SIZE << " bytes with checksum "
              << hex(image.kernel_checksum) << ", into an image of "
              << std::filesystem::file_size(scratch_path(image.file)) << " bytes.\n";

    std::cout << "\n== Started by a boot loader ==\n";
    // boot throws unless the kernel passed, so reaching the next step means that this one
    // succeeded, and the closing line stands for both runs.
    boot(image, virt_machine() + kernel_option(image.file, "hello from a boot loader"));

    std::cout << "\n== Started by UEFI firmware ==\n";
    boot(image, virt_machine() + edk2() + kernel_option(image.file, "hello from UEFI"));

    std::cout << "\nThe kernel arrived intact both times.\n";
} catch (const std::exception& failure) {
    std::cerr << "FAILED: " << failure.what() << '\n';
    return 1;
}
