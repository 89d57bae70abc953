/*
 * Reserves 4 GiB of host address space and fills each 16 KiB page with an undefined instruction
 * when it is first viewed. The reads and writes here go through view(). Unicorn uses the same
 * mapping directly, so its accesses need a view() call ahead of them.
 */
#include "tests/cpu/harness/memory.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <sys/mman.h>

Memory::Memory() {
    void* mapping = mmap(nullptr, SIZE, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED) throw std::runtime_error("cannot map 4 GiB of address space");
    ram = static_cast<uint8_t*>(mapping);
}

Memory::~Memory() {
    munmap(ram, SIZE);
}

std::span<uint8_t> Memory::view(Range range) {
    // Computed in size_t, the end of a range at the top of memory is 2^32 and doesn't wrap to
    // zero.
    for (size_t page = range.start / PAGE; page * PAGE < size_t{range.start} + range.size; ++page) {
        if (used.test(page)) continue;
        used.set(page);
        std::fill_n(reinterpret_cast<uint32_t*>(ram + page * PAGE), PAGE / 4, DIRT);
    }
    return {ram + range.start, range.size};
}

Bytes Memory::read(Range range) {
    const ByteView bytes = view(range);
    return {bytes.begin(), bytes.end()};
}

uint32_t Memory::read_word(uint32_t address) {
    uint32_t value = 0;
    memcpy(&value, view({address, 4}).data(), 4);
    return value;
}

std::string Memory::read_text(uint32_t address) {
    const ByteView bytes = view({address, KIB});
    // Without a terminator in the first KiB, the text is that whole KiB.
    return {bytes.begin(), std::find(bytes.begin(), bytes.end(), 0)};
}

void Memory::write(uint32_t address, ByteView bytes) {
    const auto size = static_cast<uint32_t>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), view({address, size}).begin());
}

void Memory::write_word(uint32_t address, uint32_t value) {
    memcpy(view({address, 4}).data(), &value, 4);
}
