// The least forgiving caches that ARMv7 allows: nothing is written back or fetched anew unless
// the code asks for it. They hold no data; they know which words a real processor could get wrong.
#pragma once

#include "tests/cpu/harness/memory.h"

#include <set>

class Caches {
  public:
    // `control` is the SCTLR or HSCTLR in force.
    void note_store(uint32_t address, uint32_t control);

    void clean(Range range);
    void clean_all();
    void invalidate_instructions();

    // Memory lacks what was stored in some word of the range.
    bool is_dirty(Range range) const;

    // A fetch from the range might not see what was stored there.
    bool is_stale(Range range) const;

  private:
    std::set<uint32_t> dirty_words;
    std::set<uint32_t> stale_words;
};
