#include "uefi/options/tokens.h"

#include "lib/characters.h"

#include <string.h>

char* split_next_token(char* text, const char*& name, const char*& value) {
    bool opens_with_quote = *text == '"';
    if (opens_with_quote) ++text;

    char* equals = nullptr;
    char* end = text;
    for (bool quoted = opens_with_quote; *end != '\0' && (quoted || !is_white_space(*end)); ++end) {
        if (*end == '"') quoted = !quoted;
        if (*end == '=' && equals == nullptr && end != text) equals = end;
    }

    name = text;
    value = nullptr;
    if (equals != nullptr) {
        *equals = '\0';
        value = equals + 1;
        if (take_prefix(value, "\"")) opens_with_quote = true;
    }
    if (opens_with_quote && end[-1] == '"') end[-1] = '\0';

    if (*end != '\0') *end++ = '\0';
    return advance_over_blanks(end);
}

bool has_prefix(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool take_prefix(const char*& text, const char* prefix) {
    if (!has_prefix(text, prefix)) return false;
    text += strlen(prefix);
    return true;
}

const char* next_list_item(const char* text) {
    while (!ends_list_item(*text))
        ++text;
    return *text == ',' ? text + 1 : text;
}

bool option_list_contains(const char* list, const char* word) {
    for (; *list != '\0'; list = next_list_item(list))
        if (take_prefix(list, word) && ends_list_item(*list)) return true;
    return false;
}
