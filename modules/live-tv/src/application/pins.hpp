// Pinned live games: the sports test of a programme's category and the matcher that finds
// the games of the teams and leagues the household pinned.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::live_tv {

bool is_sport(const std::optional<std::string>& category);
std::vector<std::string> parse_pins(std::string_view text);

struct PinMatch {
    bool matched = false;
    std::size_t position = 0; // of the first matching pin, or the number of pins
    friend bool operator==(const PinMatch&, const PinMatch&) = default;
};
PinMatch match_pins(std::string_view title, const std::optional<std::string>& description,
                    const std::optional<std::string>& category, const std::vector<std::string>& pins);

} // namespace nortavine::live_tv
