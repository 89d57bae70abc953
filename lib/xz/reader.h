// Bounded reading of the container's and the chunks' fields.
#pragma once

#include <cstdint>

namespace xz {

// A read that finds the input too short, or a malformed field, sets `failed` for good and yields
// zero or null. A run of reads therefore needs one test, at its end.
struct Reader {
    const uint8_t* next;
    uint32_t left;
    bool failed = false;
};

inline const uint8_t* take(Reader& reader, uint32_t size) {
    if (size > reader.left) reader.failed = true;
    if (reader.failed) return nullptr;
    const uint8_t* bytes = reader.next;
    reader.next += size;
    reader.left -= size;
    return bytes;
}

inline uint32_t read_byte(Reader& reader) {
    const uint8_t* byte = take(reader, 1);
    return byte ? *byte : 0;
}

} // namespace xz
