#include "tests/cpu/harness/caches.h"

#include "tests/cpu/harness/registers.h"

namespace {

uint32_t word_at(uint32_t address) {
    return address & ~3U;
}

bool has_any(const std::set<uint32_t>& words, Range range) {
    const auto first = words.lower_bound(word_at(range.start));
    return first != words.end() && *first <= range.start + (range.size - 1);
}

} // namespace

void Caches::note_store(uint32_t address, uint32_t control) {
    if (control & DCACHE_ON) dirty_words.insert(word_at(address));
    if (control & (DCACHE_ON | ICACHE_ON)) stale_words.insert(word_at(address));
}

void Caches::clean(Range range) {
    for (uint32_t offset = 0; offset < range.size; offset += 4)
        dirty_words.erase(range.start + offset);
}

void Caches::clean_all() {
    dirty_words.clear();
}

void Caches::invalidate_instructions() {
    stale_words = dirty_words; // fetches go to memory, past the data cache
}

bool Caches::is_dirty(Range range) const {
    return has_any(dirty_words, range);
}

bool Caches::is_stale(Range range) const {
    return has_any(stale_words, range);
}
