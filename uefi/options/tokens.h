// The grammar of the command line: tokens of the form name or name=value, and lists in values.
#pragma once

// Cuts the token at `text` out of its string, in place, and returns the next token or the string's
// end. Double quotes keep white space in a token. The value is null if the token has none.
char* split_next_token(char* text, const char*& name, const char*& value);

bool has_prefix(const char* text, const char* prefix);

// Steps over the prefix if it is there.
bool take_prefix(const char*& text, const char* prefix);

constexpr bool ends_list_item(char character) {
    return character == ',' || character == '\0';
}

// From anywhere in an item of a comma-separated list to the next item, or to the list's end.
const char* next_list_item(const char* text);

bool option_list_contains(const char* list, const char* word);
