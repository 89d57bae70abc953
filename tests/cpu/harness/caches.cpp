/*
 * Tracks, word by word, what a real processor might not yet have brought to memory or to its
 * instruction fetch. Unless the design is unified, a store enters the write buffer's set at once
 * and, depending on the cache bits, the dirty and stale sets too. Cleaning moves dirty words into
 * the buffer, and draining forgets them. Invalidating instructions leaves stale whatever is still
 * dirty, so cleaning has to come first.
 */
#include "tests/cpu/harness/caches.h"

namespace {

// The largest of the caches that are cleaned by eviction.
constexpr uint32_t EVICTED_SIZE = 32 * KIB;
constexpr uint32_t EVICTED_LINE = 32;

uint32_t word_at(uint32_t address) {
    return address & ~3U;
}

bool has_any(const std::set<uint32_t>& words, Range range) {
    const auto first = words.lower_bound(word_at(range.start));
    // Subtracting one first keeps a range that ends at the top of memory from wrapping to zero.
    return first != words.end() && *first <= range.start + (range.size - 1);
}

} // namespace

void Caches::note_store(uint32_t address, uint32_t control) {
    if (design == CacheDesign::unified) return;

    sweep = {};
    buffered_words.insert(word_at(address));
    if ((control & DCACHE_ON) && !writes_through) dirty_words.insert(word_at(address));
    if (control & (DCACHE_ON | ICACHE_ON)) stale_words.insert(word_at(address));
}

// A load that hits evicts nothing, so it takes twice the cache to be sure of every line.
void Caches::note_load(uint32_t address, uint32_t control) {
    if (design != CacheDesign::cleaned_by_eviction || !(control & DCACHE_ON)) return;

    if (address != sweep.start + sweep.size) sweep = {address, 0};
    sweep.size += EVICTED_LINE;
    // That is 64 KiB, or 2048 loads in ascending order, 32 bytes apart, with no store between
    // them.
    if (sweep.size >= 2 * EVICTED_SIZE) clean_all();
}

void Caches::note_program(Range range) {
    for (uint32_t offset = 0; offset < range.size; offset += 4)
        program_words.insert(range.start + offset);
}

void Caches::clean(Range range) {
    for (uint32_t offset = 0; offset < range.size; offset += 4) {
        // A word that isn't dirty yields an empty node, and inserting that changes nothing.
        buffered_words.insert(dirty_words.extract(range.start + offset));
        program_words.erase(range.start + offset);
    }
}

void Caches::clean_all() {
    buffered_words.merge(dirty_words);
    // merge() leaves behind the words that the buffer already holds.
    dirty_words.clear();
    program_words.clear();
}

void Caches::invalidate_instructions() {
    stale_words = dirty_words; // fetches go to memory, past the data cache
}

void Caches::drain_write_buffer() {
    buffered_words.clear();
}

bool Caches::is_dirty(Range range) const {
    return has_any(dirty_words, range) || has_any(program_words, range);
}

bool Caches::is_stale(Range range) const {
    return has_any(stale_words, range) || has_any(buffered_words, range);
}
