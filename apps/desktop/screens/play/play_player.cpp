// The player: a stream chosen in the picker (a source, a link, a file) or a trailer handed to
// `Player@1`, the player route with its 250 ms refresh of `playerState`, the skip segments of the
// episode playing, the next episode, the overlay's controls and track menus, the player's own
// full-screen view, and leaving the player.
//
// The watch progress is not recorded here: the media player publishes PlaybackProgress and
// PlaybackFinished for the request it plays (its title and episode), and the watch-progress
// module records them. Holding the display awake follows the player's state by itself.
#include "screens/play/play_screen.hpp"

#include "app/controller.hpp"
#include "app/controller_texts.hpp"
#include "frame/appearance.hpp"
#include "frame/globals.hpp"
#include "screens/play/core/playback.hpp"
#include "screens/play/core/player_overlay_layout.hpp"
#include "screens/play/core/player_view.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/contracts/services/skip_segments.hpp"
#include "nortavine/log/log.hpp"

#include <QVariantMap>

#include <utility>

namespace nortavine::desktop {

// The rows of `playerTracks`: `label` and `selected`.
template <>
const std::vector<RecordFields<TrackRowData>::Field>& RecordFields<TrackRowData>::fields() {
    static const std::vector<Field> table{
        {"label", [](const TrackRowData& row) { return QVariant(QString::fromStdString(row.label)); }},
        {"selected", [](const TrackRowData& row) { return QVariant(row.selected); }},
    };
    return table;
}
template <>
void RecordFields<TrackRowData>::carry_pictures(const std::vector<TrackRowData>&, std::vector<TrackRowData>&) {}

namespace {

using TrackRowModel = ListModel<TrackRowData>;

constexpr log::Logger kLog("shell");

QVariantMap player_view_map(const PlayerViewData& view) {
    QVariantMap map;
    map.insert(QStringLiteral("status"), QString::fromStdString(view.status));
    map.insert(QStringLiteral("title"), QString::fromStdString(view.title));
    map.insert(QStringLiteral("positionText"), QString::fromStdString(view.position_text));
    map.insert(QStringLiteral("durationText"), QString::fromStdString(view.duration_text));
    map.insert(QStringLiteral("position"), view.position);
    map.insert(QStringLiteral("duration"), view.duration);
    map.insert(QStringLiteral("audioTrack"), QString::fromStdString(view.audio_track));
    map.insert(QStringLiteral("subtitleTrack"), QString::fromStdString(view.subtitle_track));
    map.insert(QStringLiteral("volume"), view.volume);
    map.insert(QStringLiteral("nightMode"), view.night_mode);
    map.insert(QStringLiteral("paused"), view.paused);
    map.insert(QStringLiteral("showsPlay"), view.shows_play);
    map.insert(QStringLiteral("hasNext"), view.has_next);
    map.insert(QStringLiteral("nextLabel"), QString::fromStdString(view.next_label));
    map.insert(QStringLiteral("nextLine"), QString::fromStdString(view.next_line));
    map.insert(QStringLiteral("live"), view.live);
    map.insert(QStringLiteral("seekable"), view.seekable);
    map.insert(QStringLiteral("skipLabel"), QString::fromStdString(view.skip_label));
    map.insert(QStringLiteral("skipTo"), view.skip_to);
    map.insert(QStringLiteral("error"), QString::fromStdString(view.error));
    return map;
}

Task<ServiceOutcome<std::vector<SkipSegment>>> ask_skip_segments(std::shared_ptr<SkipSegmentsService> segments,
                                                                 EpisodeRef episode) {
    auto found = co_await segments->find_skip_segments(episode.series, episode.season, episode.episode);
    co_return found;
}

Task<bool> store_preference(std::shared_ptr<PreferencesService> preferences, IdentityState identity, std::string key,
                            std::string value) {
    auto stored = co_await preferences->set_preference(std::move(identity), std::move(key), std::move(value));
    co_return stored.has_value();
}

} // namespace

// ---------------------------------------------------------------- signals

void PlayScreen::on_close_player() { close_player(); }
void PlayScreen::on_play_next_episode() { play_next_episode(); }
void PlayScreen::on_open_audio_tracks() { open_track_menu(false); }
void PlayScreen::on_open_subtitle_tracks() { open_track_menu(true); }
void PlayScreen::on_choose_audio_track(int row) { choose_track(false, row); }
void PlayScreen::on_choose_subtitle_track(int row) { choose_track(true, row); }
void PlayScreen::on_seek_by(double seconds) { send_player_command(player_command::SeekRelative{seconds}); }
void PlayScreen::on_seek_to(double seconds) { send_player_command(player_command::SeekAbsolute{seconds}); }
void PlayScreen::on_set_volume(double percent) { set_volume(percent); }
void PlayScreen::on_toggle_night_mode() { toggle_night_mode(); }
void PlayScreen::on_toggle_pause() { send_player_command(player_command::TogglePause{}); }
void PlayScreen::on_toggle_fullscreen_view() { toggle_fullscreen_view(); }
void PlayScreen::on_player_controls_changed(bool shown, double bar_height, double window_height) {
    lift_subtitles(shown, bar_height, window_height);
}

// ---------------------------------------------------------------- starting

void PlayScreen::play_choice(StreamChoice choice) {
    PlaybackState& playback = state_;
    if (!playback.picker) return; // a link or a file plays only while its picker is open
    end_finding_notice();
    SourcePickerState picker = std::move(*std::exchange(playback.picker, std::nullopt));
    if (!picker.settings_known) {
        app_.set_root("sourcePickerOpen", false);
        app_.set_root("sourcesLoading", false);
        // Chosen before the household's settings were read: it plays the moment they are.
        playback.waiting.emplace(std::move(picker), std::move(choice));
        return;
    }
    // The player starts loading first; taking the picker down and making the player's screen
    // then happen while it does.
    play_from_picker(std::move(picker), std::move(choice));
    app_.set_root("sourcePickerOpen", false);
    app_.set_root("sourcesLoading", false);
}

void PlayScreen::play_from_picker(SourcePickerState picker, StreamChoice choice) {
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) {
        app_.show_notice(QString::fromUtf8(kNoPlayerText));
        return;
    }
    // A file opened by the household plays as itself: the title it was opened from keeps its
    // resume point and progress, and no next episode follows it.
    if (choice.as_itself) {
        picker.title = local_file_title(choice.url);
        picker.episode.reset();
        picker.start.reset();
    }
    PlayRequest request;
    request.title = picker.title;
    request.episode = picker.episode;
    request.url = std::move(choice.url);
    request.subtitles = std::move(choice.subtitles);
    request.settings = picker.settings;
    if (picker.start) request.start_seconds = static_cast<double>(picker.start->count()) / 1000.0;
    request.origin = choice.origin;
    // A trailer playing behind the hero stops first: its Stop must not reach the title.
    app_.tell([](Screen& screen) { screen.playback_starting(); });
    auto played = (*found)->play(app_.host().current_session(), std::move(request));
    if (!played) {
        app_.show_notice(QString::fromStdString(played.error()));
        return;
    }

    // The episode after this one, from the title's episode list: the details page's when it
    // shows this series, else the list kept from the episode played before.
    PlaybackState& playback = state_;
    playback.up_next.reset();
    if (picker.episode) {
        if (auto shown = app_.shown_episodes(picker.episode->series)) playback.series_episodes = std::move(*shown);
        if (auto next = episode_after(playback.series_episodes, *picker.episode))
            playback.up_next.emplace(picker.title, *next);
    }
    playback_started(picker.title, picker.episode);
}

void PlayScreen::play_trailer_address(const PlaybackRequest& trailer) {
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) {
        app_.show_notice(QString::fromUtf8(kNoPlayerText));
        return;
    }
    close_source_picker();
    PlayRequest request;
    request.title = trailer.title;
    request.url = trailer.trailer;
    app_.tell([](Screen& screen) { screen.playback_starting(); });
    auto played = (*found)->play(app_.host().current_session(), std::move(request));
    if (!played) {
        app_.show_notice(QString::fromStdString(played.error()));
        return;
    }
    state_.up_next.reset();
    playback_started(trailer.title, std::nullopt);
}

void PlayScreen::playback_started(const MediaRef& title, std::optional<EpisodeRef> episode) {
    PlaybackState& playback = state_;
    playback.started_at = std::chrono::steady_clock::now();
    playback.playing_media = title;
    playback.playing_episode = episode;
    app_.tell([&title, &episode](Screen& screen) { screen.now_playing(title, episode); });
    // Full playback takes the whole window: the inline preview ends.
    PreviewArea::instance()->set_active(false);
    send_player_command(player_command::SetVideoArea{nortavine::VideoArea{}});
    load_skip_segments(episode);
    app_.push_route(Route::of(Route::Kind::Player), true);
    start_player_timer();
}

void PlayScreen::load_skip_segments(std::optional<EpisodeRef> episode) {
    PlaybackState& playback = state_;
    playback.skip_segments.clear();
    if (!episode) return; // films and trailers have none
    auto found = require_service(*app_.host().capabilities(), capability_skip_segments());
    if (!found) return;
    QPointer<PlayScreen> self(this);
    app_.run_ui_task<ServiceOutcome<std::vector<SkipSegment>>>(
        ask_skip_segments(std::move(*found), *episode),
        [self, asked = *episode](ServiceOutcome<std::vector<SkipSegment>> segments) {
            // Late is fine while the same episode plays; another one, or none, drops them.
            if (!self || self->state_.playing_episode != asked || !segments.is_ready()) return;
            self->state_.skip_segments = std::move(segments.value());
        });
}

// ---------------------------------------------------------------- the player view

void PlayScreen::start_player_timer() {
    state_.shown_written = false;
    refresh_player_view();
}

void PlayScreen::refresh_player_view() {
    PlaybackState& playback = state_;
    if (!app_.ui_ready() || app_.route().kind != Route::Kind::Player) return; // the refresh ends with the player route
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) return;
    PlayerViewInputs inputs;
    const auto since = std::chrono::steady_clock::now() - playback.started_at;
    inputs.since_start = std::max(std::chrono::nanoseconds(since), std::chrono::nanoseconds(0));
    inputs.play_pending = playback.picker.has_value() || playback.waiting.has_value();
    if (playback.up_next) {
        inputs.next_episode = playback.up_next->second;
        inputs.next_episode_name = episode_name(playback.series_episodes, playback.up_next->second);
    }
    inputs.skip_segments = playback.skip_segments;
    const ScreenAsks& asks = app_.serve();
    inputs.live = playback.playing_media && asks.is_live_channel && asks.is_live_channel(playback.playing_media->id);
    PlayerViewData view = player_view_data((*found)->status(), inputs);
    if (!playback.shown_written || view != playback.shown) {
        app_.set_root("playerState", player_view_map(view));
        playback.shown = std::move(view);
        playback.shown_written = true;
    }
    playback.player_timer.start(this, kPlayerRefresh, [this] { refresh_player_view(); });
}

// ---------------------------------------------------------------- the next episode and leaving

void PlayScreen::play_next_episode() {
    std::optional<std::pair<MediaRef, EpisodeRef>> next = std::exchange(state_.up_next, std::nullopt);
    if (!next) return;
    send_player_command(player_command::Stop{});
    PlaybackRequest request;
    request.title = std::move(next->first);
    request.episode = std::move(next->second);
    app_.start_playback(std::move(request));
}

void PlayScreen::close_player() {
    PlaybackState& playback = state_;
    // A live channel opened from the guide goes on in its preview.
    if (const ScreenAsks& asks = app_.serve(); asks.leave_live_player && asks.leave_live_player()) {
        leave_player_for_preview();
        return;
    }
    // A next episode still being looked for would start after the user left.
    close_source_picker();
    playback.waiting.reset();
    send_player_command(player_command::Stop{});
    // The subtitles of what plays next outside the player (a page's preview) sit in their place.
    playback.subtitle_lift = 0;
    send_player_command(player_command::SetSubtitleLift{0});
    playback.player_timer.stop();
    playback.playing_media.reset();
    playback.playing_episode.reset();
    playback.up_next.reset();
    playback.skip_segments.clear();
    playback.shown = PlayerViewData{};
    playback.shown_written = false;
    app_.set_root("playerState", QVariantMap());
    end_fullscreen_view();
    if (app_.ui_ready()) QMetaObject::invokeMethod(app_.root(), "focusRoot");
    if (app_.route().kind == Route::Kind::Player) app_.go_back();
}

// ---------------------------------------------------------------- controls

void PlayScreen::send_player_command(PlayerCommand command) {
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) return; // nothing to control, and nothing to say
    (*found)->command(std::move(command));
}

void PlayScreen::toggle_night_mode() {
    auto found = require_service(*app_.host().capabilities(), capability_player());
    if (!found) return;
    (*found)->command(player_command::SetNightMode{!(*found)->status().night_mode});
}

void PlayScreen::set_volume(double percent) {
    const std::uint8_t volume = volume_percent(percent);
    send_player_command(player_command::SetVolume{volume});
    // Stored once the control has rested for 800 ms: only the last of quick changes.
    QPointer<PlayScreen> self(this);
    state_.volume_timer.start(this, kVolumeStoreDelay, [self, volume] {
        if (!self) return;
        auto preferences = require_service(*self->app_.host().capabilities(), capability_preferences());
        if (!preferences) return;
        self->app_.run_ui_task<bool>(store_preference(std::move(*preferences), self->app_.host().current_session(),
                                                 "playback.volume", std::to_string(volume)),
                                [](bool stored) {
                                    if (!stored) kLog.warning("the volume could not be saved");
                                });
    });
}

void PlayScreen::lift_subtitles(bool controls_shown, double bar_height, double window_height) {
    const double lift = player_subtitle_lift(controls_shown, bar_height, window_height);
    if (lift == state_.subtitle_lift) return;
    state_.subtitle_lift = lift;
    send_player_command(player_command::SetSubtitleLift{lift});
}

void PlayScreen::toggle_fullscreen_view() {
    if (!app_.ui_ready()) return;
    PlaybackState& playback = state_;
    playback.fullscreen_toggled = !playback.fullscreen_toggled;
    if (app_.appearance().full_screen_mode() || playback.fullscreen_toggled) app_.root()->showFullScreen();
    else app_.root()->showMaximized();
    app_.set_root("fullscreenView", playback.fullscreen_toggled);
}

void PlayScreen::end_fullscreen_view() {
    if (!state_.fullscreen_toggled) return;
    toggle_fullscreen_view();
}

void PlayScreen::open_track_menu(bool subtitles) {
    std::vector<TrackEntry> tracks;
    if (auto found = require_service(*app_.host().capabilities(), capability_player()))
        tracks = subtitles ? (*found)->subtitle_tracks() : (*found)->audio_tracks();
    TrackMenu menu = subtitles ? subtitle_track_menu(tracks) : audio_track_menu(tracks);
    PlaybackState& playback = state_;
    (subtitles ? playback.subtitle_track_ids : playback.audio_track_ids) = std::move(menu.ids);
    if (!app_.ui_ready()) return;
    if (!playback.track_rows) {
        playback.track_rows = new TrackRowModel(this);
        app_.set_root("playerTracks", QVariant::fromValue<QObject*>(playback.track_rows.data()));
    }
    static_cast<TrackRowModel*>(playback.track_rows.data())->set_rows(std::move(menu.rows));
    app_.set_root("playerTracksIndex", menu.selected);
}

void PlayScreen::choose_track(bool subtitles, int row) {
    const PlaybackState& playback = state_;
    if (subtitles) {
        if (auto choice = subtitle_track_choice(row, playback.subtitle_track_ids))
            send_player_command(player_command::SelectSubtitle{choice->track});
        return;
    }
    if (auto track = audio_track_choice(row, playback.audio_track_ids))
        send_player_command(player_command::SelectAudio{*track});
}

} // namespace nortavine::desktop
