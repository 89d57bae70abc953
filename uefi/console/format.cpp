/*
 * Formats text as printf does, into a buffer of fixed size and without floating point. format_all
 * copies plain bytes and, at a '%', has read_directive gather the options and convert choose a
 * routine for the argument. Bytes go out through put, which counts those that don't fit but
 * doesn't store them, so the length stays right and a caller can tell a cut. Wide strings are
 * UTF-16 and come out as UTF-8.
 */
#include "uefi/console/format.h"

#include "lib/characters.h"
#include "uefi/console/digits.h"
#include "uefi/console/unicode.h"

#include <algorithm>
#include <string.h>

namespace {

struct Output {
    char* buffer;
    uint32_t size;
    uint32_t position; // counts the bytes that didn't fit too
};

// A va_list that can be passed on by reference on every platform.
struct Arguments {
    va_list list;
};

// For c and s, l means UTF-16; for integers it means 32 bits, the same as plain.
enum class Length {
    plain,
    hh,
    h,
    l,
    ll
};

struct Directive {
    bool left_justify;
    bool zero_fill;
    bool alternate;
    char plus_sign; // what stands before a value that isn't negative, or 0
    uint32_t width;
    int32_t precision; // negative: none
    Length length;
};

constexpr uint32_t POINTER_DIGITS = 8;

// Reading a directive

bool apply_flag(Directive& directive, char flag) {
    switch (flag) {
    case '-':
        directive.left_justify = true;
        return true;
    case '0':
        directive.zero_fill = true;
        return true;
    case '#':
        directive.alternate = true;
        return true;
    case '+':
    case ' ':
        if (directive.plus_sign != '+') directive.plus_sign = flag;
        return true;
    default:
        return false;
    }
}

bool skip_if(const char*& cursor, char character) {
    if (*cursor != character) return false;
    ++cursor;
    return true;
}

// Without digits the number is 0, so "%.d" has a precision of 0 and not none.
int32_t read_field_number(const char*& cursor, Arguments& arguments) {
    if (skip_if(cursor, '*')) return va_arg(arguments.list, int);

    uint32_t number = 0;
    while (is_decimal_digit(*cursor))
        number = number * 10 + digit_value(*cursor++);
    return static_cast<int32_t>(number);
}

Length read_length(const char*& cursor) {
    if (skip_if(cursor, 'h')) return skip_if(cursor, 'h') ? Length::hh : Length::h;
    if (skip_if(cursor, 'l')) return skip_if(cursor, 'l') ? Length::ll : Length::l;
    return Length::plain;
}

// Reads from behind the '%' up to the conversion character.
Directive read_directive(const char*& cursor, Arguments& arguments) {
    Directive directive{};
    // This takes a leading 0 as a flag, so "%08x" gets zero fill and then a width of 8.
    while (apply_flag(directive, *cursor))
        ++cursor;

    const int32_t width = read_field_number(cursor, arguments);
    // A width of -5 from '*' means 5 and left-justified. Negating as unsigned keeps the lowest int
    // from overflowing.
    directive.width = width < 0 ? -static_cast<uint32_t>(width) : width;
    directive.left_justify |= width < 0;
    directive.precision = skip_if(cursor, '.') ? read_field_number(cursor, arguments) : -1;
    directive.zero_fill &= !directive.left_justify && directive.precision < 0;
    directive.length = read_length(cursor);
    return directive;
}

uint32_t precision_or(const Directive& directive, uint32_t otherwise) {
    return directive.precision < 0 ? otherwise : directive.precision;
}

// Producing bytes

void put(Output& output, char byte) {
    if (output.position < output.size) output.buffer[output.position] = byte;
    ++output.position;
}

void put(Output& output, const char* bytes, uint32_t count) {
    while (count-- != 0)
        put(output, *bytes++);
}

// Makes `used` bytes up to `wanted`.
void fill(Output& output, char byte, uint32_t used, uint32_t wanted) {
    for (; used < wanted; ++used)
        put(output, byte);
}

void pad_before(Output& output, const Directive& directive, uint32_t used) {
    if (!directive.left_justify) fill(output, ' ', used, directive.width);
}

void pad_after(Output& output, const Directive& directive, uint32_t used) {
    if (directive.left_justify) fill(output, ' ', used, directive.width);
}

// Counts the full size even when the character doesn't fit. In a buffer of 8, three bytes at
// position 5 would leave no room for a terminator, so zeros go in; at position 4 they fit.
void put_utf8(Output& output, char32_t character) {
    const uint32_t size = utf8_size(character);
    if (size == 1) return put(output, static_cast<char>(character));

    // The text ends before a character that doesn't fit with a terminator behind it.
    if (output.position + size >= output.size) return fill(output, '\0', 0, size);

    uint32_t shift = (size - 1) * CONTINUATION_BITS;
    // For 0x20AC the size is 3: 0xff00 >> 3 ends in E0 and the top bits add 2, so E2 comes first,
    // then 82 and AC.
    put(output, static_cast<char>(0xff00 >> size | character >> shift));
    while (shift != 0) {
        shift -= CONTINUATION_BITS;
        put(output,
            static_cast<char>(CONTINUATION_MARK | (character >> shift & CONTINUATION_MASK)));
    }
}

// Characters and strings

void format_bytes(Output& output, const Directive& directive, const char* bytes, uint32_t count) {
    pad_before(output, directive, count);
    put(output, bytes, count);
    pad_after(output, directive, count);
}

// Reads no unit for which the limit has no room, so counted text needs no terminator.
uint32_t measure_utf16(const char16_t* text, uint32_t limit) {
    uint32_t size = 0;
    while (size < limit && *text != 0) {
        // A pair needs four bytes, so with less room the unit behind is not read.
        if (is_high_surrogate(*text) && limit - size < LONGEST_UTF8_SIZE) break;
        const uint32_t more = utf8_size(take_utf16_character(text));
        // Characters go whole or not at all: a limit of 4 has room for one of three bytes, not for
        // two.
        if (more > limit - size) break;
        size += more;
    }
    return size;
}

void format_utf16(Output& output, const Directive& directive, const char16_t* text,
                  uint32_t limit) {
    const uint32_t size = measure_utf16(text, limit);
    pad_before(output, directive, size);
    // The two passes have to agree on sizes. put_utf8 moves the position on even past the buffer's
    // end, so the loop meets `end` exactly.
    for (const uint32_t end = output.position + size; output.position != end;)
        put_utf8(output, take_utf16_character(text));
    pad_after(output, directive, size);
}

void format_character(Output& output, const Directive& directive, int character) {
    if (directive.length == Length::l) {
        const char16_t text[] = {static_cast<char16_t>(character), 0};
        return format_utf16(output, directive, text, INT32_MAX);
    }
    const auto byte = static_cast<char>(character);
    format_bytes(output, directive, &byte, 1);
}

void format_string(Output& output, const Directive& directive, const void* string) {
    const uint32_t limit = precision_or(directive, INT32_MAX);
    // Null shows whole or not at all: "%.3s" gives no more than its padding.
    if (string == nullptr) return format_bytes(output, directive, "(null)", limit >= 6 ? 6 : 0);
    if (directive.length == Length::l)
        return format_utf16(output, directive, static_cast<const char16_t*>(string), limit);

    const auto* text = static_cast<const char*>(string);
    format_bytes(output, directive, text, static_cast<uint32_t>(strnlen(text, limit)));
}

// Integers

// The sign is 0 where there is none.
void format_integer(Output& output, const Directive& directive, char conversion, char sign,
                    uint64_t magnitude) {
    const uint32_t base = conversion == 'o' ? 8 : conversion == 'u' ? 10 : 16;
    char buffer[DIGIT_BUFFER_SIZE];
    char* const end = buffer + sizeof buffer;
    const char* digits = emit_digits(end, magnitude, base, conversion == 'X');
    const auto digit_count = static_cast<uint32_t>(end - digits);

    // At least one digit by default, because emit_digits gives none for 0; "%.0d" of 0 stays
    // empty. "%.5d" of 42 has a field of 5, with three zeros in front.
    uint32_t field = std::max(precision_or(directive, 1), digit_count);
    // Octal gets its zero only if the precision hasn't brought one: "%#o" of 8 is 010, and so is
    // "%#.3o".
    if (directive.alternate && base == 8 && field == digit_count) ++field;

    char prefix[2];
    uint32_t prefix_size = 0;
    if (sign != 0) {
        prefix[prefix_size++] = sign;
    } else if (directive.alternate && base == 16 && field != 0) {
        // Zero gets the prefix too, as 0x0, unless a precision of 0 leaves no digits.
        prefix[prefix_size++] = '0';
        prefix[prefix_size++] = conversion;
    }
    // The width turns into digits behind the sign: "%05d" of -42 has a prefix of 1 and a field of
    // 4, so -0042. The max keeps the subtraction from wrapping when the width is small.
    if (directive.zero_fill) field = std::max(prefix_size + field, directive.width) - prefix_size;

    pad_before(output, directive, prefix_size + field);
    put(output, prefix, prefix_size);
    fill(output, '0', digit_count, field);
    put(output, digits, digit_count);
    pad_after(output, directive, prefix_size + field);
}

// The bits that an argument of this length has.
uint64_t value_mask(Length length) {
    if (length == Length::hh) return UINT8_MAX;
    if (length == Length::h) return UINT16_MAX;
    return length == Length::ll ? UINT64_MAX : UINT32_MAX;
}

// Short types arrive widened to int, and the mask cuts them back: 300 prints as 44 with "%hhu".
uint64_t take_integer(Arguments& arguments, Length length) {
    if (length == Length::ll) return va_arg(arguments.list, unsigned long long);
    return va_arg(arguments.list, unsigned) & value_mask(length);
}

void format_signed(Output& output, const Directive& directive, uint64_t value) {
    const uint64_t mask = value_mask(directive.length);
    // The value is still unsigned, so the upper half counts as negative: "%hhd" of 200 is over 127
    // and prints -(256 - 200) = -56.
    const bool is_negative = value > mask >> 1;
    format_integer(output, directive, 'u', is_negative ? '-' : directive.plus_sign,
                   is_negative ? -value & mask : value);
}

// Returns false for a character that is no conversion.
bool convert(Output& output, Directive directive, char conversion, Arguments& arguments) {
    switch (conversion) {
    case 'c':
        format_character(output, directive, va_arg(arguments.list, int));
        return true;
    case 's':
        format_string(output, directive, va_arg(arguments.list, const void*));
        return true;
    case 'd':
    case 'i':
        format_signed(output, directive, take_integer(arguments, directive.length));
        return true;
    case 'o':
    case 'u':
    case 'x':
    case 'X':
        format_integer(output, directive, conversion, 0, take_integer(arguments, directive.length));
        return true;
    case 'p':
        // Eight digits unless the format says otherwise, so null prints as 00000000; 0x needs a
        // '#'.
        directive.precision = static_cast<int32_t>(precision_or(directive, POINTER_DIGITS));
        format_integer(output, directive, 'x', 0, take_integer(arguments, Length::plain));
        return true;
    default:
        return false;
    }
}

void format_all(Output& output, const char* format, Arguments& arguments) {
    while (*format != '\0') {
        const char byte = *format++;
        if (byte != '%' || skip_if(format, '%')) {
            put(output, byte);
            continue;
        }
        const Directive directive = read_directive(format, arguments);
        // An unknown conversion ends the text, since the size of its argument, and so the place of
        // the next, can't be known. A '%' at the very end stops here too, on the terminator.
        if (!convert(output, directive, *format++, arguments)) return;
    }
}

} // namespace

int32_t format_text_va(char* buffer, uint32_t size, const char* format, va_list arguments) {
    Output output{buffer, size, 0};
    Arguments copy;
    // The caller's list stays where it was.
    va_copy(copy.list, arguments);
    format_all(output, format, copy);
    va_end(copy.list);

    // A buffer of 4 gets "hel" of "hello", and the result is still 5. With a size of 0 nothing is
    // written.
    if (size != 0) buffer[std::min(output.position, size - 1)] = '\0';
    return static_cast<int32_t>(output.position);
}

int32_t format_text(char* buffer, uint32_t size, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int32_t length = format_text_va(buffer, size, format, arguments);
    va_end(arguments);
    return length;
}
