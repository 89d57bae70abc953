// The wrapper's one way to fail.
#pragma once

#include "lib/linkage.h"

extern "C" {

[[noreturn]] void halt_with_message(const char* message) VIA_OFFSET_TABLE;

[[noreturn]] void report_division_by_zero();
[[noreturn]] void report_stack_guard_failure();
[[noreturn]] void report_buffer_overflow(const char* routine_name);
}
