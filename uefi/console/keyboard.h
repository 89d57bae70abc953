#pragma once

#include "uefi/firmware/protocols.h"

// Succeeds with a key, or answers Status::timeout, or Status::unsupported without console input.
Status await_keystroke_or_timer(uint32_t microseconds, EFI_INPUT_KEY& key);
