#pragma once

extern "C" void write_console_text(const char* text);
