/*
 * Trims, counts, truncates, repairs and case-maps UTF-8 text. Most of the walks step through one
 * shared decoder, which turns an ill-formed sequence into a single U+FFFD and reports where it
 * ends, so broken input counts as characters and does not stop a walk. Only the lossy decoding
 * writes that replacement into its result; trimming and truncating keep the original bytes. Case
 * mapping goes through ICU and falls back to a copy of the input.
 */
#include "nortavine/text/unicode.hpp"

#include <unicode/ucasemap.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>

namespace nortavine {
namespace {

// One decoded character and where it ends. An ill-formed sequence decodes as U+FFFD and
// ends after its maximal well-formed prefix (at least one byte), as Unicode recommends.
struct Decoded {
    char32_t c;
    std::size_t end;
};

Decoded decode_at(std::string_view text, std::size_t at) {
    std::size_t bad = 0;
    const std::size_t length = utf8_sequence_length(text, at, bad);
    if (length == 0) return {0xFFFD, at + bad};
    return {utf8_code_point(text, at, length), at + length};
}

} // namespace

bool is_unicode_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The result points into the caller's bytes and must not outlive them. `begin` is set once and
// `end` moves with each character that is not white space: " a b " gives 1 and 4, so "a b". Empty
// or all-blank text leaves `begin` at the size and `end` at 0, which returns an empty view.
// Ill-formed bytes decode as U+FFFD, so they are kept at the ends.
std::string_view trim_unicode_white_space(std::string_view text) {
    std::size_t begin = text.size();
    std::size_t end = 0;
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = decode_at(text, at);
        if (!is_unicode_white_space(d.c)) {
            if (begin == text.size()) begin = at;
            end = d.end;
        }
        at = d.end;
    }
    if (begin >= end) return {};
    return text.substr(begin, end - begin);
}

std::string trim_white_space(std::string_view text) { return std::string(trim_unicode_white_space(text)); }

namespace {

// Where the run of ASCII bytes from `at` ends, eight bytes at a time.
std::size_t skip_ascii(std::string_view text, std::size_t at) {
    while (at + 8 <= text.size()) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, because `at` need not be aligned for a
        // 64-bit load.
        std::memcpy(&word, text.data() + at, 8);
        // The mask picks the top bit of each byte, which is set only outside ASCII, so byte order
        // does not matter. The loop below then finds the exact position within the word.
        if (word & 0x8080808080808080ULL) break;
        at += 8;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

} // namespace

std::string decode_utf8_lossy(std::string bytes) {
    const std::string_view text(bytes);
    std::size_t at = 0;
    std::size_t bad = 0;
    while ((at = skip_ascii(text, at)) < text.size()) {
        const std::size_t length = utf8_sequence_length(text, at, bad);
        if (length == 0) break;
        at += length;
    }
    // Well-formed text goes back without a copy, since returning a by-value parameter moves it.
    if (at >= text.size()) return bytes;

    // The prefix already checked is copied in one piece and the repair starts at the first bad
    // sequence. For "a\xFFb" that is offset 1: 'a' is copied, FF becomes the three bytes of
    // U+FFFD, and 'b' follows, five bytes in all.
    std::string decoded(text.substr(0, at));
    // A replacement can be longer than the bytes it stands for, so a little room is added; the
    // string still grows when that runs out.
    decoded.reserve(text.size() + 16);
    while (at < text.size()) {
        const std::size_t plain = skip_ascii(text, at);
        decoded.append(text.substr(at, plain - at));
        at = plain;
        if (at >= text.size()) break;
        const std::size_t length = utf8_sequence_length(text, at, bad);
        if (length > 0) {
            decoded.append(text.substr(at, length));
            at += length;
        } else {
            decoded += "\xEF\xBF\xBD";
            at += bad;
        }
    }
    return decoded;
}

bool contains_unicode_white_space(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = decode_at(text, at);
        if (is_unicode_white_space(d.c)) return true;
        at = d.end;
    }
    return false;
}

namespace {

// The full case mapping of the whole text through ICU (`upper`: upper-casing, else lower-casing);
// the text unchanged when ICU cannot map it.
std::string map_case_full(std::string_view text, bool upper) {
    if (text.empty()) return {};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UCaseMap, decltype(&ucasemap_close)> map(ucasemap_open("", 0, &status), &ucasemap_close);
    // ICU takes 32-bit lengths. A quarter of the maximum leaves room for the buffer below, three
    // times the text plus 8, to fit as well.
    if (U_FAILURE(status) || !map || text.size() > INT32_MAX / 4) return std::string(text);
    auto length = static_cast<std::int32_t>(text.size());
    const auto convert = upper ? &ucasemap_utf8ToUpper : &ucasemap_utf8ToLower;
    // Case mapping grows a UTF-8 text by at most a factor of three; ask again if not.
    std::string out(text.size() * 3 + 8, '\0');
    std::int32_t needed =
        convert(map.get(), out.data(), static_cast<std::int32_t>(out.size()), text.data(), length, &status);
    // On overflow ICU returns the full length needed. The status has to be reset first, because
    // ICU calls do nothing when handed a failure. The second buffer has no room for a terminator,
    // which ICU reports as a warning and not as a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        out.assign(static_cast<std::size_t>(needed), '\0');
        needed = convert(map.get(), out.data(), needed, text.data(), length, &status);
    }
    if (U_FAILURE(status)) return std::string(text);
    // Cuts off the unused zero bytes, so that the string's size is the mapped length.
    out.resize(static_cast<std::size_t>(needed));
    return out;
}

} // namespace

std::string to_lower_full(std::string_view text) { return map_case_full(text, false); }

std::string to_upper_full(std::string_view text) { return map_case_full(text, true); }

std::size_t scalar_count(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at = decode_at(text, at).end) ++count;
    return count;
}

std::string truncate_scalars(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) at = decode_at(text, at).end;
    return std::string(text.substr(0, at));
}

bool is_control(char32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

bool contains_control(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        Decoded d = decode_at(text, at);
        // An ill-formed byte is not a control character, even when it decodes as U+FFFD.
        if (is_control(d.c)) return true;
        at = d.end;
    }
    return false;
}

// `c` must be a Unicode scalar value. The lead byte carries the top bits and each later byte six
// more: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29, so C3 A9.
void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

} // namespace nortavine
