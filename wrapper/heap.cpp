// Blocks are handed out upwards, and the heap is reclaimed as a whole when the last one comes back.
#include "wrapper/heap.h"

#include "lib/address.h"
#include "lib/xz/xz.h"

uint32_t scratch_heap_start;
uint32_t scratch_heap_end;
uint32_t heap_cursor VIA_OFFSET_TABLE; // 0: nothing has been allocated yet
int32_t heap_live_count VIA_OFFSET_TABLE;

void* heap_alloc(int32_t size) {
    if (size < 0) return nullptr;
    if (heap_cursor == 0) heap_cursor = scratch_heap_start;

    const uint32_t block = round_up(heap_cursor, 4);
    const uint32_t block_end = block + static_cast<uint32_t>(size);
    if (block_end < heap_cursor) return nullptr; // one of the two sums has wrapped

    heap_cursor = block_end;
    if (scratch_heap_end != 0 && heap_cursor >= scratch_heap_end) return nullptr;

    ++heap_live_count;
    return pointer_to(block);
}

void heap_free(void* /*block*/) {
    if (--heap_live_count == 0) heap_cursor = scratch_heap_start;
}
