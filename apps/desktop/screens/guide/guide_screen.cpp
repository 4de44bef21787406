// The live TV screen: play requests with their generation and three modes, the guide's Watch,
// From start and favourite, channel steps with the banner and the player's channel list,
// leaving the player for the preview, stopping the preview, and fitting inline video into the
// preview box.
#include "screens/guide/guide_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "app/thread_marks.hpp"
#include "content/page_models.hpp"
#include "content/shown_page.hpp"
#include "focus/focus_engine.hpp"
#include "frame/globals.hpp"
#include "screens/guide/core/guide_side.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/sources.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QQuickWindow>
#include <QVariant>

#include <chrono>
#include <utility>

namespace nortavine::desktop {

// The rows of `liveChannels`: `name`, `number` and `programmeTitle`.
template <>
const std::vector<RecordFields<LiveChannelRowData>::Field>& RecordFields<LiveChannelRowData>::fields() {
    static const std::vector<Field> table{
        {"name", [](const LiveChannelRowData& row) { return QVariant(QString::fromStdString(row.name)); }},
        {"number", [](const LiveChannelRowData& row) { return QVariant(QString::fromStdString(row.number)); }},
        {"programmeTitle",
         [](const LiveChannelRowData& row) { return QVariant(QString::fromStdString(row.programme_title)); }},
    };
    return table;
}
template <>
void RecordFields<LiveChannelRowData>::carry_pictures(const std::vector<LiveChannelRowData>&,
                                                      std::vector<LiveChannelRowData>&) {}

struct GuideScreen::LivePlayReply {
    ServiceOutcome<RankedSources> streams = ServiceOutcome<RankedSources>::empty();
    PlaybackSettings settings;
};

namespace {

using LiveChannelRowModel = ListModel<LiveChannelRowData>;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

Task<ServiceOutcome<RankedSources>> ask_live_streams(std::shared_ptr<SourcesService> sources, IdentityState identity,
                                                     MediaRef media) {
    std::optional<EpisodeRef> no_episode;
    auto ranked = co_await sources->rank_streams(std::move(identity), std::move(media), std::move(no_episode));
    co_return ranked;
}

Task<PlaybackSettings> default_live_settings() { co_return PlaybackSettings{}; }

// The streams of `media` and the household's playback settings, asked at once.
Task<GuideScreen::LivePlayReply> ask_live_play(std::shared_ptr<SourcesService> sources, IdentityState identity,
                                               MediaRef media, Task<PlaybackSettings> settings) {
    auto streams = ask_live_streams(std::move(sources), std::move(identity), std::move(media));
    auto gathered = co_await gather_all(std::move(streams), std::move(settings));
    GuideScreen::LivePlayReply reply;
    reply.streams = std::move(std::get<0>(gathered));
    reply.settings = std::move(std::get<1>(gathered));
    co_return reply;
}

} // namespace

GuideScreen::GuideScreen(Controller& app) : Screen(app), page_(app.shown_page()), clock_(unix_now) {
    ScreenAsks& asks = app.serve();
    asks.leave_live_player = [this] { return leave_live_player(); };
    asks.is_live_channel = [this](const MediaId& media) {
        return live_channel_index(state_.live_channels, media) >= 0;
    };
    asks.play_live_channel = [this](const MediaRef& channel, bool full_screen) {
        play_live(channel, full_screen ? LivePlayMode::FullScreen : LivePlayMode::Preview);
    };
    asks.stop_live_preview = [this] { stop_live_preview(); };
    asks.live_preview_playing = [this] { return state_.live_preview.has_value(); };
}

GuideScreen::~GuideScreen() {
    QObject::disconnect(frames_);
    ScreenAsks& asks = app_.serve();
    asks.leave_live_player = nullptr;
    asks.is_live_channel = nullptr;
    asks.play_live_channel = nullptr;
    asks.stop_live_preview = nullptr;
    asks.live_preview_playing = nullptr;
}

void GuideScreen::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(liveCatchUp(int, int)), SLOT(on_watch_programme(int, int))},
        {SIGNAL(liveWatchFromStart(int, int)), SLOT(on_watch_from_start(int, int))},
        {SIGNAL(liveToggleFavourite(int)), SLOT(on_toggle_favourite(int))},
        {SIGNAL(liveStepChannel(int)), SLOT(on_step_channel(int))},
        {SIGNAL(liveSelectChannel(int)), SLOT(on_select_channel(int))},
        {SIGNAL(viewChanged()), SLOT(on_inline_video_changed())},
        {SIGNAL(reloadCurrentPage(int)), SLOT(on_more_channels(int))},
    };
    app_.connect_root_signals(this, kBindings);
    PreviewArea* area = PreviewArea::instance();
    for (auto changed : {&PreviewArea::activeChanged, &PreviewArea::xChanged, &PreviewArea::yChanged,
                         &PreviewArea::widthChanged, &PreviewArea::heightChanged})
        connect(area, changed, this, &GuideScreen::on_inline_video_changed);
    if (QQuickWindow* root = app_.root()) {
        connect(root, &QWindow::widthChanged, this, &GuideScreen::on_inline_video_changed);
        connect(root, &QWindow::heightChanged, this, &GuideScreen::on_inline_video_changed);
        // Before each frame while video plays inside the page or in the player: the box may
        // have moved with an animation. Called on this thread; once disconnected, Qt may free
        // the call on the render thread, as it emits the window's next signal there (marked).
        frames_ = connect(root, &QQuickWindow::afterAnimating, this, thread_marks::marked([this] {
            if (state_.live_preview || app_.route().kind == Route::Kind::Player) sync_inline_video_area();
        }));
    }
}

// ---------------------------------------------------------------- what the whole window does

void GuideScreen::route_leaving(bool) {
    // The guide shown again is read afresh, with its own now.
    state_.guide_clock.stop();
    // A channel step still waiting would play with no player shown.
    state_.zap_timer.stop();
    state_.zap_target.reset();
    // Answers still on their way belong to the route left: none of them plays.
    invalidate_play_requests();
    // The preview belongs to the page left; leaving the player keeps the one it handed back.
    if (shown_ != Route::Kind::Player) stop_live_preview();
}

void GuideScreen::route_shown(const Route& route) { shown_ = route.kind; }

void GuideScreen::page_applied() {
    const std::size_t before = state_.live_channels ? state_.live_channels->channels.size() : 0;
    std::vector<std::string> categories_before = std::exchange(state_.category_ids, {});
    if (page_.guide)
        for (const GuideCategory& category : page_.guide->categories) state_.category_ids.push_back(category.id);
    // Handed over: a guide of thousands of channels is not copied again on every page applied.
    const std::optional<ShownChannelList> list =
        page_.guide ? std::optional(ShownChannelList{page_.guide->selected, page_.guide->query}) : std::nullopt;
    state_.live_channels = live_channels_of(std::exchange(page_.guide, std::nullopt));
    refresh_live_channel_list();
    // Another category or search lists other channels: the row kept from the one before means
    // nothing in them, and the grid is entered at its first channel again.
    if (list) {
        if (state_.shown_list && *state_.shown_list != *list && app_.ui_ready()) app_.focus().forget_guide_memory();
        state_.shown_list = list;
    }
    schedule_guide_clock();
    place_guide_focus(before);
    if (app_.ui_ready()) {
        FocusEngine& focus = app_.focus();
        const FocusSnapshot now = focus.snapshot();
        if (const std::optional<FocusPosition> to = guide_category_focus_after_reload(
                now.zone, {now.region, now.row, now.column}, categories_before, state_.category_ids))
            focus.place_guide_focus(*to);
    }
}

void GuideScreen::place_guide_focus(std::size_t channels_before) {
    const std::optional<MediaId> follow = std::exchange(state_.follow_channel, std::nullopt);
    const std::optional<std::size_t> more_from = std::exchange(state_.more_from, std::nullopt);
    if (!app_.ui_ready() || !state_.live_channels) return;
    FocusEngine& focus = app_.focus();
    if (follow) {
        if (const std::optional<GuideCell> cell = live_follow_cell(state_.live_channels, *follow, clock_()))
            focus.place_guide_focus({guide_area::kProgrammes, static_cast<int>(cell->channel),
                                     static_cast<int>(cell->programme)});
        return;
    }
    if (more_from && *more_from == channels_before) {
        const FocusSnapshot now = focus.snapshot();
        if (const std::optional<FocusPosition> to = guide_focus_after_more_loaded(
                now.zone, {now.region, now.row, now.column}, focus.shown_guide(), channels_before, focus.guide_memory()))
            focus.place_guide_focus(*to);
    }
}

void GuideScreen::playback_starting() {
    if (own_start_) return;
    // A title takes the player: the channel playing inline ends, and the player fills the
    // window again (the play screen says so to the player).
    stop_live_preview();
    state_.inline_video_area.reset();
}

void GuideScreen::player_state_changed() { refresh_preview_message(); }

// ---------------------------------------------------------------- playing

void GuideScreen::invalidate_play_requests() {
    ++state_.live_play_generation;
    state_.pending.reset();
    state_.reads.cancel();
    state_.reads = CancelSource();
    refresh_preview_message();
}

void GuideScreen::play_live(const MediaRef& media, LivePlayMode mode) {
    if (!app_.ui_ready()) return;
    const auto capabilities = app_.host().capabilities();
    if (!require_service(*capabilities, capability_player())) {
        app_.show_notice(QString::fromUtf8(kNoPlayerText));
        return;
    }
    auto sources = require_service(*capabilities, capability_sources());
    if (!sources) {
        app_.show_notice(QString::fromUtf8(kLiveNoSourcesText.data(), static_cast<qsizetype>(kLiveNoSourcesText.size())));
        return;
    }
    // Only the newest request plays: the one before is dropped and its reads stop.
    invalidate_play_requests();
    const std::uint64_t generation = state_.live_play_generation;
    state_.pending = LivePending{media.id, mode};
    // Another channel chosen: the failure of the one before is not said over it.
    refresh_preview_message();
    const IdentityState identity = app_.host().current_session();
    const ScreenAsks& asks = app_.serve();
    Task<PlaybackSettings> settings = asks.read_playback_settings ? asks.read_playback_settings() : default_live_settings();
    QPointer<GuideScreen> self(this);
    app_.run_ui_task_outcome<LivePlayReply>(
        ask_live_play(std::move(*sources), identity, media, std::move(settings)), state_.reads,
        [self, generation, media, mode, identity](TaskOutcome<LivePlayReply> outcome) {
            if (self) self->apply_live_play_result(generation, media, mode, identity, std::move(outcome));
        });
}

void GuideScreen::apply_live_play_result(std::uint64_t generation, const MediaRef& media, LivePlayMode mode,
                                         const IdentityState& identity, TaskOutcome<LivePlayReply> outcome) {
    if (!app_.ui_ready()) return;
    if (generation != state_.live_play_generation) return; // a later request, or the route was left
    state_.pending.reset();
    // What the preview says once nothing is on its way (again the channel before, when this
    // request plays nothing).
    struct Refresh {
        GuideScreen* screen;
        ~Refresh() { screen->refresh_preview_message(); }
    } const refresh{this};
    if (!outcome) {
        app_.show_notice(QString::fromUtf8(kTaskFailedText) + QString::fromStdString(outcome.error().text));
        return;
    }
    const LiveStreamChoice choice = live_stream_choice(outcome->streams);
    if (!choice.url) {
        app_.show_notice(QString::fromStdString(choice.notice));
        return;
    }
    auto player = require_service(*app_.host().capabilities(), capability_player());
    if (!player) {
        app_.show_notice(QString::fromUtf8(kNoPlayerText));
        return;
    }
    if (mode != LivePlayMode::Preview) {
        // A trailer playing behind a hero stops first: its Stop must not reach the channel.
        own_start_ = true;
        app_.tell([](Screen& screen) { screen.playback_starting(); });
        own_start_ = false;
    }
    PlayRequest request;
    request.title = media;
    request.url = *choice.url;
    request.settings = outcome->settings;
    request.origin = PlayOrigin::Outside;
    auto played = (*player)->play(identity, std::move(request));
    if (!played) {
        app_.show_notice(QString::fromStdString(played.error()));
        return;
    }
    const ScreenAsks& asks = app_.serve();
    switch (mode) {
    case LivePlayMode::Preview:
        state_.live_preview = media;
        if (asks.live_playback_started) asks.live_playback_started(media, false);
        app_.set_root("nowPlayingTitle", QString::fromStdString(media.title));
        set_inline_video_flag(true);
        return;
    case LivePlayMode::FullScreen:
        state_.live_preview.reset();
        state_.player_channel = media.id;
        set_inline_video_flag(false);
        if (asks.live_playback_started) asks.live_playback_started(media, true);
        return;
    case LivePlayMode::Zap:
        state_.live_preview.reset();
        if (asks.live_playback_started) asks.live_playback_started(media, false);
        refresh_live_channel_list();
        return;
    }
}

// ---------------------------------------------------------------- the guide's requests

void GuideScreen::watch_programme(int channel, int programme) {
    // The preview box saying why its stream stopped: nothing to take full screen.
    apply_watch(live_watch(state_.live_channels, channel, programme, clock_(), state_.live_preview, state_.pending,
                           !state_.preview_message.empty()));
}

void GuideScreen::live_catch_up(int channel, int programme) {
    apply_watch(live_from_start(state_.live_channels, channel, programme, state_.pending));
}

void GuideScreen::apply_watch(const LiveWatch& watch) {
    switch (watch.kind) {
    case LiveWatch::Kind::Nothing: return;
    case LiveWatch::Kind::Notice: app_.show_notice(QString::fromStdString(watch.notice)); return;
    case LiveWatch::Kind::Play:
        if (watch.media) play_live(*watch.media, watch.mode);
        return;
    case LiveWatch::Kind::OpenPlayer: {
        // The preview becomes the player: playback goes on, only the view changes.
        state_.live_preview.reset();
        if (watch.media) state_.player_channel = watch.media->id;
        set_inline_video_flag(false);
        if (const ScreenAsks& asks = app_.serve(); asks.open_live_player) asks.open_live_player();
        return;
    }
    }
}

void GuideScreen::toggle_channel_favourite(int channel) {
    const std::optional<LiveProgrammeAt> at = live_programme_at(state_.live_channels, channel, 0);
    if (!at) return;
    const std::optional<std::size_t> page = app_.route().page_index();
    if (!page) return; // the player, the details or the settings: nothing
    // The page's action toggles it and loads the page again in place, the focus kept.
    app_.run_page_action(*page, "fav:" + at->channel.channel.id.value);
}

// ---------------------------------------------------------------- channel steps

void GuideScreen::step_live_channel(int step) {
    if (!state_.live_channels || state_.live_channels->channels.empty()) return;
    const ScreenAsks& asks = app_.serve();
    const std::optional<MediaRef> playing = asks.playing_media ? asks.playing_media() : std::nullopt;
    const std::optional<std::size_t> target =
        live_step_target(state_.live_channels->channels.size(), state_.zap_target,
                         live_playing_index(state_.live_channels, playing), step);
    if (!target) return;
    state_.zap_target = target;
    show_channel_banner(*target);
    QPointer<GuideScreen> self(this);
    state_.zap_timer.start(this, kLiveZapDelay, [self] {
        if (self) self->play_zap_target();
    });
}

void GuideScreen::play_zap_target() {
    const std::optional<std::size_t> target = std::exchange(state_.zap_target, std::nullopt);
    if (!target) return;
    live_select_channel(static_cast<int>(*target));
}

void GuideScreen::live_select_channel(int index) {
    state_.zap_target.reset();
    state_.zap_timer.stop();
    if (index < 0 || !state_.live_channels) return;
    const auto i = static_cast<std::size_t>(index);
    if (i >= state_.live_channels->channels.size()) return;
    // A channel change belongs to the player: none plays while it is not shown.
    if (app_.route().kind != Route::Kind::Player) return;
    show_channel_banner(i);
    play_live(state_.live_channels->channels[i].channel, LivePlayMode::Zap);
}

void GuideScreen::show_channel_banner(std::size_t index) {
    if (!app_.ui_ready() || !state_.live_channels || index >= state_.live_channels->channels.size()) return;
    app_.set_root("liveChannelText",
                  QString::fromStdString(live_banner_text(state_.live_channels->channels[index], clock_())));
    // The channel being switched to is the one the switcher highlights when it opens.
    app_.set_root("liveChannelIndex", static_cast<int>(index));
    QPointer<GuideScreen> self(this);
    state_.banner_timer.start(this, kLiveBannerLifetime, [self] {
        if (self) self->clear_channel_banner();
    });
}

void GuideScreen::clear_channel_banner() {
    if (app_.ui_ready()) app_.set_root("liveChannelText", QString());
}

void GuideScreen::refresh_live_channel_list() {
    if (!app_.ui_ready() || !state_.live_channels) return;
    const ScreenAsks& asks = app_.serve();
    const std::optional<MediaRef> playing = asks.playing_media ? asks.playing_media() : std::nullopt;
    if (!state_.rows) {
        state_.rows = new LiveChannelRowModel(this);
        app_.set_root("liveChannels", QVariant::fromValue<QObject*>(state_.rows.data()));
    }
    static_cast<LiveChannelRowModel*>(state_.rows.data())->set_rows(live_channel_rows(*state_.live_channels));
    // The playing channel: marked in the guide (its tile while the preview shows it) and
    // highlighted when the switcher opens; -1 when it is none of the guide's channels.
    const int index = live_playing_index(state_.live_channels, playing);
    app_.set_root("guideIndex", index);
    app_.set_root("liveChannelIndex", index);
}

// ---------------------------------------------------------------- leaving and stopping

bool GuideScreen::leave_live_player() {
    state_.zap_timer.stop();
    state_.zap_target.reset();
    if (!app_.ui_ready()) return false;
    app_.root()->update();
    const ScreenAsks& asks = app_.serve();
    const std::optional<MediaRef> playing = asks.playing_media ? asks.playing_media() : std::nullopt;
    const auto& history = app_.routes().routes();
    const bool back_to_guide = !history.empty() && history.back() == Route::of(Route::Kind::LiveTv);
    if (!live_back_to_preview(state_.live_channels, playing, back_to_guide)) return false;
    // The channel goes on in the preview box of the guide shown again; changed in the player, the
    // guide's focus goes to it.
    if (state_.player_channel != playing->id) state_.follow_channel = playing->id;
    state_.player_channel.reset();
    state_.live_preview = playing;
    app_.set_root("nowPlayingTitle", QString::fromStdString(playing->title));
    set_inline_video_flag(true);
    return true;
}

void GuideScreen::stop_live_preview() {
    // A preview still on its way would start behind whatever shows next.
    if (state_.pending && state_.pending->mode == LivePlayMode::Preview) invalidate_play_requests();
    if (!state_.live_preview) return;
    state_.live_preview.reset();
    if (const ScreenAsks& asks = app_.serve(); asks.stop_playback) asks.stop_playback();
    set_inline_video_flag(false);
}

// ---------------------------------------------------------------- the guide's clock

void GuideScreen::set_clock(GuideClock clock) {
    clock_ = clock ? std::move(clock) : GuideClock(unix_now);
    schedule_guide_clock();
}

void GuideScreen::schedule_guide_clock() {
    state_.guide_clock.stop();
    if (!state_.live_channels || page_.first_region_kind != "guide") return;
    const std::chrono::seconds delay = guide_clock_delay(*state_.live_channels, clock_());
    state_.guide_clock.start(this, delay, [this] { guide_clock_tick(); });
}

void GuideScreen::guide_clock_tick() {
    if (!app_.ui_ready() || !state_.live_channels || page_.first_region_kind != "guide") return;
    LiveChannels& live = *state_.live_channels;
    live.now = clock_();
    if (PageRegionModel* regions = page_.regions.data()) {
        for (std::size_t region = 0; region < static_cast<std::size_t>(regions->rowCount()); ++region) {
            if (regions->kind(region) != "guide") continue;
            GuideAtTime at = guide_at_time(live, live.now);
            regions->update_values(region, [&at](PageRegionData& record) {
                record.now_offset_minutes = at.now_offset_minutes;
                record.time_labels = std::move(at.time_labels);
            });
            // Row by row: only the channels whose cells moved change, under delegates that stay.
            for (std::size_t channel = 0; channel < at.cells.size(); ++channel)
                regions->update_guide_channel(region, channel, [&at, channel](GuideChannelData& row) {
                    row.programmes = std::move(at.cells[channel]);
                });
            break;
        }
    }
    // The player's channel list names what is on air now.
    refresh_live_channel_list();
    schedule_guide_clock();
}

// ---------------------------------------------------------------- inline video

void GuideScreen::set_inline_video_flag(bool on) {
    if (app_.ui_ready()) PreviewArea::instance()->set_active(on);
    refresh_live_channel_list();
    refresh_preview_message();
}

void GuideScreen::refresh_preview_message() {
    if (!app_.ui_ready()) return;
    const ScreenAsks& asks = app_.serve();
    const std::optional<std::string> failure =
        state_.live_preview && asks.playback_stopped ? asks.playback_stopped() : std::nullopt;
    const bool paused = state_.live_preview && asks.playback_paused && asks.playback_paused();
    std::string message =
        live_preview_message(state_.live_preview.has_value(), state_.pending.has_value(), failure, paused);
    // Paused is no stopped stream: the preview's primary action still takes it full screen.
    const bool shown_paused = paused && message == kLivePreviewPaused;
    if (shown_paused != state_.preview_paused) {
        state_.preview_paused = shown_paused;
        app_.set_root("previewPaused", shown_paused);
    }
    if (message == state_.preview_message) return;
    state_.preview_message = std::move(message);
    app_.set_root("previewMessage", QString::fromStdString(state_.preview_message));
}

void GuideScreen::sync_inline_video_area() {
    if (!app_.ui_ready()) return;
    const PreviewArea* area = PreviewArea::instance();
    // The guide's page, also while it loads again (Back from the player): the box keeps its place
    // rather than the video filling the window for a moment.
    const bool guide_shown = app_.root_value("view").toString() == QStringLiteral("page") &&
                             (page_.first_region_kind == "guide" || app_.route().kind == Route::Kind::LiveTv);
    const std::optional<VideoArea> wanted =
        live_video_area_wanted(area->active(), guide_shown, VideoBox{area->x(), area->y(), area->width(), area->height()},
                               app_.root()->width(), app_.root()->height());
    const VideoAreaUpdate update = video_area_update(state_.inline_video_area, wanted);
    if (!update.send) return;
    state_.inline_video_area = update.area;
    auto player = require_service(*app_.host().capabilities(), capability_player());
    if (!player) return;
    nortavine::VideoArea sent;
    if (update.area) sent = nortavine::VideoArea{true, update.area->left, update.area->top, update.area->right, update.area->bottom};
    (*player)->command(player_command::SetVideoArea{sent});
}

// ---------------------------------------------------------------- root-window signals

void GuideScreen::on_watch_programme(int channel, int programme) { watch_programme(channel, programme); }
void GuideScreen::on_watch_from_start(int channel, int programme) { live_catch_up(channel, programme); }
void GuideScreen::on_toggle_favourite(int channel) { toggle_channel_favourite(channel); }
void GuideScreen::on_step_channel(int step) { step_live_channel(step); }
void GuideScreen::on_select_channel(int row) { live_select_channel(row); }
void GuideScreen::on_inline_video_changed() { sync_inline_video_area(); }

void GuideScreen::on_more_channels(int) {
    // Only "More channels" itself, reached by keys: the guide's button is the focus position.
    state_.more_from.reset();
    if (!app_.ui_ready() || page_.first_region_kind != "guide" || !state_.live_channels) return;
    const FocusSnapshot now = app_.focus().snapshot();
    if (now.zone == "content" && FocusPosition{now.region, now.row, now.column} ==
                                     FocusPosition{guide_area::kMoreChannels, 0, 0})
        state_.more_from = state_.live_channels->channels.size();
}

} // namespace nortavine::desktop
