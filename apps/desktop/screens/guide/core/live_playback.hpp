// Live TV's decisions, without Qt: which guide channel and programme an index names, what Watch
// and From start do with it, where a channel step lands, what the channel banner and the player's
// channel list say, which answer of a stream lookup plays, when leaving the player falls back to
// the guide's preview, what the preview box says when its stream failed, and how inline video is
// fitted into the preview box.
//
// Every function here is pure: it keeps no state and never fails. Times are Unix seconds.
#pragma once

#include "content/core/page_records.hpp"
#include "screens/guide/core/guide_records.hpp"

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/sources.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

inline constexpr std::string_view kLiveNoSourcesText = "The Sources module isn't installed, so channels can't be played.";
inline constexpr std::string_view kLiveUnavailableText = "This channel isn't available right now.";
inline constexpr std::string_view kLiveFinishedText = "This programme has finished, and this channel has no catch-up.";
inline constexpr std::string_view kLiveNoStartText = "This programme can't be watched from the start.";
inline constexpr std::string_view kLiveNoCatchUpText = "This channel has no catch-up from your provider.";
// Between the channel's name and the programme on air in the banner, and after its number.
inline constexpr std::string_view kLiveBannerJoin = "  \u00b7  ";
inline constexpr std::string_view kLiveBannerNumberGap = "  ";

// How a live play request shows what it plays: inside the guide's preview box, in the player
// (opened when it is not shown), or as a channel change while the player shows live TV.
enum class LivePlayMode : std::uint8_t { Preview, FullScreen, Zap };

// The guide's channels as the page applied last had them, with its window and its "now" (the
// page's, then the guide's clock's as it moves on while the page stays).
struct LiveChannels {
    std::vector<GuideChannel> channels;
    std::int64_t now = 0;
    std::int64_t window_start = 0;
    std::int64_t window_end = 0;
    friend bool operator==(const LiveChannels&, const LiveChannels&) = default;
};
// The channels of a guide region (taken over, not copied), or none for a page without one.
std::optional<LiveChannels> live_channels_of(std::optional<GuideRegion> guide);

// ---- the guide's clock

// What of the guide moves with the clock, at `now`, for the page's window: the now line's place,
// the axis labels, and each channel's cells (on air, finished, the part aired, the time texts),
// one list per channel in the guide's order, as the page's conversion makes them.
struct GuideAtTime {
    float now_offset_minutes = -1.0F;
    std::vector<std::string> time_labels;
    std::vector<std::vector<GuideProgrammeData>> cells;
};
GuideAtTime guide_at_time(const LiveChannels& live, std::int64_t now);
// How long after `now` the guide next changes: at the next whole minute, or at the next start or
// stop of a programme before it; at least a second.
std::chrono::seconds guide_clock_delay(const LiveChannels& live, std::int64_t now);

// A live play request on its way: what it plays and how.
struct LivePending {
    MediaId media;
    LivePlayMode mode = LivePlayMode::Preview;
    friend bool operator==(const LivePending&, const LivePending&) = default;
};

// Channel `channel` and programme `programme` of the guide: none without channels, for a
// negative index (a negative programme names no programme either) or for a channel past the end.
// `programme_valid` says whether the programme index is one of the channel's programmes.
struct LiveProgrammeAt {
    GuideChannel channel;
    bool programme_valid = false;
    std::size_t programme = 0;
};
std::optional<LiveProgrammeAt> live_programme_at(const std::optional<LiveChannels>& live, int channel, int programme);

// What Watch or From start does.
struct LiveWatch {
    enum class Kind : std::uint8_t {
        Nothing,     // no such channel, or the same play is already on its way
        Notice,      // `notice`, nothing plays
        Play,        // a play request for `media` in `mode`
        OpenPlayer,  // the preview becomes the player, without a new request
    };
    Kind kind = Kind::Nothing;
    std::string notice;
    std::optional<MediaRef> media;
    LivePlayMode mode = LivePlayMode::Preview;
    friend bool operator==(const LiveWatch&, const LiveWatch&) = default;
};
// Watch: a finished programme (`clock` at or after its stop) plays through its catch-up in the
// player or gives the finished notice; otherwise the channel playing in the preview opens the
// player, and any other channel starts its preview. A play equal to `pending` (same media, same
// mode) is already on its way and asks nothing again. A preview whose stream stopped
// (`preview_stopped`: it ended or failed) has nothing to hand to the player: its channel starts
// its preview again.
LiveWatch live_watch(const std::optional<LiveChannels>& live, int channel, int programme, std::int64_t clock,
                     const std::optional<MediaRef>& preview, const std::optional<LivePending>& pending,
                     bool preview_stopped = false);
// From start: a programme with a catch-up plays it in the player; otherwise a notice, which one
// by the channel's catch-up days.
LiveWatch live_from_start(const std::optional<LiveChannels>& live, int channel, int programme,
                          const std::optional<LivePending>& pending);

// The index of the channel whose media id is `media`, or -1.
int live_channel_index(const std::optional<LiveChannels>& live, const MediaId& media);
// The index of the channel `playing` is (matched by media id), or -1.
int live_playing_index(const std::optional<LiveChannels>& live, const std::optional<MediaRef>& playing);

// A channel step of `step`: from the target still pending, else from the playing channel (-1:
// none or not listed, which starts from channel 0), modulo the channel count and never negative.
// None without channels.
std::optional<std::size_t> live_step_target(std::size_t count, std::optional<std::size_t> pending_target,
                                            int playing_index, int step);

// The programme on air at `time` (start <= time < stop), the first of them; none otherwise.
const GuideProgramme* live_on_air(const GuideChannel& channel, std::int64_t time);

// The banner: the number and two spaces (when the channel has one), the name, and the
// programme on air at `clock` after "  ·  " (when there is one).
std::string live_banner_text(const GuideChannel& channel, std::int64_t clock);

// One row of the player's channel list.
struct LiveChannelRowData {
    std::string name;
    std::string number; // decimal, "" without one
    std::string programme_title; // on air at the guide's "now", "" when nothing is
    friend bool operator==(const LiveChannelRowData&, const LiveChannelRowData&) = default;
};
std::vector<LiveChannelRowData> live_channel_rows(const LiveChannels& live);

// What a stream lookup's answer plays: the first stream's address, or the notice to show.
struct LiveStreamChoice {
    std::optional<std::string> url;
    std::string notice;
    friend bool operator==(const LiveStreamChoice&, const LiveStreamChoice&) = default;
};
LiveStreamChoice live_stream_choice(const ServiceOutcome<RankedSources>& answer);

// A cell of the guide's programme grid: channel row and programme column.
struct GuideCell {
    std::size_t channel = 0;
    std::size_t programme = 0;
    friend bool operator==(const GuideCell&, const GuideCell&) = default;
};

// Whether leaving the player keeps `playing` going in the guide's preview: it is one of the
// guide's channels and the route Back returns to is the guide (`back_to_guide`).
bool live_back_to_preview(const std::optional<LiveChannels>& live, const std::optional<MediaRef>& playing,
                          bool back_to_guide);

// Where the guide's programme grid takes the focus when the player hands `channel` back to the
// preview after the channel was changed there: that channel's row (its index in `live`) at the
// programme on air at `clock`, else its first; absent when the channel is none of the guide's.
std::optional<GuideCell> live_follow_cell(const std::optional<LiveChannels>& live, const MediaId& channel,
                                          std::int64_t clock);

// The line the preview box shows over a channel whose stream failed: the player's own sentence
// (`failure`, the one its full-screen view shows under "Playback stopped") while a channel is in
// the preview (`previewing`) and no other is on its way (`request_pending`: it was chosen and is
// being looked up); "" otherwise: nothing failed, or it failed without a sentence, the preview
// ended, or another channel was chosen. A channel paused (in the player before Back, or by
// Play/Pause over the guide) says so and how to go on, unless its stream failed.
inline constexpr std::string_view kLivePreviewPaused = "Paused. Press Play/Pause to resume.";
std::string live_preview_message(bool previewing, bool request_pending, const std::optional<std::string>& failure,
                                 bool paused = false);

// The area inline video wants now: the box's margins while inline video is on (`active`), the
// window shows the page with the guide (`guide_shown`) and the box has a size; none otherwise
// (the video fills the window).
std::optional<VideoArea> live_video_area_wanted(bool active, bool guide_shown, const VideoBox& box,
                                                double window_width, double window_height);

} // namespace nortavine::desktop
