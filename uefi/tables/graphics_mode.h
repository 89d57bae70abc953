#pragma once

#include "uefi/firmware/devices.h"

// Does what graphics_request asks. Where that cannot be done, it says so and the mode stays.
void apply_graphics_request(EFI_GRAPHICS_OUTPUT_PROTOCOL& output);
