#include "playback_rules.hpp"

#include "nortavine/contracts/address_credentials.hpp"
#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/text/language.hpp"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <utility>

#include <sys/stat.h>

namespace nortavine::media_player {
namespace {

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The scheme of "scheme://..." or "scheme:...", lower-cased; none for a path.
std::optional<std::string> scheme_of(std::string_view address) {
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view scheme = address.substr(0, colon);
    const bool letters = std::ranges::all_of(scheme, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
               c == '.';
    });
    if (!letters) return std::nullopt;
    return lower_ascii(scheme);
}

// Scans text as UTF-8: C0, DEL, C1 and bidirectional controls are hidden; so is a lone byte
// 0x80-0x9F outside any UTF-8 sequence (a C1 control in the older 8-bit sets) when `raw`.
bool scan_hidden(std::string_view text, bool raw) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        const unsigned char c = bytes[i];
        if (c < 0x20 || c == 0x7f) return true;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        if (c > 0xf4) length = 0;
        bool valid = length > 0 && i + length <= size;
        for (std::size_t k = 1; valid && k < length; ++k) valid = (bytes[i + k] & 0xc0) == 0x80;
        if (!valid) {
            if (raw && c >= 0x80 && c <= 0x9f) return true;
            ++i;
            continue;
        }
        if (length == 2 && c == 0xc2 && bytes[i + 1] <= 0x9f) return true; // U+0080-U+009F
        if (length == 3 && c == 0xe2) {
            const unsigned second = bytes[i + 1], third = bytes[i + 2];
            if (second == 0x80 && third >= 0xaa && third <= 0xae) return true; // U+202A-U+202E
            if (second == 0x81 && third >= 0xa6 && third <= 0xa9) return true; // U+2066-U+2069
        }
        i += length;
    }
    return false;
}

bool has_host(std::string_view address, std::string_view scheme) {
    const std::string_view rest = address.substr(scheme.size() + 1);
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
}

} // namespace

bool has_hidden_characters(std::string_view address) {
    if (scan_hidden(address, true)) return true;
    if (address.find('%') == std::string_view::npos) return false;
    // Written percent-encoded: NUL and what the scan finds once decoded. Other encoded C0
    // bytes are ordinary in query values and harmless there.
    const std::string decoded = percent_decode(address);
    if (decoded.find('\0') != std::string::npos) return true;
    std::string without_c0 = decoded;
    std::ranges::replace_if(without_c0, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }, ' ');
    return scan_hidden(without_c0, false);
}

bool is_http_address(std::string_view address) {
    if (has_hidden_characters(address)) return false;
    const auto scheme = scheme_of(address);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    return has_host(address, *scheme);
}

bool is_local_address(std::string_view address) {
    if (!address.empty() && address.front() == '/') return true;
    const auto scheme = scheme_of(address);
    return scheme && *scheme == "file";
}

bool is_playable_address(std::string_view address, PlayOrigin origin) {
    if (address.empty() || has_hidden_characters(address)) return false;
    if (is_local_address(address)) return origin == PlayOrigin::Household && local_path_of(address).has_value();
    const auto scheme = scheme_of(address);
    if (!scheme) return false;
    if (*scheme == "http" || *scheme == "https") return is_http_address(address);
    // A finished download is the household's own file: played only for its own request.
    if (is_download_reference(address)) return origin == PlayOrigin::Household && has_host(address, *scheme);
    static constexpr std::array<std::string_view, 9> kNetwork{"rtmp", "rtmps", "rtsp", "rtsps", "rtp",
                                                             "udp",  "plex",  "jellyfin", "iptv"};
    if (std::ranges::find(kNetwork, *scheme) == kNetwork.end()) return false;
    return has_host(address, *scheme);
}

std::optional<std::string> local_path_of(std::string_view address) {
    if (!address.empty() && address.front() == '/') return std::string(address);
    const auto scheme = scheme_of(address);
    if (!scheme || *scheme != "file") return std::nullopt;
    std::string_view rest = address.substr(scheme->size() + 1);
    if (rest.starts_with("///")) rest.remove_prefix(2);
    else if (rest.size() > 11 && lower_ascii(rest.substr(0, 11)) == "//localhost" && rest[11] == '/') rest.remove_prefix(11);
    else return std::nullopt; // a file on another host, or no path at all
    if (rest.find_first_of("?#") != std::string_view::npos) return std::nullopt;
    return percent_decode(rest);
}

bool is_openable_local_file(const std::string& path) {
    struct stat found{};
    if (::stat(path.c_str(), &found) != 0) return true; // opening it then fails with its own error
    return S_ISREG(found.st_mode);
}

bool is_openable_download_file(std::string_view path) {
    if (path.empty() || path.front() != '/' || has_hidden_characters(path)) return false;
    const std::string file(path);
    char resolved[PATH_MAX];
    if (::realpath(file.c_str(), resolved) == nullptr || file != resolved) return false;
    struct stat found{};
    return ::lstat(file.c_str(), &found) == 0 && S_ISREG(found.st_mode);
}

namespace {

// libavformat's names of the containers the downloads module saves; the first name of each
// reader ("mov" of "mov,mp4,m4a,3gp,3g2,mj2").
constexpr std::array<std::string_view, 6> kDownloadContainers{"matroska", "mov", "mpegts", "avi", "ogg", "flv"};
// The text subtitle formats an external subtitle of a download may come in; none of them names
// another file.
constexpr std::string_view kTextSubtitles =
    "srt,ass,webvtt,subviewer,subviewer1,microdvd,mpl2,sami,vplayer,realtext,stl,pjs,jacosub,mpsub";

} // namespace

std::vector<std::pair<std::string, std::string>> download_load_options() {
    std::string formats;
    for (std::string_view container : kDownloadContainers) formats.append(container).append(",");
    formats.append(kTextSubtitles);
    // libavformat's own options, in libmpv's bracket quoting: a reader outside the list fails to
    // open, and no reader opens anything from inside the file (HLS segments, concat entries,
    // MOV/MP4 data references), whatever protocol it names.
    std::string lavf = "format_whitelist=[" + formats + "],protocol_whitelist=[none],enable_drefs=0,use_absolute_path=0";
    return {
        {"demuxer", "lavf"},
        {"demuxer-lavf-o", std::move(lavf)},
        {"sub-auto", "no"},
        {"audio-file-auto", "no"},
        {"cover-art-auto", "no"},
    };
}

bool is_download_container_format(std::string_view file_format) {
    const std::string_view first = file_format.substr(0, file_format.find(','));
    return std::ranges::find(kDownloadContainers, first) != kDownloadContainers.end();
}

std::string with_lower_case_scheme(std::string address) {
    if (const auto scheme = scheme_of(address)) std::ranges::copy(*scheme, address.begin());
    return address;
}

int subtitle_position(double lift_percent) {
    if (!(lift_percent > 0)) return 100;
    return 100 - static_cast<int>(std::ceil(std::min(lift_percent, 100.0)));
}

std::uint8_t capped_volume(unsigned volume) { return static_cast<std::uint8_t>(std::min(volume, 100u)); }

std::optional<double> end_seek_target(double target, std::optional<double> duration) {
    if (!duration || !std::isfinite(*duration) || *duration <= 0 || std::isnan(target)) return std::nullopt;
    const double last = std::max(0.0, *duration - kEndSeekLead);
    if (target < last) return std::nullopt;
    return last;
}

std::vector<MpvOption> options_for(const PlaybackSettings& settings) {
    std::vector<MpvOption> options;
    options.push_back({"alang", settings.audio_languages});
    options.push_back({"slang", settings.subtitle_languages});
    const char* scale = settings.subtitle_size == "small" ? "0.8" : settings.subtitle_size == "large" ? "1.35" : "1.0";
    options.push_back({"sub-scale", scale});
    if (settings.subtitle_background) {
        // An opaque box in a translucent black behind the text.
        options.push_back({"sub-border-style", "opaque-box", true});
        options.push_back({"sub-back-color", "#B0000000"});
        options.push_back({"sub-shadow-offset", "4"});
        options.push_back({"sub-border-size", "0"});
    } else {
        options.push_back({"sub-border-style", "outline-and-shadow", true});
        options.push_back({"sub-back-color", "#00000000"});
        options.push_back({"sub-shadow-offset", "1"});
        options.push_back({"sub-border-size", "3"});
    }
    if (settings.volume) options.push_back({"volume", std::to_string(capped_volume(*settings.volume))});
    return options;
}

namespace {

// A track's language as the menus name it: none for the codes of no language ("und", which
// containers write when nobody set one), else its English name, else the code as it came.
std::string track_language(std::string_view code) {
    if (is_no_language_code(code)) return {};
    if (auto name = english_language_name(code)) return std::move(*name);
    return std::string(code);
}

} // namespace

std::string track_label(const TrackInfo& track) {
    const std::string language = track_language(track.lang);
    if (track.external) {
        if (!track.title.empty()) return track.title;
        if (!language.empty()) return language;
        return "External";
    }
    if (!track.title.empty() && !language.empty()) return track.title + " (" + language + ")";
    if (!track.title.empty()) return track.title;
    if (!language.empty()) return language;
    return "Track " + std::to_string(track.id);
}

std::chrono::nanoseconds seconds_to_duration(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) return std::chrono::nanoseconds{0};
    return std::chrono::nanoseconds{static_cast<std::int64_t>(std::llround(seconds * 1e9))};
}

void ProgressReporter::begin(IdentityState identity, MediaRef title, std::optional<EpisodeRef> episode) {
    item_ = Item{std::move(identity), std::move(title), std::move(episode)};
    last_position_.reset();
    last_duration_.reset();
    finished_ = false;
}

void ProgressReporter::end() { item_.reset(); }

std::optional<HostEvent> ProgressReporter::report(std::optional<double> position, std::optional<double> duration,
                                                  bool end_reached) {
    if (!item_ || finished_) return std::nullopt;
    if (position && std::isfinite(*position)) last_position_ = position;
    if (duration && std::isfinite(*duration) && *duration > 0) last_duration_ = duration;
    if (end_reached) {
        finished_ = true;
        return HostEvent{PlaybackFinished{item_->identity, item_->title, item_->episode}};
    }
    if (!last_position_) return std::nullopt;
    PlaybackProgress progress{item_->identity, item_->title, seconds_to_duration(*last_position_), std::nullopt,
                              item_->episode};
    if (last_duration_) progress.duration = seconds_to_duration(*last_duration_);
    return HostEvent{std::move(progress)};
}

} // namespace nortavine::media_player
