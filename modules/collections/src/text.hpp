// Small text rules of the collections module: ASCII case, decimal numbers and lossy UTF-8
// decoding of downloaded documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::collections {

// Bytes A-Z become a-z; everything else is kept.
std::string ascii_lower(std::string_view text);

// Same length and equal with ASCII letters compared without regard to case.
bool equals_ascii_nocase(std::string_view a, std::string_view b);

// An optional "+" or "-" followed by one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

// The bytes read as UTF-8, each invalid sequence (its maximal valid prefix) replaced by U+FFFD.
std::string decode_utf8_lossy(std::string bytes);

} // namespace nortavine::collections
