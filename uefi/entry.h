#pragma once

#include "uefi/firmware/services.h"

// The image's entry point as a UEFI application. It returns only if the kernel cannot be started.
extern "C" Status uefi_boot_entry(Handle image, SystemTable* system_table);
