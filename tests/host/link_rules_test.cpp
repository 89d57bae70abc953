// Breaks one rule of the image at a time, and expects the build's trial link to say which.
#include "tests/support/support.h"

#include <gtest/gtest.h>

namespace {

const std::string CROSS = quoted_word(CROSS_DIR);

// Links the image with more assembly in it, which counts as part of the UEFI stub, and with an
// edited script.
CommandResult trial_link(const std::string& assembly, const std::string& script_edit) {
    write_scratch("extra.s", assembly + '\n');
    must_run("arm-none-eabi-as -o extra.o extra.s");
    must_run("arm-none-eabi-ld --relocatable -z noexecstack -o varnox.o " + CROSS +
             "/varnox.o extra.o");
    must_run("cp " + CROSS + "/link.options " + CROSS + "/payload.xz .");
    must_run("sed " + quoted_word(script_edit) + ' ' + CROSS + "/varnox.ld >varnox.ld");
    return run_command("arm-none-eabi-ld --defsym=kernel_size=0 --defsym=kernel_zero_fill_size=0"
                       " @link.options --emit-relocs -o trial.elf && " +
                       quoted_word(SOURCE_DIR) + "/tools/check-relocations trial.elf extra.o");
}

// A section that the linker keeps although nothing refers to it.
std::string kept(const std::string& name, const std::string& flags, const std::string& contents) {
    return ".section " + name + ", \"R" + flags + "\"\n" + contents + '\n';
}

std::string code(const std::string& contents) {
    return kept(".text.extra", "ax", contents);
}

TEST(LinkRules, AllowHarmlessAdditions) {
    const auto [status, output] = trial_link(code("bl memcpy; .word message_threshold - .") +
                                                 kept(".data.extra", "aw", ".space 0x100"),
                                             "");
    EXPECT_EQ(status, 0) << output;
}

TEST(LinkRules, NameWhatIsBroken) {
    const struct {
        std::string assembly;
        std::string script_edit;
        std::string message;
    } cases[] = {
        {code(".word memcpy"), "", "absolute relocation R_ARM_ABS32 against memcpy"},
        {code("movw r0, #:lower16:memcpy"), "", "absolute relocation R_ARM_MOVW_ABS_NC"},
        {kept(".rodata.extra", "a", ".word memcpy"), "", "absolute relocation"},
        {kept(".data.extra", "aw", ".word memcpy"), "", "absolute relocation"},
        {".section .init_array; .word memcpy", "", "static constructors"},
        {kept(".data.extra", "aw", ".space 0x180"), "", ".data has outgrown"},
        {kept(".bss.extra", "aw", ".space 4"), "", "zero-initialised data"},
        {kept(".elsewhere", "a", ".space 4"), "", "orphan section"},
        {code(".word memcpy(GOT_PREL)"), "", "global offset table holds ten words"},
        {code(".word payload_end(GOT_PREL)"), "", "extra.o runs before payload_end can be reached"},
        {code(".word heap_cursor - ."), "", "extra.o runs before heap_cursor can be reached"},
        {code(".space 0x8000"), "", "has to fit 64 KiB"},
        {kept(".text.cache_clean", "ax", ".space 0x400"), "", "a self-copy could overwrite them"},
        {"", "s/[*](.text.entry)/. += 4; &/", "boot_entry has to follow the headers"},
        {"", "/text.cache_disable/d", "v7_disable_caches has to lie before clean_caches_range"},
        {"", "/text.jump_to_kernel/d", "jump_to_kernel has to lie before hyp_mmu_off_and_jump"},
        {"", "s/.text 0x1000 :/& SUBALIGN(4)/; s/[*](.text.hyp_exit_vectors)/. |= 4; &/",
         "hyp_exit_vector_table has to start on a 32-byte boundary"},
    };
    for (const auto& [assembly, script_edit, message] : cases) {
        const auto [status, output] = trial_link(assembly, script_edit);
        EXPECT_NE(status, 0) << message;
        EXPECT_NE(output.find(message), std::string::npos) << message << '\n' << output;
    }
}

} // namespace
