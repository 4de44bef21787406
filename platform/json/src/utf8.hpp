// UTF-8 decoding shared by the reader and the text helpers.
#pragma once

#include <cstddef>
#include <optional>

namespace nortavine {

// The length of the valid UTF-8 sequence at `p` (1 to 4), or 0 when the bytes there are not
// one: overlong forms, surrogates and code points above U+10FFFF are refused.
inline std::size_t utf8_sequence_length(const char* p, const char* end) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(p[i]); };
    const auto continuation = [&](std::size_t i) { return (byte(i) & 0xC0) == 0x80; };
    const unsigned char c = byte(0);
    const auto available = static_cast<std::size_t>(end - p);
    if (c < 0x80) return 1;
    if (c < 0xC2) return 0;
    if (c < 0xE0) return available >= 2 && continuation(1) ? 2 : 0;
    if (c < 0xF0) {
        if (available < 3 || !continuation(1) || !continuation(2)) return 0;
        if (c == 0xE0 && byte(1) < 0xA0) return 0;
        if (c == 0xED && byte(1) >= 0xA0) return 0;
        return 3;
    }
    if (c < 0xF5) {
        if (available < 4 || !continuation(1) || !continuation(2) || !continuation(3)) return 0;
        if (c == 0xF0 && byte(1) < 0x90) return 0;
        if (c == 0xF4 && byte(1) >= 0x90) return 0;
        return 4;
    }
    return 0;
}

// The code point at `p` and its length, or none for invalid UTF-8.
struct Utf8Char {
    char32_t code;
    std::size_t length;
};

inline std::optional<Utf8Char> decode_utf8(const char* p, const char* end) {
    const std::size_t n = utf8_sequence_length(p, end);
    if (n == 0) return std::nullopt;
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(p[i])); };
    switch (n) {
    case 1: return Utf8Char{byte(0), 1};
    case 2: return Utf8Char{((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F), 2};
    case 3: return Utf8Char{((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F), 3};
    default:
        return Utf8Char{((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) |
                            (byte(3) & 0x3F),
                        4};
    }
}

} // namespace nortavine
