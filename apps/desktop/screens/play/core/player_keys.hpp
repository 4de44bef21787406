// The player's key handler: what a key does over playing video, from a remote or a keyboard.
//
// The overlay (ui/PlayerOverlay.qml) owns a few properties (the focused control, the end panel's
// choice, the track menu and the channel switcher) and reads the player record; each key press
// comes here with them and goes back as the new properties, at most one command for the
// controller, and whether the key was taken. A key that is not taken goes on to the root
// window's own key handling.
//
// Held keys: a toggle (pause, skip, full screen, the menus and the switcher opening or closing,
// the next episode, closing the player, entering or leaving the control bar) acts on the press
// and never on its auto-repeats, which are taken and do nothing. Steps repeat: seeking, volume,
// channel steps and moving a highlight or the focused control. A Return still held from choosing
// the source (its release not seen yet) does nothing at all until it comes up.
//
// Every key, taken or not, first wakes the controls: the caller does that (`player_wake`,
// core/player_text.hpp) before asking here. Pure functions: no state, no Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace nortavine::desktop {

enum class PlayerKey : std::uint8_t {
    Up,
    Down,
    Left,
    Right,
    PageUp,
    PageDown,
    Return,
    Space,
    Escape,
    Back,
    Tab,
    A, // "a": the audio menu
    F, // "f": full-screen view
    K, // "k": pause
    S, // "s": the subtitle menu
    // One of the remote's keys (F13 .. F24): never taken here, whatever is open. The window turns
    // it into the key it stands for (Back into Escape, select into Return, the directions into
    // arrows), which comes back here, or into what it does itself (F15 plays or pauses).
    Remote,
    Other,
};

// The key a key text names: the special keys by their one character (core/keys.hpp), Return
// from "\n" or "\r", the remote's keys as Remote, and the letters in lower case only ("F" is
// not "f"). Anything else is Other.
PlayerKey player_key_of_text(std::u32string_view text);

// The controls of the control bar, in focus order; `focused_control` holds one of them or -1.
enum PlayerControl : int {
    kControlBack10 = 0,    // reachable only while what plays can seek
    kControlPause = 1,
    kControlForward30 = 2, // reachable only while what plays can seek
    kControlNextEpisode = 3, // reachable only while the record has a next episode
    kControlAudio = 4,
    kControlSubtitles = 5,
    kControlNightMode = 6,
    kControlVolume = 7, // Up and Down change the volume while it is focused
    kControlFullscreen = 8,
};
inline constexpr int kLastPlayerControl = kControlFullscreen;
inline constexpr double kVolumeStep = 5;
inline constexpr double kSeekKeyStep = 10; // Left and Right
inline constexpr double kSeekBackControl = -10;
inline constexpr double kSeekForwardControl = 30;

// What the handler reads of the player record and of the root.
struct PlayerKeyView {
    std::string_view status;     // "loading", "playing", "paused", "ended", "error" ("" unknown)
    std::string_view skip_label; // "" when no skip is offered
    double skip_to = 0;
    double volume = 0;
    bool has_next = false;
    bool live = false;       // a channel of the live guide is playing
    // What plays can seek (`player_can_seek`); when it cannot, the seek controls are not shown
    // (Left and Right step over them) and the keys that seek are taken and do nothing.
    bool seekable = true;
    bool fullscreen = false; // the player's full-screen view is on
    int track_rows = 0;      // rows of the open track menu
    int channel_rows = 0;    // rows of the channel switcher
    int channel_index = 0;   // row of the playing channel, -1 none
    int menu_current = 0;    // row of the track in use, highlighted when a menu opens
};

// The end panel is shown ("ended" or "error"); its next-episode button is reachable.
bool player_shows_end_panel(std::string_view status);
bool player_next_available(std::string_view status, bool has_next);
// The end panel's first choice whenever it opens or closes: the next episode when available,
// else "Close player".
int player_initial_end_choice(std::string_view status, bool has_next);

// The overlay's properties that keys change.
struct PlayerKeyState {
    int focused_control = -1;
    int end_choice = 0;
    bool menu_open = false;
    bool menu_is_audio = false;
    int menu_highlight = 0;
    bool channels_open = false;
    int channel_highlight = 0;
    bool return_held = false; // a Return press from before the player is still down
    friend bool operator==(const PlayerKeyState&, const PlayerKeyState&) = default;
};

// What the overlay raises for the controller (the root signal in brackets).
enum class PlayerKeyCommandKind : std::uint8_t {
    Close,              // closePlayer
    NextEpisode,        // playNextEpisode
    AudioMenuOpened,    // openAudioTracks
    SubtitleMenuOpened, // openSubtitleTracks
    AudioChosen,        // chooseAudioTrack(row)
    SubtitleChosen,     // chooseSubtitleTrack(row)
    SeekBy,             // seekBy(seconds)
    SeekTo,             // seekTo(seconds)
    SetVolume,          // setVolume(0..100)
    ToggleFullscreen,   // toggleFullscreenView
    ToggleNightMode,    // toggleNightMode
    TogglePause,        // togglePause
    ChannelStep,        // liveStepChannel(-1 or +1)
    ChannelChosen,      // liveSelectChannel(row)
};

struct PlayerKeyCommand {
    PlayerKeyCommandKind kind = PlayerKeyCommandKind::Close;
    double value = 0; // the row, seconds, volume or step; 0 for the others
    friend bool operator==(const PlayerKeyCommand&, const PlayerKeyCommand&) = default;
};

struct PlayerKeyOutcome {
    PlayerKeyState state;
    std::optional<PlayerKeyCommand> command;
    bool accepted = false; // the key goes no further
    bool refocus = false;  // a track was chosen: the key region takes the focus back
    // Escape or Back left the control bar: the controls hide too, so that the key shows, and the
    // next one closes the player.
    bool hide_controls = false;
    friend bool operator==(const PlayerKeyOutcome&, const PlayerKeyOutcome&) = default;
};

// What holds the keys now, in the order the keys are read: an open track menu, else the end panel
// (unless the channel switcher is open over it), else the switcher, else the focused control of the
// control bar, else the picture. Only the holder wears a focus ring: the bar's focused control, the
// end panel's chosen button or the skip button while the picture has the keys.
enum class PlayerKeyHolder : std::uint8_t { Picture, ControlBar, EndPanel, TrackMenu, ChannelSwitcher };
PlayerKeyHolder player_key_holder(const PlayerKeyState& state, std::string_view status);

// The end panel opened or closed with the record's new `status`: its choice starts on its first
// available button, and an opening panel takes the keys from the control bar (no control stays
// focused behind it).
PlayerKeyState player_end_panel_changed(PlayerKeyState state, std::string_view status, bool has_next);

// The properties when the player layer appears. `return_held`: the source was chosen with a
// Return whose release has not come yet.
PlayerKeyState player_keys_start(bool return_held);

// A key went down (`auto_repeat`: one of a held key's repeats).
PlayerKeyOutcome player_key_pressed(const PlayerKeyState& state, const PlayerKeyView& view, PlayerKey key,
                                    bool auto_repeat);

// A key came up: the release of a held Return lets Return act again.
PlayerKeyState player_key_released(PlayerKeyState state, PlayerKey key);

// The overlay's menu functions, for the pointer as for the keys: opening copies the track in use
// into the highlight and asks the controller for the rows; choosing closes the menu and passes
// the row on unchanged (also -1 from an empty menu).
PlayerKeyOutcome player_open_track_menu(PlayerKeyState state, bool audio, int menu_current);
PlayerKeyOutcome player_select_track(PlayerKeyState state, int row);

} // namespace nortavine::desktop
