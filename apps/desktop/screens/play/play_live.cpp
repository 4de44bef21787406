// The player's side of live TV: the guide screen looks up a channel's stream and hands it to the
// player itself, then tells this screen what plays (`live_playback_started`), promotes its preview
// to the player (`open_live_player`) or stops it (`stop_playback`). Leaving the player asks the
// guide first whether the channel goes on in its preview; the player view marks a channel of the
// guide as live, which gives it the channel keys. Whether what plays stopped (failed or ended),
// and the player's sentence, is told by the same rule the player's view follows.
#include "screens/play/play_screen.hpp"

#include "app/controller.hpp"
#include "frame/globals.hpp"

#include "nortavine/contracts/capabilities.hpp"

#include <QVariantMap>

#include <algorithm>
#include <chrono>

namespace nortavine::desktop {

void PlayScreen::serve_live_asks() {
    ScreenAsks& asks = app_.serve();
    asks.live_playback_started = [this](const MediaRef& media, bool show_player) {
        live_playback_started(media, show_player);
    };
    asks.open_live_player = [this] { open_live_player(); };
    asks.stop_playback = [this] { stop_playback(); };
    asks.playing_media = [this] { return state_.playing_media; };
    asks.playback_stopped = [this] { return playback_stopped(); };
    asks.playback_paused = [this] {
        if (!state_.playing_media) return false;
        auto player = require_service(*app_.host().capabilities(), capability_player());
        return player && (*player)->status().state == PlayerState::Paused;
    };
}

std::optional<std::string> PlayScreen::playback_stopped() const {
    if (!state_.playing_media) return std::nullopt;
    auto player = require_service(*app_.host().capabilities(), capability_player());
    if (!player) return std::nullopt;
    // The overlay's own rule: the state word and the sentence its end panel shows.
    PlayerViewInputs inputs;
    const auto since = std::chrono::steady_clock::now() - state_.started_at;
    inputs.since_start = std::max(std::chrono::nanoseconds(since), std::chrono::nanoseconds(0));
    inputs.play_pending = state_.picker.has_value() || state_.waiting.has_value();
    return player_stop_sentence(player_view_data((*player)->status(), inputs));
}

void PlayScreen::live_playback_started(const MediaRef& media, bool show_player) {
    PlaybackState& playback = state_;
    playback.started_at = std::chrono::steady_clock::now();
    playback.playing_media = media;
    playback.playing_episode.reset();
    playback.up_next.reset();
    playback.skip_segments.clear();
    app_.tell([&media](Screen& screen) { screen.now_playing(media, std::nullopt); });
    if (show_player && app_.route().kind != Route::Kind::Player) app_.push_route(Route::of(Route::Kind::Player), true);
    // Runs while the player route shows; in the preview it waits for the player to open.
    start_player_timer();
}

void PlayScreen::open_live_player() {
    if (app_.route().kind != Route::Kind::Player) app_.push_route(Route::of(Route::Kind::Player), true);
    start_player_timer();
}

void PlayScreen::stop_playback() {
    PlaybackState& playback = state_;
    send_player_command(player_command::Stop{});
    playback.player_timer.stop();
    playback.playing_media.reset();
    playback.playing_episode.reset();
    playback.up_next.reset();
    playback.skip_segments.clear();
}

void PlayScreen::leave_player_for_preview() {
    PlaybackState& playback = state_;
    close_source_picker();
    playback.waiting.reset();
    playback.subtitle_lift = 0;
    send_player_command(player_command::SetSubtitleLift{0});
    playback.player_timer.stop();
    playback.shown = PlayerViewData{};
    playback.shown_written = false;
    app_.set_root("playerState", QVariantMap());
    end_fullscreen_view();
    if (app_.ui_ready()) QMetaObject::invokeMethod(app_.root(), "focusRoot");
    if (app_.route().kind == Route::Kind::Player) app_.go_back();
}

} // namespace nortavine::desktop
