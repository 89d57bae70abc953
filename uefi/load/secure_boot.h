#pragma once

#include <cstdint>

enum SecureBootMode : uint32_t {
    SECURE_BOOT_UNDETERMINED = 1,
    SECURE_BOOT_DISABLED = 2,
    SECURE_BOOT_ENABLED = 3,
};

SecureBootMode query_secure_boot_mode();
