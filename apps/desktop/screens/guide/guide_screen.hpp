// The live TV screen: the channels of the Live TV guide playing in its preview box and in the
// player. It keeps the guide's channels of the page applied last (`live_channels`), plays a
// channel or a catch-up programme by looking up its stream (`Sources@1`) and handing it to the
// player (`Player@1`) in one of three modes (the preview, the player, a channel change in the
// player), answers the guide's Watch, From start and favourite, steps channels in the player with
// a 450 ms delay and a 3 s channel banner, fills the player's channel list, takes the channel back
// into the preview when the player is left, says in the preview box why its channel's stream
// failed (the player's sentence), and fits the preview's video into its box.
//
// Each play request has its number (`live_play_generation`): an answer applies only while no
// later request was made and the user has not left the route it was made on. The decisions are
// the core's (screens/guide/core/live_playback.hpp); the player itself stays with the play screen,
// which this screen asks through the controller.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "focus/core/routes.hpp"
#include "screens/guide/core/live_playback.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QMetaObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace nortavine::desktop {

class RecordListModel;
struct ShownPage;

inline constexpr std::chrono::milliseconds kLiveZapDelay{450};
inline constexpr std::chrono::milliseconds kLiveBannerLifetime{3000};

// Which channels a guide lists: the category chosen and the channel search.
struct ShownChannelList {
    std::string category;
    std::string query;
    friend bool operator==(const ShownChannelList&, const ShownChannelList&) = default;
};

struct LiveState {
    // The guide's channels of the page applied last; none after a page without a guide.
    std::optional<LiveChannels> live_channels;
    // The channel playing in the guide's preview box (or behind a page's hero).
    std::optional<MediaRef> live_preview;
    // Bumped by every play request and by leaving the route it was made on.
    std::uint64_t live_play_generation = 0;
    // The request under way, while its answer is awaited, and its reads (a later request or
    // leaving the route cancels them).
    std::optional<LivePending> pending;
    CancelSource reads;
    // A channel step not played yet, and the 450 ms timer that plays it.
    std::optional<std::size_t> zap_target;
    TimerSlot zap_timer;
    // 3 s after the last banner it is cleared.
    TimerSlot banner_timer;
    // The video area last sent for inline video (margins as fractions of the window).
    std::optional<VideoArea> inline_video_area;
    // The root's `liveChannels`: one model for the screen's life, its rows changed in place.
    QPointer<RecordListModel> rows;
    // The channel the player was opened with from the guide, while it shows.
    std::optional<MediaId> player_channel;
    // Another channel the player handed back to the preview: the guide's focus goes to it when
    // its page is applied again.
    std::optional<MediaId> follow_channel;
    // "More channels" was activated with the focus on it while this many channels were listed:
    // the focus goes back to the row they continue from when the next ones are applied.
    std::optional<std::size_t> more_from;
    // The category ids of the page applied last, in the column's order: a focused category row
    // keeps its category when a new page adds or drops rows above it.
    std::vector<std::string> category_ids;
    // The category and search whose channels the guide applied last showed (none before the
    // first guide).
    std::optional<ShownChannelList> shown_list;
    // The root's `previewMessage`: why the channel in the preview does not play, "" while it does.
    std::string preview_message;
    // The root's `previewPaused`: the message says the preview is paused.
    bool preview_paused = false;
    // While the guide's page shows: the next time its clock moves it on (the next minute, or a
    // programme's start or stop before it).
    TimerSlot guide_clock;
};

// The guide's clock: Unix seconds now (the system's; tests set their own).
using GuideClock = std::function<std::int64_t()>;

class GuideScreen final : public Screen {
    Q_OBJECT

public:
    explicit GuideScreen(Controller& app);
    ~GuideScreen() override;

    // The state itself, for tests (which fire its timers).
    LiveState& state() { return state_; }

    void bind() override;
    void route_leaving(bool record) override;
    void route_shown(const Route& route) override;
    void page_applied() override;
    void playback_starting() override;
    void player_state_changed() override;

    // Starts playing `media` (a channel or a catch-up programme) in `mode`.
    void play_live(const MediaRef& media, LivePlayMode mode);
    // The guide's Watch and From start on channel `channel`, programme `programme`; a negative
    // index does nothing.
    void watch_programme(int channel, int programme);
    void live_catch_up(int channel, int programme);
    // The guide's favourite: the live-tv page's action "fav:<channel id>", the focus kept.
    void toggle_channel_favourite(int channel);
    // Channel up/down in the player: the banner moves at once, the channel plays 450 ms after
    // the last step.
    void step_live_channel(int step);
    // Plays channel `index` of the guide as a channel change (a negative index does nothing).
    void live_select_channel(int index);
    // The player is left: true when the channel goes on in the guide's preview.
    bool leave_live_player();
    // Ends the channel playing inline (and a preview still on its way); nothing without one.
    void stop_live_preview();
    // Fits the inline video into the preview box, or lets it fill the window again.
    void sync_inline_video_area();
    // The player's channel list from `live_channels`, with the playing channel marked.
    void refresh_live_channel_list();
    // The banner of channel `index` for 3 s.
    void show_channel_banner(std::size_t index);
    // `previewMessage` (and `previewPaused`) as the preview stands: the player's sentence over a
    // channel whose stream stopped, that it is paused, "" otherwise.
    void refresh_preview_message();
    // The clock every decision and the guide's now read; the system's unless a test sets one.
    void set_clock(GuideClock clock);
    // The guide shown moves on to the clock's now, in place: the now line, the axis, each
    // channel's cells (on air, finished, the part aired) and with them the preview pane's
    // actions; the focus and the scroll stay. Then the next move is timed.
    void guide_clock_tick();

    // What the background half of a play request answers: the streams and the settings.
    struct LivePlayReply;

public slots:
    void on_watch_programme(int channel, int programme);
    void on_watch_from_start(int channel, int programme);
    void on_toggle_favourite(int channel);
    void on_step_channel(int step);
    void on_select_channel(int row);
    void on_inline_video_changed();
    void on_more_channels(int region);

private:
    void apply_live_play_result(std::uint64_t generation, const MediaRef& media, LivePlayMode mode,
                                const IdentityState& identity, TaskOutcome<LivePlayReply> outcome);
    void apply_watch(const LiveWatch& watch);
    // Turns inline video on or off (`PreviewArea.active`), then refreshes the channel list.
    void set_inline_video_flag(bool on);
    // Drops the request under way: its answer changes nothing.
    void invalidate_play_requests();
    void play_zap_target();
    void clear_channel_banner();
    // After a page applied: the focus follows a channel handed back by the player, or returns
    // from "More channels" to the row the list continues from.
    void place_guide_focus(std::size_t channels_before);

    // Times the next `guide_clock_tick` while the guide's page shows one.
    void schedule_guide_clock();

    ShownPage& page_;
    LiveState state_;
    GuideClock clock_;
    bool own_start_ = false; // a channel of ours is about to play: `playback_starting` is ours
    // The kind of the route shown last: what a route change leaves (Back has already stepped the
    // history when the screens hear of it).
    Route::Kind shown_ = Route::Kind::Page;
    QMetaObject::Connection frames_;
};

} // namespace nortavine::desktop
