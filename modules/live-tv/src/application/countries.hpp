// Countries and languages of channels: the country detector the provider readers run once per
// channel, the language detector of the lineup filter, and the two settings' parsers.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace nortavine::live_tv {

// Full Unicode upper-casing ("français" -> "FRANÇAIS"); ASCII texts take a quick path.
std::string to_upper_full(std::string_view text);

struct Word {
    std::string text;
    bool separated = false; // a separator other than a space follows before the next word
    friend bool operator==(const Word&, const Word&) = default;
};
// Maximal runs of ASCII letters, digits, '-' and Unicode letters or numbers; at most `limit`
// words (the last one's flag then reads only what follows it up to the next word).
std::vector<Word> split_words(std::string_view text, std::size_t limit = static_cast<std::size_t>(-1));

std::optional<std::string> normalise_country(std::string_view text);
std::optional<std::string> country_from_text(std::string_view text, bool allow_prefix);
std::optional<std::string> detect_country(std::optional<std::string_view> attribute,
                                          std::optional<std::string_view> guide_id, std::string_view group,
                                          std::string_view name);
std::vector<std::string> parse_countries(std::string_view text);

// detect_country for many channels: the answers for a group or an attribute, which repeat
// across a playlist, are worked out once.
class CountryDetector {
public:
    std::optional<std::string> detect(std::optional<std::string_view> attribute, std::optional<std::string_view> guide_id,
                                      std::string_view group, std::string_view name);

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };
    using Answers = std::unordered_map<std::string, std::optional<std::string>, Hash, std::equal_to<>>;
    // The answer for a text, worked out once; the entries used last are looked at first.
    const std::optional<std::string>& remembered(Answers& answers, std::array<const Answers::value_type*, 16>& recent,
                                                 std::string_view text, bool group);

    Answers attributes_;
    Answers groups_;
    std::array<const Answers::value_type*, 16> recent_attributes_{};
    std::array<const Answers::value_type*, 16> recent_groups_{};
};

std::optional<std::string> language_from_name(std::string_view text);
std::vector<std::string> parse_hidden_languages(std::string_view text);
std::optional<std::string> detect_language(std::string_view group, std::string_view name);
std::string format_languages(const std::vector<std::string>& names);

} // namespace nortavine::live_tv
