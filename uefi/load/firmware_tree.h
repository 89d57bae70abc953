#pragma once

#include <cstdint>

// The device tree that the firmware publishes, which stays the firmware's, or null if there is no
// valid one. The size is stored only with a tree.
const void* find_firmware_device_tree(uint32_t& size);
