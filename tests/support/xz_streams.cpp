/*
 * Makes XZ streams with liblzma, finds where their parts lie, and rewrites checksums after a test
 * has changed bytes. map_xz follows sizes alone and decodes nothing; repair_xz and
 * has_supported_settings start from its map and have liblzma read the block headers through
 * with_filters. Big decoder allocations share one reservation and repair_check unpacks into one
 * static buffer, so two decodes must not overlap.
 */
#include "tests/support/xz_streams.h"

#include "lib/address.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <stdexcept>

#include <sys/mman.h>

namespace {

constexpr size_t CRC32_SIZE = 4;
constexpr size_t FLAGS_OFFSET = 6;
constexpr size_t CHECK_ID_OFFSET = 7;

constexpr size_t HUGE_BLOCK = 1 << 20;
// A dictionary size has 32 bits, so 8 GiB has room for it. A page costs memory only once it is
// touched.
void* const reservation = mmap(nullptr, size_t{8} << 30, PROT_READ | PROT_WRITE,
                               MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);

// A decoder has only one huge block at a time.
void* allocate_lazily(void* /*opaque*/, size_t count, size_t size) {
    return count * size >= HUGE_BLOCK ? reservation : malloc(count * size);
}

void free_lazily(void* /*opaque*/, void* block) {
    if (block != reservation) free(block);
}

// Beyond its end a stream reads as zeros, which end every list in it.
size_t byte_at(ByteView stream, size_t offset) {
    return offset < stream.size() ? stream[offset] : 0;
}

// The chunk must start inside the stream, but its size fields need not lie there. Control 0xE0
// with packed-size bytes 00 0F means 16 packed bytes, so the chunk takes 3 + 2 + 1 + 16 = 22
// bytes. An uncompressed one takes 1 + 2 + 16 = 19.
size_t size_of_chunk(ByteView stream, size_t chunk) {
    const size_t control = stream[chunk];
    const size_t field = chunk + (control < 0x80 ? 1 : 3);
    const size_t packed_size = (byte_at(stream, field) << 8 | byte_at(stream, field + 1)) + 1;
    return field - chunk + 2 + (control >= 0xC0 ? 1 : 0) + packed_size;
}

// Seven bits a byte, and a set high bit means that more follow: 80 01 is skipped as two bytes.
size_t skip_number(ByteView stream, size_t offset) {
    while (byte_at(stream, offset) >= 0x80)
        ++offset;
    return offset + 1;
}

// An offset beyond the end is ignored. The bytes go in host order, so the host has to be
// little-endian, as XZ is.
void put_crc32(Bytes& stream, size_t offset, uint32_t crc) {
    if (offset + CRC32_SIZE <= stream.size()) memcpy(&stream[offset], &crc, CRC32_SIZE);
}

void seal(Bytes& stream, size_t start, size_t end, size_t crc_offset) {
    if (end <= stream.size())
        put_crc32(stream, crc_offset, lzma_crc32(&stream[start], end - start, 0));
}

// Calls `use` with a block's filters, if liblzma understands its header.
void with_filters(ByteView stream, const XzBlockMap& map, auto use) {
    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    lzma_block block = {};
    block.header_size = static_cast<uint32_t>(map.chunks[0] - map.header);
    block.filters = filters;
    if (map.chunks[0] > stream.size()) return;
    if (lzma_block_header_decode(&block, nullptr, &stream[map.header]) != LZMA_OK) return;
    use(filters);
    lzma_filters_free(filters, nullptr);
}

// The check covers the unpacked data, so the block has to be decoded. If its chunks are too
// damaged for that, the old check stays.
void repair_check(Bytes& stream, const XzBlockMap& block) {
    with_filters(stream, block, [&](const lzma_filter* filters) {
        static Bytes data(MAX_UNPACKED_SIZE);
        size_t position = block.chunks[0];
        size_t size = 0;
        if (position < stream.size() &&
            lzma_raw_buffer_decode(filters, &LAZY_ALLOCATOR, stream.data(), &position,
                                   stream.size(), data.data(), &size, data.size()) == LZMA_OK)
            put_crc32(stream, block.check, lzma_crc32(data.data(), size, 0));
    });
}

} // namespace

const lzma_allocator LAZY_ALLOCATOR = {allocate_lazily, free_lazily, nullptr};

Bytes sample_data(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    // Picks the bound first, so that small numbers stay common: with 3 bits it is 2, 4 or 8.
    const auto of_any_magnitude = [&](size_t bits) {
        const size_t magnitude = size_t{2} << random() % bits;
        return 1 + random() % magnitude;
    };
    size_t recent[4] = {1, 1, 1, 1};
    Bytes data = {0xC3};
    while (data.size() < size) {
        for (size_t count = random() % 4; count != 0; --count)
            data.push_back(static_cast<uint8_t>(random() % 8 == 0 ? 0xEB : of_any_magnitude(8)));
        size_t& distance = recent[random() % 4];
        // Half of the time an earlier distance is used again, which gives the encoder repeated
        // distances to find. The cap at the data's size keeps the copy inside it.
        if (random() % 2 == 0) distance = std::min(of_any_magnitude(20), data.size());
        for (size_t count = of_any_magnitude(random() % 4 == 0 ? 9 : 3); count != 0; --count)
            data.push_back(data[data.size() - distance]);
    }
    data.resize(size);
    return data;
}

lzma_options_lzma lzma_options_of(const XzSettings& settings) {
    lzma_options_lzma options = {};
    lzma_lzma_preset(&options, LZMA_PRESET_DEFAULT);
    options.dict_size = settings.dictionary_size;
    options.lc = settings.lc;
    options.lp = settings.lp;
    options.pb = settings.pb;
    return options;
}

Bytes encode_xz(ByteView data, const XzSettings& settings) {
    lzma_options_lzma options = lzma_options_of(settings);
    const lzma_filter filters[] = {
        {LZMA_FILTER_ARM, nullptr}, {LZMA_FILTER_LZMA2, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes stream(2 * data.size() + 100 * (data.size() / settings.piece_size + 2));
    lzma_stream encoder = LZMA_STREAM_INIT;
    lzma_ret result =
        lzma_stream_encoder(&encoder, &filters[settings.branch_filter ? 0 : 1], settings.check);
    encoder.next_in = data.data();
    encoder.next_out = stream.data();
    encoder.avail_out = stream.size();
    bool finished = result != LZMA_OK;
    while (!finished) {
        const size_t left = data.size() - encoder.total_in;
        encoder.avail_in = std::min(left, settings.piece_size);
        finished = encoder.avail_in == left;
        result = lzma_code(&encoder, finished ? LZMA_FINISH : settings.between);
        // A finished flush reports LZMA_STREAM_END just as the end does, so any other result stops
        // the loop and is thrown below. For 250 bytes in pieces of 100 there are two flushes, then
        // a finish with 50.
        finished |= result != LZMA_STREAM_END;
    }
    stream.resize(encoder.total_out);
    lzma_end(&encoder);
    if (result != LZMA_STREAM_END) throw std::runtime_error("liblzma cannot encode this");
    return stream;
}

XzMap map_xz(ByteView stream) {
    const size_t check_size = lzma_check_size(lzma_check(byte_at(stream, CHECK_ID_OFFSET) % 16));
    XzMap map = {};
    size_t at = LZMA_STREAM_HEADER_SIZE;
    // A block starts with a size byte that isn't 0, and the index with 0. A size byte of 2 means a
    // header of 12 bytes.
    while (byte_at(stream, at) != 0) {
        XzBlockMap& block = map.blocks.emplace_back();
        block.header = at;
        for (at += (byte_at(stream, at) + 1) * 4; byte_at(stream, at) != 0;
             at += size_of_chunk(stream, at))
            block.chunks.push_back(at);
        // The end marker goes in too, so chunks[0] exists even in a block without chunks.
        block.chunks.push_back(at);
        block.check = round_up(at + 1, 4);
        at = block.check + check_size;
    }
    map.index = at++;
    // The index holds a count and two numbers per block: 7 numbers for 3 blocks.
    for (size_t numbers = 1 + 2 * map.blocks.size(); numbers != 0; --numbers)
        at = skip_number(stream, at);
    map.footer = round_up(at, 4) + CRC32_SIZE;
    return map;
}

void repair_xz(Bytes& stream) {
    const XzMap map = map_xz(stream);
    seal(stream, FLAGS_OFFSET, FLAGS_OFFSET + 2, FLAGS_OFFSET + 2);
    for (const XzBlockMap& block : map.blocks) {
        // The header comes first, since liblzma refuses to read it in repair_check while its CRC
        // is wrong.
        seal(stream, block.header, block.chunks[0] - CRC32_SIZE, block.chunks[0] - CRC32_SIZE);
        if (stream[CHECK_ID_OFFSET] == LZMA_CHECK_CRC32) repair_check(stream, block);
    }
    seal(stream, map.index, map.footer - CRC32_SIZE, map.footer - CRC32_SIZE);
    seal(stream, map.footer + CRC32_SIZE, map.footer + 10, map.footer);
}

bool has_supported_settings(ByteView stream) {
    bool supported = stream[CHECK_ID_OFFSET] <= LZMA_CHECK_CRC32;
    for (const XzBlockMap& block : map_xz(stream).blocks) {
        with_filters(stream, block, [&](const lzma_filter* filter) {
            // liblzma reports a start offset of 0 as no properties, so look at the header too.
            constexpr uint8_t PLAIN_ARM[] = {LZMA_FILTER_ARM, 0, LZMA_FILTER_LZMA2, 1};
            size_t first = block.header + 2;
            for (const int size_flag : {0x40, 0x80})
                if (stream[block.header + 1] & size_flag) first = skip_number(stream, first);
            if (memcmp(&stream[first], PLAIN_ARM, sizeof PLAIN_ARM) == 0) ++filter;
            // A chain that starts with something other than LZMA2 or a plain ARM filter still
            // shows that filter's id here.
            supported &= filter->id == LZMA_FILTER_LZMA2 &&
                         static_cast<lzma_options_lzma*>(filter->options)->dict_size != UINT32_MAX;
        });
    }
    return supported;
}
