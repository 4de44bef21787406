/*
 * Turns the guide's channels, a clock and the state of the player into plain answers for live TV;
 * nothing is played or shown from here. What a key press should do comes back as a LiveWatch
 * value, which the caller has to carry out. Page times are unsigned and go through seconds()
 * before they are compared with the signed clock, and signed indexes are checked before they reach
 * a vector. One lookup by media id serves the playing index, the follow cell and the decision to
 * go back to the preview, so these agree on which row a channel is.
 */
#include "screens/guide/core/live_playback.hpp"

#include "content/core/guide_cells.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace nortavine::desktop {
namespace {

LiveWatch notice(std::string_view text) {
    LiveWatch watch;
    watch.kind = LiveWatch::Kind::Notice;
    watch.notice = std::string(text);
    return watch;
}

// A play of `media` in `mode`, or nothing when that very play is already on its way.
LiveWatch play(const MediaRef& media, LivePlayMode mode, const std::optional<LivePending>& pending) {
    // A default LiveWatch has the kind Nothing, so a repeated press is dropped. The mode has to
    // match as well: while a Preview of a replay's media is pending, a FullScreen play of it still
    // goes out.
    if (pending && pending->media == media.id && pending->mode == mode) return {};
    LiveWatch watch;
    watch.kind = LiveWatch::Kind::Play;
    watch.media = media;
    watch.mode = mode;
    return watch;
}

std::int64_t seconds(std::uint64_t unix_time) {
    // Times above the signed maximum are held at that maximum. A bare cast would make them
    // negative, and a programme with a huge stop time would count as long finished.
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(std::min(unix_time, kMax));
}

} // namespace

std::optional<LiveChannels> live_channels_of(std::optional<GuideRegion> guide) {
    if (!guide) return std::nullopt;
    // Filled by position: channels, now, window start, window end. The three times have one type,
    // so the compiler would not notice two of them swapped.
    return LiveChannels{std::move(guide->channels), seconds(guide->now_unix), seconds(guide->window_start_unix),
                        seconds(guide->window_end_unix)};
}

GuideAtTime guide_at_time(const LiveChannels& live, std::int64_t now) {
    // The `now` passed in is used and live.now is ignored, so one stored page can be laid out
    // again for a later time.
    const GuideWindow window{live.window_start, live.window_end, now};
    GuideAtTime at;
    at.now_offset_minutes = guide_now_offset(window);
    at.time_labels = guide_time_labels(window);
    at.cells.reserve(live.channels.size());
    for (const GuideChannel& channel : live.channels)
        at.cells.push_back(guide_programme_cells(channel.programmes, channel.channel.title, window));
    return at;
}

std::chrono::seconds guide_clock_delay(const LiveChannels& live, std::int64_t now) {
    constexpr std::int64_t kMinute = 60;
    // In C++ the remainder takes the sign of the dividend, so a time before 1970 needs the second
    // step: -10 gives -10, then 50, and so a delay of 10.
    const std::int64_t into_minute = ((now % kMinute) + kMinute) % kMinute;
    std::int64_t delay = kMinute - into_minute;
    // Only boundaries strictly after `now` count, since one equal to it has already taken effect.
    // With now = 125 the minute leaves 55 seconds; a stop at 150 shortens that to 25.
    for (const GuideChannel& channel : live.channels)
        for (const GuideProgramme& programme : channel.programmes)
            for (const std::int64_t boundary : {seconds(programme.start_unix), seconds(programme.stop_unix)})
                if (boundary > now && boundary - now < delay) delay = boundary - now;
    return std::chrono::seconds{std::max<std::int64_t>(delay, 1)};
}

std::optional<LiveProgrammeAt> live_programme_at(const std::optional<LiveChannels>& live, int channel, int programme) {
    // Negative indexes have to be refused before the casts below, which would turn -1 into a huge
    // unsigned number.
    if (!live || channel < 0 || programme < 0) return std::nullopt;
    const auto c = static_cast<std::size_t>(channel);
    if (c >= live->channels.size()) return std::nullopt;
    LiveProgrammeAt at;
    // This copies the channel with its programmes, so the result does not depend on how long
    // `live` lasts.
    at.channel = live->channels[c];
    at.programme = static_cast<std::size_t>(programme);
    // A programme index past the end still names the channel. Index 0 on a channel without
    // programmes gives programme_valid = false, and Watch can then play the channel itself.
    at.programme_valid = at.programme < at.channel.programmes.size();
    return at;
}

LiveWatch live_watch(const std::optional<LiveChannels>& live, int channel, int programme, std::int64_t clock,
                     const std::optional<MediaRef>& preview, const std::optional<LivePending>& pending,
                     bool preview_stopped) {
    const std::optional<LiveProgrammeAt> at = live_programme_at(live, channel, programme);
    if (!at) return {};
    if (at->programme_valid) {
        const GuideProgramme& shown = at->channel.programmes[at->programme];
        // The stop is exclusive: a programme that stops at 1000 is finished when the clock reads
        // 1000.
        if (clock >= seconds(shown.stop_unix)) {
            if (shown.replay) return play(*shown.replay, LivePlayMode::FullScreen, pending);
            return notice(kLiveFinishedText);
        }
    }
    // From here on the channel itself is meant. This is reached by a programme on air, by one
    // still to come and by an index past the channel's programmes.
    const MediaRef& ref = at->channel.channel;
    if (preview && preview->id == ref.id && !preview_stopped) {
        LiveWatch watch;
        watch.kind = LiveWatch::Kind::OpenPlayer;
        watch.media = ref;
        watch.mode = LivePlayMode::FullScreen;
        return watch;
    }
    return play(ref, LivePlayMode::Preview, pending);
}

LiveWatch live_from_start(const std::optional<LiveChannels>& live, int channel, int programme,
                          const std::optional<LivePending>& pending) {
    const std::optional<LiveProgrammeAt> at = live_programme_at(live, channel, programme);
    if (!at) return {};
    if (at->programme_valid) {
        const GuideProgramme& shown = at->channel.programmes[at->programme];
        // The clock plays no part here: a replay is used whether the programme is finished or not.
        if (shown.replay) return play(*shown.replay, LivePlayMode::FullScreen, pending);
    }
    // An invalid programme index ends here too, so a channel without programmes still gets an
    // answer.
    return notice(at->channel.catch_up_days != 0 ? kLiveNoStartText : kLiveNoCatchUpText);
}

int live_channel_index(const std::optional<LiveChannels>& live, const MediaId& media) {
    if (!live) return -1;
    // If an id is listed twice, the first row wins.
    for (std::size_t i = 0; i < live->channels.size(); ++i)
        if (live->channels[i].channel.id == media) return static_cast<int>(i);
    return -1;
}

std::optional<GuideCell> live_follow_cell(const std::optional<LiveChannels>& live, const MediaId& channel,
                                          std::int64_t clock) {
    const int index = live_channel_index(live, channel);
    if (index < 0) return std::nullopt;
    const GuideChannel& shown = live->channels[static_cast<std::size_t>(index)];
    GuideCell cell{static_cast<std::size_t>(index), 0};
    if (const GuideProgramme* on_air = live_on_air(shown, clock))
        cell.programme = static_cast<std::size_t>(on_air - shown.programmes.data());
    return cell;
}

int live_playing_index(const std::optional<LiveChannels>& live, const std::optional<MediaRef>& playing) {
    return playing ? live_channel_index(live, playing->id) : -1;
}

std::optional<std::size_t> live_step_target(std::size_t count, std::optional<std::size_t> pending_target,
                                            int playing_index, int step) {
    if (count == 0) return std::nullopt;
    std::int64_t from = 0;
    // A step still on its way is the base of the next one, so two quick steps of +1 from channel 3
    // lead to 5 and not twice to 4.
    if (pending_target) from = static_cast<std::int64_t>(*pending_target);
    else if (playing_index >= 0 && static_cast<std::size_t>(playing_index) < count) from = playing_index;
    else return 0; // nothing playing, or not one of the channels: the first channel
    const auto n = static_cast<std::int64_t>(count);
    // Signed arithmetic lets a step wrap both ways. With 5 channels, -1 from channel 0 gives -1,
    // then 4; +1 from channel 4 gives 0. A pending target from a longer list is brought into range
    // as well.
    const std::int64_t target = ((from + step) % n + n) % n;
    return static_cast<std::size_t>(target);
}

// The result points into channel.programmes: it must not outlive the channel or a change to that
// vector, and a temporary channel must not be passed if the pointer is kept.
const GuideProgramme* live_on_air(const GuideChannel& channel, std::int64_t time) {
    for (const GuideProgramme& programme : channel.programmes)
        if (seconds(programme.start_unix) <= time && time < seconds(programme.stop_unix)) return &programme;
    return nullptr;
}

std::string live_banner_text(const GuideChannel& channel, std::int64_t clock) {
    std::string text;
    if (channel.number) {
        text += std::to_string(*channel.number);
        text += kLiveBannerNumberGap;
    }
    text += channel.channel.title;
    if (const GuideProgramme* on_air = live_on_air(channel, clock)) {
        text += kLiveBannerJoin;
        text += on_air->title;
    }
    return text;
}

std::vector<LiveChannelRowData> live_channel_rows(const LiveChannels& live) {
    std::vector<LiveChannelRowData> rows;
    rows.reserve(live.channels.size());
    for (const GuideChannel& channel : live.channels) {
        LiveChannelRowData row;
        row.name = channel.channel.title;
        row.number = channel.number ? std::to_string(*channel.number) : std::string();
        // Rows go by the stored live.now, while the banner takes its clock from the caller; both
        // name the same programme for certain only when the two times are equal.
        if (const GuideProgramme* on_air = live_on_air(channel, live.now)) row.programme_title = on_air->title;
        rows.push_back(std::move(row));
    }
    return rows;
}

LiveStreamChoice live_stream_choice(const ServiceOutcome<RankedSources>& answer) {
    if (answer.is_failed() && !answer.error().message.empty()) return {std::nullopt, answer.error().message};
    // A failure without a message gets this general text too. The check for empty entries has to
    // come before front(), which is undefined on an empty vector.
    if (!answer.is_ready() || answer.value().entries.empty()) return {std::nullopt, std::string(kLiveUnavailableText)};
    return {answer.value().entries.front().url, std::string()};
}

bool live_back_to_preview(const std::optional<LiveChannels>& live, const std::optional<MediaRef>& playing,
                          bool back_to_guide) {
    return back_to_guide && live_playing_index(live, playing) >= 0;
}

std::string live_preview_message(bool previewing, bool request_pending, const std::optional<std::string>& failure,
                                 bool paused) {
    if (!previewing || request_pending) return {};
    if (failure) return *failure;
    if (paused) return std::string(kLivePreviewPaused);
    return {};
}

std::optional<VideoArea> live_video_area_wanted(bool active, bool guide_shown, const VideoBox& box,
                                                double window_width, double window_height) {
    // Written as !(x > 0) so that a size that is not a number is refused as well; x <= 0 would be
    // false for it and let it through.
    if (!active || !guide_shown || !(box.width > 0) || !(box.height > 0)) return std::nullopt;
    return video_area_fractions(box, window_width, window_height);
}

} // namespace nortavine::desktop
