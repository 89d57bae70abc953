// The least forgiving caches that a processor's design allows: nothing is written back or fetched
// anew unless the code asks for it. They hold no data; they know which words a real processor could
// get wrong.
#pragma once

#include "tests/cpu/harness/memory.h"
#include "tests/cpu/harness/registers.h"

#include <set>

class Caches {
  public:
    explicit Caches(CacheDesign of_design) : design(of_design) {}

    // `control` is the SCTLR or HSCTLR in force.
    void note_store(uint32_t address, uint32_t control);
    void note_load(uint32_t address, uint32_t control);

    // A program as firmware loads it: good to run while the caches are on, but not yet in memory.
    void note_program(Range range);

    void clean(Range range);
    void clean_all();
    void invalidate_instructions();
    void drain_write_buffer();

    // Memory lacks what was stored in some word of the range.
    bool is_dirty(Range range) const;

    // A fetch from the range might not see what was stored there.
    bool is_stale(Range range) const;

    const CacheDesign design;
    bool writes_through = false;

  private:
    std::set<uint32_t> dirty_words;
    std::set<uint32_t> program_words; // dirty too, but where a cached fetch finds them
    std::set<uint32_t> buffered_words;
    std::set<uint32_t> stale_words;
    Range sweep{}; // what the last loads have read, line after line
};
