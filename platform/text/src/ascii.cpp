/*
 * Folds just the bytes A-Z, one at a time and whatever the locale, so the bytes of a multi-byte
 * UTF-8 character must match exactly.
 */
#include "nortavine/text/ascii.hpp"

#include <algorithm>

namespace nortavine {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string ascii_lower(std::string_view text) {
    std::string lowered(text);
    for (char& c : lowered) c = ascii_lower(c);
    return lowered;
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

} // namespace nortavine
