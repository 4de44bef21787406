/*
 * Turns a YouTube address into stream addresses by running yt-dlp. youtube_video_id reduces the
 * address to its video id, and resolve_trailer builds a fresh watch address from that id alone,
 * runs the tool under a time and output limit, and accepts one or two lines of output as streams.
 * trailer_tool_found separately answers whether the tool could be run, and resolve_trailer does
 * not call it.
 */
#include "trailer.hpp"

#include "nortavine/system/process.hpp"

#include <fmt/core.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace nortavine::media_player {

namespace {

// Up to 1080p H.264 video with m4a audio (two streams), else the best single file up to 1080p,
// else the best single file at all.
constexpr std::string_view kFormat = "bv*[height<=1080][vcodec^=avc1]+ba[ext=m4a]/b[height<=1080]/b";
// Two stream addresses take a few kilobytes.
constexpr std::size_t kMaxOutput = 64 * 1024;

// Hosts are compared whole, after lower-casing, so any other subdomain is refused.
constexpr std::array<std::string_view, 3> kYoutubeHosts = {"youtube.com", "www.youtube.com", "m.youtube.com"};
constexpr std::array<std::string_view, 2> kNoCookieHosts = {"youtube-nocookie.com", "www.youtube-nocookie.com"};

// With exactly 11 characters from this set, an id can be appended to a query as it is, without
// escaping.
bool is_video_id(std::string_view id) {
    return id.size() == 11 && std::ranges::all_of(id, [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                      c == '-';
           });
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::ranges::transform(out, out.begin(), [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

bool one_of(std::string_view value, std::span<const std::string_view> set) {
    return std::ranges::find(set, value) != set.end();
}

// The text after `prefix` when `text` starts with it, else nothing.
std::optional<std::string_view> after(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return text.substr(prefix.size());
}

// The value of the first `v` parameter of a query.
std::string_view v_parameter(std::string_view query) {
    // The name is matched at the start of each pair: "list=a&v=b" gives "b", while "av=b" is
    // passed over. The value is not percent-decoded. Without a match the result is empty, which
    // is_video_id then refuses.
    while (!query.empty()) {
        const auto end = query.find('&');
        const auto pair = query.substr(0, end);
        if (auto value = after(pair, "v=")) return *value;
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return {};
}

// The cast keeps bytes above 0x7f from turning negative where char is signed, which would make
// them count as controls.
bool is_stream_address(std::string_view line) {
    return (line.starts_with("https://") || line.starts_with("http://")) &&
           std::ranges::none_of(line, [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == '\x7f'; });
}

} // namespace

std::optional<std::string> youtube_video_id(std::string_view address) {
    const std::string scheme = lowered(address.substr(0, 8));
    std::string_view rest;
    if (scheme.starts_with("https://")) rest = address.substr(8);
    else if (scheme.starts_with("http://")) rest = address.substr(7);
    else return std::nullopt;

    // The whole authority must be one of the known hosts: no user info, no port.
    const auto authority_end = rest.find_first_of("/?#");
    const std::string host = lowered(rest.substr(0, authority_end));
    rest = authority_end == std::string_view::npos ? std::string_view() : rest.substr(authority_end);
    // The fragment goes first, so a '?' inside it is not taken for the start of the query.
    rest = rest.substr(0, rest.find('#'));
    const auto query_start = rest.find('?');
    const std::string_view path = rest.substr(0, query_start);
    const std::string_view query = query_start == std::string_view::npos ? std::string_view() : rest.substr(query_start + 1);

    std::optional<std::string_view> id;
    if (host == "youtu.be") {
        id = after(path, "/");
    } else if (one_of(host, kYoutubeHosts)) {
        if (path == "/watch") id = v_parameter(query);
        else if (auto embedded = after(path, "/embed/")) id = embedded;
        else id = after(path, "/shorts/");
    } else if (one_of(host, kNoCookieHosts)) {
        id = after(path, "/embed/");
    }
    // The id must be the whole rest of the path: "/embed/" followed by an id and a further "/"
    // fails here. For "youtu.be/<id>?t=5" the query was already split off, so the id passes.
    if (!id || !is_video_id(*id)) return std::nullopt;
    return std::string(*id);
}

bool trailer_tool_found(const std::filesystem::path& tool) {
    const auto runnable = [](const std::filesystem::path& file) {
        std::error_code error;
        return std::filesystem::is_regular_file(file, error) && ::access(file.c_str(), X_OK) == 0;
    };
    if (tool.empty()) return false;
    // A tool given with a folder is checked right there; only a bare name is searched for in PATH.
    if (tool.has_parent_path()) return runnable(tool);
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        const auto end = folders.find(':');
        const std::string_view folder = folders.substr(0, end);
        // Empty PATH entries, which a shell reads as the current folder, are skipped.
        if (!folder.empty() && runnable(std::filesystem::path(folder) / tool)) return true;
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
    }
    return false;
}

std::expected<TrailerStreams, std::string> resolve_trailer(std::string_view address, const std::filesystem::path& tool,
                                                           std::chrono::milliseconds timeout, std::stop_token stop) {
    const auto id = youtube_video_id(address);
    if (!id) return std::unexpected("not a YouTube address");
    // The arguments are separate strings, so the format's brackets and "<=" need no quoting. The
    // "--" ends the options, and --get-url prints the addresses, one per line, instead of
    // downloading.
    const std::vector<std::string> argv = {tool.string(), "--ignore-config", "--no-playlist", "--no-warnings",
                                           "--quiet", "-f", std::string(kFormat), "--get-url", "--",
                                           "https://www.youtube.com/watch?v=" + *id};
    auto ran = run_process(argv, ProcessLimits{.timeout = timeout, .max_output_bytes = kMaxOutput}, std::move(stop));
    if (!ran) return std::unexpected("yt-dlp " + ran.error());
    if (ran->exit_code != 0) return std::unexpected(fmt::format("yt-dlp failed with exit code {}", ran->exit_code));

    // These views point into the output held by `ran`, so they are valid only while it lives; the
    // result copies them into strings.
    std::vector<std::string_view> lines;
    std::string_view out = ran->out;
    while (!out.empty()) {
        const auto end = out.find('\n');
        auto line = out.substr(0, end);
        // Blank lines are dropped and a trailing carriage return is cut, so "a\r\n\nb" gives "a"
        // and "b".
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (!line.empty()) lines.push_back(line);
        out = end == std::string_view::npos ? std::string_view() : out.substr(end + 1);
    }
    if (lines.empty()) return std::unexpected("yt-dlp gave no stream address");
    if (lines.size() > 2) return std::unexpected("yt-dlp gave more than two stream addresses");
    if (!std::ranges::all_of(lines, is_stream_address)) return std::unexpected("yt-dlp gave something other than a stream address");

    // The format asks for video+audio, so of two lines the first is the video and the second its
    // sound. A single line is one file holding both, and audio stays unset.
    TrailerStreams streams{std::string(lines[0]), std::nullopt};
    if (lines.size() == 2) streams.audio = std::string(lines[1]);
    return streams;
}

} // namespace nortavine::media_player
