// Both entry paths come here before the global offset table is fixed up and the zero-initialised
// data is cleared, so there are no variables but locals.
#include "lib/device_tree.h"

#include "lib/words.h"

#include <libfdt.h>

namespace {

enum class Structure {
    sound,
    damaged, // in a way that libfdt survives
    unsafe,
};

// libfdt loads whole words, and follows a property's length even where it is negative.
Structure walk_structure(const void* tree) {
    if (fdt_off_dt_struct(tree) % WORD_SIZE != 0) return Structure::unsafe;

    Structure found = Structure::sound;
    for (int offset = 0, next = 0;; offset = next) {
        const uint32_t tag = fdt_next_tag(tree, offset, &next);
        if (tag == FDT_END)
            return next >= 0 ? found : Structure::damaged; // a bad token ends it too
        if (next <= offset) return Structure::unsafe;

        int length = 0;
        if (tag == FDT_PROP) fdt_get_property_by_offset(tree, offset, &length);
        if (length < 0) found = Structure::damaged;
    }
}

} // namespace

bool is_safe_to_search(const void* tree) {
    return walk_structure(tree) != Structure::unsafe;
}

// Reservations without an end would become a copy of negative size.
bool is_safe_to_copy(const void* tree) {
    return fdt_off_mem_rsvmap(tree) % WORD_SIZE == 0 && fdt_num_mem_rsv(tree) >= 0 &&
           walk_structure(tree) == Structure::sound;
}
