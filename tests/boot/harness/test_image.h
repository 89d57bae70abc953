// The test kernel, packed as a user packs theirs.
#pragma once

#include "tests/support/support.h"

constexpr uint32_t SMALL_KERNEL_SIZE = 200'001;
constexpr uint32_t FULL_KERNEL_SIZE = 21'578'444;

struct TestImage {
    std::string file; // in the scratch folder
    uint32_t kernel_checksum;
};

// Pads the test kernel to that size and runs the packer over it.
TestImage pack_test_kernel(uint32_t size = SMALL_KERNEL_SIZE);

// One of the flat files that the cross build makes of kernel/ and launchers/.
Bytes arm_program(const std::string& name);
