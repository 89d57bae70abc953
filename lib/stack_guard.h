#pragma once

// Has to be called before the first libfdt call.
extern "C" void bind_stack_guard();
