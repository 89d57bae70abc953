#include "tests/fuzz/seeds.h"

#include "image/pack/files.h"
#include "tests/support/support.h"

#include <cstdio>
#include <stdexcept>

int main(int argc, char** argv) try {
    if (argc != 2) throw std::runtime_error("usage: NAME_seeds FOLDER");
    for (int number = 0; const Bytes& seed : make_seeds())
        must(write_file(argv[1] + ("/seed-" + std::to_string(++number)), seed));
} catch (const std::exception& error) {
    fprintf(stderr, "%s\n", error.what());
    return 1;
}
