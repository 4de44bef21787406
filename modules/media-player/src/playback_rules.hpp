// The player's rules that need no libmpv: which addresses may be played, how the household's
// settings become mpv options, how tracks are labelled, and when playback is reported.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/player.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::media_player {

// http, https, local files (absolute paths or file://) and the streaming schemes live TV
// uses (rtmp, rtmps, rtsp, rtsps, rtp, udp). Nothing with control characters.
bool is_playable_address(std::string_view address);
bool is_http_address(std::string_view address);

struct MpvOption {
    std::string name;
    std::string value;
    bool optional = false; // older libmpv lacks it; leaving it unset is harmless
};

// The options a play request sets before its file loads.
std::vector<MpvOption> options_for(const PlaybackSettings& settings);

// Volume as the player applies it: at most 100.
std::uint8_t capped_volume(unsigned volume);

// The audio filter of night mode: a compressor that lifts quiet speech and tames loud scenes.
inline constexpr std::string_view kNightModeFilter =
    "@night:lavfi=[acompressor=threshold=0.05:ratio=6:attack=10:release=300:makeup=3]";

// One track as libmpv lists it.
struct TrackInfo {
    std::int64_t id = 0;
    std::string type; // "audio", "sub", "video"
    std::string title;
    std::string lang;
    bool selected = false;
    bool external = false;
};

std::string track_label(const TrackInfo& track);

// When the player's tick, a new request or a command asks for a report, this decides what to
// publish for the item that plays: finished once at its end, otherwise its progress.
class ProgressReporter {
public:
    void begin(IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode);
    // Nothing is reported until the next begin.
    void end();
    bool active() const { return item_.has_value(); }
    // Positions in seconds, as read just now (none when unknown).
    std::optional<HostEvent> report(std::optional<double> position, std::optional<double> duration,
                                    bool end_reached);

private:
    struct Item {
        IdentityState identity;
        MediaRef title;
        std::optional<EpisodeRef> episode;
    };
    std::optional<Item> item_;
    std::optional<double> last_position_;
    std::optional<double> last_duration_;
    bool finished_ = false;
};

std::chrono::nanoseconds seconds_to_duration(double seconds);

} // namespace nortavine::media_player
