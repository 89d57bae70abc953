// All 4 GiB as RAM, and dirty: nothing reads as zero before it is written.
#pragma once

#include "image/pack/outcome.h"

#include <bitset>

constexpr uint32_t KIB = 1 << 10;
constexpr uint32_t MIB = 1 << 20;

struct Range {
    uint32_t start;
    uint32_t size;

    bool contains(uint32_t address) const {
        return address - start < size;
    }
};

constexpr Range ALL_MEMORY{0, UINT32_MAX};

class Memory {
  public:
    static constexpr size_t SIZE = size_t{1} << 32;
    static constexpr uint32_t DIRT = 0xe7f1'd2f3; // an undefined instruction

    Memory();
    Memory(const Memory&) = delete;
    ~Memory();

    // The host's view of a range. Pages get their dirt here, when they are first used.
    std::span<uint8_t> view(Range range);

    Bytes read(Range range);
    uint32_t read_word(uint32_t address);
    std::string read_text(uint32_t address);

    void write(uint32_t address, ByteView bytes);
    void write_word(uint32_t address, uint32_t value);

  private:
    static constexpr size_t PAGE = 16 * KIB;

    uint8_t* ram;
    std::bitset<SIZE / PAGE> used;
};
