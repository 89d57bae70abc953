// The device tree in r2.
#pragma once

#include <cstdint>

// Checks the header, and reports which tree this is and its command line.
void inspect_tree(const void* tree);

bool has_chosen(const void* tree, const char* name);

// A number of one or two cells in "/chosen". It has to be there, that wide, and fit 32 bits.
uint32_t chosen_number(const void* tree, const char* name, int cells);
