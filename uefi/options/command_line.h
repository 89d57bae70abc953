// The kernel's command line, made from the image's load options.
#pragma once

#include "uefi/firmware/protocols.h"

#include <span>

// The line and its terminator never take more.
constexpr uint32_t OPTIONS_TEXT_CAP = 1024;

// Load options need no terminator, and a null pointer holds none whatever the size says.
std::span<const char16_t> load_option_units(const char16_t* options, uint32_t size);

// Returns the line as UTF-8 in a pool buffer, the caller's to free, and stores that buffer's size.
// Returns null if there is no memory. A line that is too long is cut between two words.
char* convert_load_options_to_command_line(const EFI_LOADED_IMAGE_PROTOCOL& loaded_image,
                                           int32_t& length);

// Where a platform could replace the load options before the file loader searches them.
void adjust_load_options(const char16_t** options, uint32_t* size);
