#include "tests/cpu/harness/board.h"

#include "tests/support/support.h"

#include <algorithm>

namespace {

constexpr uint32_t CALLER = 0x7654'3210;
constexpr uint32_t CALLER_STACK = 0x7654'3000;

} // namespace

Board::Board(const Start& start)
    : Machine(start.processor, start.cpsr), image(start.image),
      base(start.address), writable{own_data()} {
    memory.write(base, image.file);
    for (int number = 0; number < PC; ++number)
        set_reg(number, Memory::DIRT + 0x100 * number);
    set_reg(1, MACHINE_TYPE);
    set_reg(2, BOOT_PARAMETERS);
    set_reg(PC, base);
}

void Board::describe_ram(uint32_t ram_base) {
    const std::string bank = "reg = <" + hex(ram_base) + " 0x1000000>;";
    memory.write(BOOT_PARAMETERS,
                 compile_tree(R"(/ { memory { device_type = "memory"; )" + bank + " }; };"));
}

uint32_t Board::at(const std::string& symbol) const {
    return base + image.offset_of(symbol);
}

Range Board::own_data() const {
    return {base + image.data_start(), image.heap_end() - image.data_start()};
}

void Board::run_to(const std::string& symbol) {
    SCOPED_TRACE("running to " + symbol + " of the image at " + hex(base));
    run_to(at(symbol));
}

void Board::start_call(const std::string& routine, const std::vector<uint32_t>& arguments) {
    for (size_t index = 0; index < arguments.size(); ++index)
        set_reg(static_cast<int>(index), arguments[index]);
    set_reg(SP, CALLER_STACK);
    set_reg(LR, CALLER);
    set_reg(PC, at(routine));
    for (int number = 0; number < PC; ++number)
        registers_at_call[number] = reg(number);
    trace.clear();
}

uint32_t Board::finish_call() {
    run_to(CALLER);
    return reg(0);
}

uint32_t Board::call(const std::string& routine, const std::vector<uint32_t>& arguments) {
    start_call(routine, arguments);
    return finish_call();
}

void Board::expect_kept(const std::vector<int>& registers) const {
    for (const int number : registers)
        EXPECT_EQ(hex(reg(number)), hex(registers_at_call[number])) << "r" << number;
}

void Board::expect_stores_within(const std::vector<Range>& ranges) const {
    for (const Event& store : only(Event::STORE, trace)) {
        ASSERT_TRUE(std::any_of(ranges.begin(), ranges.end(),
                                [&](Range range) {
                                    return range.contains(store.target) &&
                                           range.contains(store.target + store.value - 1);
                                }))
            << "a stray " << store;
    }
}

void Board::follow_self_copy(uint32_t destination) {
    run_to("placement_check");
    const uint32_t source = at("placement_check") & ~0x1fU;
    const uint32_t flag = reg(4) & CACHES_DEFERRED;
    const Range copy{(destination + flag + image.kernel_size + 0x900) & ~0xffU,
                     base + image.file_end() - source};
    const Bytes original = memory.read({source, copy.size});

    base += copy.start - source;
    writable.push_back({copy.start, base + image.heap_end() - copy.start});
    run_to("placement_check");
    EXPECT_TRUE(memory.read(copy) == original) << "the copy differs from the image";
    EXPECT_FALSE(caches.is_stale(copy)) << "the copy is not wholly cleaned";
}

void Board::expect_kernel_entry(const KernelEntry& entry) {
    run_to("unpack_payload");
    run_to(entry.address);

    EXPECT_EQ(reg(0), 0U);
    EXPECT_EQ(hex(reg(1)), hex(entry.machine_type));
    EXPECT_EQ(hex(reg(2)), hex(entry.parameters));
    EXPECT_EQ(hex(cpsr() & MODE_AND_MASKS), hex(entry.mode_and_masks));
    EXPECT_EQ(control() & (MMU_ON | DCACHE_ON), 0U);

    const Range kernel{entry.address, image.kernel_size};
    EXPECT_TRUE(memory.read(kernel) == image.kernel) << "the kernel is damaged";
    EXPECT_FALSE(caches.is_stale(kernel)) << "the kernel is not wholly cleaned";
    EXPECT_FALSE(caches.is_dirty(entry.written_back)) << "dirty lines reach the kernel";

    writable.push_back(kernel);
    writable.push_back({entry.address - 16 * KIB, 16 * KIB});
    expect_stores_within(writable);
}

Texts Board::texts_until_halt() {
    Texts texts;
    while (runs_to(at("write_console_text"))) {
        texts.push_back(memory.read_text(reg(0)));
        run_to(reg(LR));
    }
    return texts;
}
