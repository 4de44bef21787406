#include "playback_rules.hpp"

#include <algorithm>
#include <array>
#include <cmath>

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

bool has_control_characters(std::string_view address) {
    return std::ranges::any_of(address, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

bool is_http_address(std::string_view address) {
    if (has_control_characters(address)) return false;
    const auto scheme = scheme_of(address);
    if (!scheme || (*scheme != "http" && *scheme != "https")) return false;
    const std::string_view rest = address.substr(scheme->size() + 1);
    return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/';
}

bool is_playable_address(std::string_view address) {
    if (address.empty() || has_control_characters(address)) return false;
    if (address.front() == '/') return true; // a local file
    const auto scheme = scheme_of(address);
    if (!scheme) return false;
    if (*scheme == "http" || *scheme == "https") return is_http_address(address);
    if (*scheme == "file") return address.substr(scheme->size() + 1).starts_with("//");
    static constexpr std::array<std::string_view, 6> kStreaming{"rtmp", "rtmps", "rtsp", "rtsps", "rtp", "udp"};
    if (std::ranges::find(kStreaming, *scheme) == kStreaming.end()) return false;
    const std::string_view rest = address.substr(scheme->size() + 1);
    return rest.size() > 2 && rest.starts_with("//");
}

std::uint8_t capped_volume(unsigned volume) { return static_cast<std::uint8_t>(std::min(volume, 100u)); }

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

std::string track_label(const TrackInfo& track) {
    if (track.external) {
        if (!track.title.empty()) return track.title;
        if (!track.lang.empty()) return track.lang;
        return "External";
    }
    if (!track.title.empty() && !track.lang.empty()) return track.title + " (" + track.lang + ")";
    if (!track.title.empty()) return track.title;
    if (!track.lang.empty()) return track.lang;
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
