// A fuzzer's first inputs. NAME_seeds.cpp makes them, and seeds.cpp writes them into a folder.
#pragma once

#include "tests/support/bytes.h"

std::vector<Bytes> make_seeds();
