/*
 * Tells whether a programme is a game of a pinned team or league by searching lower-cased texts.
 * parse_pins splits a comma-separated text into the list that match_pins walks, with is_sport as
 * its first test for a game. List order is rank: the earliest matching pin wins.
 */
#include "application/pins.hpp"
#include "application/records.hpp"

#include "nortavine/text/scan.hpp"
#include "nortavine/text/unicode.hpp"

#include <array>

namespace nortavine::live_tv {

namespace {

constexpr std::array<std::string_view, 30> kSportWords{
    "sport",  "football", "soccer", "basketball", "tennis",    "golf",      "cricket", "rugby",
    "hockey", "baseball", "motor",  "racing",     "formula",   "boxing",    "mma",     "ufc",
    "wrestling", "cycling", "athletics", "nfl",   "nba",       "nhl",       "mlb",     "darts",
    "snooker", "volleyball", "handball", "fútbol", "futbol",   "deporte"};

constexpr std::array<std::string_view, 6> kGameMarkers{" vs ", " vs. ", " v ", " at ", " @ ", "hockey"};

} // namespace

bool is_sport(const std::optional<std::string>& category) {
    if (!category) return false;
    const std::string lower = to_lower_quick(*category);
    for (auto word : kSportWords)
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

std::vector<std::string> parse_pins(std::string_view text) {
    std::vector<std::string> pins;
    std::size_t at = 0;
    // At the end of the text one more round may run on an empty piece, which is dropped: "a,,b,"
    // gives "a" and "b".
    while (at <= text.size()) {
        auto cut = text.find(',', at);
        if (cut == std::string_view::npos) cut = text.size();
        std::string_view piece = trim_space(text.substr(at, cut - at));
        if (!piece.empty()) pins.emplace_back(piece);
        at = cut + 1;
    }
    return pins;
}

PinMatch match_pins(std::string_view title, const std::optional<std::string>& description,
                    const std::optional<std::string>& category, const std::vector<std::string>& pins) {
    const std::string lower_title = to_lower_quick(title);
    const std::string text = lower_title + " " + (description ? to_lower_quick(*description) : std::string());
    // The padding lets a spaced marker match at the edge of a title, as " @ " does in "@ Chicago".
    const std::string padded = " " + lower_title + " ";
    bool looks_like_game = is_sport(category);
    if (!looks_like_game)
        for (auto marker : kGameMarkers)
            if (padded.find(marker) != std::string::npos) {
                looks_like_game = true;
                break;
            }
    for (std::size_t n = 0; n < pins.size(); ++n) {
        const std::string pin = to_lower_quick(pins[n]);
        // This form counts without any sign of a game: pin "Cup" matches "Cup: Reds - Blues", with
        // ':' at 3 and " - " sought from 4.
        if (lower_title.starts_with(pin) && lower_title.size() > pin.size() && lower_title[pin.size()] == ':' &&
            lower_title.find(" - ", pin.size() + 1) != std::string::npos)
            return PinMatch{true, n};
        // An empty pin would be found in every text, so the list must hold none; parse_pins leaves
        // them out.
        if (looks_like_game && text.find(pin) != std::string::npos) return PinMatch{true, n};
    }
    return PinMatch{false, pins.size()};
}

} // namespace nortavine::live_tv
