#include "screens/play/core/player_view.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

TEST(PlayerView, TimeTexts) {
    const struct {
        nanoseconds time;
        const char* text;
    } cases[] = {
        {0ns, "0:00"},
        {59900ms, "0:59"},   // the fraction is dropped, not rounded
        {60s, "1:00"},
        {65s, "1:05"},
        {7min + 5s, "7:05"},
        {59min + 59s, "59:59"},
        {1h, "1:00:00"},
        {1h + 2min + 9s, "1:02:09"},
        {3725s, "1:02:05"},
        {12h + 999ms, "12:00:00"},
        {-3s, "0:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player_time_text(c.time), c.text) << c.time.count();
    }
    EXPECT_EQ(player_duration_text(std::nullopt), "--:--");
    EXPECT_EQ(player_duration_text(90s), "1:30");
    EXPECT_EQ(player_duration_text(0s), "0:00") << "a reported length of 0 is a length";
}

TEST(PlayerView, SkipWindows) {
    const std::vector<SkipSegment> segments = {
        {10s, 70s, SegmentKind::Intro},
        {100s, 100300ms, SegmentKind::Recap},
        {60s, 90s, SegmentKind::Outro}, // overlaps the intro: the intro, listed first, wins
        {0s, 300ms, SegmentKind::Recap},
    };
    const struct {
        nanoseconds position;
        std::optional<std::size_t> found;
    } cases[] = {
        {8799ms, std::nullopt},
        {8800ms, 0},          // offered 1.2 s before the start
        {30s, 0},
        {65s, 0},             // inside both: the first in the list
        {69499ms, 0},
        {69500ms, 2},         // withdrawn 0.5 s before its end; the credits go on
        {89499ms, 2},
        {89500ms, std::nullopt},
        {98800ms, 1},         // a 0.3 s segment: offered until 0.25 s after its start
        {100249ms, 1},
        {100250ms, std::nullopt},
        {-5s, 3},             // a negative position counts as 0
        {250ms, std::nullopt}, // ends below 0.5 s: offered until 0.25 s after its start
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_skip_segment(segments, c.position), c.found)
            << std::chrono::duration_cast<milliseconds>(c.position).count() << " ms";
    }
    EXPECT_EQ(find_skip_segment({}, 10s), std::nullopt);
    EXPECT_EQ(skip_label(SegmentKind::Intro), "Skip intro");
    EXPECT_EQ(skip_label(SegmentKind::Recap), "Skip recap");
    EXPECT_EQ(skip_label(SegmentKind::Outro), "Skip credits");
}

TEST(PlayerView, StateWords) {
    const struct {
        PlayerState state;
        nanoseconds since_start;
        bool pending;
        const char* word;
    } cases[] = {
        {PlayerState::Loading, 0s, false, "loading"},
        {PlayerState::Playing, 0s, false, "playing"},
        {PlayerState::Paused, 0s, false, "paused"},
        {PlayerState::Ended, 0s, false, "ended"},
        {PlayerState::Error, 0s, false, "error"},
        {PlayerState::Idle, 3s, false, "loading"},
        {PlayerState::Idle, 4s, false, "loading"},
        {PlayerState::Idle, 4001ms, false, "error"},
        {PlayerState::Idle, 5s, false, "error"},
        {PlayerState::Idle, -2s, false, "loading"}, // the clock went backwards
        {PlayerState::Ended, 0s, true, "loading"},  // the next episode is on its way
        {PlayerState::Error, 10s, true, "loading"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(player_state_text(c.state, c.since_start, c.pending), c.word)
            << static_cast<int>(c.state) << " after " << c.since_start.count() << " ns";
    }
}

// What a view without the end panel says once playback stopped: the player's sentence, a plain
// one for an error it gave none for (an idle player past its start counts as failed), and the
// end of the stream; nothing while it loads, plays or is paused.
TEST(PlayerView, TheSentenceOfAStoppedPlayback) {
    const struct {
        PlayerState state;
        const char* error;
        std::optional<std::string> sentence;
    } cases[] = {
        {PlayerState::Error, "This video couldn't be opened.", "This video couldn't be opened."},
        {PlayerState::Error, "", "Playback stopped because of an error."},
        {PlayerState::Idle, "", "Playback stopped because of an error."},
        {PlayerState::Ended, "", "This stream has ended."},
        {PlayerState::Loading, "", std::nullopt},
        {PlayerState::Playing, "", std::nullopt},
        {PlayerState::Paused, "", std::nullopt},
    };
    for (const auto& c : cases) {
        PlayerStatus status;
        status.state = c.state;
        status.error = c.error;
        PlayerViewInputs inputs;
        inputs.since_start = 10s;
        EXPECT_EQ(player_stop_sentence(player_view_data(status, inputs)), c.sentence) << static_cast<int>(c.state);
    }
}

TEST(PlayerView, RecordFromStatus) {
    PlayerStatus status;
    status.state = PlayerState::Paused;
    status.title = "Pilot";
    status.position = 69250ms;
    status.duration = 1h + 1s;
    status.audio_label = "English";
    status.night_mode = true;
    status.volume = 35;
    PlayerViewInputs inputs;
    inputs.next_episode = EpisodeRef{{}, 1, 2};
    inputs.skip_segments = {{10s, 70s, SegmentKind::Intro}};

    PlayerViewData want;
    want.status = "paused";
    want.title = "Pilot";
    want.position_text = "1:09";
    want.duration_text = "1:00:01";
    want.position = 69.25;
    want.duration = 3601;
    want.audio_track = "English";
    want.volume = 35;
    want.night_mode = true;
    want.paused = true;
    want.shows_play = true;
    want.has_next = true;
    want.next_label = "Next: S1 E2";
    want.next_line = "Next: S1 E2";
    want.skip_label = "Skip intro";
    want.skip_to = 70;
    want.seekable = true;
    EXPECT_EQ(player_view_data(status, inputs), want);

    // Nothing known: no length, no position, no next episode, the segment left behind.
    PlayerStatus bare;
    bare.state = PlayerState::Playing;
    bare.error = "an earlier sentence";
    PlayerViewInputs later;
    later.skip_segments = inputs.skip_segments;
    later.live = true;
    const auto view = player_view_data(bare, later);
    EXPECT_EQ(view.duration_text, "--:--");
    EXPECT_EQ(view.duration, 0);
    EXPECT_EQ(view.position_text, "0:00");
    EXPECT_FALSE(view.has_next);
    EXPECT_EQ(view.next_label, "");
    EXPECT_EQ(view.next_line, "");
    EXPECT_EQ(view.skip_label, "");
    EXPECT_EQ(view.skip_to, 0);
    EXPECT_TRUE(view.live);
    EXPECT_FALSE(view.seekable);
    EXPECT_EQ(view.error, "") << "the sentence shows only with the error state";

    bare.state = PlayerState::Error;
    bare.error = "The stream could not be opened.";
    EXPECT_EQ(player_view_data(bare, later).error, "The stream could not be opened.");
    bare.state = PlayerState::Idle;
    later.since_start = 6s;
    EXPECT_EQ(player_view_data(bare, later).status, "error");
}

// The pause control shows play whenever nothing plays; the next episode is offered in every state
// but a failure (a stream that could not be opened played nothing to follow).
TEST(PlayerView, ThePauseControlAndTheNextEpisodeFollowTheState) {
    const struct {
        PlayerState state;
        nanoseconds since_start;
        bool pending;
        const char* word;
        bool shows_play;
        bool has_next;
    } cases[] = {
        {PlayerState::Loading, 1s, false, "loading", false, true},
        {PlayerState::Playing, 1s, false, "playing", false, true},
        {PlayerState::Paused, 1s, false, "paused", true, true},
        {PlayerState::Ended, 1s, false, "ended", true, true},
        {PlayerState::Error, 1s, false, "error", true, false},
        {PlayerState::Idle, 6s, false, "error", true, false}, // never began
        {PlayerState::Error, 1s, true, "loading", false, true}, // the next one is on its way
    };
    for (const auto& c : cases) {
        PlayerStatus status;
        status.state = c.state;
        status.error = "This video couldn't be opened.";
        PlayerViewInputs inputs;
        inputs.since_start = c.since_start;
        inputs.play_pending = c.pending;
        inputs.next_episode = EpisodeRef{{}, 1, 2};
        const PlayerViewData view = player_view_data(status, inputs);
        SCOPED_TRACE(c.word);
        EXPECT_EQ(view.status, c.word);
        EXPECT_EQ(view.shows_play, c.shows_play);
        EXPECT_EQ(view.has_next, c.has_next);
        EXPECT_EQ(view.next_label, c.has_next ? "Next: S1 E2" : "");
    }
}

// Ticks of the overlay's 1000 ms timer against what happens between them. Which control has the
// focus plays no part: the controls hide with one focused too, and it keeps the focus.
// Only a stream with a known length that is not a live channel can seek.
TEST(PlayerView, WhatCanSeek) {
    const struct {
        const char* what;
        std::optional<nanoseconds> duration;
        bool live;
        bool seekable;
    } cases[] = {
        {"a file with its length", 5650s, false, true},
        {"a stream whose length is not known (yet)", std::nullopt, false, false},
        {"a length of 0", 0s, false, false},
        {"a live channel", std::nullopt, true, false},
        {"a live channel reporting the length of its window", 30s, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(player_can_seek(c.duration, c.live), c.seekable);
        PlayerStatus status;
        status.state = PlayerState::Playing;
        status.duration = c.duration;
        PlayerViewInputs inputs;
        inputs.live = c.live;
        EXPECT_EQ(player_view_data(status, inputs).seekable, c.seekable);
    }
}

TEST(PlayerView, ControlsHideOnTheThirdIdleTick) {
    enum IdleStep { Tick, Wake };
    const struct {
        const char* what;
        std::vector<IdleStep> steps;
        bool paused;
        const char* status;
        bool visible;
    } cases[] = {
        {"two ticks keep them", {Tick, Tick}, false, "playing", true},
        {"the third tick hides them", {Tick, Tick, Tick}, false, "playing", false},
        {"a wake starts the count again", {Tick, Tick, Wake, Tick, Tick}, false, "playing", true},
        {"and a hidden bar comes back", {Tick, Tick, Tick, Wake}, false, "playing", true},
        {"paused: never", {Tick, Tick, Tick, Tick, Tick}, true, "paused", true},
        {"the paused flag alone keeps them", {Tick, Tick, Tick}, true, "playing", true},
        {"loading keeps them", {Tick, Tick, Tick}, false, "loading", true},
        {"ended keeps them", {Tick, Tick, Tick}, false, "ended", true},
        {"an unknown state keeps them", {Tick, Tick, Tick}, false, "", true},
    };
    for (const auto& c : cases) {
        PlayerIdle idle;
        for (const IdleStep step : c.steps) {
            idle = step == Tick ? player_idle_tick(idle, c.paused, c.status) : player_wake(idle);
        }
        EXPECT_EQ(idle.controls_visible, c.visible) << c.what;
    }
}

TEST(PlayerView, IdleCountGoesOnWhilePausedAndSaturates) {
    PlayerIdle idle;
    for (int i = 0; i < 5; ++i) {
        idle = player_idle_tick(idle, true, "paused");
    }
    EXPECT_TRUE(idle.controls_visible);
    // Resumed without any activity on the overlay: the next tick hides them.
    idle = player_idle_tick(idle, false, "playing");
    EXPECT_FALSE(idle.controls_visible);

    const PlayerIdle full{std::numeric_limits<int>::max(), true};
    EXPECT_EQ(player_idle_tick(full, false, "playing").idle_ticks, std::numeric_limits<int>::max());
}

// The end panel's line: the label with the episode's name after a middle dot, the label alone
// while no name is known.
TEST(PlayerView, TheNextEpisodesLineCarriesItsName) {
    struct Case {
        std::uint32_t season;
        std::uint32_t episode;
        std::string_view name;
        std::string line;
    };
    const Case cases[] = {
        {1, 2, "The Vault", "Next: S1 E2 \u00B7 The Vault"},
        {12, 24, "  Home  ", "Next: S12 E24 \u00B7 Home"},
        {1, 2, "", "Next: S1 E2"},
        {1, 2, "   ", "Next: S1 E2"},
        {0, 1, "Special", "Next: S0 E1 \u00B7 Special"},
    };
    for (const Case& c : cases) EXPECT_EQ(next_episode_line(c.season, c.episode, c.name), c.line) << c.line;

    PlayerStatus status;
    status.state = PlayerState::Playing;
    PlayerViewInputs inputs;
    inputs.next_episode = EpisodeRef{{}, 1, 2};
    inputs.next_episode_name = "The Vault";
    const PlayerViewData view = player_view_data(status, inputs);
    EXPECT_EQ(view.next_label, "Next: S1 E2") << "the control bar's button stays short";
    EXPECT_EQ(view.next_line, "Next: S1 E2 \u00B7 The Vault");
    status.state = PlayerState::Error;
    EXPECT_EQ(player_view_data(status, inputs).next_line, "") << "nothing offered after an error";
}

} // namespace
} // namespace nortavine::desktop
