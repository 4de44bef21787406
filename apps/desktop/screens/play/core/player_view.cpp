/*
 * Turns the player's status and the controller's own inputs into the overlay's record, and steps
 * the count that hides the controls. The helpers meet in player_view_data: the state word is
 * worked out first, and the play control, the next episode and the error text then follow that
 * word, not the raw player state. player_stop_sentence and player_idle_tick compare the same
 * words, so a word changed in player_state_text has to change in those comparisons too. Times stay
 * in nanoseconds until they enter the record as seconds.
 */
#include "screens/play/core/player_view.hpp"

#include "content/core/convert.hpp"

#include <algorithm>
#include <limits>

namespace nortavine::desktop {

using std::chrono::nanoseconds;

std::string player_time_text(nanoseconds time) {
    // The cast truncates towards zero: 425.9 s goes on as 425.
    return duration_label(std::chrono::duration_cast<std::chrono::seconds>(time).count());
}

std::string player_duration_text(std::optional<nanoseconds> duration) {
    return duration ? player_time_text(*duration) : std::string(kNoDurationText);
}

std::optional<std::size_t> find_skip_segment(const std::vector<SkipSegment>& segments, nanoseconds position) {
    position = std::max(position, nanoseconds{0});
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const SkipSegment& segment = segments[i];
        const nanoseconds start = segment.start;
        const nanoseconds early_end = start + kSkipOfferedAtLeast;
        // An end less than 0.5 s into the title gives 0 here instead of a negative time.
        const nanoseconds late_end =
            segment.end < kSkipWithdrawnBeforeEnd ? nanoseconds{0} : nanoseconds{segment.end - kSkipWithdrawnBeforeEnd};
        // The later end wins, so a very short segment still gets its moment. From 10 s to 10.4 s,
        // late_end is 9.9 s and early_end 10.25 s, so it is offered from 8.8 s until 10.25 s; from
        // 60 s to 90 s, late_end decides and the offer stops at 89.5 s.
        const nanoseconds active_end = std::max(early_end, late_end);
        if (start <= position + kSkipOfferedBefore && position < active_end) {
            return i;
        }
    }
    return std::nullopt;
}

std::string_view skip_label(SegmentKind kind) {
    switch (kind) {
    case SegmentKind::Intro:
        return "Skip intro";
    case SegmentKind::Recap:
        return "Skip recap";
    case SegmentKind::Outro:
        return "Skip credits";
    }
    // Reached only by a value that none of the cases names.
    return "Skip intro";
}

std::string_view player_state_text(PlayerState state, nanoseconds since_start, bool play_pending) {
    if (play_pending) {
        return "loading";
    }
    switch (state) {
    case PlayerState::Loading:
        return "loading";
    case PlayerState::Playing:
        return "playing";
    case PlayerState::Paused:
        return "paused";
    case PlayerState::Ended:
        return "ended";
    case PlayerState::Error:
        return "error";
    case PlayerState::Idle:
        // A clock that went backwards reads as just started.
        return std::max(since_start, nanoseconds{0}) <= kIdleCountsAsLoading ? "loading" : "error";
    }
    return "error";
}

bool player_can_seek(std::optional<nanoseconds> duration, bool live) {
    // A length reported as zero cannot be sought in, although player_duration_text still prints it
    // as a time.
    return !live && duration && *duration > nanoseconds{0};
}

std::string next_episode_label(std::uint32_t season, std::uint32_t episode) {
    return "Next: S" + std::to_string(season) + " E" + std::to_string(episode);
}

std::string next_episode_line(std::uint32_t season, std::uint32_t episode, std::string_view name) {
    std::string line = next_episode_label(season, episode);
    const std::size_t first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) return line;
    // A character other than a space or tab was found above, so this search finds one too and last
    // is not before first. " The Vault " gives 1 and 9, hence a length of 9.
    const std::size_t last = name.find_last_not_of(" \t");
    line += " \u00B7 ";
    line += name.substr(first, last - first + 1);
    return line;
}

namespace {

double player_seconds_of(nanoseconds time) { return static_cast<double>(time.count()) / 1e9; }

} // namespace

PlayerViewData player_view_data(const PlayerStatus& status, const PlayerViewInputs& inputs) {
    PlayerViewData view;
    view.status = player_state_text(status.state, inputs.since_start, inputs.play_pending);
    view.title = status.title;
    // A missing position counts as 0, so a segment starting within the first 1.2 s can already be
    // offered.
    const nanoseconds position = status.position.value_or(nanoseconds{0});
    view.position = player_seconds_of(position);
    view.position_text = player_time_text(position);
    view.duration = status.duration ? player_seconds_of(*status.duration) : 0;
    view.duration_text = player_duration_text(status.duration);
    view.audio_track = status.audio_label.value_or("");
    view.subtitle_track = status.subtitle_label.value_or("");
    view.volume = status.volume;
    view.night_mode = status.night_mode;
    // Read from the raw state, unlike shows_play: with a play request pending over a paused
    // player, paused is true while the word is "loading" and shows_play is false.
    view.paused = status.state == PlayerState::Paused;
    view.shows_play = view.status == "paused" || view.status == "ended" || view.status == "error";
    if (inputs.next_episode && view.status != "error") {
        view.has_next = true;
        view.next_label = next_episode_label(inputs.next_episode->season, inputs.next_episode->episode);
        view.next_line =
            next_episode_line(inputs.next_episode->season, inputs.next_episode->episode, inputs.next_episode_name);
    }
    view.live = inputs.live;
    view.seekable = player_can_seek(status.duration, inputs.live);
    if (const auto segment = find_skip_segment(inputs.skip_segments, position)) {
        const SkipSegment& found = inputs.skip_segments[*segment];
        view.skip_label = skip_label(found.kind);
        // The jump goes to the segment's real end, not to the point 0.5 s earlier where the offer
        // is withdrawn.
        view.skip_to = player_seconds_of(found.end);
    }
    if (view.status == "error") {
        // The word is also "error" for a player idle for more than 4 s, so this text can be empty;
        // player_stop_sentence then falls back to its own sentence.
        view.error = status.error;
    }
    return view;
}

std::optional<std::string> player_stop_sentence(const PlayerViewData& view) {
    if (view.status == "ended") return std::string(kStreamEndedText);
    if (view.status != "error") return std::nullopt;
    return view.error.empty() ? std::string(kPlaybackStoppedText) : view.error;
}

// The step that brings the controls back; player_idle_tick only ever hides them.
PlayerIdle player_wake(PlayerIdle idle) {
    idle.idle_ticks = 0;
    idle.controls_visible = true;
    return idle;
}

PlayerIdle player_idle_tick(PlayerIdle idle, bool paused, std::string_view status) {
    // Incrementing the largest int would be undefined behaviour, so the count stops there.
    if (idle.idle_ticks < std::numeric_limits<int>::max()) {
        ++idle.idle_ticks;
    }
    // Reaching the limit is tested with >= because the count also runs while paused: after ten
    // paused ticks, the first tick in "playing" hides the controls at 11.
    if (idle.idle_ticks >= kIdleTicksToHide && !paused && status == "playing") {
        idle.controls_visible = false;
    }
    return idle;
}

} // namespace nortavine::desktop
