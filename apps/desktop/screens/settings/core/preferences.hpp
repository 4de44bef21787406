// The preferences the playback, subtitles and appearance pages change, without Qt: which stored
// key a page's choice goes to and which values it takes, the value a choice shows as current,
// the size and card-size labels, the card scales, the language texts as stored, the module
// lines' failure reasons as plain text, and the appearance page's notice.
//
// `PreferenceWrites` keeps the screen's own writes in order: one runs at a time, each in the order
// it was asked for, and what a write sets is shown at once. A gathering that began before a write
// of a key ended may hold the value from before it; the written value is shown over it until a
// gathering that began after the write ended is applied. A failed write shows the stored value
// again (what the next Play uses), unless a later write of that key is still to come.
#pragma once

#include "screens/settings/core/settings_snapshot.hpp"

#include "nortavine/contracts/identity.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---------------------------------------------------------------- stored keys

inline constexpr std::string_view kAutoplayKey = "playback.autoplay";
inline constexpr std::string_view kAudioLanguagesKey = "playback.audio-languages";
inline constexpr std::string_view kSubtitleLanguagesKey = "playback.subtitle-languages";
inline constexpr std::string_view kSkinKey = "appearance.skin";
inline constexpr std::string_view kCardSizeKey = "appearance.card-size";

// One stored key and the text it gets.
struct PreferenceSet {
    std::string key;
    std::string value;
    friend bool operator==(const PreferenceSet&, const PreferenceSet&) = default;
};

// ---------------------------------------------------------------- the playback pages' choices

// The page keys of `settingsChanged` and the stored key of each, compared exactly:
// "best-size" → playback.best-match-max-mb, "stream-language" → playback.stream-language,
// "anime-dub" → playback.anime-dub-first, "size" → playback.subtitle-size,
// "background" → playback.subtitle-background. Any other page key has none.
std::optional<std::string_view> playback_choice_key(std::string_view page_key);

// What a page's choice stores: none for an unknown page key or a value the key does not take.
// "best-size": whole megabytes 100..1048576 in decimal digits (what the stream ranking reads);
// "stream-language": "en" or "any"; "anime-dub" and "background": "on" or "off"; "size":
// "small", "medium" or "large". The value is stored as it is.
std::optional<PreferenceSet> playback_choice(std::string_view page_key, std::string_view value);

// The value of that page key the pages show as chosen, from the values gathered: the best size
// ("5120" when unset), "en" unless "any" is stored, "on"/"off" for the anime dubs and the
// subtitle box, the subtitle size ("medium" when unset). Empty for an unknown page key.
std::string current_choice(const SettingsPreferences& shown, std::string_view page_key);

// Sets the field of `shown` that the stored key `key` fills, from the stored text, in that key's
// reading form (on-flag, off-flag or text). Other keys change nothing.
void apply_preference(SettingsPreferences& shown, std::string_view key, const std::string& text);

// A language text as stored: white space (Unicode's) removed at both ends; the codes between
// are kept as typed.
std::string stored_language_text(std::string_view typed);

// ---------------------------------------------------------------- appearance

struct CardSize {
    std::string_view id;
    std::string_view label;
    double scale;
};
inline constexpr std::array<CardSize, 4> kCardSizes{{{"extra-small", "Extra small", 0.7},
                                                     {"small", "Small", 0.85},
                                                     {"medium", "Medium", 1.0},
                                                     {"large", "Large", 1.15}}};
// The card size of that id, compared exactly ("Medium" is none).
std::optional<CardSize> card_size(std::string_view id);

// The line under the appearance choices: empty while the settings module is there, else
// "Install the Settings module to remember these choices.".
std::string appearance_notice(bool preferences_available);

// A module's failure reason as one line of plain text: control characters (line breaks, tabs,
// escapes) become spaces, runs of spaces one space, none at either end.
std::string plain_reason(std::string_view reason);

// ---------------------------------------------------------------- the screen's writes

class PreferenceWrites {
public:
    // What the screen says when a write ended.
    enum class Reply : std::uint8_t {
        Quiet,          // only a failure's message
        LanguagesSaved, // "Language preferences saved." on success
    };

    struct Write {
        std::uint64_t id = 0;
        IdentityState identity;          // as it was when the write was asked for
        std::vector<PreferenceSet> sets; // stored in this order; the first failure ends the write
        Reply reply = Reply::Quiet;
        friend bool operator==(const Write&, const Write&) = default;
    };

    // Asks for a write; its values show at once. Answers the write to start now when none runs.
    std::optional<Write> ask(IdentityState identity, std::vector<PreferenceSet> sets, Reply reply = Reply::Quiet);
    // The write that ran ended, `stored` of its sets written (all of them on success). Answers
    // the next write to start, if one waits.
    std::optional<Write> ended(std::size_t stored);

    // A gathering starts: its mark. A gathering applied with its mark lets go of each value whose
    // last write ended before it started.
    std::uint64_t gathering_started() { return ++clock_; }
    void gathering_applied(std::uint64_t mark);

    // The gathered values with the values of the screen's writes over them.
    SettingsPreferences shown(const SettingsPreferences& gathered) const;
    // The text a write set for that key and still shows, if any.
    std::optional<std::string> shown_value(std::string_view key) const;

    bool running() const { return running_.has_value(); }
    std::size_t waiting() const { return waiting_.size(); }
    // Forgets the values shown (the identity changed: the next gathering is another one's); the
    // writes asked for still run, each with the identity it was asked with.
    void forget_shown() { shown_.clear(); }

private:
    struct Shown {
        std::string value;
        std::uint64_t asked = 0;        // the write that set it last
        std::optional<std::uint64_t> ended; // the clock when that write ended
    };
    void let_go_unless_asked_again(const std::string& key, std::uint64_t write);

    std::uint64_t next_id_ = 0;
    std::uint64_t clock_ = 0;
    std::optional<Write> running_;
    std::deque<Write> waiting_;
    std::map<std::string, Shown, std::less<>> shown_;
};

} // namespace nortavine::desktop
