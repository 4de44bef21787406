// What the controller decides around playback: the household's playback preferences as stored,
// a pasted link, the source picker's rows and its message line after the answer, the audio and
// subtitle menus and what a choice in them sends, the volume control's value, and the episode
// that follows the one playing.
//
// Pure functions: no state, no service, no Qt.
#pragma once

#include "content/core/page_records.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/sources.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- the household's playback preferences

// The keys read when a source picker opens, in the order `playback_preferences` takes them.
inline constexpr std::array<std::string_view, 6> kPlaybackPreferenceKeys{
    "playback.autoplay",    "playback.audio-languages", "playback.subtitle-languages",
    "playback.volume",      "playback.subtitle-size",   "playback.subtitle-background",
};

struct PlaybackPreferences {
    bool autoplay = false;
    PlaybackSettings settings;
    friend bool operator==(const PlaybackPreferences&, const PlaybackPreferences&) = default;
};

// The stored values of `kPlaybackPreferenceKeys`, in that order (none: absent or unreadable; a
// missing entry counts as none). Autoplay is on unless stored exactly "off", and off without the
// preferences service; the languages and the subtitle size are taken as stored; the subtitle box
// is on only for exactly "on"; the volume is `preference_volume`.
PlaybackPreferences playback_preferences(bool preferences_present, const std::vector<std::optional<std::string>>& values);

// A stored volume: an optional "+", then ASCII digits (leading zeros allowed), 0-255; anything
// else is no volume. The player caps it at 100.
std::optional<std::uint8_t> preference_volume(std::string_view text);

// The volume control's value as the player takes it: clamped to 0..100, the fraction dropped
// (not a number counts as 0).
std::uint8_t volume_percent(double percent);

// ---- the source picker

inline constexpr std::string_view kNoSourcesModuleText =
    "The Sources module isn't installed, so add-on streams aren't available. You can open a local file or paste a link.";
inline constexpr std::string_view kNoStreamsText =
    "No streams found. Install a source add-on in Settings, or open a local file or link.";
inline constexpr std::string_view kLinkRefusedText = "Paste a link that starts with http:// or https://";

// A pasted link, trimmed of white space at both ends, when it starts with "http://" or "https://"
// in any letter case (its own case kept); none otherwise.
std::optional<std::string> web_link(std::string_view text);

// How the sources service answered.
enum class StreamsAnswer : std::uint8_t {
    List,      // a list of streams (maybe empty)
    Failed,    // a failure with its message
    NoService, // there is no sources service
    Nothing,   // any other answer without streams
};

// The picker's message line once the answer is in: `before` is what the opening wrote (the text
// of a missing sources module, else ""); a failure shows its message, an answer without streams
// says so, and with at least one source and one subtitle the number of subtitle tracks is told.
std::string source_answer_message(StreamsAnswer answer, std::string_view failure, std::string_view before,
                                  std::size_t sources, std::size_t subtitles);

// "3 subtitle track(s) available; switch with the Subtitles button while playing."
std::string subtitle_tracks_text(std::size_t count);

// One row per ranked stream, in order; the row at the answer's best-match index is marked. A
// finished download's row, and a row whose address reads like one, offers no download.
std::vector<SourceRowData> source_rows(const RankedSources& ranked);

// Who asks for a source to be played: a source the downloads provider offered (as the sources
// service marks it) is the household's own file; every other source comes from outside, whatever
// its address reads (a playlist's catch-up address is any text).
PlayOrigin source_origin(const SourceEntry& source);

// ---- a local file

// What a file the household opened itself plays as: itself, not the title whose picker it was
// opened from. Its name is the file's own (without its extension; the whole name when that
// leaves nothing); it is of the kind that keeps no watch progress and no next episode, under an
// id no module keeps anything for.
MediaRef local_file_title(std::string_view path);
inline constexpr std::string_view kLocalFileId = "local-file";

// ---- the track menus

struct TrackRowData {
    std::string label;
    bool selected = false;
    friend bool operator==(const TrackRowData&, const TrackRowData&) = default;
};

struct TrackMenu {
    std::vector<TrackRowData> rows;
    std::vector<std::int64_t> ids; // the tracks' ids in menu order, without "Off"
    int selected = 0;              // the row highlighted when the menu opens
    friend bool operator==(const TrackMenu&, const TrackMenu&) = default;
};

inline constexpr std::string_view kSubtitlesOffLabel = "Off";

// The audio tracks in the player's order; the first selected one is highlighted (row 0 without).
TrackMenu audio_track_menu(const std::vector<TrackEntry>& tracks);
// "Off" first (selected when no track is), then the subtitle tracks; the first selected track is
// highlighted, else "Off".
TrackMenu subtitle_track_menu(const std::vector<TrackEntry>& tracks);

// The audio track of menu row `row`; none for a row outside the list.
std::optional<std::int64_t> audio_track_choice(int row, const std::vector<std::int64_t>& ids);

struct SubtitleChoice {
    std::optional<std::int64_t> track; // none: subtitles off
    friend bool operator==(const SubtitleChoice&, const SubtitleChoice&) = default;
};
// Row 0 turns subtitles off, row n the track at n - 1; none for a row outside the menu.
std::optional<SubtitleChoice> subtitle_track_choice(int row, const std::vector<std::int64_t>& ids);

// ---- the next episode

// The episode after `current` of its series in `episodes`: the smallest later one, specials
// following only specials; none when nothing follows.
std::optional<EpisodeRef> episode_after(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& current);
// The name `episodes` give the episode `episode` of its series; "" when none of them is it.
std::string episode_name(const std::vector<EpisodeInfo>& episodes, const EpisodeRef& episode);

} // namespace nortavine::desktop
