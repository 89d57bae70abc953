// The part of the C library that the image and libfdt use. No access is unaligned.
#include "lib/address.h"
#include "lib/words.h"

#include <string.h>

namespace {

int difference(char left, char right) {
    return static_cast<uint8_t>(left) - static_cast<uint8_t>(right);
}

} // namespace

// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name): the declarations aren't ours

void* memset(void* destination, int value, size_t size) {
    auto* to = static_cast<uint8_t*>(destination);
    while (size-- != 0)
        *to++ = static_cast<uint8_t>(value);
    return destination;
}

// Copies upwards, which memmove relies on.
void* memcpy(void* destination, const void* source, size_t size) {
    auto* to = static_cast<uint8_t*>(destination);
    const auto* from = static_cast<const uint8_t*>(source);
    if (misalignment(to) == 0 && misalignment(from) == 0) {
        for (; size >= WORD_SIZE; size -= WORD_SIZE, to += WORD_SIZE, from += WORD_SIZE)
            *as_words(to) = *as_words(from);
    }
    while (size-- != 0)
        *to++ = *from++;
    return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
    if (address_of(destination) - address_of(source) >= size)
        return memcpy(destination, source, size);

    while (size-- != 0)
        static_cast<uint8_t*>(destination)[size] = static_cast<const uint8_t*>(source)[size];
    return destination;
}

int memcmp(const void* left, const void* right, size_t size) {
    const auto* a = static_cast<const char*>(left);
    const auto* b = static_cast<const char*>(right);
    for (; size != 0; --size, ++a, ++b)
        if (*a != *b) return difference(*a, *b);
    return 0;
}

void* memchr(const void* memory, int value, size_t size) {
    for (const auto* byte = static_cast<const uint8_t*>(memory); size != 0; --size, ++byte)
        if (*byte == static_cast<uint8_t>(value)) return const_cast<uint8_t*>(byte);
    return nullptr;
}

size_t strnlen(const char* text, size_t limit) {
    size_t length = 0;
    while (length < limit && text[length] != '\0')
        ++length;
    return length;
}

size_t strlen(const char* text) {
    return strnlen(text, SIZE_MAX);
}

int strncmp(const char* left, const char* right, size_t limit) {
    for (; limit != 0; --limit, ++left, ++right)
        if (*left != *right || *left == '\0') return difference(*left, *right);
    return 0;
}

int strcmp(const char* left, const char* right) {
    return strncmp(left, right, SIZE_MAX);
}

char* strrchr(const char* text, int character) {
    const char* last = nullptr;
    do {
        if (*text == static_cast<char>(character)) last = text;
    } while (*text++ != '\0');
    return const_cast<char*>(last);
}

char* strstr(const char* text, const char* wanted) {
    const size_t length = strlen(wanted);
    do {
        if (strncmp(text, wanted, length) == 0) return const_cast<char*>(text);
    } while (*text++ != '\0');
    return nullptr;
}

// NOLINTEND(readability-inconsistent-declaration-parameter-name)
