/*
 * Checks and translates the texts of the settings pages, and keeps the order and the shown values
 * of the screen's writes. A page's choice passes through playback_choice, which yields the stored
 * key and text or nothing; such sets go to PreferenceWrites::ask, and each call of ended hands out
 * the next waiting write. The class starts no write itself: the caller runs what ask or ended
 * returns and reports back through ended. Shown values lie in one map by stored key, and a clock
 * shared by ended writes and gatherings decides when they are dropped.
 */
#include "screens/settings/core/preferences.hpp"

#include "screens/settings/core/appearance_page.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr std::string_view kBestSizeKey = "playback.best-match-max-mb";
constexpr std::string_view kStreamLanguageKey = "playback.stream-language";
constexpr std::string_view kAnimeDubKey = "playback.anime-dub-first";
constexpr std::string_view kSubtitleSizeKey = "playback.subtitle-size";
constexpr std::string_view kSubtitleBackgroundKey = "playback.subtitle-background";

bool one_of(std::string_view value, std::initializer_list<std::string_view> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

// Whole megabytes as the stream ranking reads them: decimal digits, 100..1048576.
bool megabytes_text(std::string_view value) {
    // Seven characters bound the number to 9999999, which fits 32 bits, so the from_chars result
    // needs no check once every character is known to be a digit. Leading zeros pass: "0000100"
    // reads as 100 and is accepted.
    if (value.empty() || value.size() > 7) return false;
    if (!std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    std::uint32_t number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number >= 100 && number <= 1'048'576;
}

// The length of the UTF-8 sequence at `at` when it is one of Unicode's white space characters,
// else 0.
std::size_t white_space_at(std::string_view text, std::size_t at) {
    // The bytes are compared as unsigned, since a plain char may be signed and 0xc2 would then be
    // negative. `at` must lie inside the text, as its first byte is read without a check.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char first = byte(at);
    if (first == ' ' || (first >= 0x09 && first <= 0x0d)) return 1;
    const std::size_t left = text.size() - at;
    if (first == 0xc2 && left >= 2 && (byte(at + 1) == 0x85 || byte(at + 1) == 0xa0)) return 2;
    // Every sequence tested from here on has three bytes, so a text cut off inside one answers 0
    // instead of being read past its end.
    if (left < 3) return 0;
    const unsigned char second = byte(at + 1);
    const unsigned char third = byte(at + 2);
    if (first == 0xe1 && second == 0x9a && third == 0x80) return 3; // U+1680
    if (first == 0xe2 && second == 0x80 && (third <= 0x8a || third == 0xa8 || third == 0xa9 || third == 0xaf))
        return 3; // U+2000..U+200A, U+2028, U+2029, U+202F
    if (first == 0xe2 && second == 0x81 && third == 0x9f) return 3; // U+205F
    if (first == 0xe3 && second == 0x80 && third == 0x80) return 3; // U+3000
    return 0;
}

// The start of the UTF-8 sequence that ends just before `end`.
std::size_t sequence_start(std::string_view text, std::size_t end) {
    // `end` must be above 0. The walk goes back over continuation bytes (10xxxxxx) and covers four
    // bytes at most, the longest UTF-8 sequence, so a long run of stray continuation bytes cannot
    // pull it further.
    std::size_t at = end - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xc0) == 0x80 && end - at < 4) --at;
    return at;
}

} // namespace

// ---------------------------------------------------------------- the playback pages' choices

std::optional<std::string_view> playback_choice_key(std::string_view page_key) {
    if (page_key == "best-size") return kBestSizeKey;
    if (page_key == "stream-language") return kStreamLanguageKey;
    if (page_key == "anime-dub") return kAnimeDubKey;
    if (page_key == "size") return kSubtitleSizeKey;
    if (page_key == "background") return kSubtitleBackgroundKey;
    return std::nullopt;
}

std::optional<PreferenceSet> playback_choice(std::string_view page_key, std::string_view value) {
    // Unknown page keys leave here, which is why the last branch below can take whatever remains,
    // "anime-dub" and "background", as on/off values.
    const std::optional<std::string_view> key = playback_choice_key(page_key);
    if (!key) return std::nullopt;
    bool valid = false;
    if (page_key == "best-size") valid = megabytes_text(value);
    else if (page_key == "stream-language") valid = one_of(value, {"en", "any"});
    else if (page_key == "size") valid = one_of(value, {"small", "medium", "large"});
    else valid = one_of(value, {"on", "off"});
    if (!valid) return std::nullopt;
    return PreferenceSet{std::string(*key), std::string(value)};
}

std::string current_choice(const SettingsPreferences& shown, std::string_view page_key) {
    if (page_key == "best-size") return shown.best_match_max_mb.empty() ? "5120" : shown.best_match_max_mb;
    // Text other than "any", the empty text included, shows as "en", so one of the two choices is
    // marked whatever is stored.
    if (page_key == "stream-language") return shown.stream_language == "any" ? "any" : "en";
    if (page_key == "anime-dub") return shown.anime_dub_first ? "on" : "off";
    if (page_key == "size") return shown.subtitle_size.empty() ? "medium" : shown.subtitle_size;
    if (page_key == "background") return shown.subtitle_background ? "on" : "off";
    return {};
}

void apply_preference(SettingsPreferences& shown, std::string_view key, const std::string& text) {
    // The flags differ in what an unexpected text means. The subtitle background needs exactly
    // "on", so an empty text turns it off; the anime dubs and autoplay are off just for "off", so
    // an empty text leaves them on.
    if (key == kSubtitleSizeKey) shown.subtitle_size = text;
    else if (key == kSubtitleBackgroundKey) shown.subtitle_background = text == "on";
    else if (key == kStreamLanguageKey) shown.stream_language = text;
    else if (key == kAnimeDubKey) shown.anime_dub_first = text != "off";
    else if (key == kBestSizeKey) shown.best_match_max_mb = text;
    else if (key == kAutoplayKey) shown.autoplay = text != "off";
    else if (key == kAudioLanguagesKey) shown.audio_languages = text;
    else if (key == kSubtitleLanguagesKey) shown.subtitle_languages = text;
}

std::string stored_language_text(std::string_view typed) {
    std::size_t begin = 0;
    while (begin < typed.size()) {
        // Steps by whole sequences, so a no-break space of two bytes is taken off entirely. A text
        // of white space alone moves `begin` to the end and comes out empty.
        const std::size_t length = white_space_at(typed, begin);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = typed.size();
    while (end > begin) {
        // Stray continuation bytes could lead the backward walk into the white space already
        // removed in front, so the start is held at `begin`.
        const std::size_t start = std::max(sequence_start(typed, end), begin);
        // The white space must fill the whole piece up to `end`. A space followed by a stray
        // continuation byte measures 1 against 2 and is kept.
        if (white_space_at(typed, start) != end - start) break;
        end = start;
    }
    return std::string(typed.substr(begin, end - begin));
}

// ---------------------------------------------------------------- appearance

std::optional<CardSize> card_size(std::string_view id) {
    for (const CardSize& size : kCardSizes)
        if (size.id == id) return size;
    return std::nullopt;
}

std::string appearance_notice(bool preferences_available) {
    return std::string(appearance_page::notice_text(preferences_available));
}

std::string plain_reason(std::string_view reason) {
    std::string line;
    line.reserve(reason.size());
    for (const char c : reason) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are not treated as control characters, so multi-byte UTF-8 letters
        // pass through whole.
        const bool space = byte < 0x20 || byte == 0x7f || c == ' ';
        if (!space) {
            // A space is added only after a character that is not one: "a\r\n\tb" becomes "a b",
            // and leading spaces find an empty line and vanish. One space at most is left at the
            // end for the last loop.
            line.push_back(c);
        } else if (!line.empty() && line.back() != ' ') {
            line.push_back(' ');
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// ---------------------------------------------------------------- the screen's writes

std::optional<PreferenceWrites::Write> PreferenceWrites::ask(IdentityState identity, std::vector<PreferenceSet> sets,
                                                             Reply reply) {
    // Ids start at 1, so the default `asked` of 0 matches no write.
    Write write{++next_id_, std::move(identity), std::move(sets), reply};
    // Replacing the whole entry makes this write the owner of the key and clears an earlier end
    // time. This has to come before the write is moved into the queue.
    for (const PreferenceSet& set : write.sets) shown_[set.key] = Shown{set.value, write.id, std::nullopt};
    // Nothing returned means the caller starts nothing now; this write comes back from a later
    // call of ended.
    if (running_) {
        waiting_.push_back(std::move(write));
        return std::nullopt;
    }
    running_ = write;
    return write;
}

void PreferenceWrites::let_go_unless_asked_again(const std::string& key, std::uint64_t write) {
    const auto found = shown_.find(key);
    // A newer write of the same key has put its own id in `asked`, and its value must stay on
    // screen when the older one fails.
    if (found != shown_.end() && found->second.asked == write) shown_.erase(found);
}

std::optional<PreferenceWrites::Write> PreferenceWrites::ended(std::size_t stored) {
    // A call while no write runs changes nothing, not even the clock.
    if (!running_) return std::nullopt;
    const Write done = std::exchange(running_, std::nullopt).value();
    // The clock also ticks in gathering_started, so an end and a gathering's mark are never equal
    // and their order is plain.
    const std::uint64_t now = ++clock_;
    for (std::size_t i = 0; i < done.sets.size(); ++i) {
        const std::string& key = done.sets[i].key;
        if (i >= stored) {
            // Not written: the stored value shows again, unless a later write sets it.
            let_go_unless_asked_again(key, done.id);
            continue;
        }
        const auto found = shown_.find(key);
        // If a later write has taken the key over, the entry stays without an end time, so no
        // gathering can drop it until that later write has ended.
        if (found != shown_.end() && found->second.asked == done.id) found->second.ended = now;
    }
    if (waiting_.empty()) return std::nullopt;
    running_ = std::move(waiting_.front());
    waiting_.pop_front();
    return running_;
}

void PreferenceWrites::gathering_applied(std::uint64_t mark) {
    // Entries whose write has not ended are kept. Example: a gathering gets mark 1 and a write
    // ends at 2; applying mark 1 keeps the value, as 2 < 1 is false, while the next gathering,
    // mark 3, drops it.
    std::erase_if(shown_, [mark](const auto& entry) { return entry.second.ended && *entry.second.ended < mark; });
}

SettingsPreferences PreferenceWrites::shown(const SettingsPreferences& gathered) const {
    SettingsPreferences shown = gathered;
    // Keys that apply_preference does not know, such as the skin and the card size, have no effect
    // here; their pending text is read through shown_value.
    for (const auto& [key, value] : shown_) apply_preference(shown, key, value.value);
    return shown;
}

std::optional<std::string> PreferenceWrites::shown_value(std::string_view key) const {
    const auto found = shown_.find(key);
    if (found == shown_.end()) return std::nullopt;
    return found->second.value;
}

} // namespace nortavine::desktop
