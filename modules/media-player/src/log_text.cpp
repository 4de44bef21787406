#include "log_text.hpp"

#include "nortavine/log/log.hpp"

#include <fmt/format.h>

namespace nortavine::media_player {
namespace {

// Past this much, the rest of a text can never reach the line: it is not looked at.
constexpr std::size_t kReadLimit = 64 * 1024;
constexpr std::string_view kEllipsis = "…";

// The length of the UTF-8 sequence at `i`, or 0 when the byte there starts none.
std::size_t sequence_length(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (c < 0x80) return 1;
    if (c >= 0xc2 && c <= 0xdf) length = 2;
    else if (c >= 0xe0 && c <= 0xef) length = 3;
    else if (c >= 0xf0 && c <= 0xf4) length = 4;
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xc0) != 0x80) return 0;
    return length;
}

} // namespace

std::string loggable_text(std::string_view text, std::size_t limit) {
    const bool long_input = text.size() > kReadLimit;
    if (long_input) text = text.substr(0, kReadLimit);
    const std::string cut = log::without_addresses(text);

    std::string out;
    out.reserve(std::min(cut.size(), limit) + 8);
    const std::size_t room = limit > kEllipsis.size() ? limit - kEllipsis.size() : 0;
    bool truncated = long_input;
    std::size_t fits = 0; // the longest start, in whole characters, that leaves room for "…"
    for (std::size_t i = 0; i < cut.size();) {
        std::string piece;
        const std::size_t length = sequence_length(cut, i);
        const auto c = static_cast<unsigned char>(cut[i]);
        if (length == 0) {
            piece = fmt::format("\\x{:02x}", c);
        } else if (length == 1) {
            if (c < 0x20 || c == 0x7f) piece = fmt::format("\\x{:02x}", c);
            else piece.assign(1, cut[i]);
        } else {
            // The code point, to tell C1 and the bidirectional controls.
            char32_t point = c & (length == 2 ? 0x1f : length == 3 ? 0x0f : 0x07);
            for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<unsigned char>(cut[i + k]) & 0x3f);
            const bool hidden = (point >= 0x80 && point <= 0x9f) || (point >= 0x202a && point <= 0x202e) ||
                                (point >= 0x2066 && point <= 0x2069);
            if (hidden) piece = fmt::format("\\u{:04x}", static_cast<unsigned>(point));
            else piece.assign(cut, i, length);
        }
        if (out.size() + piece.size() <= room) fits = out.size() + piece.size();
        out += piece;
        i += length == 0 ? 1 : length;
        if (out.size() > limit) break;
    }
    if (out.size() > limit) truncated = true;
    if (truncated) {
        out.resize(fits);
        out += kEllipsis;
    }
    return out;
}

} // namespace nortavine::media_player
