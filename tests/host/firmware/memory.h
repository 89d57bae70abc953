// The fake firmware's memory, all of it below 4 GiB, and its ledger. What it hands out is dirty. A
// pool lies between poisoned bytes for ASan to see; pages lie between pages that fault, which stop
// uninstrumented code such as libfdt too.
#pragma once

#include "tests/host/firmware/machine.h"

constexpr uint8_t DIRT = 0xa5;

// A pool, or a run of pages. The firmware renames it when it sees what it is used for.
struct Holding {
    std::string name;
    MemoryType type;
    uint64_t size;
};

using Ledger = std::map<uint64_t, Holding>; // by address

class Memory {
  public:
    explicit Memory(MemoryMap regions);
    Memory(const Memory&) = delete;
    ~Memory();

    // A copy that stays the firmware's, and so is not in the ledger.
    void* place(const void* contents, size_t size);

    void* allocate_pool(MemoryType type, size_t size); // null if there is no room
    void free_pool(void* buffer);

    Status claim_at(MemoryType type, uint64_t size, uint64_t address);
    Status claim_under(MemoryType type, uint64_t size, uint64_t& highest_then_address);
    void free_pages(uint64_t address, uint64_t size);

    // Of the holding that contains the address.
    std::string name_at(uint64_t address);
    void rename(const void* pointer, const std::string& name);

    void add_regions(const MemoryMap& regions);
    MemoryMap map() const;

    uint32_t map_key = 1;
    Ledger pools;
    Ledger pages;
    std::vector<Bytes> freed_pools; // as each was when it was freed

  private:
    uint8_t* carve(size_t size);
    void claim(uint64_t address, const Holding& holding);
    Holding* holding_at(uint64_t address);

    MemoryMap regions_;
    size_t carved_ = 0;
};
