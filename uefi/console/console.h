// Messages on the firmware's console, for as long as the boot services run.
#pragma once

#include "uefi/firmware/types.h"

// A format that begins with one of these has a level. One without is always shown, and unprefixed.
#define LEVEL_ERROR "\0013"
#define LEVEL_WARNING "\0014"
#define LEVEL_INFO "\0016"
#define LEVEL_DEBUG "\0017"

// A message is shown if its level is below the threshold.
extern int32_t message_threshold;
constexpr int32_t QUIET_THRESHOLD = 4;
constexpr int32_t DEFAULT_THRESHOLD = 7;
constexpr int32_t DEBUG_THRESHOLD = 10;

// Formats as format_text does. Returns the message's length, 0 if it isn't shown, -1 if it was cut.
int32_t print_stub_message(const char* format, ...);

// Prints the message and passes the status on.
inline Status report_failure(Status status, const char* message) {
    print_stub_message(message);
    return status;
}

// Puts a carriage return before each line feed. A byte that is not UTF-8 shows as Latin-1.
void console_write_utf8(const char* text);

Status console_write_ucs2(const char16_t* text);
