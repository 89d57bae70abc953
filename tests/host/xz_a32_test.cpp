// The decoder as the image has it, with its assembly and its 32-bit pointers, run in Unicorn.
#include "image/pack/files.h"
#include "image/pack/link.h"
#include "tests/support/support.h"
#include "tests/support/xz_streams.h"

#include <gtest/gtest.h>
#include <unicorn/unicorn.h>

namespace {

// The image lies at 0, where it is linked, so its global offset table needs no fixing up.
constexpr uint32_t STACK_TOP = 0x10'0000; // the heap follows
constexpr uint32_t RETURN_ADDRESS = 0x12'0000;
constexpr uint32_t INPUT_AREA = 0x100'0000;
constexpr uint32_t OUTPUT_AREA = 0xFF00'0000;
constexpr uint32_t AREA_SIZE = 0x100'0000;

uint32_t address_of_symbol(const std::string& name) {
    static const std::string symbols =
        '\n' + must_run("arm-none-eabi-nm --portability " + quoted_word(CROSS_DIR "/varnox.elf"));
    const size_t line = symbols.find('\n' + name + ' ');
    if (line == std::string::npos) throw std::runtime_error("the image has no " + name);
    return static_cast<uint32_t>(std::stoul(symbols.substr(line + name.size() + 4), nullptr, 16));
}

// Which bytes of the two areas the decoder may touch, and how often it has broken the rules.
struct Watch {
    uint64_t input;
    uint64_t input_end;
    uint64_t output;
    uint64_t output_end;
    uint64_t written_end = output;
    int faults = 0;
};

void watch_access(uc_engine* /*cpu*/, uc_mem_type type, uint64_t address, int size,
                  int64_t /*value*/, Watch* watch) {
    const uint64_t end = address + size;
    if (type == UC_MEM_WRITE && address >= watch->output && end <= watch->output_end)
        watch->written_end = std::max(watch->written_end, end);
    const bool in_output = address >= watch->output && end <= watch->written_end;
    const bool in_input = type == UC_MEM_READ && address >= watch->input && end <= watch->input_end;
    if (address % size != 0 || (address >= INPUT_AREA && !in_input && !in_output)) ++watch->faults;
}

// The input starts `skew` bytes past a word boundary, and the output ends `gap` bytes below the top
// of the address space.
void expect_unpacked(const Bytes& data, const XzSettings& settings, uint32_t skew, uint32_t gap) {
    static const Bytes image = must(flatten_image(must(read_file(CROSS_DIR "/varnox.elf"))));
    const Bytes stream = encode_xz(data, settings);
    const uint64_t output_end = (uint64_t{1} << 32) - gap;
    Watch watch = {INPUT_AREA + skew, INPUT_AREA + skew + stream.size(), output_end - data.size(),
                   output_end};

    uc_engine* cpu = nullptr;
    ASSERT_EQ(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &cpu), UC_ERR_OK);
    uc_ctl_set_cpu_model(cpu, UC_CPU_ARM_SA1110); // an ARMv4
    uc_mem_map(cpu, 0, AREA_SIZE, UC_PROT_ALL);
    for (const uint32_t area : {INPUT_AREA, OUTPUT_AREA})
        uc_mem_map(cpu, area, AREA_SIZE, UC_PROT_READ | UC_PROT_WRITE);
    uc_mem_write(cpu, 0, image.data(), image.size());
    uc_mem_write(cpu, address_of_symbol("scratch_heap_start"), &STACK_TOP, sizeof STACK_TOP);
    uc_mem_write(cpu, watch.input, stream.data(), stream.size());
    uc_hook hook = 0;
    uc_hook_add(cpu, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                reinterpret_cast<void*>(watch_access), &watch, 1, 0);

    // The error callback ends the run too, with its text in r0.
    const std::pair<int, uint64_t> registers[] = {
        {UC_ARM_REG_R0, watch.input},    {UC_ARM_REG_R1, stream.size()},
        {UC_ARM_REG_R2, watch.output},   {UC_ARM_REG_R3, RETURN_ADDRESS},
        {UC_ARM_REG_LR, RETURN_ADDRESS}, {UC_ARM_REG_SP, STACK_TOP}};
    for (const auto& [name, value] : registers)
        uc_reg_write(cpu, name, &value);
    EXPECT_EQ(uc_emu_start(cpu, address_of_symbol("xz_decompress_buffer"), RETURN_ADDRESS, 0, 0),
              UC_ERR_OK);

    uint32_t result = 1;
    Bytes output(data.size());
    uc_reg_read(cpu, UC_ARM_REG_R0, &result);
    uc_mem_read(cpu, watch.output, output.data(), output.size());
    uc_close(cpu);
    EXPECT_EQ(result, 0U);
    EXPECT_TRUE(output == data);
    EXPECT_EQ(watch.faults, 0) << "accesses unaligned or out of bounds";
}

TEST(XzOnA32, UnpacksEverySymbolAtEveryAlignment) {
    // The zeros drive probabilities to their limits, and the noise is stored.
    const Bytes data = noise(70'000) + sample_data(150'000) + Bytes(100'000);
    const XzSettings settings[] = {{},
                                   {.lc = 4, .lp = 0, .pb = 0},
                                   {.lc = 0, .lp = 4, .pb = 4},
                                   {.lc = 3, .lp = 0, .pb = 1, .piece_size = 90'001}};
    for (uint32_t row = 0; row < std::size(settings); ++row) {
        SCOPED_TRACE(row);
        expect_unpacked(data, settings[row], 3 * row % 4, row);
    }
}

TEST(XzOnA32, EndsAtTheTopOfTheAddressSpaceOnAnySymbol) {
    const Bytes text = sample_data(1001);
    for (const Bytes& data : {text + noise(3), text + Bytes(9), text + Bytes(99), noise(1001)})
        expect_unpacked(data, {}, 1, 0);
}

} // namespace
