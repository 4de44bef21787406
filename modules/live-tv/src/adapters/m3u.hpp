// The extended M3U playlist reader: one pass over the lines into the provider's channels (kept
// compactly) and the guide address the header announces. Nothing in the text is an error; what
// cannot be used is skipped. The text may come in pieces of any size, and need not be UTF-8:
// each line is made UTF-8 (U+FFFD for what is not) before it is read.
//
// What is kept is bounded as it is read: a line is read as its first kM3uLineBytes bytes at most
// (an address line that long is no address, and drops its entry), names and groups are cut to
// the length the guide shows, over-long logos, guide ids and catch-up sources are left out, and
// at most kMaxProviderChannels channels are kept.
#pragma once

#include "application/countries.hpp"
#include "application/records.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::live_tv {

inline constexpr std::size_t kM3uLineBytes = 64 * 1024;

class M3uReader {
public:
    // The next piece of the playlist, cut anywhere.
    void feed(std::string_view piece);
    PlaylistContent finish();

private:
    // `cut`: the line went on past kM3uLineBytes, and this is its start.
    void line(std::string_view line, bool cut);

    PlaylistContent content_;
    CountryDetector countries_;
    std::string carry_;   // the start of a line cut by the end of a piece
    bool carry_cut_ = false; // the line in carry_ went on past kM3uLineBytes
    std::string pending_; // the entry waiting for its address
    bool has_pending_ = false;
    std::string repaired_;
    ChannelScratch scratch_;
};

// The whole playlist at once.
PlaylistContent read_m3u_playlist(std::string_view text);
// The playlist file, read in pieces; nothing when the file cannot be read.
std::optional<PlaylistContent> read_m3u_file(const std::filesystem::path& file);

// The value of name="..." in the directive: the first occurrence, up to the next double quote;
// none when unclosed or empty.
std::optional<std::string_view> m3u_attribute(std::string_view directive, std::string_view name);

} // namespace nortavine::live_tv
