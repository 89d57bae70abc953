// The scratch heap, which serves the decoder's hooks heap_alloc and heap_free.
#pragma once

#include "lib/linkage.h"

#include <cstdint>

extern uint32_t scratch_heap_start VIA_OFFSET_TABLE;
extern uint32_t scratch_heap_end VIA_OFFSET_TABLE; // 0: the heap has no end
