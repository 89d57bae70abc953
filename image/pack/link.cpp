#include "image/pack/link.h"

#include "image/pack/tool.h"

// The packer carries the results of the cross build, so it works wherever it is copied.
#define EMBED(name, file)                                                                          \
    asm(".pushsection .rodata\n" #name "_start: .incbin \"" CROSS_DIR "/" file "\"\n" #name        \
        "_end: .popsection");                                                                      \
    extern "C" const uint8_t name##_start[], name##_end[];                                         \
    static ToolInput name() {                                                                      \
        return {file, {name##_start, name##_end}};                                                 \
    }

EMBED(image_code, "varnox.o")
EMBED(linker_script, "varnox.ld")
EMBED(linker_options, "link.options")

Outcome link_image(ByteView stream, uint32_t kernel_size, uint32_t zero_fill_size) {
    return run_tool({"arm-none-eabi-ld", "--defsym=kernel_size=" + std::to_string(kernel_size),
                     "--defsym=kernel_zero_fill_size=" + std::to_string(zero_fill_size),
                     "@link.options", "-o", "image.elf"},
                    {image_code(), linker_script(), linker_options(), {"payload.xz", stream}},
                    "image.elf");
}

Outcome flatten_image(ByteView elf) {
    return run_tool({"arm-none-eabi-objcopy", "--output-target=binary", "image.elf", "image"},
                    {{"image.elf", elf}}, "image");
}
