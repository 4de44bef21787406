// Small text rules of the collections module: decimal numbers and lossy UTF-8 decoding of
// downloaded documents.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::collections {

// An optional "+" or "-" followed by one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

// The bytes read as UTF-8, each invalid sequence (its maximal valid prefix) replaced by U+FFFD.
std::string decode_utf8_lossy(std::string bytes);

} // namespace nortavine::collections
