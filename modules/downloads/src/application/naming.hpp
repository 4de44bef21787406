// How a download is named: the title shown for it, the file it is saved as, and the rules
// that keep every file inside the account's downloads folder.
#pragma once

#include "nortavine/contracts/media.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::downloads {

// The stem of a file name is cut to this many characters (Unicode scalar values).
inline constexpr std::size_t kMaxStemCharacters = 80;

// '' without an episode, else season ":" episode in plain decimal ("2:5").
std::string episode_text(const std::optional<EpisodeRef>& episode);

// The title, with " S01E05" added for an episode (at least two digits each).
std::string display_title(std::string_view title, const std::optional<EpisodeRef>& episode);

// Every character that is neither a Unicode letter or number nor '-' or ' ' becomes '_';
// spaces at both ends go; an empty result is "video"; at most 80 characters remain. The
// result never holds a path separator or a dot.
std::string file_stem(std::string_view display);

// The extension of the address's path ("mkv", "mp4", "m4v", "avi", "mov", "webm" or "ts"),
// ignoring the query, the fragment and ASCII case; "mkv" when none matches.
std::string_view file_extension(std::string_view url);

// Whether the address begins with "http://" or "https://" (ASCII case ignored).
bool is_web_address(std::string_view url);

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
