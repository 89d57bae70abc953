// The container of "The .xz File Format": stream header, blocks, index and footer.
//
// Inside this file XZ_OK means that a step went well.
#include "lib/words.h"
#include "lib/xz/branch_filter.h"
#include "lib/xz/crc32.h"
#include "lib/xz/lzma2.h"
#include "lib/xz/reader.h"
#include "lib/xz/xz.h"

#include <string.h>

struct XzDecoder {
    // Every block starts with a fresh model, so the check at its end may take the model's memory.
    union {
        xz::Lzma lzma;
        xz::WideCrcTables crc_tables;
    };
};
static_assert(sizeof(XzDecoder) <= XZ_MAX_HEAP_USE && alignof(XzDecoder) <= 4);

namespace xz {
namespace {

constexpr uint8_t HEADER_MAGIC[] = {0xFD, '7', 'z', 'X', 'Z', 0x00};
constexpr uint8_t FOOTER_MAGIC[] = {'Y', 'Z'};
constexpr uint32_t CRC32_SIZE = 4;
constexpr uint32_t STREAM_FLAGS_SIZE = 2;
constexpr uint8_t CHECK_NONE = 0x00;
constexpr uint8_t CHECK_CRC32 = 0x01;
constexpr uint8_t INDEX_INDICATOR = 0x00;

constexpr uint32_t TWO_FILTERS = 0x01;
constexpr uint32_t HAS_PACKED_SIZE = 0x40;
constexpr uint32_t HAS_SIZE = 0x80;
constexpr uint32_t FILTER_ARM = 0x07;
constexpr uint32_t FILTER_LZMA2 = 0x21;
constexpr uint32_t MAX_DICTIONARY_BYTE = 39;

struct Stream {
    Reader input;
    Output output;
    const uint8_t* flags = nullptr;
    uint32_t check_size = 0;
    uint32_t block_count = 0;
};

struct BlockHeader {
    uint32_t flags;
    uint64_t packed_size;
    uint64_t size;
    uint32_t dictionary_size;
};

// How much `now` has read since it was `before`.
uint32_t read_since(const Reader& before, const Reader& now) {
    return before.left - now.left;
}

// Seven bits a byte, the lowest first, in nine bytes at most and no more than the number needs.
uint64_t read_number(Reader& reader) {
    uint64_t number = 0;
    for (uint32_t shift = 0; shift < 63; shift += 7) {
        const uint32_t byte = read_byte(reader);
        if (byte == 0 && shift != 0) break;
        number |= uint64_t{byte & 0x7F} << shift;
        if (byte < 0x80) return number;
    }
    reader.failed = true;
    return 0;
}

bool read_le32_equal_to(Reader& reader, uint32_t expected) {
    const uint8_t* bytes = take(reader, 4);
    return bytes && load_le32(bytes) == expected;
}

bool read_bytes_equal_to(Reader& reader, const uint8_t* expected, uint32_t size) {
    const uint8_t* bytes = take(reader, size);
    return bytes && memcmp(bytes, expected, size) == 0;
}

bool read_zeros(Reader& reader, uint32_t count) {
    for (; count != 0; --count)
        if (read_byte(reader) != 0) return false;
    return !reader.failed;
}

// Reads the zeros that round what began at `start` up to four bytes.
bool read_padding(Reader& reader, const Reader& start) {
    return read_zeros(reader, -read_since(start, reader) % 4);
}

// Takes `size` bytes and the CRC-32 behind them; null unless they agree.
const uint8_t* take_checked(Reader& reader, uint32_t size) {
    const uint8_t* bytes = take(reader, size);
    return bytes && read_le32_equal_to(reader, crc32(bytes, size)) ? bytes : nullptr;
}

XzResult read_stream_header(Stream& stream) {
    if (!read_bytes_equal_to(stream.input, HEADER_MAGIC, sizeof HEADER_MAGIC))
        return stream.input.failed ? XZ_DATA_ERROR : XZ_FORMAT_ERROR;
    stream.flags = take_checked(stream.input, STREAM_FLAGS_SIZE);
    if (!stream.flags) return XZ_DATA_ERROR;
    const uint8_t check = stream.flags[1];
    if (stream.flags[0] != 0 || (check != CHECK_NONE && check != CHECK_CRC32))
        return XZ_OPTIONS_ERROR;
    stream.check_size = check == CHECK_CRC32 ? CRC32_SIZE : 0;
    return XZ_OK;
}

// Without its CRC-32. The reader stands at the header's first byte.
uint32_t block_header_size(const Reader& input) {
    return *input.next * 4U;
}

bool read_filter(Reader& fields, uint32_t id, uint32_t properties_size) {
    return read_number(fields) == id && read_number(fields) == properties_size;
}

// Returns false for settings that this decoder doesn't have.
bool read_block_fields(Reader& fields, BlockHeader& header) {
    header.flags = read_byte(fields);
    if (header.flags & ~(TWO_FILTERS | HAS_PACKED_SIZE | HAS_SIZE)) return false;
    if (header.flags & HAS_PACKED_SIZE) header.packed_size = read_number(fields);
    if (header.flags & HAS_SIZE) header.size = read_number(fields);
    if ((header.flags & TWO_FILTERS) && !read_filter(fields, FILTER_ARM, 0)) return false;
    if (!read_filter(fields, FILTER_LZMA2, 1)) return false;
    const uint32_t dictionary = read_byte(fields);
    if (dictionary > MAX_DICTIONARY_BYTE) return false;
    header.dictionary_size = (2 | (dictionary & 1)) << (dictionary / 2 + 11);
    return read_zeros(fields, fields.left);
}

XzResult read_block_header(Reader& input, BlockHeader& header) {
    const uint32_t size = block_header_size(input);
    const uint8_t* bytes = take_checked(input, size);
    if (!bytes) return XZ_DATA_ERROR;
    Reader fields = {bytes + 1, size - 1};
    if (read_block_fields(fields, header)) return XZ_OK;
    return fields.failed ? XZ_DATA_ERROR : XZ_OPTIONS_ERROR;
}

XzResult decode_block(XzDecoder& decoder, Stream& stream) {
    Reader& input = stream.input;
    BlockHeader header = {};
    XzResult result = read_block_header(input, header);
    if (result != XZ_OK) return result;

    const Reader chunks = input;
    const Output block = stream.output;
    result = decode_lzma2(decoder.lzma, header.dictionary_size, input, stream.output);
    if (result != XZ_OK) return result;
    const uint32_t size = block.room - stream.output.room;
    if ((header.flags & HAS_SIZE) && header.size != size) return XZ_DATA_ERROR;
    if ((header.flags & HAS_PACKED_SIZE) && header.packed_size != read_since(chunks, input))
        return XZ_DATA_ERROR;
    if (!read_padding(input, chunks)) return XZ_DATA_ERROR;

    // Only now: until the last chunk is done, the filtered bytes are the dictionary.
    if (header.flags & TWO_FILTERS) restore_arm_branches(block.next, size);
    if (stream.check_size != 0 &&
        !read_le32_equal_to(input, bulk_crc32(block.next, size, decoder.crc_tables)))
        return XZ_DATA_ERROR;
    ++stream.block_count;
    return XZ_OK;
}

// The blocks are all still there, so each record is compared with its block by walking the chunk
// headers once more. That is exact, and takes no memory however many blocks there are.
bool read_index_record(Stream& stream, Reader& blocks) {
    const Reader start = blocks;
    take(blocks, block_header_size(blocks) + CRC32_SIZE);
    const uint32_t size = skip_lzma2(blocks);
    const uint32_t unpadded_size = read_since(start, blocks) + stream.check_size;
    take(blocks, -unpadded_size % 4 + stream.check_size);
    return read_number(stream.input) == unpadded_size && read_number(stream.input) == size;
}

bool read_index(Stream& stream, Reader blocks) {
    Reader& input = stream.input;
    const Reader start = input;
    if (read_byte(input) != INDEX_INDICATOR || read_number(input) != stream.block_count)
        return false;
    for (uint32_t i = 0; i < stream.block_count; ++i)
        if (!read_index_record(stream, blocks)) return false;
    return read_padding(input, start) &&
           read_le32_equal_to(input, crc32(start.next, read_since(start, input)));
}

bool read_stream_footer(Stream& stream, uint32_t index_size) {
    Reader& input = stream.input;
    const uint8_t* checksum = take(input, CRC32_SIZE);
    const Reader start = input;
    return read_le32_equal_to(input, index_size / 4 - 1) &&
           read_bytes_equal_to(input, stream.flags, STREAM_FLAGS_SIZE) &&
           load_le32(checksum) == crc32(start.next, read_since(start, input)) &&
           read_bytes_equal_to(input, FOOTER_MAGIC, sizeof FOOTER_MAGIC);
}

XzResult decode_stream(XzDecoder& decoder, Stream& stream) {
    Reader& input = stream.input;
    XzResult result = read_stream_header(stream);
    const Reader blocks = input;
    while (result == XZ_OK && input.left != 0 && *input.next != INDEX_INDICATOR)
        result = decode_block(decoder, stream);
    if (result != XZ_OK) return result;

    const Reader index = input;
    if (!read_index(stream, blocks) || !read_stream_footer(stream, read_since(index, input)))
        return XZ_DATA_ERROR;
    return XZ_STREAM_END;
}

} // namespace
} // namespace xz

XzDecoder* xz_create_decoder() {
    return static_cast<XzDecoder*>(heap_alloc(sizeof(XzDecoder)));
}

XzResult xz_run_decoder(XzDecoder& decoder, XzBuffer& buffer) {
    xz::Stream stream = {
        {buffer.input + buffer.input_position, buffer.input_size - buffer.input_position},
        {buffer.output + buffer.output_position, buffer.output_size - buffer.output_position},
    };
    const XzResult result = xz::decode_stream(decoder, stream);
    if (result == XZ_STREAM_END) {
        buffer.input_position = buffer.input_size - stream.input.left;
        buffer.output_position = buffer.output_size - stream.output.room;
    }
    return result;
}

void xz_release_decoder(XzDecoder* decoder) {
    if (decoder) heap_free(decoder);
}
