// The collections module's reading of decimal numbers in keys and action ids.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::collections {

// An optional "+" or "-" followed by one or more ASCII digits and nothing else, within the
// signed 64-bit range.
std::optional<std::int64_t> parse_signed_decimal(std::string_view text);

} // namespace nortavine::collections
