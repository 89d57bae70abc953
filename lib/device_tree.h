// libfdt takes some of a tree on trust. These say whether that would end in a fault or an endless
// walk. The tree has to start on a multiple of 8, with the right magic.
#pragma once

// libfdt can look for nodes and properties in it, though it may stop at an error. Runs on ARMv4.
bool is_safe_to_search(const void* tree);

// Its reservations and its structure are sound to their ends. Needs ARMv5.
bool is_safe_to_copy(const void* tree);
