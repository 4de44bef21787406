// Character classes and lower-casing for scanning many short texts quickly: ASCII is answered
// inline from its fixed rules, every other character by ICU's properties and case mapping,
// so the answers are ICU's for every character.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace nortavine {

namespace detail {
bool icu_alphabetic_or_numeric(char32_t c);
} // namespace detail

// Decodes the character at `offset` (which must be inside `text`) and moves `offset` past it.
// An ill-formed sequence gives U+FFFD and moves past its maximal well-formed prefix (at least
// one byte).
char32_t next_scalar(std::string_view text, std::size_t& offset);

// Unicode Alphabetic, or a number (general category Nd, Nl or No).
inline bool is_alphabetic_or_numeric(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return detail::icu_alphabetic_or_numeric(c);
}

// Whether lower-casing changes the character (Unicode Changes_When_Lowercased).
bool changes_when_lowercased(char32_t c);

// The text lower-cased exactly as to_lower_full does it. A text in which nothing beyond A-Z
// changes is lowered byte by byte; any other goes through ICU's case mapping whole, so that
// context rules (the final sigma) see every character.
std::string to_lower_quick(std::string_view text);

} // namespace nortavine
