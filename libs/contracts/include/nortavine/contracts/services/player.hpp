// Player@1 and VideoSurface@1: the media player and the surface it draws video on.
//
// Every Player@1 operation is a direct call that answers at once, from any thread: the player
// works on its own thread and the calls only queue work or read its last snapshot.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace nortavine {

// The household's playback preferences, as stored (the player interprets them).
struct PlaybackSettings {
    std::string audio_languages;    // comma-separated preferred audio languages
    std::string subtitle_languages; // comma-separated preferred subtitle languages
    std::string subtitle_size;      // "small", "large", anything else is the normal size
    std::optional<std::uint8_t> volume; // applied capped at 100
    bool subtitle_background = false;   // an opaque box behind subtitles instead of an outline
    friend bool operator==(const PlaybackSettings&, const PlaybackSettings&) = default;
};

// Who asked for a file. Only the household's own requests (a file it opened itself, a finished
// download) may open local files; an address from outside (an add-on, a provider, a guide) plays
// from the network only.
enum class PlayOrigin : std::uint8_t { Outside = 0, Household = 1 };

struct PlayRequest {
    MediaRef title;
    std::optional<EpisodeRef> episode;
    std::string url; // stream address or local file
    std::vector<SubtitleEntry> subtitles;
    PlaybackSettings settings;
    // Address of the external subtitle to show from the start; none leaves the choice to the
    // preferred subtitle languages.
    std::optional<std::string> subtitle_choice;
    std::optional<double> start_seconds; // resume position
    PlayOrigin origin = PlayOrigin::Outside;
};

// Margins around the video as fractions of the window; disabled (four zeros) fills the window.
struct VideoArea {
    bool enabled = false;
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const VideoArea&, const VideoArea&) = default;
};

namespace player_command {
struct TogglePause {};
struct SetPaused { bool paused = false; };
struct SeekRelative { double seconds = 0; };
struct SeekAbsolute { double seconds = 0; };
struct CycleAudio {};
struct CycleSubtitles {};
struct SelectSubtitle { std::optional<std::int64_t> track; }; // none turns subtitles off
struct SelectAudio { std::int64_t track = 0; };
struct SetNightMode { bool on = false; };
struct SetVolume { std::uint8_t volume = 0; }; // 0..100
struct Stop {};
struct SetVideoArea { VideoArea area; };
// Subtitles stay at least this far above the bottom of the window, in percent of its height,
// clear of controls drawn over the picture; 0 leaves them in their own place.
struct SetSubtitleLift { double percent = 0; };
} // namespace player_command

using PlayerCommand =
    std::variant<player_command::TogglePause, player_command::SetPaused, player_command::SeekRelative,
                 player_command::SeekAbsolute, player_command::CycleAudio, player_command::CycleSubtitles,
                 player_command::SelectSubtitle, player_command::SelectAudio, player_command::SetNightMode,
                 player_command::SetVolume, player_command::Stop, player_command::SetVideoArea,
                 player_command::SetSubtitleLift>;

enum class PlayerState : std::uint8_t { Idle, Loading, Playing, Paused, Ended, Error };

struct PlayerStatus {
    PlayerState state = PlayerState::Idle;
    std::string error;  // the message of Error, a whole sentence
    std::string title;  // the media text of the request
    std::optional<std::chrono::nanoseconds> position;
    std::optional<std::chrono::nanoseconds> duration;
    std::optional<std::string> audio_label;
    std::optional<std::string> subtitle_label;
    bool night_mode = false;
    std::uint8_t volume = 100; // 0..100
};

// One audio or subtitle track of the playing file (external subtitles included).
struct TrackEntry {
    std::string label;
    std::int64_t id = 0;
    bool selected = false;
    friend bool operator==(const TrackEntry&, const TrackEntry&) = default;
};

class PlayerService {
public:
    virtual ~PlayerService() = default;
    // Starts playing the request, replacing what plays. Success means it was accepted; loading
    // goes on in the background and its outcome shows in status(). An error carries a sentence.
    virtual std::expected<void, std::string> play(IdentityState identity, PlayRequest request) = 0;
    virtual void command(PlayerCommand command) = 0;
    virtual PlayerStatus status() const = 0;
    virtual std::vector<TrackEntry> subtitle_tracks() const = 0;
    virtual std::vector<TrackEntry> audio_tracks() const = 0;
    // Something is likely to play soon (a title's page, the guide, a list of sources opened):
    // the player gets ready, without waiting, so that the play request to come starts sooner.
    // A player that is always ready does nothing.
    virtual void prepare() {}
    // Calls `changed` each time status().state may have changed, briefly, on the thread that
    // changed it; `changed` must not call back into the player. Another call replaces it (an
    // empty function stops the calls); once that returns, the old one is neither running nor
    // called again. False when this player cannot tell: its state must be asked now and then.
    virtual bool watch_state(std::function<void()> changed) {
        static_cast<void>(changed);
        return false;
    }
};

// Looks up an OpenGL function of the current context by name.
using GlProcLookup = void* (*)(void* context, const char* name);

// Draws the player's video with OpenGL. attach, render and detach are called on the thread that
// owns the OpenGL context, with that context current.
class VideoSurfaceService {
public:
    virtual ~VideoSurfaceService() = default;
    // `redraw` asks for a new frame to be drawn; it may be called from any thread, also after
    // detach, until detach has returned.
    virtual std::expected<void, std::string> attach(GlProcLookup lookup, void* lookup_context,
                                                    std::function<void()> redraw) = 0;
    // Draws the current frame into the framebuffer object (0 is the window's own), sized in
    // physical pixels.
    virtual void render(int framebuffer, int width, int height) = 0;
    // Waits, at most `limit`, until the first picture of the file asked for last can be drawn, so
    // that the frame drawn as a video starts shows its picture rather than black and the picture
    // then waits for no other frame. Returns at once when that picture came or was waited for
    // already, and when the file failed or nothing was asked for. Called like render.
    virtual void wait_for_picture(std::chrono::milliseconds limit) = 0;
    virtual void detach() = 0;
};

} // namespace nortavine
