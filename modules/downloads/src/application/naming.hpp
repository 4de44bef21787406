// How a download is named: the title shown for it, the file it is saved as, and the rules
// that keep every file inside the account's downloads folder.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace nortavine::downloads {

// The stem of a file name is cut to this many bytes, on a character boundary. A file name may
// hold 255 bytes: the stem, a number of up to 8 bytes (" (10000)"), '.' and an extension of up
// to 4 bytes make at most 233, which leaves room for the 22 bytes a temporary name may add
// ("<name>.<16 hex digits>.part"); the module's own temporary name, "<stem>.part", is no longer
// than the file's.
inline constexpr std::size_t kMaxStemBytes = 220;

// '' without an episode, else season ":" episode in plain decimal ("2:5").
std::string episode_text(const std::optional<EpisodeRef>& episode);

// The title a download is stored and its file named under: with " S01E05" added for an episode
// (at least two digits each). Stored rows and files keep this form.
std::string display_title(std::string_view title, const std::optional<EpisodeRef>& episode);

// The stored title (display_title) of a row whose episode text is `episode` ("1:5") as the
// household reads it, with the episode's numbers in the app's own form: "Show S1 E5". A title
// without the stored numbers at its end (a film, a row of another form) is shown as it is.
std::string shown_title(std::string_view stored, std::string_view episode);

// The series' title of an episode's stored title (display_title): without its " S01E05" at the
// end, or none when it does not end so.
std::optional<std::string> series_title_of(std::string_view stored, int season, int episode);

// Every character that is neither a Unicode letter or number nor '-' or ' ' becomes '_';
// spaces at both ends go; an empty result is "video"; at most kMaxStemBytes bytes remain, cut
// before a character that would not fit whole. The result never holds a path separator or a
// dot.
std::string file_stem(std::string_view display);

// The extension of the address's path ("mkv", "mp4", "m4v", "avi", "mov", "webm" or "ts"),
// ignoring the query, the fragment and ASCII case; "mkv" when none matches.
std::string_view file_extension(std::string_view url);

// Whether the address begins with "http://" or "https://" (ASCII case ignored).
bool is_web_address(std::string_view url);

// Whether a download may be started from the address: a web address, or a reference whose
// credential the module that handed it out adds when the download starts. A finished download's
// own reference is none of them: it is already here.
bool is_downloadable_address(std::string_view url);

// What a source is apart from its address, for telling a second Download of it: for a stream of
// an add-on (offered by no provider, keyed "<add-on address>#<position>"), a short stable key of
// the add-on's address, the stream's name and its description, which stay while an add-on signs
// a fresh link each time it is asked; "" for any other source (its address says what it is) and
// for a stream that has neither a name nor a description of its own. The key shows nothing of
// what it is made from: the add-on's address may carry the household's settings for it.
std::string source_key(const SourceEntry& source);

// The address a finished download is played by: "download://<account id>/<download id>". Its
// module answers it with the file's real path once it has checked the file is its own.
std::string download_reference(const AccountId& account, std::int64_t id);

struct DownloadReference {
    std::string account; // the account id's 32 hex digits, lower case
    std::int64_t id = 0;
    friend bool operator==(const DownloadReference&, const DownloadReference&) = default;
};
// Reads a download's reference: the account id's text form and a download id of plain decimal
// digits, nothing after it. None for anything else.
std::optional<DownloadReference> read_download_reference(std::string_view reference);

// "season:episode" as the table keeps it ("2:5"); none for '' and anything else.
std::optional<std::pair<std::uint32_t, std::uint32_t>> read_episode_text(std::string_view text);

// The stem with its number when it is not the first of that name: "Heat", "Heat (2)", ...
std::string numbered_stem(std::string_view stem, unsigned number);

// The temporary file a download is written to: its path with the extension "part".
std::filesystem::path temporary_path(const std::filesystem::path& path);

// Whether `path` names something below `folder` (compared by components, after resolving
// "." and ".." in both without touching the disk).
bool lies_inside(const std::filesystem::path& folder, const std::filesystem::path& path);

// A path as the text stored in the table (its bytes read as UTF-8, ill-formed ones replaced).
std::string path_text(const std::filesystem::path& path);

} // namespace nortavine::downloads
