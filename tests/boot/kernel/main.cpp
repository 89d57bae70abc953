// The test kernel. It runs at any address on anything from ARMv4 up, tells what it was handed, and
// ends QEMU with its verdict.
#include "lib/cpu.h"
#include "lib/stack_guard.h"
#include "tests/boot/kernel/memory.h"
#include "tests/boot/kernel/report.h"
#include "tests/boot/kernel/tree.h"
#include "tests/boot/kernel/uefi.h"
#include "tests/boot/protocol.h"
#include "tests/boot/semihosting.h"

extern "C" const uint32_t kernel_size;

namespace {

const char* on_or_off(uint32_t bit) {
    return bit != 0 ? "on" : "off";
}

void inspect_processor() {
    const uint32_t mode = read_cpsr() & PSR_MODE;
    require(mode == MODE_SVC || mode == MODE_HYP, "the mode is SVC or HYP");
    report("mode", mode == MODE_HYP ? "HYP" : "SVC");

    const bool masked = (read_cpsr() & (PSR_I | PSR_F)) == (PSR_I | PSR_F);
    report("IRQ and FIQ", masked ? "masked" : "not both masked");

    // A kernel entered in HYP mode goes on in SVC mode, so both control registers count.
    const uint32_t control = read_sctlr() | (mode == MODE_HYP ? read_hsctlr() : 0);
    report("MMU", on_or_off(control & SCTLR_M));
    report("data cache", on_or_off(control & SCTLR_C));
    require((control & (SCTLR_M | SCTLR_C)) == 0, "the MMU and the data cache are off");
}

} // namespace

extern "C" [[noreturn]] void kernel_main(uint32_t r0, uint32_t r1, uint32_t r2, uint32_t address) {
    report("address", Hex{address});
    report("size", kernel_size);
    report("checksum", Hex{checksum(bytes_at(address, kernel_size))});
    require(address % 0x200000 == 0x8000, "the kernel lies 0x8000 above a multiple of 2 MiB");

    report("r0", Hex{r0});
    report("r1", Hex{r1});
    report("r2", Hex{r2});
    require(r0 == 0, "r0 is 0");
    inspect_processor();

    bind_stack_guard();
    const void* tree = pointer_to(r2);
    inspect_tree(tree);
    if (has_chosen(tree, "varnox,uefi-system-table")) {
        require(r1 == 0xffffffff, "r1 is 0xffffffff under UEFI");
        inspect_uefi_boot(tree, address);
    }

    report("verdict", "passed");
    end_qemu(VERDICT_PASSED);
}
