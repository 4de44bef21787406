// Small Unicode rules for names and user texts, on UTF-8 strings: trimming white space,
// full lower-casing, counting and cutting by characters (Unicode scalar values).
//
// Ill-formed UTF-8 is never rejected here: each maximal ill-formed sequence counts as one
// character (as if it were U+FFFD) and is kept as it is.
#pragma once

#include "nortavine/log/utf8.hpp" // utf8_sequence_length, shared with the log

#include <cstddef>
#include <string>
#include <string_view>

namespace nortavine {

// Unicode White_Space: tab to carriage return, space, U+0085, U+00A0, U+1680, U+2000 to
// U+200A, U+2028, U+2029, U+202F, U+205F, U+3000.
bool is_unicode_white_space(char32_t c);
// The text without white space at both ends, as a view into `text`, or as a copy.
std::string_view trim_unicode_white_space(std::string_view text);
std::string trim_white_space(std::string_view text);
bool contains_unicode_white_space(std::string_view text);

// Full Unicode lower-casing, independent of the locale (ICU's root rules, final sigma included).
std::string to_lower_full(std::string_view text);
// Full Unicode upper-casing, locale-independent like the above: "straße" gives "STRASSE".
std::string to_upper_full(std::string_view text);

// Number of characters (Unicode scalar values).
std::size_t scalar_count(std::string_view text);

// The first `count` characters; the whole text when it is not longer.
std::string truncate_scalars(std::string_view text, std::size_t count);

// The bytes read as UTF-8, each maximal ill-formed sequence replaced by U+FFFD; valid text
// comes back untouched.
std::string decode_utf8_lossy(std::string bytes);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t c);

// A control character: U+0000 to U+001F or U+007F to U+009F.
bool is_control(char32_t c);

// True when any character of the text is a control character.
bool contains_control(std::string_view text);

} // namespace nortavine
