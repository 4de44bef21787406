#include "text.hpp"

#include <charconv>
#include <limits>

namespace nortavine::collections {
namespace {

unsigned char byte_at(std::string_view text, std::size_t i) { return static_cast<unsigned char>(text[i]); }

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Length of the well-formed UTF-8 sequence starting at `at` (0 when there is none), and
// in `valid_prefix` how many bytes of it were acceptable before the first fault.
std::size_t sequence_length(std::string_view text, std::size_t at, std::size_t& valid_prefix) {
    const unsigned char lead = byte_at(text, at);
    valid_prefix = 0;
    if (lead < 0x80) {
        valid_prefix = 1;
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    valid_prefix = 1;
    for (std::size_t k = 1; k < length; ++k) {
        if (at + k >= text.size()) return 0;
        const unsigned char b = byte_at(text, at + k);
        const bool ok = k == 1 ? (b >= low && b <= high) : is_continuation(b);
        if (!ok) return 0;
        ++valid_prefix;
    }
    return length;
}

} // namespace

std::optional<std::int64_t> parse_signed_decimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9') return std::nullopt;
    // The digits as an unsigned magnitude, then checked against the signed range.
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (negative) {
        if (magnitude > max + 1) return std::nullopt;
        return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min()
                                    : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > max) return std::nullopt;
    return static_cast<std::int64_t>(magnitude);
}

std::string decode_utf8_lossy(std::string bytes) {
    const std::string_view text(bytes);
    std::size_t at = 0;
    std::size_t prefix = 0;
    // Most documents are valid: hand them back untouched.
    while (at < text.size()) {
        const std::size_t length = sequence_length(text, at, prefix);
        if (length == 0) break;
        at += length;
    }
    if (at == text.size()) return bytes;

    std::string decoded(text.substr(0, at));
    decoded.reserve(text.size() + 16);
    while (at < text.size()) {
        const std::size_t length = sequence_length(text, at, prefix);
        if (length != 0) {
            decoded.append(text.substr(at, length));
            at += length;
        } else {
            decoded.append("\xEF\xBF\xBD");
            at += prefix == 0 ? 1 : prefix;
        }
    }
    return decoded;
}

} // namespace nortavine::collections
