/*
 * Converts stored preferences, ranked sources, player tracks and episode lists into values for the
 * play screen, and maps a picked menu row back to a track id. Menus and choices work in pairs: the
 * ids built with a menu must come back with the row picked from it. The subtitle menu has one row
 * more than it has ids, an offset that subtitle_track_choice undoes.
 */
#include "screens/play/core/playback.hpp"

#include "content/core/convert.hpp"
#include "content/core/playback_request.hpp"
#include "screens/play/core/source_list.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/text/ascii.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <cmath>

namespace nortavine::desktop {

namespace {

// Returns a reference, so the absent value is a static that outlives the call. A list that is too
// short reads as values not set; otherwise the result lives only as long as `values`.
const std::optional<std::string>& playback_stored_value(const std::vector<std::optional<std::string>>& values, std::size_t at) {
    static const std::optional<std::string> kAbsent;
    return at < values.size() ? values[at] : kAbsent;
}

bool playback_starts_nocase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equals_ascii_nocase(text.substr(0, prefix.size()), prefix);
}

} // namespace

// Values are read by position, so the caller's order must match the indexes used here. Without
// stored preferences only autoplay is decided and the settings keep their defaults.
PlaybackPreferences playback_preferences(bool preferences_present, const std::vector<std::optional<std::string>>& values) {
    PlaybackPreferences read;
    read.autoplay = autoplay_on(preferences_present, playback_stored_value(values, 0));
    if (!preferences_present) return read;
    read.settings.audio_languages = playback_stored_value(values, 1).value_or("");
    read.settings.subtitle_languages = playback_stored_value(values, 2).value_or("");
    if (const auto& volume = playback_stored_value(values, 3)) read.settings.volume = preference_volume(*volume);
    read.settings.subtitle_size = playback_stored_value(values, 4).value_or("");
    // An absent value compares unequal to "on", so only that exact text turns the background on.
    read.settings.subtitle_background = playback_stored_value(values, 5) == "on";
    return read;
}

// Takes one optional plus sign and then digits only: "+70" gives 70, while "+", "-5" and "300"
// give none. The limit is what the byte holds, so 101 to 255 pass as well.
std::optional<std::uint8_t> preference_volume(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
        // Checked after every digit, so the value never grows past 2559 and a long run of digits
        // cannot overflow.
        if (value > 255) return std::nullopt;
    }
    return static_cast<std::uint8_t>(value);
}

std::uint8_t volume_percent(double percent) {
    // NaN compares false with both bounds, so the clamp would pass it on, and casting it to an
    // integer is undefined.
    if (std::isnan(percent)) return 0;
    return static_cast<std::uint8_t>(std::clamp(percent, 0.0, 100.0));
}

std::optional<std::string> web_link(std::string_view text) {
    const std::string_view trimmed = trim_unicode_white_space(text);
    if (playback_starts_nocase(trimmed, "http://") || playback_starts_nocase(trimmed, "https://")) return std::string(trimmed);
    return std::nullopt;
}

std::string subtitle_tracks_text(std::size_t count) {
    return std::to_string(count) + " subtitle track(s) available; switch with the Subtitles button while playing.";
}

std::string source_answer_message(StreamsAnswer answer, std::string_view failure, std::string_view before,
                                  std::size_t sources, std::size_t subtitles) {
    std::string message(before);
    switch (answer) {
    case StreamsAnswer::List: break;
    case StreamsAnswer::Failed: message = std::string(failure); break;
    case StreamsAnswer::NoService: break;
    case StreamsAnswer::Nothing: message = std::string(kNoStreamsText); break;
    }
    // Applied last, so with at least one source and one subtitle this line replaces whatever the
    // answer chose, a failure included.
    if (sources > 0 && subtitles > 0) message = subtitle_tracks_text(subtitles);
    return message;
}

std::vector<SourceRowData> source_rows(const RankedSources& ranked) {
    std::vector<SourceRowData> rows;
    rows.reserve(ranked.entries.size());
    for (const SourceEntry& entry : ranked.entries) {
        rows.push_back(source_entry_to_ui(entry));
        rows.back().downloadable = source_origin(entry) == PlayOrigin::Outside && !is_download_reference(entry.url);
    }
    // Rows are built one for one in the order of the entries, so the index carries over; one past
    // the end marks nothing.
    if (ranked.has_best_match && ranked.best_match_index < rows.size())
        rows[static_cast<std::size_t>(ranked.best_match_index)].best_match = true;
    return rows;
}

PlayOrigin source_origin(const SourceEntry& source) {
    return source.offered_by == kDownloadsSourceProvider ? PlayOrigin::Household : PlayOrigin::Outside;
}

// Keeps what follows the last slash and drops the last extension: "/v/My.Film.mkv" becomes
// "My.Film". A leading dot starts no extension, so ".mkv" stays whole. Every local file gets the
// same id, so the id can't tell two of them apart.
MediaRef local_file_title(std::string_view path) {
    std::string_view name = path;
    if (const auto slash = name.find_last_of('/'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.find_last_of('.'); dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
    MediaRef title;
    title.id = MediaId{MediaIdKind::Game, std::string(kLocalFileId)};
    title.title = std::string(name);
    title.kind = MediaKind::Other;
    return title;
}

TrackMenu audio_track_menu(const std::vector<TrackEntry>& tracks) {
    TrackMenu menu;
    bool found = false;
    for (const TrackEntry& track : tracks) {
        // The first selected track sets the menu's index, though each row keeps its own mark.
        if (track.selected && !found) {
            menu.selected = static_cast<int>(menu.rows.size());
            found = true;
        }
        menu.rows.push_back({track.label, track.selected});
        menu.ids.push_back(track.id);
    }
    return menu;
}

TrackMenu subtitle_track_menu(const std::vector<TrackEntry>& tracks) {
    // Off goes in front of the rows but not of the ids. With ids 4 and 9 and the second track
    // selected, the audio menu's index 1 becomes 2, over three rows and two ids.
    TrackMenu menu = audio_track_menu(tracks);
    const bool any = std::any_of(tracks.begin(), tracks.end(), [](const TrackEntry& track) { return track.selected; });
    menu.rows.insert(menu.rows.begin(), TrackRowData{std::string(kSubtitlesOffLabel), !any});
    menu.selected = any ? menu.selected + 1 : 0;
    return menu;
}

std::optional<std::int64_t> audio_track_choice(int row, const std::vector<std::int64_t>& ids) {
    if (row < 0 || static_cast<std::size_t>(row) >= ids.size()) return std::nullopt;
    return ids[static_cast<std::size_t>(row)];
}

std::optional<SubtitleChoice> subtitle_track_choice(int row, const std::vector<std::int64_t>& ids) {
    if (row < 0) return std::nullopt;
    // Answered before the ids are looked at, so Off works with an empty list too. An empty
    // SubtitleChoice means Off, while nullopt means no such row: with ids 4 and 9, row 2 gives 9
    // and row 3 nullopt.
    if (row == 0) return SubtitleChoice{};
    if (static_cast<std::size_t>(row - 1) >= ids.size()) return std::nullopt;
    return SubtitleChoice{ids[static_cast<std::size_t>(row - 1)]};
}

std::optional<EpisodeRef> episode_after(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& current) {
    const std::optional<std::size_t> next = next_episode_after(episodes, current.series, current);
    if (!next) return std::nullopt;
    return episode_ref(episodes[*next]);
}

// Series, season and number must all match, and the first match wins. No match gives an empty
// string, which looks the same as an episode stored without a name.
std::string episode_name(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& episode) {
    for (const EpisodeInfo& each : episodes)
        if (each.title == episode.series && each.season == episode.season && each.episode == episode.episode)
            return each.name;
    return {};
}

} // namespace nortavine::desktop
