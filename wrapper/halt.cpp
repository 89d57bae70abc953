#include "wrapper/halt.h"

#include "wrapper/console.h"

void halt_with_message(const char* message) {
    write_console_text("\n\n");
    write_console_text(message);
    write_console_text("\n\n -- System halted");
    for (;;) {
    }
}

void report_division_by_zero() {
    halt_with_message("Attempting division by 0!");
}

void report_stack_guard_failure() {
    halt_with_message("stack-protector: Kernel stack is corrupted\n");
}

void report_buffer_overflow(const char* /*routine_name*/) {
    halt_with_message("detected buffer overflow");
}
