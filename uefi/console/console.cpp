/*
 * Sends messages to the firmware's text console. print_stub_message takes the level off the
 * format, drops the message if the threshold says so, and formats the rest into a fixed buffer;
 * console_write_utf8 then turns that into UTF-16 chunks for console_write_ucs2. A missing console
 * loses the text but stops nothing.
 */
#include "uefi/console/console.h"

#include "uefi/console/format.h"
#include "uefi/console/unicode.h"
#include "uefi/firmware/system_table.h"

#include <bit>

[[gnu::used]] int32_t message_threshold = DEFAULT_THRESHOLD;

namespace {

constexpr uint32_t MESSAGE_BUFFER_SIZE = 256;
constexpr char MESSAGE_MARKER = '\001';
// Below all the thresholds in the header, so a message without a level passes the test.
constexpr int32_t NO_LEVEL = -1;

// A chunk goes out once it may lack the room for another pair of units and the terminator.
constexpr uint32_t CHUNK_UNITS = 128;
constexpr uint32_t FULL_CHUNK_UNITS = CHUNK_UNITS - 2;

// Takes a marker off the format: a level's digit, or 'c' for a continuation, which has no level.
int32_t take_level(const char*& format) {
    if (format[0] != MESSAGE_MARKER) return NO_LEVEL;

    const char kind = format[1];
    const bool is_level = kind >= '0' && kind <= '7';
    if (is_level || kind == 'c') format += 2;
    return is_level ? kind - '0' : NO_LEVEL;
}

// Takes a well-formed sequence off the text, or else a single byte.
char32_t take_utf8_character(const char*& text) {
    const auto lead = static_cast<uint8_t>(*text++);
    const auto size = static_cast<uint32_t>(std::countl_one(lead));
    if (size < 2 || size > LONGEST_UTF8_SIZE) return lead;

    // For E2 82 AC the size is 3 and the lead gives 2; the other bytes make it 0x82 and then
    // 0x20AC.
    char32_t character = lead & 0x7f >> size;
    for (uint32_t index = 0; index < size - 1; ++index) {
        const auto byte = static_cast<uint8_t>(text[index]);
        // The terminator is no continuation byte either, so a cut sequence never leads past the
        // end of the text.
        if ((byte & ~CONTINUATION_MASK) != CONTINUATION_MARK) return lead;
        character = character << CONTINUATION_BITS | (byte & CONTINUATION_MASK);
    }
    // Refuses overlong forms too: C0 80 gives 0, which needs one byte, not two.
    if (character > LAST_CHARACTER || is_surrogate(character) || utf8_size(character) != size)
        return lead;

    text += size - 1;
    return character;
}

} // namespace

Status console_write_ucs2(const char16_t* text) {
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = firmware_system_table->ConOut;
    return console == nullptr ? Status::unsupported : console->OutputString(console, text);
}

void console_write_utf8(const char* text) {
    char16_t chunk[CHUNK_UNITS];
    uint32_t count = 0;
    while (*text != '\0') {
        char32_t character = take_utf8_character(text);
        if (character == '\n') chunk[count++] = '\r';
        if (character >= FIRST_PAIRED_CHARACTER) {
            // U+1F600 becomes 0xF600 here, and then the pair D83D DE00.
            character -= FIRST_PAIRED_CHARACTER;
            chunk[count++] = static_cast<char16_t>(HIGH_SURROGATES + (character >> SURROGATE_BITS));
            character = LOW_SURROGATES + (character & SURROGATE_MASK);
        }
        chunk[count++] = static_cast<char16_t>(character);

        if (count >= FULL_CHUNK_UNITS || *text == '\0') {
            chunk[count] = 0;
            ignore(console_write_ucs2(chunk));
            count = 0;
        }
    }
}

int32_t print_stub_message(const char* format, ...) {
    const char* text = format;
    const int32_t level = take_level(text);
    if (level >= message_threshold) return 0;
    if (level != NO_LEVEL) console_write_utf8("EFI stub: ");

    char message[MESSAGE_BUFFER_SIZE];
    va_list arguments;
    // Has to name the last parameter, so the format and not the shortened text.
    va_start(arguments, format);
    const int32_t length = format_text_va(message, sizeof message, text, arguments);
    va_end(arguments);

    console_write_utf8(message);
    // 255 bytes still fit with their terminator; 256 are cut.
    if (static_cast<uint32_t>(length) < sizeof message) return length;

    console_write_utf8("[Message truncated]\n");
    return -1;
}
