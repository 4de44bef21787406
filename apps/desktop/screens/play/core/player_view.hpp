// The player overlay's record and the rules behind it: the time texts, the skip segment under the
// play head, the state word (an idle player counts as loading for its first 4 s), the record built
// from the player's status, and when the controls hide by themselves.
//
// The controller rebuilds the record every 250 ms from `Player@1`'s status and hands it whole to
// the root (`playerState`); the overlay's 1000 ms timer runs the idle step. Pure functions: no
// state, no service, no Qt.
#pragma once

#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/skip_segments.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// ---- time texts

// Whole seconds, the fraction dropped: "m:ss" below an hour (7:05), "h:mm:ss" from an hour on
// (1:02:09). A negative time reads 0:00.
std::string player_time_text(std::chrono::nanoseconds time);
// The length, or "--:--" when the player reports none.
std::string player_duration_text(std::optional<std::chrono::nanoseconds> duration);
inline constexpr std::string_view kNoDurationText = "--:--";

// ---- skip segments

// A segment is offered from 1.2 s before its start until 0.5 s before its end, but at least
// until 0.25 s after its start; the end of that span is excluded.
inline constexpr std::chrono::milliseconds kSkipOfferedBefore{1200};
inline constexpr std::chrono::milliseconds kSkipWithdrawnBeforeEnd{500};
inline constexpr std::chrono::milliseconds kSkipOfferedAtLeast{250};

// The first segment, in list order, offered at `position` (a negative position counts as 0); an
// index into `segments`, none when no segment is.
std::optional<std::size_t> find_skip_segment(const std::vector<SkipSegment>& segments,
                                             std::chrono::nanoseconds position);
// "Skip intro", "Skip recap", "Skip credits".
std::string_view skip_label(SegmentKind kind);

// ---- the state word

// An idle player has not begun yet for this long after the playback was started: "loading",
// then "error".
inline constexpr std::chrono::seconds kIdleCountsAsLoading{4};

// "loading", "playing", "paused", "ended" or "error". `since_start`: how long ago the playback
// was started (at most 4 s still loading, when idle); `play_pending`: a play request waits for
// its stream, so the player's own state is an older playback's and reads "loading".
std::string_view player_state_text(PlayerState state, std::chrono::nanoseconds since_start, bool play_pending);

// ---- the record

// The overlay's record, as the root's `playerState` carries it (its QML names in brackets).
struct PlayerViewData {
    std::string status;         // the state word [status]
    std::string title;          // the player's media text [title]
    std::string position_text;  // [positionText]
    std::string duration_text;  // "--:--" without a duration [durationText]
    double position = 0;        // seconds [position]
    double duration = 0;        // seconds, 0 when unknown [duration]
    std::string audio_track;    // label in use, "" none [audioTrack]
    std::string subtitle_track; // label in use, "" none [subtitleTrack]
    double volume = 0;          // 0..100 [volume]
    bool night_mode = false;    // [nightMode]
    bool paused = false;        // the player is paused [paused]
    // The pause control offers to play: the player is paused, at its end or stopped by an error
    // (nothing plays), not playing or loading [showsPlay].
    bool shows_play = false;
    // A next episode is offered; never after an error, when nothing played [hasNext].
    bool has_next = false;
    std::string next_label;     // "Next: S1 E2", "" without a next episode [nextLabel]
    // The end panel's line for it: the label with the episode's name, "Next: S1 E2 · The Vault"
    // (the label alone while the name is not known), "" without a next episode [nextLine].
    std::string next_line;
    bool live = false;          // the playing channel is one of the guide's [live]
    bool seekable = false;      // `player_can_seek` [seekable]
    std::string skip_label;     // "Skip intro", "Skip recap", "Skip credits" or "" [skipLabel]
    double skip_to = 0;         // the offered segment's end in seconds, 0 when none [skipTo]
    std::string error;          // the player's sentence while the state word is "error" [error]
    friend bool operator==(const PlayerViewData&, const PlayerViewData&) = default;
};

// The sentence of a playback that stopped, as a view without the player's end panel (the
// guide's preview box) says it: the player's own for an error ("Playback stopped because of an
// error." when it gave none), "This stream has ended." at the end of the file; none while it
// loads, plays or is paused.
inline constexpr std::string_view kPlaybackStoppedText = "Playback stopped because of an error.";
inline constexpr std::string_view kStreamEndedText = "This stream has ended.";
std::optional<std::string> player_stop_sentence(const PlayerViewData& view);

// What the controller knows beside the player's status.
struct PlayerViewInputs {
    std::chrono::nanoseconds since_start{0}; // since the current playback was started
    bool play_pending = false;               // a play request waits for its stream
    std::optional<EpisodeRef> next_episode;  // the episode that follows, when known
    std::string next_episode_name;           // its name, "" when not known
    bool live = false;                       // the playing channel is in the live guide
    std::vector<SkipSegment> skip_segments;  // the current title's, ordered as the service gave them
};

// Whether what plays can seek: its length is known and it is not a live channel. What cannot
// seek shows no seek controls, and the keys that seek do nothing.
bool player_can_seek(std::optional<std::chrono::nanoseconds> duration, bool live);

// "Next: S" season " E" episode.
std::string next_episode_label(std::uint32_t season, std::uint32_t episode);
// The label, then " · " and the episode's name when it has one (a name of spaces is none).
std::string next_episode_line(std::uint32_t season, std::uint32_t episode, std::string_view name);

PlayerViewData player_view_data(const PlayerStatus& status, const PlayerViewInputs& inputs);

// ---- the controls hiding by themselves

// The overlay's idle count: ticks of its 1000 ms timer since the last key, click or drag.
struct PlayerIdle {
    int idle_ticks = 0;
    bool controls_visible = true;
    friend bool operator==(const PlayerIdle&, const PlayerIdle&) = default;
};
// The controls hide on the third tick without activity.
inline constexpr int kIdleTicksToHide = 3;

// A key, a click or a drag over the picture: the controls show and the count starts again.
PlayerIdle player_wake(PlayerIdle idle);
// One tick: the count goes on in every state (stopping at the largest int); the controls hide
// once it reaches 3, unless the player is paused or the state word is not "playing". A focused
// control does not keep them: it keeps the focus while they are hidden, and the key that shows
// them again acts on it as it would with them shown.
PlayerIdle player_idle_tick(PlayerIdle idle, bool paused, std::string_view status);

} // namespace nortavine::desktop
