#pragma once

#include "image/pack/outcome.h"

struct ToolInput {
    std::string name;
    ByteView bytes;
};

// Runs a command from the PATH in a folder of its own that holds the inputs, and returns the file
// named `output` that it leaves there.
Outcome run_tool(const std::vector<std::string>& command, const std::vector<ToolInput>& inputs,
                 const std::string& output);
