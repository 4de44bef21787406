#include "application/media_bytes.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <utility>

namespace nortavine::downloads {
namespace {

bool at(std::string_view head, std::size_t offset, std::string_view magic) {
    return head.size() >= offset + magic.size() && head.substr(offset, magic.size()) == magic;
}

// An MPEG transport stream: a sync byte at the start of each of its first packets (188 bytes,
// or 192 with the 4-byte time code of Blu-ray's M2TS before each), at least two of them.
bool transport_stream(std::string_view head) {
    for (const auto& [first, size] : {std::pair<std::size_t, std::size_t>{0, 188}, {4, 192}}) {
        std::size_t packets = 0;
        for (std::size_t offset = first; offset < head.size() && packets < 3; offset += size, ++packets)
            if (head[offset] != '\x47') break;
        const std::size_t whole = head.size() > first ? (head.size() - first + size - 1) / size : 0;
        if (packets >= 2 && packets >= std::min<std::size_t>(whole, 3)) return true;
    }
    return false;
}

// ISO base media (MP4, M4V) and QuickTime: a first box of a type such files begin with.
bool iso_media(std::string_view head) {
    static constexpr std::array<std::string_view, 7> kFirstBoxes{"ftyp", "moov", "mdat", "free", "skip", "wide", "pnot"};
    return std::ranges::any_of(kFirstBoxes, [&](std::string_view box) { return at(head, 4, box); });
}

std::string lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

} // namespace

DownloadedBytes downloaded_bytes(std::string_view head) {
    if (at(head, 0, "\x1A\x45\xDF\xA3") || iso_media(head) || (at(head, 0, "RIFF") && at(head, 8, "AVI ")) ||
        at(head, 0, "OggS") || at(head, 0, "FLV\x01") || transport_stream(head))
        return DownloadedBytes::Container;
    // Texts that name other files, after a byte order mark and blank space.
    std::string_view text = head;
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    text.remove_prefix(std::min(text.find_first_not_of(" \t\r\n"), text.size()));
    const std::string start = lower_ascii(text.substr(0, 64));
    if (start.starts_with("# mpv edl") || start.starts_with("edl://")) return DownloadedBytes::EditList;
    for (std::string_view playlist : {"#extm3u", "[playlist]", "ffconcat", "<?xml", "<mpd", "/", "file:"})
        if (start.starts_with(playlist)) return DownloadedBytes::Playlist;
    return DownloadedBytes::Other;
}

std::string_view describe(DownloadedBytes kind) {
    switch (kind) {
    case DownloadedBytes::Container: return "a video container";
    case DownloadedBytes::Playlist: return "a text playlist";
    case DownloadedBytes::EditList: return "an edit list";
    case DownloadedBytes::Other: break;
    }
    return "no video container";
}

std::optional<std::string> file_head(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::string head(kHeadBytes, '\0');
    std::size_t filled = 0;
    while (filled < head.size()) {
        const ssize_t got = ::read(fd, head.data() + filled, head.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    ::close(fd);
    head.resize(filled);
    return head;
}

} // namespace nortavine::downloads
