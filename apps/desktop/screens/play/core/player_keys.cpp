#include "screens/play/core/player_keys.hpp"

#include "input/core/keys.hpp"

#include <algorithm>

namespace nortavine::desktop {

PlayerKey player_key_of_text(std::u32string_view text) {
    if (text.size() != 1) {
        return PlayerKey::Other;
    }
    switch (text.front()) {
    case U'a':
        return PlayerKey::A;
    case U'f':
        return PlayerKey::F;
    case U'k':
        return PlayerKey::K;
    case U's':
        return PlayerKey::S;
    default:
        break;
    }
    const auto key = key_of_text(text.front());
    if (!key) {
        return PlayerKey::Other;
    }
    if (is_remote_key(*key)) {
        return PlayerKey::Remote;
    }
    switch (*key) {
    case Key::Up:
        return PlayerKey::Up;
    case Key::Down:
        return PlayerKey::Down;
    case Key::Left:
        return PlayerKey::Left;
    case Key::Right:
        return PlayerKey::Right;
    case Key::PageUp:
        return PlayerKey::PageUp;
    case Key::PageDown:
        return PlayerKey::PageDown;
    case Key::Return:
        return PlayerKey::Return;
    case Key::Space:
        return PlayerKey::Space;
    case Key::Escape:
        return PlayerKey::Escape;
    case Key::Back:
        return PlayerKey::Back;
    case Key::Tab:
        return PlayerKey::Tab;
    default:
        return PlayerKey::Other;
    }
}

bool player_shows_end_panel(std::string_view status) { return status == "ended" || status == "error"; }

bool player_next_available(std::string_view status, bool has_next) { return status == "ended" && has_next; }

int player_initial_end_choice(std::string_view status, bool has_next) {
    return player_next_available(status, has_next) ? 0 : 1;
}

PlayerKeyHolder player_key_holder(const PlayerKeyState& state, std::string_view status) {
    if (state.menu_open) return PlayerKeyHolder::TrackMenu;
    if (state.channels_open) return PlayerKeyHolder::ChannelSwitcher;
    if (player_shows_end_panel(status)) return PlayerKeyHolder::EndPanel;
    if (state.focused_control >= 0) return PlayerKeyHolder::ControlBar;
    return PlayerKeyHolder::Picture;
}

PlayerKeyState player_end_panel_changed(PlayerKeyState state, std::string_view status, bool has_next) {
    state.end_choice = player_initial_end_choice(status, has_next);
    if (player_shows_end_panel(status)) state.focused_control = -1;
    return state;
}

PlayerKeyState player_keys_start(bool return_held) {
    PlayerKeyState state;
    state.return_held = return_held;
    return state;
}

PlayerKeyOutcome player_open_track_menu(PlayerKeyState state, bool audio, int menu_current) {
    state.menu_is_audio = audio;
    state.menu_highlight = menu_current;
    state.menu_open = true;
    return {
        state,
        PlayerKeyCommand{audio ? PlayerKeyCommandKind::AudioMenuOpened : PlayerKeyCommandKind::SubtitleMenuOpened, 0},
        true, false};
}

PlayerKeyOutcome player_select_track(PlayerKeyState state, int row) {
    state.menu_open = false;
    const auto kind = state.menu_is_audio ? PlayerKeyCommandKind::AudioChosen : PlayerKeyCommandKind::SubtitleChosen;
    return {state, PlayerKeyCommand{kind, static_cast<double>(row)}, true, true};
}

namespace {

// A press's outcome and whether a held key's repeats do the same (a step), or nothing (a toggle).
struct PlayerKeyDecision {
    PlayerKeyOutcome outcome;
    bool repeats = false;
};

PlayerKeyDecision player_taken(const PlayerKeyState& state, bool repeats = false) {
    return {{state, std::nullopt, true, false}, repeats};
}

PlayerKeyDecision player_taken(const PlayerKeyState& state, PlayerKeyCommandKind kind, double value = 0,
                               bool repeats = false) {
    return {{state, PlayerKeyCommand{kind, value}, true, false}, repeats};
}

PlayerKeyDecision player_passed_on(const PlayerKeyState& state) { return {{state, std::nullopt, false, false}, true}; }

PlayerKeyDecision player_step(const PlayerKeyState& state) { return player_taken(state, true); }

PlayerKeyDecision player_volume_by(const PlayerKeyState& state, const PlayerKeyView& view, double delta) {
    return player_taken(state, PlayerKeyCommandKind::SetVolume, std::clamp(view.volume + delta, 0.0, 100.0), true);
}

PlayerKeyDecision player_seek_by(const PlayerKeyState& state, double seconds) {
    return player_taken(state, PlayerKeyCommandKind::SeekBy, seconds, true);
}

PlayerKeyDecision in_track_menu(PlayerKeyState state, const PlayerKeyView& view, PlayerKey key) {
    switch (key) {
    case PlayerKey::Up:
        state.menu_highlight = std::max(state.menu_highlight - 1, 0);
        return player_step(state);
    case PlayerKey::Down:
        // An empty menu gives -1, which a choice then passes on as it is.
        state.menu_highlight = std::min(state.menu_highlight + 1, view.track_rows - 1);
        return player_step(state);
    case PlayerKey::Return:
    case PlayerKey::Space:
        return {player_select_track(state, state.menu_highlight), false};
    case PlayerKey::Escape:
    case PlayerKey::Back:
    case PlayerKey::Left:
    case PlayerKey::S:
        state.menu_open = false;
        return player_taken(state);
    default:
        return player_step(state); // every other key is taken and does nothing
    }
}

std::optional<PlayerKeyDecision> on_end_panel(PlayerKeyState state, const PlayerKeyView& view, PlayerKey key) {
    const bool next = player_next_available(view.status, view.has_next);
    switch (key) {
    case PlayerKey::Left:
    case PlayerKey::Up:
        state.end_choice = next ? 0 : 1;
        return player_step(state);
    case PlayerKey::Right:
    case PlayerKey::Down:
        state.end_choice = 1;
        return player_step(state);
    case PlayerKey::Tab:
        // Steps between the panel's buttons; the control bar is not entered behind the panel.
        state.end_choice = next && state.end_choice != 0 ? 0 : 1;
        return player_step(state);
    case PlayerKey::Return:
    case PlayerKey::Space:
        return player_taken(state, state.end_choice == 0 && next ? PlayerKeyCommandKind::NextEpisode
                                                                 : PlayerKeyCommandKind::Close);
    default:
        return std::nullopt;
    }
}

// The controls shown: the seek controls only for what can seek, the next episode only when
// there is one.
bool player_control_shown(int control, const PlayerKeyView& view) {
    if (control == kControlBack10 || control == kControlForward30) return view.seekable;
    if (control == kControlNextEpisode) return view.has_next;
    return control >= 0 && control <= kLastPlayerControl;
}

// The next control shown from `from` in the direction `delta`, stepping over the hidden ones;
// `from` itself at either end.
int player_next_control(int from, int delta, const PlayerKeyView& view) {
    for (int n = from + delta; n >= 0 && n <= kLastPlayerControl; n += delta) {
        if (player_control_shown(n, view)) {
            return n;
        }
    }
    return std::clamp(from, 0, kLastPlayerControl);
}

PlayerKeyDecision activate_control(PlayerKeyState state, const PlayerKeyView& view) {
    switch (state.focused_control) {
    case kControlBack10:
        return view.seekable ? player_seek_by(state, kSeekBackControl) : player_taken(state);
    case kControlPause:
        return player_taken(state, PlayerKeyCommandKind::TogglePause);
    case kControlForward30:
        return view.seekable ? player_seek_by(state, kSeekForwardControl) : player_taken(state);
    case kControlNextEpisode:
        return player_taken(state, PlayerKeyCommandKind::NextEpisode);
    case kControlAudio:
        return {player_open_track_menu(state, true, view.menu_current), false};
    case kControlSubtitles:
        return {player_open_track_menu(state, false, view.menu_current), false};
    case kControlNightMode:
        return player_taken(state, PlayerKeyCommandKind::ToggleNightMode);
    case kControlFullscreen:
        return player_taken(state, PlayerKeyCommandKind::ToggleFullscreen);
    default:
        return player_taken(state); // the volume, or a value past the last control: nothing
    }
}

PlayerKeyDecision on_control_bar(PlayerKeyState state, const PlayerKeyView& view, PlayerKey key) {
    switch (key) {
    case PlayerKey::Left:
        state.focused_control = player_next_control(state.focused_control, -1, view);
        return player_step(state);
    case PlayerKey::Right:
        state.focused_control = player_next_control(state.focused_control, +1, view);
        return player_step(state);
    case PlayerKey::Up:
        if (state.focused_control == kControlVolume) {
            return player_volume_by(state, view, kVolumeStep);
        }
        state.focused_control = -1;
        return player_taken(state);
    case PlayerKey::Down:
        if (state.focused_control == kControlVolume) {
            return player_volume_by(state, view, -kVolumeStep);
        }
        return player_passed_on(state);
    case PlayerKey::Escape:
    case PlayerKey::Back: {
        state.focused_control = -1;
        PlayerKeyDecision left = player_taken(state);
        left.outcome.hide_controls = true;
        return left;
    }
    case PlayerKey::Tab:
        state.focused_control = -1;
        return player_taken(state);
    case PlayerKey::Return:
    case PlayerKey::Space:
        return activate_control(state, view);
    default:
        return player_passed_on(state);
    }
}

PlayerKeyDecision in_channel_switcher(PlayerKeyState state, const PlayerKeyView& view, PlayerKey key) {
    switch (key) {
    case PlayerKey::Up:
        state.channel_highlight = std::max(state.channel_highlight - 1, 0);
        return player_step(state);
    case PlayerKey::Down:
        state.channel_highlight = std::min(state.channel_highlight + 1, view.channel_rows - 1);
        return player_step(state);
    case PlayerKey::Return:
        state.channels_open = false;
        return player_taken(state, PlayerKeyCommandKind::ChannelChosen, state.channel_highlight);
    case PlayerKey::Escape:
    case PlayerKey::Back:
        state.channels_open = false;
        return player_taken(state);
    default:
        return player_step(state); // taken, nothing happens
    }
}

PlayerKeyDecision on_picture(PlayerKeyState state, const PlayerKeyView& view, PlayerKey key) {
    const bool switcher = state.channels_open;
    if (key == PlayerKey::Return && !view.skip_label.empty() && !switcher) {
        return player_taken(state, PlayerKeyCommandKind::SeekTo, view.skip_to);
    }
    if (!switcher && (key == PlayerKey::Tab || (key == PlayerKey::Down && !view.live))) {
        state.focused_control = kControlPause;
        return player_taken(state);
    }
    if (key == PlayerKey::Space || key == PlayerKey::K || (key == PlayerKey::Return && !view.live)) {
        return player_taken(state, PlayerKeyCommandKind::TogglePause);
    }
    if (key == PlayerKey::Left || key == PlayerKey::Right) {
        // What cannot seek takes them all the same: they do nothing rather than move the focus.
        if (!view.seekable) {
            return player_step(state);
        }
        return player_seek_by(state, key == PlayerKey::Left ? -kSeekKeyStep : kSeekKeyStep);
    }
    if (switcher) {
        return in_channel_switcher(state, view, key);
    }
    if (view.live) {
        switch (key) {
        case PlayerKey::Up:
        case PlayerKey::PageUp:
            return player_taken(state, PlayerKeyCommandKind::ChannelStep, -1, true);
        case PlayerKey::Down:
        case PlayerKey::PageDown:
            return player_taken(state, PlayerKeyCommandKind::ChannelStep, +1, true);
        case PlayerKey::Return:
            if (view.channel_rows > 0) {
                state.channel_highlight = std::max(view.channel_index, 0);
                state.channels_open = true;
                return player_taken(state);
            }
            return player_passed_on(state);
        default:
            break;
        }
    }
    switch (key) {
    case PlayerKey::Up:
        return player_volume_by(state, view, kVolumeStep);
    case PlayerKey::F:
        return player_taken(state, PlayerKeyCommandKind::ToggleFullscreen);
    case PlayerKey::A:
        return {player_open_track_menu(state, true, view.menu_current), false};
    case PlayerKey::S:
        return {player_open_track_menu(state, false, view.menu_current), false};
    case PlayerKey::Escape:
    case PlayerKey::Back:
        // Full-screen view is left first; only then does the same key close the player.
        return player_taken(state,
                            view.fullscreen ? PlayerKeyCommandKind::ToggleFullscreen : PlayerKeyCommandKind::Close);
    default:
        return player_passed_on(state);
    }
}

PlayerKeyDecision decide_player_key(const PlayerKeyState& state, const PlayerKeyView& view, PlayerKey key) {
    if (state.menu_open) {
        return in_track_menu(state, view, key);
    }
    if (player_shows_end_panel(view.status) && !state.channels_open) {
        if (auto decision = on_end_panel(state, view, key)) {
            return *decision;
        }
    }
    if (state.focused_control >= 0 && !state.channels_open) {
        return on_control_bar(state, view, key);
    }
    return on_picture(state, view, key);
}

} // namespace

PlayerKeyOutcome player_key_pressed(const PlayerKeyState& state, const PlayerKeyView& view, PlayerKey key,
                                    bool auto_repeat) {
    // A menu or the switcher takes every other key, so that nothing behind it acts; the remote's
    // keys go on to the window, which sends the key each stands for back here.
    if (key == PlayerKey::Remote) {
        return {state, std::nullopt, false, false};
    }
    if (state.return_held) {
        if (key == PlayerKey::Return) {
            return {state, std::nullopt, true, false};
        }
        // Another key means the user has moved on: a lost release must not keep Return dead.
        auto moved_on = state;
        moved_on.return_held = false;
        return player_key_pressed(moved_on, view, key, auto_repeat);
    }
    auto decision = decide_player_key(state, view, key);
    if (auto_repeat && !decision.repeats) {
        // A held toggle acted on its press; its repeats are taken and change nothing.
        return {state, std::nullopt, true, false};
    }
    return decision.outcome;
}

PlayerKeyState player_key_released(PlayerKeyState state, PlayerKey key) {
    if (key == PlayerKey::Return) {
        state.return_held = false;
    }
    return state;
}

} // namespace nortavine::desktop
