#include "tests/fuzz/seeds.h"
#include "tests/fuzz/uefi_input.h"
#include "tests/host/firmware/samples.h"
#include "tests/support/support.h"

#include <libfdt.h>

namespace {

Bytes input(uint16_t flags, const Bytes& options, const Bytes& file = {}) {
    return le16(options.size()) + le16(flags) + options + file;
}

Bytes raw(const std::u16string& text) {
    Bytes bytes;
    for (const char16_t unit : text)
        bytes = bytes + le16(unit);
    return bytes;
}

} // namespace

std::vector<Bytes> make_seeds() {
    const Bytes bare = compile_tree("/ { a = <1>; b { }; };");
    const Bytes rich = compile_tree(R"(/memreserve/ 0x1000 0x1000; / {
        aliases { a = "/chosen"; };
        chosen { bootargs = "old"; varnox,initrd-end = <1>; varnox,uefi-mmap-size; a { }; };
    };)");
    Bytes old = rich;
    fdt_set_version(old.data(), 16);

    const Bytes with_file = c_string("dtb=board.dtb");
    return {
        input(0, with_file, bare),
        input(0, with_file, rich),
        input(0, with_file, old),
        input(0, with_file, with_blocks_reversed(rich)),
        input(0, c_string("dtb=/board.dtb dtb=padding efi=debug,novamap"), rich),
        input(SECURE_BOOT, c_string("quiet noinitrd \"a b\" c=\"d e\" -- dtb=a/b")),
        input(0, c_string("efi=disable_early_pci_dma,no_disable_early_pci_dma video=efifb:list")),
        input(0, c_string("video=efifb:mode=0x1,auto,640x480-bgr,1x1-rgb,800x600-16")),
        input(0, Bytes(1000, 'a') + c_string(" dtb=" + std::string(300, 'b'))),
        input(RAW_OPTIONS, raw(u"dtb=é€😀\xd800 \xdc00\n")),
    };
}
