// The media player module: playback through libmpv (Player@1) and its video drawn with OpenGL
// into the application's window (VideoSurface@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class EventBus;
class PlayerService;
class VideoSurfaceService;

struct MediaPlayerOptions {
    // libmpv's video output: "libmpv" draws through VideoSurface@1; tests use "null".
    std::string video_output = "libmpv";
    // libmpv's audio output; empty lets it choose, tests use "null".
    std::string audio_output;
    std::string hardware_decoding = "auto-safe";
    // The library to open; none means NORTAVINE_LIBMPV, else libmpv.so.2 beside the executable,
    // else the system's.
    std::optional<std::filesystem::path> library;
    // The tool that turns a YouTube page into stream addresses, and how long it may take.
    std::filesystem::path trailer_tool = "yt-dlp";
    std::chrono::milliseconds trailer_timeout{20'000};
    // The module opens libmpv when a play request or the video surface needs it, or ahead of
    // them when told something is likely to play (PlayerService::prepare), on a thread of its
    // own: an app that only browses never holds it (its hundred-odd libraries, some 30 MiB). With
    // a delay, it also opens libmpv that long after it started.
    std::optional<std::chrono::milliseconds> load_delay;
    // How often the player reports; progress goes out every tenth tick.
    std::chrono::milliseconds tick{500};
    // The certificate authorities (one PEM file) that https playback trusts instead of the
    // system's bundle, for tests that run their own server. None: the system's bundle. A server
    // whose certificate none of them signed, or that is for another name, is refused.
    std::optional<std::filesystem::path> certificate_authorities;
};

// The player and its surface, for the module and for tests that run without a host.
struct MediaPlayer {
    std::shared_ptr<PlayerService> player;
    std::shared_ptr<VideoSurfaceService> surface;
};

// Opens libmpv (an error text when it cannot be loaded) and starts the player's thread.
// Playback events go to `bus` when given. Without a host there is no module to resolve
// references (plex://, jellyfin://, iptv://): such a request ends in Error.
std::expected<MediaPlayer, std::string> create_media_player(MediaPlayerOptions options,
                                                            std::shared_ptr<EventBus> bus);

std::unique_ptr<Module> new_media_player_module(MediaPlayerOptions options = {});

} // namespace nortavine
