// An empty list of reserved memory ranges, for the kernel to add to.
#pragma once

#include "uefi/firmware/types.h"

constexpr Guid RESERVED_RANGES_TABLE_GUID = make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2");

struct ReservedRangesHeader {
    uint32_t capacity;
    uint32_t used;
    uint64_t link;
};
static_assert(sizeof(ReservedRangesHeader) == 16);

void install_reserved_ranges_table();
