// The fake and the tests know tables and protocols by short names.
#pragma once

#include "uefi/firmware/types.h"

#include <string>

// Objects to a GUID that it doesn't know.
std::string name_of(const Guid& guid);

Guid guid_named(const std::string& name);
