// How code finds its data, in an image that runs wherever it was loaded.
#pragma once

// The cross build hides every symbol (cmake/hidden.h), and a hidden object is reached by its
// distance from the program counter. One that carries this mark has a word in the global offset
// table instead, and is out of bounds until unpack_stage has fixed that table up.
#define VIA_OFFSET_TABLE __attribute__((visibility("default")))
