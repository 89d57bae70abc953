/*
 * Judges an XZ decoder by running streams through it and through liblzma, which must agree with
 * each other and with the result a test expects. Good streams come mostly from encode_xz. Odd and
 * broken ones are built by hand: packed makes the range coder's bytes, chunk and stored put LZMA2
 * headers before them, and stream_of wraps the chunks in a container. Checksums are filled in by
 * repair_xz, which has to run after a change, or a stale CRC would be refused in place of the
 * fault under test.
 */
#include "tests/support/xz_compare.h"
#include "tests/support/xz_streams.h"

#include <gtest/gtest.h>

namespace {

void expect_result(const Bytes& stream, XzResult result, uint32_t skew = 0) {
    const XzComparison comparison = compare_with_liblzma(stream, skew);
    EXPECT_EQ(comparison.ours.result, result);
    EXPECT_EQ(comparison.disagreement, "");
}

// Streams put together by hand, for what liblzma's encoder never makes. They have no check, which
// would hide a missing test by catching the fault anyway.

constexpr uint8_t ARM = 0x07;
constexpr uint8_t LZMA2 = 0x21;
// In order: flags for one filter and no sizes, the filter's ID, the length of its properties, and
// the dictionary's size as a code.
const Bytes PLAIN_HEADER = {0x00, LZMA2, 1, 0}; // a dictionary of 4 KiB
const XzSettings BARE = {.branch_filter = false, .check = LZMA_CHECK_NONE};

Bytes number(uint64_t value) {
    // The format puts seven bits in each byte, low ones first, with the top bit set on all but the
    // last: 200 becomes C8 01.
    Bytes bytes(LZMA_VLI_BYTES_MAX);
    size_t size = 0;
    EXPECT_EQ(lzma_vli_encode(value, nullptr, bytes.data(), &size, bytes.size()), LZMA_OK);
    bytes.resize(size);
    return bytes;
}

Bytes padded(Bytes bytes) {
    // Rounds up to whole words and fills with zeros: 5 bytes become 8, and 8 stay 8.
    bytes.resize((bytes.size() + 3) / 4 * 4);
    return bytes;
}

// One block that claims `size` bytes. `fields` is its header from the flags on.
Bytes stream_of(const Bytes& chunks, size_t size, const Bytes& fields = PLAIN_HEADER) {
    const Bytes crc(4);
    Bytes block = padded(Bytes{0} + fields);
    // The format stores the header's size in words, less one, and counts the CRC. PLAIN_HEADER
    // gives 8 bytes here, stored as 2, which stands for (2 + 1) * 4 = 12 with the CRC.
    block[0] = static_cast<uint8_t>(block.size() / 4);
    // The last zero is the control byte that ends the LZMA2 data.
    block = block + crc + chunks + Bytes{0};
    // The record wants the block's size without its padding, so it is taken before `block` is
    // padded below. The leading 0 and 1 are the index's marker and its number of records.
    const Bytes index = padded(Bytes{0, 1} + number(block.size()) + number(size));
    // The backward size is stored like the header's, in words less one with the CRC counted: an
    // index of 8 bytes and its CRC are 3 words, stored as 2.
    const Bytes footer = {static_cast<uint8_t>(index.size() / 4), 0, 0, 0, 0, 0, 'Y', 'Z'};
    Bytes stream =
        Bytes{0xFD, '7', 'z', 'X', 'Z', 0, 0, 0} + crc + padded(block) + index + crc + crc + footer;
    repair_xz(stream);
    return stream;
}

Bytes size_field(size_t size) {
    // LZMA2 stores sizes less one, high byte first: 100 becomes 00 63, and 0x10000 becomes FF FF.
    // A size of 0 cannot be expressed and would come out as 0x10000.
    return {static_cast<uint8_t>((size - 1) >> 8), static_cast<uint8_t>(size - 1)};
}

Bytes stored(uint8_t control, const Bytes& data) {
    // Control byte 1 resets the dictionary, and 2 keeps it.
    return Bytes{control} + size_field(data.size()) + data;
}

constexpr uint8_t properties(int lc, int lp, int pb) {
    // For lc, lp and pb of 2 this is (2 * 5 + 2) * 9 + 2 = 110.
    return static_cast<uint8_t>((pb * 5 + lp) * 9 + lc);
}

// From 0x80 a chunk is LZMA: 0xA0 resets the state, 0xC0 also brings new properties, and 0xE0
// resets the dictionary as well. The properties byte is written from 0xC0 on and has to match the
// settings given to packed, or the decoder works with another model.
Bytes chunk(uint8_t control, size_t size, const Bytes& packed, uint8_t byte = properties(2, 2, 2)) {
    return Bytes{control} + size_field(size) + size_field(packed.size()) +
           (control >= 0xC0 ? Bytes{byte} : Bytes{}) + packed;
}

// The range coder's bytes for `data` from a fresh model, with `history` in the dictionary.
Bytes packed(const Bytes& data, const Bytes& history = {}, const XzSettings& settings = {},
             uint32_t flags = 0) {
    lzma_options_lzma options = lzma_options_of(settings);
    // As a preset dictionary the history can be the target of matches but is not itself encoded.
    // The caller has to put those bytes before the chunk by other means.
    options.preset_dict = history.data();
    options.preset_dict_size = static_cast<uint32_t>(history.size());
    options.ext_flags = flags;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    Bytes bytes(0x10000);
    size_t size = 0;
    EXPECT_EQ(lzma_raw_buffer_encode(filters, nullptr, data.data(), data.size(), bytes.data(),
                                     &size, bytes.size()),
              LZMA_OK);
    bytes.resize(size);
    return bytes;
}

Bytes slice(const Bytes& bytes, size_t start, size_t end) {
    return {bytes.data() + start, bytes.data() + end};
}

Bytes flipped(Bytes bytes, size_t offset, uint8_t bits) {
    bytes.at(offset) ^= bits;
    return bytes;
}

TEST(Xz, AgreesWithLiblzmaOnGoodStreams) {
    const Bytes sample = sample_data(300'001);
    const Bytes mixed = noise(70'000) + sample + noise(200'003) + sample_data(70'000, 2);
    const struct {
        const char* what;
        Bytes stream;
    } cases[] = {
        {"no block", encode_xz({})},
        {"an empty block", stream_of({}, 0)},
        {"one byte", encode_xz(Bytes{7})},
        {"a BL cut short", encode_xz(Bytes{1, 2, 3, 0xEB, 1, 2, 0xEB})},
        {"the packer's form", encode_xz(sample)},
        {"no filter and no check", encode_xz(sample, BARE)},
        {"the smallest dictionary", encode_xz(sample, {.dictionary_size = 4096})},
        {"stored chunks among the others", encode_xz(mixed)},
        {"chunks of the largest size", encode_xz(Bytes(MAX_UNPACKED_SIZE))},
        {"blocks of an odd size", encode_xz(sample, {.piece_size = 20'011})},
        {"more than 127 blocks", encode_xz(sample_data(5000), {.piece_size = 31})},
        {"tiny chunks",
         encode_xz(sample_data(5000),
                   {.branch_filter = false, .piece_size = 29, .between = LZMA_SYNC_FLUSH})},
        {"a size word behind the footer", encode_xz(sample) + Bytes{1, 2, 3, 4}},
    };
    for (const auto& [what, stream] : cases) {
        for (const uint32_t skew : {0b0000, 0b0110, 0b1011, 0b1101}) {
            SCOPED_TRACE(testing::Message() << what << ", skew " << skew);
            expect_result(stream, XZ_STREAM_END, skew);
        }
    }
}

TEST(Xz, TakesEveryLcLpAndPb) {
    const Bytes sample = sample_data(20'000);
    for (uint32_t lc = 0; lc <= 4; ++lc) {
        // LZMA2 allows lc + lp up to 4, which gives 15 pairs and, with five values of pb, 75
        // streams. The settings are passed by position, so they rely on the order of XzSettings'
        // first three fields.
        for (uint32_t lp = 0; lc + lp <= 4; ++lp) {
            for (uint32_t pb = 0; pb <= 4; ++pb) {
                SCOPED_TRACE(testing::Message() << "lc " << lc << ", lp " << lp << ", pb " << pb);
                expect_result(encode_xz(sample, {lc, lp, pb}), XZ_STREAM_END, 4 * (lc + pb));
            }
        }
    }
}

TEST(Xz, JudgesChunksAndSymbols) {
    // 1008 is a multiple of 16, so a repetition of the text keeps each byte's position as far as
    // lp and pb of up to 4 can tell. A chunk can thus follow one copy or two.
    const Bytes text = sample_data(1008);
    const size_t n = text.size();
    const Bytes fresh = packed(text);
    const Bytes echo = packed(text, text); // matches from exactly n bytes back
    const Bytes other_echo = packed(text, text, {.lc = 4, .lp = 0, .pb = 0});

    const Bytes two_chunks =
        encode_xz(text + sample_data(n, 2),
                  {.branch_filter = false, .piece_size = n, .between = LZMA_SYNC_FLUSH});
    // The list holds the start of both chunks and then that of the end marker, so at[2] is where
    // the second chunk stops. The sync flush between them lets the second go on with the first
    // one's state and dictionary.
    const std::vector<size_t> at = map_xz(two_chunks).blocks[0].chunks;
    const Bytes first = slice(two_chunks, at[0], at[1]);
    const Bytes second = slice(two_chunks, at[1], at[2]);

    // A match from the far end of `history`, which is at the edge of a dictionary of 4 KiB.
    const auto far_match = [](size_t distance) {
        // The stored chunk resets the dictionary and fills it with `distance` bytes, and the match
        // then reaches back to the first of them: 4096 just fits the dictionary of PLAIN_HEADER,
        // 4097 does not. With lp and pb at 0 the model ignores positions, so an odd distance
        // changes nothing else.
        const Bytes history = noise(distance);
        const Bytes match = packed(slice(history, 0, 50), history, {.lp = 0, .pb = 0});
        return stored(1, history) + chunk(0xC0, 50, match, properties(2, 0, 0));
    };
    // A match from 16 bytes back, with `missing` of them not there.
    const auto near_match = [](size_t missing) {
        // The match is encoded as if all 16 bytes were there. With one missing, 15 are stored and
        // the match reaches one byte before them, for 15 + 16 = 31 bytes in all.
        const Bytes history = noise(16);
        return stored(1, slice(history, missing, 16)) + chunk(0xC0, 16, packed(history, history));
    };
    const Bytes zeros = packed(Bytes(100));

    const struct {
        const char* what;
        Bytes chunks;
        // What the block claims to unpack to. It has to fit the chunks, or a good case would fail
        // for its size: two copies of the text around one odd byte make 2 * n + 1.
        size_t size;
        // A case that names no result is expected to be refused as bad data.
        XzResult result = XZ_DATA_ERROR;
    } cases[] = {
        {"no reset", first + second, 2 * n, XZ_STREAM_END},
        {"no reset across a stored chunk", first + stored(2, text) + second, 3 * n, XZ_STREAM_END},
        {"new state", first + chunk(0xA0, n, echo), 2 * n, XZ_STREAM_END},
        {"new properties", first + chunk(0xC0, n, other_echo, properties(4, 0, 0)), 2 * n,
         XZ_STREAM_END},
        {"new dictionary at an odd place", first + stored(2, {0xFF}) + first, 2 * n + 1,
         XZ_STREAM_END},
        {"new stored dictionary", first + stored(1, text) + chunk(0xC0, n, echo), 3 * n,
         XZ_STREAM_END},
        {"first stored chunk keeps the dictionary", stored(2, text), n},
        {"first LZMA chunk keeps the dictionary", chunk(0xC0, n, fresh), n},
        {"no properties yet", stored(1, text) + chunk(0xA0, n, echo), 2 * n},
        {"no properties since the reset", first + stored(1, text) + chunk(0xA0, n, echo), 3 * n},
        {"unknown control byte", first + stored(3, text), 2 * n},
        {"lc + lp above 4", chunk(0xE0, 1, packed({1}), properties(3, 2, 2)), 1},
        {"pb above 4", chunk(0xE0, 1, packed({1}), properties(2, 2, 5)), 1},
        {"range coder's first byte", chunk(0xE0, n, flipped(fresh, 0, 1)), n},
        {"range coder ends on a code", chunk(0xE0, n, flipped(fresh, fresh.size() - 1, 1)), n},
        {"packed byte left over", chunk(0xE0, n, fresh + Bytes{0}), n},
        {"packed byte missing", chunk(0xE0, n, slice(fresh, 0, fresh.size() - 1)), n},
        {"no room for the first code", chunk(0xE0, 1, {0}), 1},
        {"match runs past the chunk", chunk(0xE0, 99, zeros), 99},
        {"end marker", chunk(0xE0, 101, packed(Bytes(100), {}, {}, LZMA_LZMA1EXT_ALLOW_EOPM)), 101},
        {"match into an empty dictionary", chunk(0xE0, 1, {0, 0x7F, 0xFF, 0xFC, 0, 0}), 1},
        {"repeat into an empty dictionary", chunk(0xE0, 100, packed(Bytes(100), Bytes(16))), 100},
        {"match from the first byte", near_match(0), 32, XZ_STREAM_END},
        {"match from before the first byte", near_match(1), 31},
        {"match from before a reset", first + near_match(1), n + 31},
        {"match from the dictionary's edge", far_match(4096), 4096 + 50, XZ_STREAM_END},
        {"match from beyond it", far_match(4097), 4097 + 50},
    };
    for (const auto& [what, chunks, size, result] : cases) {
        SCOPED_TRACE(what);
        const Bytes stream = stream_of(chunks, size);
        expect_result(stream, result);
        // The room is now exactly what the block claims, and the verdict has to stay the same.
        EXPECT_EQ(run_xz(stream, size, true).result, result) << "with no room to spare";
    }
}

TEST(Xz, JudgesBlockHeaders) {
    // The chunk has 3 bytes of header and 100 of data, and stream_of adds the end marker, so the
    // right sizes are 104 packed and 100 unpacked.
    const Bytes chunks = stored(1, noise(100));
    const Bytes lzma2 = {LZMA2, 1, 0};
    // In the flags, 0x40 and 0x80 announce the packed and the unpacked size, and the low two bits
    // hold the number of filters less one. The header with most padding has 1 + 4 + 1015 bytes and
    // a CRC, 1024 in all, the format's maximum. The size that is 4 GiB too large has the right low
    // half, 0x64, so all 64 bits have to be compared.
    const struct {
        const char* what;
        Bytes fields;
        XzResult result;
    } cases[] = {
        {"both sizes", Bytes{0xC1, 104, 100, ARM, 0} + lzma2, XZ_STREAM_END},
        {"largest dictionary, most padding", Bytes{0, LZMA2, 1, 39} + Bytes(1015), XZ_STREAM_END},
        {"wrong packed size", Bytes{0x40, 103} + lzma2, XZ_DATA_ERROR},
        {"wrong size", Bytes{0x80, 101} + lzma2, XZ_DATA_ERROR},
        {"size wrong by 4 GiB", Bytes{0x80} + number(0x1'0000'0064) + lzma2, XZ_DATA_ERROR},
        {"number longer than it needs", Bytes{0x80, 0x80 | 100, 0} + lzma2, XZ_DATA_ERROR},
        {"number of ten bytes", Bytes{0x80, 0x80 | 100} + Bytes(8, 0x80) + Bytes{2} + lzma2,
         XZ_DATA_ERROR},
        {"fields run into the CRC", {0, LZMA2, 1}, XZ_DATA_ERROR},
        {"reserved flag", Bytes{0x04} + lzma2, XZ_OPTIONS_ERROR},
        {"three filters", Bytes{2, ARM, 0, ARM, 0} + lzma2, XZ_OPTIONS_ERROR},
        {"Thumb filter", Bytes{1, 0x08, 0} + lzma2, XZ_OPTIONS_ERROR},
        {"ARM filter with an offset", Bytes{1, ARM, 4, 0, 0, 0, 0} + lzma2, XZ_OPTIONS_ERROR},
        {"ARM filter alone", {0, ARM, 0}, XZ_OPTIONS_ERROR},
        {"two bytes of LZMA2 properties", {0, LZMA2, 2, 0, 0}, XZ_OPTIONS_ERROR},
        {"dictionary of 4 GiB", {0, LZMA2, 1, 40}, XZ_OPTIONS_ERROR},
        {"padding not zero", PLAIN_HEADER + Bytes{0, 0, 1}, XZ_OPTIONS_ERROR},
    };
    for (const auto& [what, fields, result] : cases) {
        SCOPED_TRACE(what);
        expect_result(stream_of(chunks, 100, fields), result);
    }
}

TEST(Xz, JudgesTheContainer) {
    // The pieces are of 200 and 101 bytes, which gives the index records of different lengths. The
    // cases below work on the second block.
    const Bytes good = encode_xz(noise(301), {.piece_size = 200});
    const XzMap map = map_xz(good);
    const XzBlockMap& block = map.blocks.at(1);
    // With the checksums renewed, the decoder has to notice the changed field itself. Where
    // `flipped` is used alone, the stale checksum or the magic is the fault.
    const auto repaired = [&](size_t offset, uint8_t bits) {
        Bytes stream = flipped(good, offset, bits);
        repair_xz(stream);
        return stream;
    };
    // The records are two numbers of two bytes, then two of one.
    Bytes swapped = good;
    // Brings the second record to the front. The index keeps its length and its totals, so just
    // the order of the records is wrong.
    std::rotate(&swapped[map.index + 2], &swapped[map.index + 6], &swapped[map.index + 8]);
    repair_xz(swapped);
    Bytes index_padding = encode_xz({});
    // An empty stream's index is its marker, a count of 0 and two bytes of padding, the second of
    // which is changed here.
    index_padding[LZMA_STREAM_HEADER_SIZE + 3] = 1;
    repair_xz(index_padding);

    // Offset 3 in a stored chunk is its first byte of data. In the footer, 0x40 in byte 7 is bit
    // 30 of the backward size; multiplied by 4 it adds 4 GiB, which 32-bit arithmetic would lose.
    const struct {
        const char* what;
        Bytes stream;
        XzResult result = XZ_DATA_ERROR;
    } cases[] = {
        {"other data, repaired", repaired(block.chunks[0] + 3, 1), XZ_STREAM_END},
        {"magic", flipped(good, 5, 1), XZ_FORMAT_ERROR},
        {"stream flags' CRC", flipped(good, 8, 1)},
        {"reserved byte of the flags", repaired(6, 1), XZ_OPTIONS_ERROR},
        {"reserved bit of the flags", repaired(7, 0x10), XZ_OPTIONS_ERROR},
        {"CRC64 as the check", encode_xz(good, {.check = LZMA_CHECK_CRC64}), XZ_OPTIONS_ERROR},
        {"block header's CRC", flipped(good, block.chunks[0] - 1, 1)},
        {"data", flipped(good, block.chunks[0] + 3, 1)},
        {"block padding", repaired(block.check - 1, 1)},
        {"check", flipped(good, block.check + 3, 0x80)},
        {"number of records", repaired(map.index + 1, 1)},
        {"record's unpadded size", repaired(map.index + 6, 2)},
        {"record's size", repaired(map.index + 7, 1)},
        {"records swapped", swapped},
        {"index padding", index_padding},
        {"index's CRC", flipped(good, map.footer - 1, 1)},
        {"footer's CRC", flipped(good, map.footer, 1)},
        {"backward size", repaired(map.footer + 7, 0x40)},
        {"footer's flags", repaired(map.footer + 9, 1)},
        {"footer's magic", flipped(good, map.footer + 11, 1)},
    };
    for (const auto& [what, stream, result] : cases) {
        SCOPED_TRACE(what);
        expect_result(stream, result);
    }
}

TEST(Xz, RefusesAStreamCutAnywhere) {
    // The room of 1050 bytes is enough for the whole output, so the missing input is the sole
    // reason to refuse.
    const Bytes stream = encode_xz(sample_data(1000) + noise(50), {.piece_size = 1000});
    for (size_t size = 0; size < stream.size(); ++size)
        EXPECT_EQ(run_xz(ByteView(stream).first(size), 1050).result, XZ_DATA_ERROR) << size;
}

// Zeros decode as literals without end, so only the decoder's own test stops it in time.
TEST(Xz, NeverReadsPastItsInput) {
    // The chunk claims 64 KiB from 5 packed bytes, and the range coder takes that many just to
    // start.
    const Bytes stream = stream_of(chunk(0xE0, 0x10000, Bytes(5)), 0x10000);
    // The cut leaves out the end marker and what follows, so the zeros appended below are all that
    // lies behind the packed bytes.
    const Bytes up_to_end_marker = slice(stream, 0, map_xz(stream).blocks[0].chunks[1]);
    for (size_t zeros = 0; zeros < 32; ++zeros)
        EXPECT_EQ(run_xz(up_to_end_marker + Bytes(zeros), 0x10000).result, XZ_DATA_ERROR) << zeros;
}

TEST(Xz, StaysWithinTheRoomItIsGiven) {
    for (const Bytes& data : {sample_data(1000), noise(1000)}) {
        // The second block holds 400 bytes, so a room of 999 runs out on its last byte, once in
        // packed and once in stored data.
        const Bytes stream = encode_xz(data, {.piece_size = 600});
        EXPECT_EQ(run_xz(stream, 1000).data, data);
        EXPECT_EQ(run_xz(stream, 999).result, XZ_BUF_ERROR);
    }
}

TEST(Xz, HoldsNoMemoryAfterwards) {
    run_xz(encode_xz({}), 0);
    // Too little for a decoder, so creating one has to fail and give back whatever it took before
    // that.
    xz_heap.limit = 1000;
    EXPECT_EQ(xz_create_decoder(), nullptr);
    EXPECT_EQ(xz_heap.used, 0U);
    // The heap's state outlives this test, and the limit would make later ones fail.
    xz_heap = {};
}

} // namespace
