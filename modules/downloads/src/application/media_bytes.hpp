// What a downloaded file is, read from its first bytes: one of the media containers the module
// saves, or a text that names other files (a playlist, an edit list), or something else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

namespace nortavine::downloads {

enum class DownloadedBytes : std::uint8_t {
    Container, // Matroska or WebM, MP4 or QuickTime, MPEG transport stream, AVI, Ogg or FLV
    Playlist,  // M3U (HLS among them), PLS, an ffconcat list, a DASH manifest, a list of paths
    EditList,  // an mpv edit list ("# mpv EDL v0", edl://)
    Other,     // anything else: no video the player would play as itself
};

// How many of a file's first bytes `downloaded_bytes` looks at.
inline constexpr std::size_t kHeadBytes = 4096;

// What `head`, a file's first bytes (up to kHeadBytes of them), shows the file to be. A container
// is known by its magic bytes alone; whatever follows them is the player's to read.
DownloadedBytes downloaded_bytes(std::string_view head);

// The words the log uses for each: "a text playlist", ...
std::string_view describe(DownloadedBytes kind);

// The first bytes of the file at `path` (up to kHeadBytes), read without following a link in its
// place; none when it cannot be read.
std::optional<std::string> file_head(const std::filesystem::path& path);

} // namespace nortavine::downloads
