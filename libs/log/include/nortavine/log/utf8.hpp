// Reading UTF-8 one sequence at a time. It lives with the log, the lowest library, so that the
// log's escaping and the text library's Unicode rules read bytes the same way.
#pragma once

#include <cstddef>
#include <string_view>

namespace nortavine {

// Length of the well-formed UTF-8 sequence starting at `at` (1 to 4), or 0 when it is ill-formed
// (overlong forms, surrogates and code points above U+10FFFF included) or cut off by the end of
// the text; `bad` is then the length of its maximal well-formed prefix (at least 1), the part to
// replace by one U+FFFD.
std::size_t utf8_sequence_length(std::string_view text, std::size_t at, std::size_t& bad);

// The code point of the well-formed sequence of `length` bytes at `at` (as measured above).
char32_t utf8_code_point(std::string_view text, std::size_t at, std::size_t length);

} // namespace nortavine
