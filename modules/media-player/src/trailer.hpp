// Trailers given as YouTube pages: the video id of such an address, and the stream addresses the
// outside tool (yt-dlp) finds for it.
#pragma once

#include <chrono>
#include <expected>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace nortavine::media_player {

struct TrailerStreams {
    std::string video;
    std::optional<std::string> audio; // a separate audio track when the best format is split
};

// The video id (11 characters of [A-Za-z0-9_-]) of an http(s) address of a YouTube video:
// www./m./youtube.com/watch?v=ID, /embed/ID and /shorts/ID, youtu.be/ID and
// (www.)youtube-nocookie.com/embed/ID. None for anything else, including user info or a port
// in the address.
std::optional<std::string> youtube_video_id(std::string_view address);

// What a trailer from a video site says when the lookup tool is not installed.
inline constexpr std::string_view kTrailerToolMissing = "Trailers from video sites need yt-dlp.";

// Whether `tool` can be run: a path to an executable file, or a name found on PATH.
bool trailer_tool_found(const std::filesystem::path& tool);

// Asks `tool` for the streams of the video at `address`. The tool only ever sees the canonical
// address built from the video id, never the caller's text. Bounded by `timeout`; `stop` ends
// the lookup early. The error is a text for the log and holds no address.
std::expected<TrailerStreams, std::string> resolve_trailer(std::string_view address, const std::filesystem::path& tool,
                                                           std::chrono::milliseconds timeout,
                                                           std::stop_token stop = {});

} // namespace nortavine::media_player
