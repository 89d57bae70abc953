#include "uefi/options/command_line.h"

#include "lib/characters.h"
#include "uefi/console/console.h"
#include "uefi/console/format.h"
#include "uefi/console/unicode.h"
#include "uefi/firmware/system_table.h"

namespace {

// How many bytes of UTF-8 the line will have.
uint32_t measure_line(std::span<const char16_t> units) {
    uint32_t size = 0;
    uint32_t safe_size = 0; // up to the last white space outside quotes
    bool quoted = false;

    const char16_t* const end = units.data() + units.size();
    for (const char16_t* next = units.data(); next != end && *next != 0 && *next != '\n';) {
        if (is_high_surrogate(*next) && next + 1 == end) break;

        const char32_t character = take_utf16_character(next);
        if (character == '"') quoted = !quoted;
        if (!quoted && character < 0x80 && is_white_space(static_cast<char>(character)))
            safe_size = size;

        size += utf8_size(character);
        if (size >= OPTIONS_TEXT_CAP) {
            print_stub_message(
                LEVEL_ERROR "ERROR: Command line is too long: truncated to %d bytes\n", safe_size);
            return safe_size;
        }
    }
    return size;
}

} // namespace

std::span<const char16_t> load_option_units(const char16_t* options, uint32_t size) {
    return {options, options == nullptr ? 0 : size / sizeof(char16_t)};
}

char* convert_load_options_to_command_line(const EFI_LOADED_IMAGE_PROTOCOL& loaded_image,
                                           int32_t& length) {
    const uint32_t size =
        measure_line(load_option_units(loaded_image.LoadOptions, loaded_image.LoadOptionsSize));

    char* line = nullptr;
    if (failed(allocate_pool(EfiLoaderData, size + 1, line))) return nullptr;

    format_text(line, size + 1, "%.*ls", size, loaded_image.LoadOptions);
    length = static_cast<int32_t>(size + 1);
    return line;
}

void adjust_load_options(const char16_t** /*options*/, uint32_t* /*size*/) {}
