// Live TV's decisions: what Watch and From start do (finished programmes, catch-up, the
// placeholder cell, the channel in the preview, a play already on its way, negative indices),
// where a channel step lands, the banner and the player's channel rows, which stream answer plays,
// when leaving the player keeps the preview, what the preview says when its stream failed, and
// when inline video is fitted into its box.
#include "screens/guide/core/live_playback.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop::live_playback {
namespace {

// A whole minute, which the clock cases rely on when they count the seconds to the next minute
// from it.
constexpr std::int64_t kNow = 1767643200; // 2026-01-05 20:00 UTC

// Replays are built with this too, so they carry MediaIdKind::Channel like the real channels. What
// tells them apart is the id's text, which matches no channel in the guide.
MediaRef channel_ref(const std::string& id, const std::string& name) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Channel, id};
    ref.title = name;
    ref.kind = MediaKind::Other;
    return ref;
}

// The "replay-" + title id has to stay in step with plays(), which cuts those seven characters off
// to get the title back. Times go into unsigned fields, so a negative one would wrap to a huge
// value.
GuideProgramme programme(const std::string& title, std::int64_t start, std::int64_t stop, bool replay = false) {
    GuideProgramme shown;
    shown.title = title;
    shown.start_unix = static_cast<std::uint64_t>(start);
    shown.stop_unix = static_cast<std::uint64_t>(stop);
    if (replay) {
        shown.catchup = true;
        shown.replay = channel_ref("replay-" + title, title);
    }
    return shown;
}

// Channel 0 "News" (7, catch-up 3 days): "Early" ended at now (with catch-up), "Late" ended a
// second before now (without), "Headlines" on air, "Later" to come (with catch-up).
// Channel 1 "Films" (no number, no catch-up): no programmes.
// Channel 2 "Sport" (12, catch-up 1 day): "Match" on air without catch-up.
LiveChannels guide() {
    LiveChannels live;
    live.now = kNow;
    GuideChannel news;
    news.channel = channel_ref("news", "News");
    news.number = 7;
    news.catch_up_days = 3;
    // Early stops and Headlines starts at kNow, which settles who owns the edge: a programme runs
    // from its start up to, but not including, its stop. The cases name these programmes by their
    // index, 0 to 3, so a new one belongs at the end.
    news.programmes = {programme("Early", kNow - 3600, kNow, true), programme("Late", kNow - 1800, kNow - 1),
                       programme("Headlines", kNow, kNow + 1800), programme("Later", kNow + 1800, kNow + 3600, true)};
    GuideChannel films;
    films.channel = channel_ref("films", "Films");
    GuideChannel sport;
    sport.channel = channel_ref("sport", "Sport");
    sport.number = 12;
    sport.catch_up_days = 1;
    sport.programmes = {programme("Match", kNow - 600, kNow + 600)};
    live.channels = {news, films, sport};
    return live;
}

LiveWatch plays(const std::string& id, LivePlayMode mode) {
    LiveWatch watch;
    watch.kind = LiveWatch::Kind::Play;
    // Ids that are neither a replay, "news" nor "films" take channel 2. The temporary guide ends
    // with this statement, but the conditional yields a MediaRef by value, so nothing refers into
    // it afterwards.
    watch.media = id.starts_with("replay-") ? channel_ref(id, id.substr(7)) : guide().channels[id == "news" ? 0 : id == "films" ? 1 : 2].channel;
    watch.mode = mode;
    return watch;
}

LiveWatch says(std::string_view text) {
    LiveWatch watch;
    watch.kind = LiveWatch::Kind::Notice;
    watch.notice = std::string(text);
    return watch;
}

LiveWatch opens_player(const std::string& id) {
    LiveWatch watch = plays(id, LivePlayMode::FullScreen);
    // Media and mode stay those of a full-screen play; the kind alone says that the running
    // preview is handed over instead of a new stream being asked for.
    watch.kind = LiveWatch::Kind::OpenPlayer;
    return watch;
}

TEST(LiveWatch, WhatWatchDoes) {
    const std::optional<MediaRef> news_preview = guide().channels[0].channel;
    // A pending play silences a press that would ask for the same thing, so each id is paired with
    // the mode that press leads to: preview for a channel, full screen for a replay.
    const std::optional<LivePending> pending_news{LivePending{guide().channels[0].channel.id, LivePlayMode::Preview}};
    const std::optional<LivePending> pending_replay{LivePending{channel_ref("replay-Early", "Early").id, LivePlayMode::FullScreen}};
    struct Case {
        const char* what;
        int channel;
        int programme;
        std::optional<MediaRef> preview;
        std::optional<LivePending> pending;
        LiveWatch expected;
    };
    // Finished means that the stop is not after now, so Early, stopping at kNow, plays its replay.
    // This outranks the preview: with News previewed, programme 2 opens the player but programme 0
    // still plays the replay. An empty expected value means that nothing is done.
    const std::vector<Case> cases{
        {"ended exactly now, with catch-up: the replay in the player", 0, 0, {}, {}, plays("replay-Early", LivePlayMode::FullScreen)},
        {"ended a second ago, without catch-up: the notice", 0, 1, {}, {}, says(kLiveFinishedText)},
        {"on air: the channel's preview", 0, 2, {}, {}, plays("news", LivePlayMode::Preview)},
        {"to come: the channel's preview", 0, 3, {}, {}, plays("news", LivePlayMode::Preview)},
        {"the placeholder cell of a channel without programmes", 1, 0, {}, {}, plays("films", LivePlayMode::Preview)},
        {"past the programmes, as the placeholder", 2, 5, {}, {}, plays("sport", LivePlayMode::Preview)},
        {"the channel in the preview: the player, no new stream", 0, 2, news_preview, {}, opens_player("news")},
        {"another channel while one is previewed", 2, 0, news_preview, {}, plays("sport", LivePlayMode::Preview)},
        {"a finished programme while its channel is previewed", 0, 0, news_preview, {}, plays("replay-Early", LivePlayMode::FullScreen)},
        {"the same preview already on its way: nothing again", 0, 2, {}, pending_news, {}},
        {"the same replay already on its way: nothing again", 0, 0, {}, pending_replay, {}},
        {"another channel while one is on its way", 2, 0, {}, pending_news, plays("sport", LivePlayMode::Preview)},
        {"a negative channel: nothing", -1, 0, {}, {}, {}},
        {"a negative programme: nothing", 0, -1, {}, {}, {}},
        {"a channel past the end: nothing", 3, 0, {}, {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(live_watch(guide(), c.channel, c.programme, kNow, c.preview, c.pending), c.expected) << c.what;
    EXPECT_EQ(live_watch(std::nullopt, 0, 0, kNow, {}, {}), LiveWatch{}) << "no guide: nothing";
    // The preview's stream ended or failed: its channel plays in the preview again rather than
    // handing a stopped stream to the player.
    EXPECT_EQ(live_watch(guide(), 0, 2, kNow, news_preview, {}, true), plays("news", LivePlayMode::Preview));
    EXPECT_EQ(live_watch(guide(), 0, 2, kNow, news_preview, pending_news, true), LiveWatch{}) << "already on its way";
}

TEST(LiveWatch, WhatFromStartDoes) {
    struct Case {
        const char* what;
        int channel;
        int programme;
        LiveWatch expected;
    };
    // No time is passed in: Later has catch-up and plays though it has not begun. Without a replay
    // the channel's catch-up days choose the sentence, so Headlines on News (3 days) gets
    // kLiveNoStartText and Films, with none, kLiveNoCatchUpText.
    const std::vector<Case> cases{
        {"a programme with catch-up, finished", 0, 0, plays("replay-Early", LivePlayMode::FullScreen)},
        {"a programme with catch-up, still to come", 0, 3, plays("replay-Later", LivePlayMode::FullScreen)},
        {"no catch-up for the programme, the channel has some", 0, 2, says(kLiveNoStartText)},
        {"a channel without catch-up", 1, 0, says(kLiveNoCatchUpText)},
        {"past the programmes of a channel with catch-up", 2, 4, says(kLiveNoStartText)},
        {"a negative index: nothing", 0, -3, {}},
        {"past the channels: nothing", 9, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(live_from_start(guide(), c.channel, c.programme, {}), c.expected) << c.what;
    const std::optional<LivePending> pending{LivePending{channel_ref("replay-Early", "Early").id, LivePlayMode::FullScreen}};
    EXPECT_EQ(live_from_start(guide(), 0, 0, pending), LiveWatch{}) << "a held From start asks once";
}

TEST(LiveChannelSteps, TargetOfAStep) {
    struct Case {
        const char* what;
        std::size_t count;
        std::optional<std::size_t> pending;
        int playing;
        int step;
        std::optional<std::size_t> expected;
    };
    // A pending channel is the starting point before the playing one, so quick steps add up. The
    // sum wraps by the count: 1 - 12 = -11, whose C++ remainder by 5 is -1, and adding 5 gives 4.
    // In the unsigned type of count the same sum would come out wrong. Playing -1 gives channel 0
    // in both directions.
    const std::vector<Case> cases{
        {"up from the playing channel", 5, {}, 2, 1, 3},
        {"down from the first wraps to the last", 5, {}, 0, -1, 4},
        {"up from the last wraps to the first", 5, {}, 4, 1, 0},
        {"nothing playing: the first channel", 5, {}, -1, 1, 0},
        {"nothing playing, down: still the first", 5, {}, -1, -1, 0},
        {"from the step still pending", 5, 3, 0, 1, 4},
        {"a pending step wraps too", 5, 0, 3, -1, 4},
        {"a big step stays in range", 5, {}, 1, -12, 4},
        {"one channel", 1, {}, 0, 1, 0},
        {"no channels: none", 0, {}, -1, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(live_step_target(c.count, c.pending, c.playing, c.step), c.expected) << c.what;
}

TEST(LiveChannelList, BannerRowsAndThePlayingIndex) {
    const LiveChannels live = guide();
    // Two spaces follow the number and stand on each side of the dot. A missing part takes its
    // spacing with it, so Films shows its name alone.
    EXPECT_EQ(live_banner_text(live.channels[0], kNow), "7  News  \u00b7  Headlines");
    EXPECT_EQ(live_banner_text(live.channels[1], kNow), "Films") << "no number, nothing on air";
    EXPECT_EQ(live_banner_text(live.channels[2], kNow + 600), "12  Sport") << "at its stop nothing is on air";
    EXPECT_EQ(live_banner_text(live.channels[2], kNow + 599), "12  Sport  \u00b7  Match");

    const std::vector<LiveChannelRowData> rows = live_channel_rows(live);
    const std::vector<LiveChannelRowData> expected{{"News", "7", "Headlines"}, {"Films", "", ""}, {"Sport", "12", "Match"}};
    EXPECT_EQ(rows, expected);
    // The rows take no time argument, unlike the banner, so a copy gets the later clock. At kNow +
    // 1800 Headlines stops and Later starts, and the checks further down still use live unchanged.
    LiveChannels later = live;
    later.now = kNow + 1800;
    EXPECT_EQ(live_channel_rows(later)[0].programme_title, "Later") << "the rows follow the guide's own now";

    EXPECT_EQ(live_playing_index(live, live.channels[2].channel), 2);
    EXPECT_EQ(live_playing_index(live, channel_ref("elsewhere", "Elsewhere")), -1);
    EXPECT_EQ(live_playing_index(live, std::nullopt), -1);
    EXPECT_EQ(live_playing_index(std::nullopt, live.channels[0].channel), -1);
    MediaRef same_id_other_kind = live.channels[0].channel;
    same_id_other_kind.id.kind = MediaIdKind::Imdb;
    EXPECT_EQ(live_playing_index(live, same_id_other_kind), -1) << "kind and value both count";
}

TEST(LiveStreams, WhichAnswerPlays) {
    RankedSources two;
    two.entries = {SourceEntry{"a", "Live TV", "HD", "", "http://127.0.0.1/a.m3u8", {}},
                   SourceEntry{"b", "Live TV", "SD", "", "http://127.0.0.1/b.m3u8", {}}};
    struct Case {
        const char* what;
        ServiceOutcome<RankedSources> answer;
        LiveStreamChoice expected;
    };
    // RankedSources{} is a successful answer with an empty list, so taking the first entry needs a
    // check of its own. An error's message is passed on if it has text; the other failures fall
    // back to kLiveUnavailableText, so the choice holds either a stream or a sentence.
    const std::vector<Case> cases{
        {"the first stream", two, {"http://127.0.0.1/a.m3u8", ""}},
        {"no stream", RankedSources{}, {std::nullopt, std::string(kLiveUnavailableText)}},
        {"empty", ServiceOutcome<RankedSources>::empty(), {std::nullopt, std::string(kLiveUnavailableText)}},
        {"signed out", ServiceOutcome<RankedSources>::signed_out(), {std::nullopt, std::string(kLiveUnavailableText)}},
        {"an error with its message", make_service_error(ServiceErrorKind::Unavailable, "The provider refused the login."),
         {std::nullopt, "The provider refused the login."}},
        {"an error without a message", make_service_error(ServiceErrorKind::Failed, ""),
         {std::nullopt, std::string(kLiveUnavailableText)}},
        {"nobody serves it", MissingCapability{}, {std::nullopt, std::string(kLiveUnavailableText)}},
    };
    for (const Case& c : cases) EXPECT_EQ(live_stream_choice(c.answer), c.expected) << c.what;
}

TEST(LivePlayer, LeavingKeepsThePreviewOnlyForAGuideChannelOpenedFromTheGuide) {
    const LiveChannels live = guide();
    EXPECT_TRUE(live_back_to_preview(live, live.channels[1].channel, true));
    EXPECT_FALSE(live_back_to_preview(live, live.channels[1].channel, false)) << "opened elsewhere";
    EXPECT_FALSE(live_back_to_preview(live, channel_ref("replay-Early", "Early"), true)) << "a catch-up programme";
    EXPECT_FALSE(live_back_to_preview(live, std::nullopt, true)) << "nothing plays";
    EXPECT_FALSE(live_back_to_preview(std::nullopt, live.channels[1].channel, true)) << "no guide";
}

TEST(LivePlayer, TheGuideFollowsTheChannelHandedBack) {
    const LiveChannels live = guide();
    EXPECT_EQ(live_follow_cell(live, live.channels[0].channel.id, kNow), (GuideCell{0, 2})) << "News: Headlines on air";
    EXPECT_EQ(live_follow_cell(live, live.channels[0].channel.id, kNow + 1800), (GuideCell{0, 3})) << "later: Later";
    // Later ended at kNow + 3600. With nothing on air the cell falls back to column 0, which is
    // also the placeholder's column for a channel without programmes. An id that is not in the
    // guide gives std::nullopt instead.
    EXPECT_EQ(live_follow_cell(live, live.channels[0].channel.id, kNow + 7200), (GuideCell{0, 0})) << "none on air";
    EXPECT_EQ(live_follow_cell(live, live.channels[1].channel.id, kNow), (GuideCell{1, 0})) << "Films: no programmes";
    EXPECT_EQ(live_follow_cell(live, live.channels[2].channel.id, kNow), (GuideCell{2, 0}));
    EXPECT_EQ(live_follow_cell(live, channel_ref("replay-Early", "Early").id, kNow), std::nullopt) << "not a channel";
    EXPECT_EQ(live_follow_cell(std::nullopt, live.channels[0].channel.id, kNow), std::nullopt) << "no guide";
}

// The guide's clock moves at the next whole minute, or sooner at a programme's start or stop, and
// never at once; what it moves are the now line, the labels and the cells, as at the page's load.
TEST(GuideClock, TheNextMoveAndWhatMoves) {
    struct Case {
        const char* what;
        std::int64_t now;
        std::int64_t delay;
    };
    // The delay is the shorter of the time to the next minute and to the next start or stop after
    // now. At kNow Headlines starts that very second and is not counted, so the answer is 60, not
    // 0. At kNow + 601 the minute is 59 s away but Match's stop at 610 is 9. For -30 the C++
    // remainder is -30, which taken from 60 would give 90, so it needs making positive first.
    const std::vector<Case> cases{
        {"on a minute, Headlines just begun: the next minute", kNow, 60},
        {"into a minute", kNow + 15, 45},
        {"the minute before Match ends", kNow + 590, 10},
        {"Match ends before the minute is out", kNow + 601, 9},
        {"a second before Headlines ends", kNow + 1799, 1},
        {"past every programme: each minute", kNow + 7200 + 59, 1},
        {"before 1970", -30, 30},
    };
    // Match ends 10 s past a minute.
    LiveChannels odd = guide();
    // As built, the guide's starts and stops from kNow on fall on whole minutes. Without this
    // change no case would see a programme's edge come before the minute.
    odd.channels[2].programmes[0].stop_unix = static_cast<std::uint64_t>(kNow + 610);
    for (const Case& c : cases)
        EXPECT_EQ(guide_clock_delay(odd, c.now), std::chrono::seconds(c.delay)) << c.what;
    EXPECT_EQ(guide_clock_delay(LiveChannels{}, kNow + 1), std::chrono::seconds(59)) << "no channels";

    LiveChannels live = guide();
    live.window_start = kNow - 1800;
    // The window is 1800 + 12600 = 14400 s, four hours, hence 8 half-hour labels. At kNow + 1800
    // the now line is 3600 s, or 60 minutes, from the window's start. live.now stays at kNow: the
    // time passed in decides.
    live.window_end = kNow + 12600;
    const GuideAtTime at = guide_at_time(live, kNow + 1800);
    EXPECT_FLOAT_EQ(at.now_offset_minutes, 60.0F);
    EXPECT_EQ(at.time_labels.size(), 8U);
    // ASSERT, because the lines after it index into the cells; going on with a shorter list would
    // read past its end.
    ASSERT_EQ(at.cells.size(), 3U);
    ASSERT_EQ(at.cells[0].size(), 4U);
    EXPECT_TRUE(at.cells[0][2].finished) << "Headlines has ended";
    EXPECT_FALSE(at.cells[0][2].on_air);
    EXPECT_TRUE(at.cells[0][3].on_air) << "Later is on";
    ASSERT_EQ(at.cells[1].size(), 1U) << "Films keeps its placeholder";
    EXPECT_TRUE(at.cells[2][0].finished);
    // The window's end is already outside it. -1 stands for no line; the plain offset would be
    // 240.
    EXPECT_FLOAT_EQ(guide_at_time(live, kNow + 12600).now_offset_minutes, -1.0F) << "past the window: no line";
}

TEST(LivePreviewMessage, ThePlayersSentenceWhileTheFailedChannelIsInThePreview) {
    const std::string sentence = "This video couldn't be opened.";
    struct Case {
        const char* what;
        bool previewing;
        bool pending;
        std::optional<std::string> failure;
        std::string expected;
    };
    // A failure may belong to the channel shown before, so a pending one silences it. No failure
    // and a failure with empty text both give an empty message.
    const std::vector<Case> cases{
        {"the preview's stream failed", true, false, sentence, sentence},
        {"the preview plays", true, false, std::nullopt, ""},
        {"another channel was chosen and is being looked up", true, true, sentence, ""},
        {"the first channel chosen, still on its way", false, true, sentence, ""},
        {"no preview (stopped, or handed to the player)", false, false, sentence, ""},
        {"failed without a sentence", true, false, std::string(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(live_preview_message(c.previewing, c.pending, c.failure), c.expected) << c.what;
}

TEST(LivePreviewMessage, APausedPreviewSaysSoUnlessItFailed) {
    const std::string paused(kLivePreviewPaused);
    struct Case {
        const char* what;
        bool previewing;
        bool pending;
        std::optional<std::string> failure;
        bool paused;
        std::string expected;
    };
    // A missing preview or a pending channel silences everything first; then a failure outranks
    // the pause, since pressing Play/Pause as the paused text suggests would not answer a failed
    // stream.
    const std::vector<Case> cases{
        {"paused in the preview", true, false, std::nullopt, true, paused},
        {"paused, then its stream failed", true, false, std::string("This video couldn't be opened."), true,
         "This video couldn't be opened."},
        {"paused, another channel on its way", true, true, std::nullopt, true, ""},
        {"paused with no preview (in the player)", false, false, std::nullopt, true, ""},
        {"playing again", true, false, std::nullopt, false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(live_preview_message(c.previewing, c.pending, c.failure, c.paused), c.expected) << c.what;
    // The cases above compare with the constant itself and would accept new wording; this line
    // holds the text the user reads.
    EXPECT_EQ(paused, "Paused. Press Play/Pause to resume.");
}

TEST(LiveVideoArea, FittedOnlyWhileTheGuideShowsItsBox) {
    // Left, top, width and height in a 1000 x 500 view. The area's sides are shares of the view
    // measured inwards from each edge: left 100 / 1000 = 0.1, right 1 - 520 / 1000 = 0.48, bottom
    // 1 - 286 / 500 = 0.428. Read as positions, right and bottom would be 0.52 and 0.572.
    const VideoBox box{100, 50, 420, 236};
    const std::optional<VideoArea> fitted = live_video_area_wanted(true, true, box, 1000, 500);
    ASSERT_TRUE(fitted);
    EXPECT_FLOAT_EQ(fitted->left, 0.1F);
    EXPECT_FLOAT_EQ(fitted->top, 0.1F);
    EXPECT_FLOAT_EQ(fitted->right, 0.48F);
    EXPECT_FLOAT_EQ(fitted->bottom, 0.428F);
    EXPECT_FALSE(live_video_area_wanted(false, true, box, 1000, 500)) << "inline video off";
    EXPECT_FALSE(live_video_area_wanted(true, false, box, 1000, 500)) << "another view, or a page without the guide";
    EXPECT_FALSE(live_video_area_wanted(true, true, VideoBox{100, 50, 0, 236}, 1000, 500)) << "no box written yet";
}

TEST(LiveChannels, TakenFromTheGuideRegion) {
    GuideRegion region;
    region.channels = guide().channels;
    region.now_unix = static_cast<std::uint64_t>(kNow);
    const std::optional<LiveChannels> live = live_channels_of(region);
    ASSERT_TRUE(live);
    EXPECT_EQ(*live, guide());
    EXPECT_FALSE(live_channels_of(std::nullopt)) << "a page without a guide";
}

} // namespace
} // namespace nortavine::desktop::live_playback
