// The player's rules that need no libmpv: which addresses may be played, how the household's
// settings become mpv options, how tracks are labelled, and when playback is reported.
#pragma once

#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/player.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::media_player {

// Characters an address never carries: C0 and C1 controls and DEL, raw or written as UTF-8,
// the bidirectional controls (U+202A-U+202E, U+2066-U+2069), and any of these or NUL written
// percent-encoded. They would hide what an address is, in the player and in the log.
bool has_hidden_characters(std::string_view address);

// An absolute path or a file:// address.
bool is_local_address(std::string_view address);

// http and https, the streaming schemes live TV uses (rtmp, rtmps, rtsp, rtsps, rtp, udp) and
// the references a module resolves (plex://, jellyfin://, iptv://), schemes compared without
// case; local files (absolute paths or file://) and a finished download's reference
// (download://) only when the household asked for them itself. Nothing with hidden characters.
bool is_playable_address(std::string_view address, PlayOrigin origin);
bool is_http_address(std::string_view address);

// The local file a playable local address names (file:// addresses percent-decoded).
std::optional<std::string> local_path_of(std::string_view address);
// Whether a local file may be opened: a folder (or a device, a pipe) would make the player walk
// or wait on it, so only what is not there (which then fails to open) or a regular file is.
bool is_openable_local_file(const std::string& path);

// Whether the path the downloads module answered a download's reference with may be opened: the
// real path of a regular file, as that module gives it (absolute, no link, "." or ".." on the
// way, nothing hidden). Anything else (a file: address, a web address, a link, a folder) is not
// what the module hands out, and is refused.
bool is_openable_download_file(std::string_view path);

// The sentence of a finished download's file that is no media container.
inline constexpr const char* kDownloadNotPlayable = "This downloaded file can't be played.";

// The options a finished download's file loads with, for that load alone. Its bytes came from
// outside: only libavformat reads it (never mpv's playlist, edit-list or cue readers, nor the
// Matroska reader that looks for linked files beside it), only as one of the containers the
// downloads module saves or as a text subtitle (the external subtitles added to it), with no
// reference inside followed (no other file or address opened from within it), and no file beside
// it taken for its subtitles, sound or cover.
std::vector<std::pair<std::string, std::string>> download_load_options();
// Whether `file_format`, libmpv's name for the format a file opened as (libavformat's names,
// "matroska,webm"), is one of the containers a finished download may play as: Matroska or WebM,
// MP4 or QuickTime, MPEG transport stream, AVI, Ogg or FLV.
bool is_download_container_format(std::string_view file_format);

// `address` with its scheme in lower case, as libmpv matches schemes by their exact text.
std::string with_lower_case_scheme(std::string address);

struct MpvOption {
    std::string name;
    std::string value;
    bool optional = false; // older libmpv lacks it; leaving it unset is harmless
};

// The options a play request sets before its file loads.
std::vector<MpvOption> options_for(const PlaybackSettings& settings);

// Volume as the player applies it: at most 100.
std::uint8_t capped_volume(unsigned volume);

// How far before the end a seek past it lands (seconds).
inline constexpr double kEndSeekLead = 0.2;
// Where a seek that would land at `target` seconds goes instead, for a file of known length
// `duration`: a target within `kEndSeekLead` of its end or past it goes to that lead before the
// end (0 for a shorter file), to be sought exactly. The file's last pictures are then decoded and
// play out, so its end shows its own last picture, not the one shown before the seek (libmpv keeps
// that picture when a seek lands past the end). Nothing when the seek lands earlier, or the
// length is unknown, 0 or not a number.
std::optional<double> end_seek_target(double target, std::optional<double> duration);

// libmpv's subtitle position (`sub-pos`: where their bottom sits, in whole percent of the window's
// height from its top; 100 is their own place) that keeps subtitles at least `lift_percent` of the
// window's height above its bottom. It counts in the window's height whatever the picture's size,
// and moves a subtitle already shown; `sub-margin-y` counts in the picture's height (short under a
// wide film with bars above and below it) and moves only the subtitles that come after it.
// libmpv's own bottom margin still lies under them, so they stand a little higher than asked.
// Whole percent (libmpv takes no fraction), rounded towards the top so as never to fall short; a
// lift that is not a number or not above 0 leaves them in their place, one of 100 or more puts
// them at the top.
int subtitle_position(double lift_percent);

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

// How a track reads in the menus: its title with its language in brackets, either one alone,
// else "Track N"; an external file's title, else its language, else "External". The language
// is its English name ("Commentary (English)"), a code with no known name as it came, and
// nothing for the codes of no language ("und", "mis", "zxx").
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
