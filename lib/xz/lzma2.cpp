#include "lib/xz/lzma2.h"

#include "lib/xz/copy.h"

namespace xz {
namespace {

// A chunk's first byte. From LZMA up, each value resets what the one before it does and more, and
// the low five bits belong to the size.
enum Control : uint32_t {
    END = 0x00,
    STORED_NEW_DICTIONARY = 0x01,
    STORED = 0x02,
    LZMA = 0x80,
    LZMA_NEW_STATE = 0xA0,
    LZMA_NEW_PROPERTIES = 0xC0,
    LZMA_NEW_DICTIONARY = 0xE0,
};

struct Chunk {
    uint32_t control;
    uint32_t size;
    uint32_t packed_size;
    uint32_t properties;
    const uint8_t* packed;
};

uint32_t read_size(Reader& input) {
    const uint32_t high = read_byte(input);
    return (high << 8 | read_byte(input)) + 1;
}

// Returns false at the end marker, and once the reader has failed.
bool read_chunk(Reader& input, Chunk& chunk) {
    chunk.control = read_byte(input);
    if (chunk.control == END) return false;
    chunk.size = chunk.packed_size = read_size(input);
    if (chunk.control >= LZMA) {
        chunk.size += (chunk.control & 0x1F) << 16;
        chunk.packed_size = read_size(input);
        if (chunk.control >= LZMA_NEW_PROPERTIES) chunk.properties = read_byte(input);
    } else if (chunk.control > STORED) {
        input.failed = true;
    }
    chunk.packed = take(input, chunk.packed_size);
    return !input.failed;
}

// A stream goes on for at least this long behind any chunk: the end marker, an index of one record
// and the footer. So the symbol decoder needs no slow path for the input's last bytes.
constexpr uint32_t SHORTEST_TAIL = 1 + 8 + 12;
static_assert(LZMA_OVERREAD <= SHORTEST_TAIL);

} // namespace

XzResult decode_lzma2(Lzma& lzma, uint32_t dictionary_size, Reader& input, Output& output) {
    Dictionary dictionary = {output.next, 0, dictionary_size};
    bool has_properties = false;
    for (Chunk chunk = {}; read_chunk(input, chunk);) {
        if (input.left < SHORTEST_TAIL) return XZ_DATA_ERROR;
        if (chunk.control == STORED_NEW_DICTIONARY || chunk.control >= LZMA_NEW_DICTIONARY) {
            dictionary.filled = 0;
            has_properties = false;
        } else if (dictionary.filled == 0) {
            return XZ_DATA_ERROR; // a block starts with a new dictionary
        }
        if (chunk.size > output.room) return XZ_BUF_ERROR;

        if (chunk.control < LZMA) {
            copy_forward(dictionary.next, chunk.packed, chunk.size);
        } else {
            if (chunk.control >= LZMA_NEW_PROPERTIES)
                has_properties = set_lzma_properties(lzma, chunk.properties);
            if (!has_properties) return XZ_DATA_ERROR;
            if (chunk.control >= LZMA_NEW_STATE) reset_lzma(lzma);
            if (!decode_lzma(lzma, chunk.packed, chunk.packed_size, dictionary, chunk.size))
                return XZ_DATA_ERROR;
        }
        dictionary.next += chunk.size;
        dictionary.filled += chunk.size;
        output = {dictionary.next, output.room - chunk.size};
    }
    return input.failed ? XZ_DATA_ERROR : XZ_OK;
}

uint32_t skip_lzma2(Reader& input) {
    uint32_t size = 0;
    for (Chunk chunk = {}; read_chunk(input, chunk);)
        size += chunk.size;
    return size;
}

} // namespace xz
