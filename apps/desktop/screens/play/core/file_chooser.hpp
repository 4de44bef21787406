// "Open file…": the rules of the file chooser over the source picker. Which entries of a folder
// it lists (folders and video files by extension, hidden ones left out) and in which order
// (folders first, then files, each by name whatever the letter case), how many (a cap, and the
// line about the rest), the folder it starts in (the Videos folder of the freedesktop user-dirs
// file, else ~/Videos, else the home folder), the folder above another, the row highlighted when
// a listing lands, and what a key does to the highlight.
//
// Pure functions: no state, no file system, no Qt. The reading of a folder that feeds them runs
// on the blocking pool (screens/play/play_file_chooser.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::desktop {

// A listing shows at most this many entries; the rest are counted and left out.
inline constexpr std::size_t kChooserEntryCap = 5000;
// The user-dirs file is read only up to this size; a larger one counts as none.
inline constexpr std::size_t kUserDirsMaxBytes = 64 * 1024;

inline constexpr std::string_view kChooserEmptyText = "This folder has no videos or folders.";
inline constexpr std::string_view kChooserUnreadableText = "This folder can't be read.";
inline constexpr std::string_view kChooserNameUnplayableText =
    "This file's name can't be passed to the player. Rename it and try again.";

// Whether `name` ends in a video file's extension (mkv, mp4, m4v, webm, avi, mov, ts, m2ts, mpg,
// mpeg, wmv, flv, ogv, 3gp) in any letter case, with something before the dot.
bool is_video_file_name(std::string_view name);

// One row of the chooser: a folder or a video file of the folder listed.
struct ChooserEntry {
    std::string name; // as the file system gives it (UTF-8 in practice, not always)
    bool folder = false;
    friend bool operator==(const ChooserEntry&, const ChooserEntry&) = default;
};

// What an entry of a folder is, as its status says (links followed).
enum class ChooserEntryKind : std::uint8_t {
    Folder,
    File,  // a regular file
    Other, // a device, a socket, a pipe, a broken link, ...
};

struct ChooserListing {
    std::vector<ChooserEntry> entries; // in the chooser's order, at most the cap
    std::size_t left_out = 0;          // folders and video files past the cap
    friend bool operator==(const ChooserListing&, const ChooserListing&) = default;
};

// Collects a folder's entries as the folder gives them: hidden entries (a name starting with
// "."), files that are not videos and everything neither folder nor file are left out. The
// chooser's order is folders first, then files, each by name lower-cased (Unicode's full
// lower-casing), names equal that way by their bytes. Of the entries kept it holds the first
// `cap` in that order, whatever order they arrive in (never much more than twice that many at
// any time), and counts the others.
class ChooserEntries {
public:
    explicit ChooserEntries(std::size_t cap = kChooserEntryCap) : cap_(cap) {}

    void add(std::string name, ChooserEntryKind kind);
    ChooserListing finish() &&;

private:
    struct Kept {
        std::string key; // the name lower-cased, compared first
        ChooserEntry entry;
    };
    static bool kept_before(const Kept& a, const Kept& b);
    void trim();

    std::size_t cap_;
    std::vector<Kept> kept_;
    std::size_t left_out_ = 0;
};

// The line under a listing that the cap cut: "Only the first 5,000 entries are shown; 1 more is
// left out." (or "…; 1,234 more are left out."); "" when nothing was left out.
std::string chooser_left_out_line(std::size_t shown, std::size_t left_out);

// An absolute folder path as the chooser keeps it: lexically normal, without a trailing "/"
// ("/" itself stays). None for a path that is not absolute or holds a NUL byte.
std::optional<std::string> clean_folder_path(std::string_view path);

// The Videos folder that the user-dirs file's text names: the last line of the form
// XDG_VIDEOS_DIR="$HOME/…" (relative to `home`, "$HOME" alone being the home folder) or
// XDG_VIDEOS_DIR="/…" (a backslash takes the next character as it is), blanks allowed around
// "="; comments, other lines and malformed ones are passed over. None when no line names one,
// or it is relative and `home` is no absolute path.
std::optional<std::string> user_dirs_videos_folder(std::string_view text, std::string_view home);

// Where the user-dirs file is: $XDG_CONFIG_HOME/user-dirs.dirs when that is an absolute path,
// else $HOME/.config/user-dirs.dirs; none when neither is there.
std::optional<std::string> user_dirs_path(std::string_view config_home, std::string_view home);

// The folder the chooser starts in: the first that `is_folder` says is a folder of the user-dirs
// Videos folder (`user_dirs_text` the file's text, none when it could not be read), $HOME/Videos
// and $HOME, else "/".
std::string chooser_start_folder(std::string_view home, std::optional<std::string_view> user_dirs_text,
                                 const std::function<bool(const std::string&)>& is_folder);

// The way up from `folder` (a clean absolute path): the folder above it and the name `folder` has
// there. None at the top of the file system.
struct FolderUp {
    std::string parent;
    std::string from;
    friend bool operator==(const FolderUp&, const FolderUp&) = default;
};
std::optional<FolderUp> folder_up(std::string_view folder);

// The path of entry `name` of `folder`.
std::string child_path(std::string_view folder, std::string_view name);

// The row highlighted when a listing lands: the folder the user came up from, else the first.
int chooser_highlight(const std::vector<ChooserEntry>& entries, std::string_view came_from);

// What a key press does in the chooser.
enum class ChooserAction : std::uint8_t {
    None,
    Choose, // the highlighted row: a folder opens, a file plays
    Back,   // up to the parent folder; at the top the chooser closes
};

struct ChooserKeyOutcome {
    int highlight = 0;
    bool accepted = false;
    ChooserAction action = ChooserAction::None;
    friend bool operator==(const ChooserKeyOutcome&, const ChooserKeyOutcome&) = default;
};

// A key (its text, see input/core/keys.hpp) over `rows` rows with row `highlight` highlighted
// (brought within the rows first, 0 without any) and `page` rows in view. Up and Down move one
// row, Page Up and Page Down a page, clamped and never wrapping, held keys repeating; Return and
// Space choose the highlighted row (nothing without rows); Escape, Back and Backspace go back;
// a held Return or Back does not repeat its action (nor does the press that chose "Open file…"
// and is still held). Left, Right, Tab and Back-Tab are taken and do nothing; anything else (the
// remote's keys among them) goes on to the window.
ChooserKeyOutcome chooser_key_pressed(std::u32string_view text, bool auto_repeat, int highlight, int rows, int page);

// A path that survives the trip through the player's text unchanged: well-formed UTF-8.
bool chooser_path_playable(std::string_view path);

} // namespace nortavine::desktop
