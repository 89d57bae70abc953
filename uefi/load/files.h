// Files that the load options name, from the volume that the image came from.
#pragma once

#include "uefi/firmware/protocols.h"

// Loads every file named behind the option text, `option_size` bytes of UTF-16, back to back into
// one claim of pages: under the soft limit if there is room, else under the hard one. Address and
// size are 0 if that makes no bytes. On failure they stay untouched and nothing is held.
Status load_files_named_by_option(const EFI_LOADED_IMAGE_PROTOCOL& loaded_image,
                                  const char16_t* option, int32_t option_size, uint32_t soft_limit,
                                  uint32_t hard_limit, uint32_t* address, uint32_t* size);
