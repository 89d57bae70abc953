// Device trees that no compiler would write.
#pragma once

#include "lib/address.h"
#include "tests/support/bytes.h"

#include <libfdt.h>

inline Bytes with_word(Bytes tree, size_t offset, uint32_t word) {
    fdt32_st(&tree.at(offset), word);
    return tree;
}

// Fields of the header.
constexpr size_t TOTAL_SIZE = offsetof(fdt_header, totalsize);
constexpr size_t STRUCTURE_OFFSET = offsetof(fdt_header, off_dt_struct);
constexpr size_t RESERVATIONS_OFFSET = offsetof(fdt_header, off_mem_rsvmap);
constexpr size_t VERSION = offsetof(fdt_header, version);

// Moves the block that a field points to behind the others, `skew` bytes past a multiple of 8.
inline Bytes with_block_moved(Bytes tree, size_t field, uint32_t skew) {
    const uint32_t old_offset = fdt32_ld(reinterpret_cast<const fdt32_t*>(&tree.at(field)));
    const Bytes block(tree.begin() + old_offset, tree.end());
    const uint32_t offset = round_up(static_cast<uint32_t>(tree.size()), 8) + skew;
    tree.resize(offset);
    tree = with_word(tree + block, field, offset);
    return with_word(tree, TOTAL_SIZE, static_cast<uint32_t>(tree.size()));
}
