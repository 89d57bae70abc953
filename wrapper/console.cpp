#include "wrapper/console.h"

// The wrapper knows no output device. This routine has a file to itself so that the compiler keeps
// the calls to it: a breakpoint here shows every message, and a board's UART would go here.
void write_console_text(const char* /*text*/) {}
