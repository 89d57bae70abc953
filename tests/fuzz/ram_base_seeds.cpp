#include "tests/fuzz/seeds.h"
#include "tests/support/support.h"
#include "tests/support/trees.h"

std::vector<Bytes> make_seeds() {
    const std::string bare = R"(/ { memory { reg = <0x40100000 1>; device_type = "memory"; }; };)";
    const std::string rich = R"(/ { #address-cells = <2>; #size-cells = <2>;
        cpu { device_type = "cpu"; };
        soc { a { device_type = "memory"; varnox,usable-memory = <1 0 0 1 0 0x60000000 0 1>; }; };
        b { device_type = "memory"; reg = <0 0 0 0 0 0x80000000 0 0x8000000>; };
    };)";
    return {
        compile_tree(bare),
        compile_tree(rich),
        compile_tree(rich, 16),
        compile_tree(rich, 3),
        with_block_moved(compile_tree(bare), STRUCTURE_OFFSET, 4),
    };
}
