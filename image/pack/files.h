#pragma once

#include "image/pack/outcome.h"

// Stops after `limit` bytes, so that a file without an end does no harm.
Outcome read_file(const std::string& path, size_t limit = SIZE_MAX);

// Fails if write_file is sure to, and changes nothing.
Outcome check_writable(const std::string& path);

// An earlier file stays as it was unless the new one is complete.
Outcome write_file(const std::string& path, ByteView bytes);

// "cannot <action> '<name>': <the system's reason>"
Outcome system_failure(const std::string& action, const std::string& name, int reason);
