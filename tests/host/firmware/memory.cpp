/*
 * Hands out memory at fixed low addresses and keeps a ledger of what is held. Pools are carved
 * upwards from the first 16 MiB of the window, and pages are claimed from the regions that the
 * test describes. ASan's poison and the page protection make accesses outside a live block show.
 * The memory map isn't stored: map() works it out from the regions and the claimed pages.
 * Allocating, freeing and adding regions all step map_key, so a key taken earlier no longer
 * matches.
 */
#include "tests/host/firmware/memory.h"

#include "lib/address.h"
#include "tests/host/firmware/objection.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

namespace {

// ASan keeps the addresses from 2 GiB on for itself. Pages outside this window can be claimed, but
// not touched.
constexpr uint32_t POOLS_START = 0x3f00'0000;
constexpr uint32_t POOLS_SIZE = 16 * MIB;
// This comes to 0x4000'0000, where the free region of a default Machine starts, and PAGES_END is
// where that region ends.
constexpr uint32_t PAGES_START = POOLS_START + POOLS_SIZE;
constexpr uint32_t PAGES_END = 0x7000'0000;

constexpr size_t POOL_ALIGNMENT = 8;
// The gap before each block stays poisoned, so a short overrun hits poison instead of the next
// block. With carved_ at 80, a request for 10 bytes starts at 144 and moves carved_ to 160.
constexpr size_t POOL_GAP = 64;

// Only the kernel's reservation is this large, and the stub has no business inside it.
constexpr uint64_t UNTOUCHABLE_SIZE = 32 * MIB;

void* bytes_at(uint64_t address) {
    return pointer_to(static_cast<uint32_t>(address));
}

void allow(uint64_t address, uint64_t size, int access) {
    if (mprotect(bytes_at(address), size, access) != 0)
        throw std::runtime_error("cannot protect the fake firmware's memory");
}

void map_window_once() {
    static bool is_mapped = false;
    if (is_mapped) return;
    // The mapping serves every Memory in the process. MAP_FIXED_NOREPLACE makes the call fail if
    // something else already lies there, where MAP_FIXED would silently replace it. Pages start
    // out closed, and claim opens them.
    if (mmap(pointer_to(POOLS_START), PAGES_END - POOLS_START, PROT_NONE,
             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0) == MAP_FAILED)
        throw std::runtime_error("cannot map the fake firmware's memory");
    allow(POOLS_START, POOLS_SIZE, PROT_READ | PROT_WRITE);
    ASAN_POISON_MEMORY_REGION(pointer_to(POOLS_START), POOLS_SIZE);
    is_mapped = true;
}

bool is_touchable(uint64_t address, uint64_t size) {
    return address >= PAGES_START && address + size <= PAGES_END && size < UNTOUCHABLE_SIZE;
}

// Only poisoned: making 2 MiB fault again after every boot would take most of the fuzzer's time.
void take_back(uint64_t address, uint64_t size) {
    if (is_touchable(address, size)) ASAN_POISON_MEMORY_REGION(bytes_at(address), size);
}

uint64_t end_of(const MemoryDescriptor& descriptor) {
    return descriptor.PhysicalStart + descriptor.NumberOfPages * EFI_PAGE_SIZE;
}

Ledger::iterator find_containing(Ledger& ledger, uint64_t address) {
    return std::find_if(ledger.begin(), ledger.end(), [&](const auto& entry) {
        // Subtracting from the address avoids the overflow that adding the size to the start could
        // cause. A holding of size 0 contains no address.
        return address >= entry.first && address - entry.first < entry.second.size;
    });
}

} // namespace

Memory::Memory(MemoryMap regions) : regions_(std::move(regions)) {
    map_window_once();
}

Memory::~Memory() {
    // This covers everything carved and not just the pools still held, because blocks from place
    // have no ledger entry.
    ASAN_POISON_MEMORY_REGION(pointer_to(POOLS_START), carved_);
    for (const auto& [address, holding] : pages)
        take_back(address, holding.size);
}

// No byte is handed out twice, so a use after a release always shows.
uint8_t* Memory::carve(size_t size) {
    const size_t start = carved_ + POOL_GAP;
    if (start + size > POOLS_SIZE) return nullptr;
    carved_ = round_up(start + size, POOL_ALIGNMENT);

    uint8_t* bytes = pointer_to<uint8_t>(POOLS_START) + start;
    ASAN_UNPOISON_MEMORY_REGION(bytes, size);
    return bytes;
}

void* Memory::place(const void* contents, size_t size) {
    uint8_t* copy = carve(size);
    std::copy_n(static_cast<const uint8_t*>(contents), size, copy);
    return copy;
}

void* Memory::allocate_pool(MemoryType type, size_t size) {
    uint8_t* buffer = carve(size);
    if (buffer == nullptr) return nullptr;
    memset(buffer, DIRT, size);
    pools[address_of(buffer)] = {"pool", type, size};
    ++map_key;
    return buffer;
}

void Memory::free_pool(void* buffer) {
    const auto pool = pools.find(reinterpret_cast<uintptr_t>(buffer));
    if (!require(pool != pools.end(), "FreePool of something that is not held")) return;

    const auto* bytes = static_cast<uint8_t*>(buffer);
    // The contents are saved before the poisoning, as reading them afterwards would itself be
    // reported.
    freed_pools.emplace_back(bytes, bytes + pool->second.size);
    ASAN_POISON_MEMORY_REGION(buffer, round_up(pool->second.size, POOL_ALIGNMENT));
    pools.erase(pool);
    ++map_key;
}

void Memory::claim(uint64_t address, const Holding& holding) {
    pages[address] = holding;
    ++map_key;
    // A claim outside the window, or one of 32 MiB or more, is only noted in the ledger.
    if (!is_touchable(address, holding.size)) return;

    allow(address, holding.size, PROT_READ | PROT_WRITE);
    ASAN_UNPOISON_MEMORY_REGION(bytes_at(address), holding.size);
    memset(bytes_at(address), DIRT, holding.size);
    // take_back leaves released pages open to code that ASan doesn't instrument, so the page on
    // either side is closed here, unless another claim holds it.
    for (const uint64_t neighbour : {address - EFI_PAGE_SIZE, address + holding.size})
        if (is_touchable(neighbour, EFI_PAGE_SIZE) && holding_at(neighbour) == nullptr)
            allow(neighbour, EFI_PAGE_SIZE, PROT_NONE);
}

Status Memory::claim_at(MemoryType type, uint64_t size, uint64_t address) {
    if (!require(address % EFI_PAGE_SIZE == 0, "a claim that starts inside a page"))
        return Status::invalid_parameter;
    // The whole claim has to fit into one free descriptor. Since map() cuts out earlier claims, an
    // overlap with one of them ends in not_found.
    for (const MemoryDescriptor& descriptor : map()) {
        if (descriptor.Type == EfiConventionalMemory && address >= descriptor.PhysicalStart &&
            address + size <= end_of(descriptor)) {
            claim(address, {"reservation", type, size});
            return Status::success;
        }
    }
    return Status::not_found;
}

// As high as it goes, with a free page on either side.
Status Memory::claim_under(MemoryType type, uint64_t size, uint64_t& highest_then_address) {
    const uint64_t limit = std::min<uint64_t>(highest_then_address + 1, PAGES_END);
    uint64_t best = 0;
    for (const MemoryDescriptor& descriptor : map()) {
        // The limit is rounded down to a page, and the region's last page is kept free. In a
        // default Machine, 0x2000 bytes under 0x7fff'ffff give a limit of 0x7000'0000, an end of
        // 0x6fff'f000 and an address of 0x6fff'd000.
        const uint64_t end =
            std::min(end_of(descriptor) - EFI_PAGE_SIZE, round_down(limit, EFI_PAGE_SIZE));
        if (descriptor.Type == EfiConventionalMemory &&
            descriptor.PhysicalStart + EFI_PAGE_SIZE + size <= end)
            best = std::max(best, end - size);
    }
    // 0 can stand for no match, because a fitting address lies at least one page above its
    // region's start.
    if (best == 0) return Status::out_of_resources;

    claim(best, {"pages", type, size});
    highest_then_address = best;
    return Status::success;
}

// Any part of a claim may go back, and the rest stays in the ledger.
void Memory::free_pages(uint64_t address, uint64_t size) {
    const auto entry = find_containing(pages, address);
    if (!require(entry != pages.end() && address % EFI_PAGE_SIZE == 0 && size != 0 &&
                     address + size <= entry->first + entry->second.size,
                 "FreePages of something that is not held"))
        return;

    // This is a copy, since the erase below ends the entry's life. Freeing 0x1000 bytes at
    // 0x4000'1000 from 0x5000 held at 0x4000'0000 leaves 0x1000 at 0x4000'0000 and 0x3000 at
    // 0x4000'2000, both with the old name and type.
    const auto [start, held] = *entry;
    const uint64_t end = address + size;
    pages.erase(entry);
    if (start < address) pages[start] = {held.name, held.type, address - start};
    if (end < start + held.size) pages[end] = {held.name, held.type, start + held.size - end};
    take_back(address, size);
    ++map_key;
}

Holding* Memory::holding_at(uint64_t address) {
    for (Ledger* ledger : {&pools, &pages})
        if (const auto entry = find_containing(*ledger, address); entry != ledger->end())
            return &entry->second;
    return nullptr;
}

std::string Memory::name_at(uint64_t address) {
    const Holding* holding = holding_at(address);
    return holding != nullptr ? holding->name : "nothing";
}

void Memory::rename(const void* pointer, const std::string& name) {
    if (Holding* holding = holding_at(reinterpret_cast<uintptr_t>(pointer))) holding->name = name;
}

void Memory::add_regions(const MemoryMap& regions) {
    regions_.insert(regions_.end(), regions.begin(), regions.end());
    ++map_key;
}

// The regions in the test's order, with the claims cut out of them.
MemoryMap Memory::map() const {
    MemoryMap map;
    for (const MemoryDescriptor& whole : regions_) {
        uint64_t next = whole.PhysicalStart;
        // The walk needs the claims in address order, as next only moves up. A region of 0x1'0000
        // bytes at 0x4000'0000 with 0x2000 claimed at 0x4000'4000 becomes three: 0x4000 free, the
        // claim, and 0xa000 free from 0x4000'6000.
        for (const auto& [address, holding] : pages) {
            if (address < next || address >= end_of(whole)) continue;
            if (address > next) map.push_back(region(whole.Type, next, address - next));
            map.push_back(region(holding.type, address, holding.size));
            next = address + holding.size;
        }
        // A region without claims passes through unchanged, with the attributes that the test gave
        // it, whereas the pieces of a cut one get theirs from region(). A claim that reaches the
        // region's end leaves nothing to add.
        if (next == whole.PhysicalStart)
            map.push_back(whole);
        else if (next < end_of(whole))
            map.push_back(region(whole.Type, next, end_of(whole) - next));
    }
    return map;
}
