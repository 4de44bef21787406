/*
 * Classifies characters through ICU, decodes UTF-8 one character at a time and lower-cases text.
 * The lower-casing copies its input and changes ASCII letters in that copy, and hands the whole
 * input to the full ICU mapping at the first other character that would change.
 */
#include "nortavine/text/scan.hpp"

#include "nortavine/text/unicode.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdint>

namespace nortavine {

namespace detail {

bool icu_alphabetic_or_numeric(char32_t c) {
    const auto code = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(code, UCHAR_ALPHABETIC)) return true;
    const auto category = static_cast<UCharCategory>(u_charType(code));
    return category == U_DECIMAL_DIGIT_NUMBER || category == U_LETTER_NUMBER || category == U_OTHER_NUMBER;
}

} // namespace detail

// `offset` must be below `text.size()`, since the macro reads a byte before it checks for the end.
// E2 82 followed by 'b' yields one U+FFFD and moves `offset` by two.
char32_t detail::next_scalar_checked(std::string_view text, std::size_t& offset) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto at = static_cast<std::int32_t>(offset);
    const auto length = static_cast<std::int32_t>(text.size());
    UChar32 c = 0;
    U8_NEXT_OR_FFFD(bytes, at, length, c);
    offset = static_cast<std::size_t>(at);
    return static_cast<char32_t>(c);
}

bool changes_when_lowercased(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z';
    return u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_CHANGES_WHEN_LOWERCASED);
}

std::string to_lower_quick(std::string_view text) {
    std::string out(text);
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x80) {
            if (byte >= 'A' && byte <= 'Z') out[at] = static_cast<char>(byte + ('a' - 'A'));
            ++at;
            continue;
        }
        // Such a character can change its byte length or depend on its neighbours, so `out` is
        // abandoned and the mapping starts over from `text`.
        if (changes_when_lowercased(next_scalar(text, at))) return to_lower_full(text);
    }
    return out;
}

} // namespace nortavine
