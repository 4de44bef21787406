/*
 * Turns raw folder listings, paths, settings text and key presses into what a video file chooser
 * shows and does, without touching the disk itself: the caller supplies names, texts and the
 * folder test. Names go through add, which filters them, and come out of finish sorted and capped,
 * with a count of the rest. The start folder is the first usable one among the user's videos
 * folder, Videos under home, home and the root. Paths are cleaned as text by one function, and the
 * other path helpers build on that form: absolute, with no trailing slash except the root.
 */
#include "screens/play/core/file_chooser.hpp"

#include "input/core/keys.hpp"

#include "nortavine/log/utf8.hpp"
#include "nortavine/text/ascii.hpp"
#include "nortavine/text/unicode.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <utility>

namespace nortavine::desktop {
namespace {

// The count must match the list: a larger one would pad it with empty extensions, and a name such
// as "film." would then pass as a video.
constexpr std::array<std::string_view, 14> kVideoExtensions{
    "mkv", "mp4", "m4v", "webm", "avi", "mov", "ts", "m2ts", "mpg", "mpeg", "wmv", "flv", "ogv", "3gp",
};

constexpr std::string_view kVideosKey = "XDG_VIDEOS_DIR";
constexpr std::string_view kHomeMark = "$HOME";

bool blank(char c) { return c == ' ' || c == '\t'; }

// 1234567 as "1,234,567".
std::string grouped(std::size_t number) {
    std::string digits = std::to_string(number);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

// The value of one XDG_VIDEOS_DIR line as written: whether it is relative to $HOME and the text
// between the quotes without the backslashes; none for any other line or a malformed one.
std::optional<std::pair<bool, std::string>> videos_line_value(std::string_view line) {
    std::size_t at = 0;
    while (at < line.size() && blank(line[at])) ++at;
    // What follows the key must be blanks or '=', so a longer key that merely begins with this one
    // is turned down below, as is a line starting with '#'.
    if (line.substr(at, kVideosKey.size()) != kVideosKey) return std::nullopt;
    at += kVideosKey.size();
    while (at < line.size() && blank(line[at])) ++at;
    if (at >= line.size() || line[at] != '=') return std::nullopt;
    ++at;
    while (at < line.size() && blank(line[at])) ++at;
    if (at >= line.size() || line[at] != '"') return std::nullopt;
    ++at;
    bool relative = false;
    if (line.substr(at, kHomeMark.size()) == kHomeMark) {
        relative = true;
        at += kHomeMark.size();
        if (at < line.size() && line[at] == '/') ++at;
        else if (at >= line.size() || line[at] != '"') return std::nullopt; // "$HOMEWARD" is no home
    } else if (at >= line.size() || line[at] != '/') {
        return std::nullopt;
    }
    std::string value;
    for (; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') return std::pair{relative, std::move(value)};
        // The escaped character is taken here, past the quote test, so \" does not end the value.
        if (c == '\\' && at + 1 < line.size()) c = line[++at];
        value.push_back(c);
    }
    return std::nullopt; // no closing quote
}

} // namespace

bool is_video_file_name(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    // A dot in first place marks a hidden name, not an extension, so ".mkv" is no video while
    // "film.MKV" is.
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = name.substr(dot + 1);
    return std::any_of(kVideoExtensions.begin(), kVideoExtensions.end(),
                       [&](std::string_view known) { return equals_ascii_nocase(extension, known); });
}

// Folders come first, then the lower-cased name. The name as written breaks ties such as "A" and
// "a", so the order, and with it the choice of what is cut, doesn't depend on the order of
// arrival.
bool ChooserEntries::kept_before(const Kept& a, const Kept& b) {
    if (a.entry.folder != b.entry.folder) return a.entry.folder;
    if (a.key != b.key) return a.key < b.key;
    return a.entry.name < b.entry.name;
}

void ChooserEntries::add(std::string name, ChooserEntryKind kind) {
    if (name.empty() || name.front() == '.') return;
    if (kind == ChooserEntryKind::Other) return;
    const bool folder = kind == ChooserEntryKind::Folder;
    if (!folder && !is_video_file_name(name)) return;
    std::string key = to_lower_full(name);
    kept_.push_back(Kept{std::move(key), ChooserEntry{std::move(name), folder}});
    // Trimming only at about twice the cap keeps memory bounded and the cost per entry low. With a
    // cap of 100 the 202nd kept entry triggers it, leaving 100 and counting 102. A dropped entry
    // already has 100 ahead of it, so later names can't bring it back.
    if (kept_.size() > 2 * cap_ + 1) trim();
}

// Keeps the first `cap_` in the chooser's order and counts the others.
void ChooserEntries::trim() {
    if (kept_.size() <= cap_) return;
    const auto keep = static_cast<std::ptrdiff_t>(cap_);
    // Only splits the first `cap_` from the others, each side unordered; finish sorts what
    // remains.
    std::nth_element(kept_.begin(), kept_.begin() + keep, kept_.end(), kept_before);
    left_out_ += kept_.size() - cap_;
    kept_.erase(kept_.begin() + keep, kept_.end());
}

ChooserListing ChooserEntries::finish() && {
    trim();
    std::sort(kept_.begin(), kept_.end(), kept_before);
    ChooserListing listing;
    listing.entries.reserve(kept_.size());
    for (Kept& kept : kept_) listing.entries.push_back(std::move(kept.entry));
    listing.left_out = left_out_;
    return listing;
}

std::string chooser_left_out_line(std::size_t shown, std::size_t left_out) {
    if (left_out == 0) return {};
    return "Only the first " + grouped(shown) + " entries are shown; " + grouped(left_out) +
           (left_out == 1 ? " more is left out." : " more are left out.");
}

std::optional<std::string> clean_folder_path(std::string_view path) {
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return std::nullopt;
    // Works on the text alone, so "/a/../b/" becomes "/b" even if "/a" is a symbolic link
    // elsewhere. The loop below drops the trailing slash but leaves "/" whole.
    std::string normal = std::filesystem::path(path).lexically_normal().string();
    while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
    if (normal.empty() || normal.front() != '/') return std::nullopt;
    return normal;
}

std::optional<std::string> user_dirs_videos_folder(std::string_view text, std::string_view home) {
    const std::optional<std::string> clean_home = clean_folder_path(home);
    std::optional<std::string> found;
    std::size_t start = 0;
    // A last line without a newline ends at the text's size, and start then moves one past it,
    // which ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const auto value = videos_line_value(text.substr(start, end - start));
        start = end + 1;
        if (!value) continue;
        const auto& [relative, written] = *value;
        if (relative && !clean_home) continue;
        std::string path = written;
        if (relative) path = written.empty() ? *clean_home : child_path(*clean_home, written);
        // A later valid line replaces an earlier one; a malformed or unusable line leaves the
        // earlier result standing.
        if (auto cleaned = clean_folder_path(path)) found = std::move(*cleaned);
    }
    return found;
}

std::optional<std::string> user_dirs_path(std::string_view config_home, std::string_view home) {
    if (auto config = clean_folder_path(config_home)) return child_path(*config, "user-dirs.dirs");
    if (auto clean_home = clean_folder_path(home)) return child_path(*clean_home, ".config/user-dirs.dirs");
    return std::nullopt;
}

std::string chooser_start_folder(std::string_view home, std::optional<std::string_view> user_dirs_text,
                                 const std::function<bool(const std::string&)>& is_folder) {
    std::vector<std::string> candidates;
    if (user_dirs_text) {
        if (auto videos = user_dirs_videos_folder(*user_dirs_text, home)) candidates.push_back(std::move(*videos));
    }
    if (auto clean_home = clean_folder_path(home)) {
        // Built before the next line moves the home path away.
        candidates.push_back(child_path(*clean_home, "Videos"));
        candidates.push_back(std::move(*clean_home));
    }
    for (const std::string& candidate : candidates)
        if (is_folder && is_folder(candidate)) return candidate;
    return "/";
}

// Expects a cleaned path: "/a/b" gives parent "/a" and from "b", "/a" gives "/" and "a", and the
// root has no parent. Passing `from` to chooser_highlight puts the highlight back on the folder
// just left.
std::optional<FolderUp> folder_up(std::string_view folder) {
    if (folder.size() <= 1) return std::nullopt;
    const std::size_t slash = folder.rfind('/');
    if (slash == std::string_view::npos) return std::nullopt;
    FolderUp up;
    up.parent = slash == 0 ? std::string("/") : std::string(folder.substr(0, slash));
    up.from = std::string(folder.substr(slash + 1));
    return up;
}

std::string child_path(std::string_view folder, std::string_view name) {
    std::string path(folder);
    if (path.empty() || path.back() != '/') path.push_back('/');
    path.append(name);
    return path;
}

int chooser_highlight(const std::vector<ChooserEntry>& entries, std::string_view came_from) {
    if (came_from.empty()) return 0;
    // Keeps the index within int for the cast; a folder that is gone or was cut from the list
    // falls back to the first row.
    const std::size_t limit = std::min(entries.size(), static_cast<std::size_t>(std::numeric_limits<int>::max()));
    for (std::size_t i = 0; i < limit; ++i)
        if (entries[i].folder && entries[i].name == came_from) return static_cast<int>(i);
    return 0;
}

ChooserKeyOutcome chooser_key_pressed(std::u32string_view text, bool auto_repeat, int highlight, int rows, int page) {
    rows = std::max(rows, 0);
    page = std::max(page, 1);
    const int last = std::max(rows - 1, 0);
    ChooserKeyOutcome out{std::clamp(highlight, 0, last), true, ChooserAction::None};
    // Widened so that adding a large page can't overflow. With 10 rows, highlight 8 and page 5,
    // PageDown computes 13 and stops at 9.
    const long long at = out.highlight;
    const auto key = text.size() == 1 ? key_of_text(text.front()) : std::nullopt;
    // Text that isn't exactly one known key stands in as Menu, which has no case here and so ends
    // in the default, unaccepted.
    switch (key.value_or(Key::Menu)) {
    case Key::Up: out.highlight = static_cast<int>(std::max(at - 1, 0LL)); return out;
    case Key::Down: out.highlight = static_cast<int>(std::min(at + 1, static_cast<long long>(last))); return out;
    case Key::PageUp: out.highlight = static_cast<int>(std::max(at - page, 0LL)); return out;
    case Key::PageDown: out.highlight = static_cast<int>(std::min(at + page, static_cast<long long>(last))); return out;
    case Key::Return:
    case Key::Space:
        // A held key chooses once only, and an empty list has nothing to choose; the key still
        // counts as accepted.
        if (rows > 0 && !auto_repeat) out.action = ChooserAction::Choose;
        return out;
    case Key::Escape:
    case Key::Back:
    case Key::Backspace:
        if (!auto_repeat) out.action = ChooserAction::Back;
        return out;
    case Key::Left:
    case Key::Right:
    case Key::Tab:
    // Accepted without effect, unlike the default, which reports the key as not handled.
    case Key::Backtab: return out;
    default: out.accepted = false; return out;
    }
}

bool chooser_path_playable(std::string_view path) {
    for (std::size_t at = 0; at < path.size();) {
        if (path[at] == '\0') return false;
        std::size_t bad = 0;
        const std::size_t length = utf8_sequence_length(path, at, bad);
        // A zero length marks bytes that aren't valid UTF-8; going on would also leave `at` in
        // place and loop forever.
        if (length == 0) return false;
        at += length;
    }
    return true;
}

} // namespace nortavine::desktop
