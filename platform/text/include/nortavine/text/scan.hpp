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
char32_t next_scalar_checked(std::string_view text, std::size_t& offset);
} // namespace detail

// Decodes the character at `offset` (which must be inside `text`) and moves `offset` past it.
// An ill-formed sequence gives U+FFFD and moves past its maximal well-formed prefix (at least
// one byte). Well-formed sequences are decoded inline, anything else by ICU.
inline char32_t next_scalar(std::string_view text, std::size_t& offset) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[offset + i]); };
    const unsigned char lead = byte(0);
    const std::size_t left = text.size() - offset;
    if (lead < 0x80) {
        ++offset;
        return lead;
    }
    const auto trail = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    if (lead >= 0xC2 && lead <= 0xDF) {
        if (left >= 2 && trail(1)) {
            const char32_t c = (char32_t{lead} & 0x1F) << 6 | (byte(1) & 0x3F);
            offset += 2;
            return c;
        }
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
        const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
        if (left >= 3 && byte(1) >= low && byte(1) <= high && trail(2)) {
            const char32_t c = (char32_t{lead} & 0x0F) << 12 | char32_t{byte(1) & 0x3Fu} << 6 | (byte(2) & 0x3F);
            offset += 3;
            return c;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
        const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
        if (left >= 4 && byte(1) >= low && byte(1) <= high && trail(2) && trail(3)) {
            const char32_t c = (char32_t{lead} & 0x07) << 18 | char32_t{byte(1) & 0x3Fu} << 12 |
                               char32_t{byte(2) & 0x3Fu} << 6 | (byte(3) & 0x3F);
            offset += 4;
            return c;
        }
    }
    return detail::next_scalar_checked(text, offset);
}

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
