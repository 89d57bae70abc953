// The device tree in r2.
#pragma once

#include <cstdint>

// Reports its size, its command line, and the "test-label" by which a test knows a tree of its own.
void inspect_tree(const void* tree);

bool has_chosen(const void* tree, const char* name);

// A number of one or two cells in "/chosen". It has to be there, that wide, and fit 32 bits.
uint32_t chosen_number(const void* tree, const char* name, int cells);
