/*
 * Checks the folder chooser's rules as plain functions over tables of inputs and expected answers,
 * with no real folder read and no window opened. The cases follow a visit to the chooser: which
 * names count as videos, how found entries are sorted and capped, where browsing starts, how paths
 * go up and down, what a key does, and whether the chosen path can be played. Two helpers build a
 * listing and flatten it to strings, so one comparison covers kind, name and order. The tests
 * share no state, and table rows carry a label or their input that is printed when they fail.
 */
#include "screens/play/core/file_chooser.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nortavine::desktop {
namespace {

using Kind = ChooserEntryKind;

// Feeds the entries to a fresh collector in the order given, as a folder scan would, then closes
// it. The default cap is the chooser's own, so a test that passes none runs under the real limit.
ChooserListing listing_of(const std::vector<std::pair<std::string, Kind>>& found, std::size_t cap = kChooserEntryCap) {
    ChooserEntries entries(cap);
    for (const auto& [name, kind] : found) entries.add(name, kind);
    // Finishing takes the collector as an rvalue: it is spent here, and nothing may be added to it
    // afterwards.
    return std::move(entries).finish();
}

// Puts "folder " before a folder's name, so a folder and a file with the same name give different
// strings. An entry itself called "folder 10001" therefore comes out as "folder folder 10001" in
// the cap test.
std::vector<std::string> names_of(const ChooserListing& listing) {
    std::vector<std::string> names;
    for (const ChooserEntry& entry : listing.entries) names.push_back((entry.folder ? "folder " : "") + entry.name);
    return names;
}

// The last extension alone decides, in any case: "the.film.2021.mkv" is a video but "a.mkv.part"
// is not. The name also needs something before the dot, so ".mkv" fails, and the extension must
// match whole, so "a.mk" and "a.mkvv" both fail.
TEST(FileChooser, VideoFilesByTheirExtension) {
    const struct {
        const char* name;
        bool video;
    } cases[] = {
        {"Dune.mkv", true},          {"a.mp4", true},     {"a.m4v", true},          {"a.webm", true},
        {"a.avi", true},             {"a.mov", true},     {"a.ts", true},           {"a.m2ts", true},
        {"a.mpg", true},             {"a.mpeg", true},    {"a.wmv", true},          {"a.flv", true},
        {"a.ogv", true},             {"a.3gp", true},     {"HOLIDAY.MKV", true},    {"Mixed.Mp4", true},
        {"the.film.2021.mkv", true}, {"a.srt", false},    {"a.mkv.part", false},    {"mkv", false},
        {"a.", false},               {".mkv", false},     {"a.mk", false},          {"a.mkvv", false},
        {"", false},                 {"a mkv", false},    {"Ünïcode fïlm.MOV", true},
    };
    for (const auto& c : cases) EXPECT_EQ(is_video_file_name(c.name), c.video) << c.name;
}

// The order has three levels: folders before files, then the lower-cased name, then the raw bytes
// as a tie-break. Without the last, "FILM.mkv", "Film.mkv" and "film.mkv" would compare equal and
// their order could depend on how the folder was read. Accented letters sort by their code, not by
// a language's rules, which puts "Émile.mkv" after "Zoe.mkv".
TEST(FileChooser, FoldersFirstThenFilesEachByNameWhateverTheCase) {
    const struct {
        const char* what;
        std::vector<std::pair<std::string, Kind>> found;
        std::vector<std::string> shown;
    } cases[] = {
        {"folders before files, each sorted without regard to case",
         {{"zeta.mkv", Kind::File}, {"Films", Kind::Folder}, {"Alpha.mp4", Kind::File}, {"archive", Kind::Folder},
          {"beta.MKV", Kind::File}},
         {"folder archive", "folder Films", "Alpha.mp4", "beta.MKV", "zeta.mkv"}},
        {"hidden entries, other files and what is neither are left out",
         {{".hidden", Kind::Folder}, {".secret.mkv", Kind::File}, {"notes.txt", Kind::File}, {"cover.jpg", Kind::File},
          {"pipe.mkv", Kind::Other}, {"Shows", Kind::Folder}, {"clip.webm", Kind::File}},
         {"folder Shows", "clip.webm"}},
        {"a folder is listed whatever its name looks like",
         {{"season.1.mkv", Kind::Folder}, {"notes.txt", Kind::Folder}},
         {"folder notes.txt", "folder season.1.mkv"}},
        {"letters beyond ASCII are lower-cased too",
         {{"Émile.mkv", Kind::File}, {"eve.mkv", Kind::File}, {"ézio.mkv", Kind::File}, {"Zoe.mkv", Kind::File}},
         {"eve.mkv", "Zoe.mkv", "Émile.mkv", "ézio.mkv"}},
        {"names equal but for the case stay in one order, by their bytes",
         {{"film.mkv", Kind::File}, {"FILM.mkv", Kind::File}, {"Film.mkv", Kind::File}},
         {"FILM.mkv", "Film.mkv", "film.mkv"}},
        {"an empty folder lists nothing", {}, {}},
        {"a folder of nothing but hidden and other files lists nothing",
         {{".git", Kind::Folder}, {"readme.md", Kind::File}}, {}},
    };
    for (const auto& c : cases) {
        const ChooserListing listing = listing_of(c.found);
        EXPECT_EQ(names_of(listing), c.shown) << c.what;
        // Hidden entries, other file types and things that are neither file nor folder are dropped
        // without being counted. The count is for entries cut by the cap alone, otherwise the
        // chooser would announce missing entries in a folder it shows completely.
        EXPECT_EQ(listing.left_out, 0u) << c.what;
    }
}

// The cap keeps the entries that come first in the chooser's order, whatever order the folder
// gives them in, and counts the others.
TEST(FileChooser, TheCapKeepsTheFirstInOrderAndCountsTheRest) {
    // Makes a mixed folder: even numbers become video files and odd ones folders, so 30 entries
    // are 15 of each. Reversing the list hands over the entries that sort last first, which makes
    // a capped collector replace entries it has already taken.
    const auto numbered = [](int count, bool reversed) {
        std::vector<std::pair<std::string, Kind>> found;
        for (int i = 0; i < count; ++i) {
            // Starting at 10000 keeps the numbers at five digits for the counts used here, so
            // sorting them as text gives the same order as sorting them as numbers.
            const std::string number = std::to_string(10000 + i);
            if (i % 2 == 0) found.emplace_back("clip " + number + ".mkv", Kind::File);
            else found.emplace_back("folder " + number, Kind::Folder);
        }
        if (reversed) std::reverse(found.begin(), found.end());
        return found;
    };
    // The expected ends follow from the alternation. With 30 entries and a cap of 20, the 15
    // folders all fit and leave room for five files, 10000 to 10008 in steps of two, so the last
    // name is "clip 10008.mkv". With a cap of 10 only folders fit, and the tenth odd number is
    // 10019.
    const struct {
        const char* what;
        int count;
        std::size_t cap;
        bool reversed;
        std::size_t shown;
        std::size_t left_out;
        std::string first;
        std::string last;
    } cases[] = {
        {"under the cap everything shows", 8, 10, false, 8, 0, "folder folder 10001", "clip 10006.mkv"},
        {"exactly the cap", 10, 10, true, 10, 0, "folder folder 10001", "clip 10008.mkv"},
        {"over the cap the folders come first", 30, 10, false, 10, 20, "folder folder 10001", "folder folder 10019"},
        {"whatever order they arrive in", 30, 10, true, 10, 20, "folder folder 10001", "folder folder 10019"},
        {"folders and then files up to the cap", 30, 20, true, 20, 10, "folder folder 10001", "clip 10008.mkv"},
        {"many times the cap", 1001, 7, true, 7, 994, "folder folder 10001", "folder folder 10013"},
    };
    for (const auto& c : cases) {
        const ChooserListing listing = listing_of(numbered(c.count, c.reversed), c.cap);
        // This has to stop the test on a mismatch, because the front and back read below are
        // undefined on an empty list.
        ASSERT_EQ(listing.entries.size(), c.shown) << c.what;
        EXPECT_EQ(listing.left_out, c.left_out) << c.what;
        const std::vector<std::string> names = names_of(listing);
        EXPECT_EQ(names.front(), c.first) << c.what;
        EXPECT_EQ(names.back(), c.last) << c.what;
        // The comparison puts a folder before a file and treats two of the same kind as equal, so
        // this checks the grouping alone and not the order of the names.
        EXPECT_TRUE(std::is_sorted(listing.entries.begin(), listing.entries.end(),
                                   [](const ChooserEntry& a, const ChooserEntry& b) { return a.folder && !b.folder; }))
            << c.what;
    }
    // The real cap, with the entries arriving in reverse: 5,003 go in, the cap's worth stays and 3
    // are counted. Together the two checks pin the cap to 5,000.
    const ChooserListing all_cut = listing_of(numbered(5003, true));
    EXPECT_EQ(all_cut.entries.size(), kChooserEntryCap);
    EXPECT_EQ(all_cut.left_out, 3u);

    // The line is empty when nothing was cut, so there is nothing to show. Both numbers get commas
    // between thousands, and the verb follows the second one: "1 more is" but "1,234 more are".
    const struct {
        std::size_t shown;
        std::size_t left_out;
        const char* line;
    } lines[] = {
        {12, 0, ""},
        {5000, 1, "Only the first 5,000 entries are shown; 1 more is left out."},
        {5000, 1234, "Only the first 5,000 entries are shown; 1,234 more are left out."},
        {5000, 1234567, "Only the first 5,000 entries are shown; 1,234,567 more are left out."},
        {7, 994, "Only the first 7 entries are shown; 994 more are left out."},
    };
    for (const auto& c : lines) EXPECT_EQ(chooser_left_out_line(c.shown, c.left_out), c.line) << c.left_out;
}

// The value must be in double quotes and be either absolute or start with $HOME as a whole word,
// so "$HOMEDIR/Videos" is refused. A line that can't be used is skipped rather than clearing an
// earlier one: after First, Second and an unquoted "broken", the answer is still Second. The home
// folder matters only to lines that use it, so an absolute folder works with an empty home. The
// NUL case gives its length, 28, because a string built from the bare literal would end at the
// NUL.
TEST(FileChooser, TheVideosFolderOfTheUserDirsFile) {
    const std::string home = "/home/me";
    const struct {
        const char* what;
        std::string text;
        std::string home;
        std::optional<std::string> folder;
    } cases[] = {
        {"the usual line", "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", home, "/home/me/Videos"},
        {"a file as the tool writes it",
         "# This file is written by xdg-user-dirs-update\n# ...\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "XDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Vidéos\"\n",
         home, "/home/me/Vidéos"},
        {"an absolute folder", "XDG_VIDEOS_DIR=\"/srv/media/films\"", home, "/srv/media/films"},
        {"$HOME alone is the home folder", "XDG_VIDEOS_DIR=\"$HOME\"", home, "/home/me"},
        {"$HOME/ too", "XDG_VIDEOS_DIR=\"$HOME/\"", home, "/home/me"},
        {"blanks around the equals sign", "  XDG_VIDEOS_DIR =\t\"$HOME/Films\"", home, "/home/me/Films"},
        {"a trailing slash goes", "XDG_VIDEOS_DIR=\"/srv/films/\"", home, "/srv/films"},
        {"dots are resolved on the text", "XDG_VIDEOS_DIR=\"$HOME/a/../Films/.\"", home, "/home/me/Films"},
        {"a backslash keeps the next character", "XDG_VIDEOS_DIR=\"$HOME/My \\\"Films\\\" \\\\ more\"", home,
         "/home/me/My \"Films\" \\ more"},
        {"Windows line ends", "XDG_VIDEOS_DIR=\"$HOME/Films\"\r\n", home, "/home/me/Films"},
        {"the last line that names one wins",
         "XDG_VIDEOS_DIR=\"$HOME/First\"\nXDG_VIDEOS_DIR=\"$HOME/Second\"\nXDG_VIDEOS_DIR=broken\n", home,
         "/home/me/Second"},
        {"a relative home leaves relative lines out", "XDG_VIDEOS_DIR=\"$HOME/Videos\"", "me", std::nullopt},
        {"but not absolute ones", "XDG_VIDEOS_DIR=\"/srv/films\"", "", "/srv/films"},
        {"no line", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", home, std::nullopt},
        {"an empty file", "", home, std::nullopt},
        {"a comment", "# XDG_VIDEOS_DIR=\"$HOME/Videos\"", home, std::nullopt},
        {"another key that starts the same", "XDG_VIDEOS_DIRS=\"$HOME/Videos\"", home, std::nullopt},
        {"no quotes", "XDG_VIDEOS_DIR=$HOME/Videos", home, std::nullopt},
        {"no closing quote", "XDG_VIDEOS_DIR=\"$HOME/Videos", home, std::nullopt},
        {"a relative path", "XDG_VIDEOS_DIR=\"Videos\"", home, std::nullopt},
        {"another variable", "XDG_VIDEOS_DIR=\"$HOMEDIR/Videos\"", home, std::nullopt},
        {"a NUL byte", std::string("XDG_VIDEOS_DIR=\"/srv/fi\0lms\"", 28), home, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(user_dirs_videos_folder(c.text, c.home), c.folder) << c.what;

    // The configuration folder is used only if it is absolute; an empty or relative one falls back
    // to ".config" under home. When home is not absolute either, there is no file to look for.
    const struct {
        const char* config_home;
        const char* home;
        std::optional<std::string> path;
    } paths[] = {
        {"", "/home/me", "/home/me/.config/user-dirs.dirs"},
        {"/tmp/config", "/home/me", "/tmp/config/user-dirs.dirs"},
        {"/tmp/config/", "/home/me", "/tmp/config/user-dirs.dirs"},
        {"config", "/home/me", "/home/me/.config/user-dirs.dirs"},
        {"", "", std::nullopt},
        {"", "relative", std::nullopt},
    };
    for (const auto& c : paths)
        EXPECT_EQ(user_dirs_path(c.config_home, c.home), c.path) << c.config_home << " " << c.home;
}

// Candidates are tried in a fixed order: the folder named by the user-dirs text, Videos under
// home, home itself, then "/". A candidate that is not an existing folder passes the turn to the
// next, so a stale user-dirs line does no harm.
TEST(FileChooser, TheStartFolder) {
    const std::string videos_line = "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n";
    const struct {
        const char* what;
        std::string home;
        std::optional<std::string> text;
        std::set<std::string> folders;
        std::string start;
    } cases[] = {
        {"the user-dirs folder", "/home/me", videos_line, {"/home/me/Filme", "/home/me/Videos", "/home/me"},
         "/home/me/Filme"},
        {"a user-dirs folder that is gone: ~/Videos", "/home/me", videos_line, {"/home/me/Videos", "/home/me"},
         "/home/me/Videos"},
        {"no user-dirs file: ~/Videos", "/home/me", std::nullopt, {"/home/me/Videos", "/home/me"}, "/home/me/Videos"},
        {"no Videos folder: home", "/home/me", std::nullopt, {"/home/me"}, "/home/me"},
        {"a file that names none: ~/Videos", "/home/me", std::string("# nothing\n"), {"/home/me/Videos"},
         "/home/me/Videos"},
        {"home given with a trailing slash", "/home/me/", std::nullopt, {"/home/me"}, "/home/me"},
        {"no home at all: the top", "", std::nullopt, {"/home/me"}, "/"},
        {"a home that is not there: the top", "/home/gone", std::nullopt, {}, "/"},
        {"an absolute user-dirs folder without a home", "", std::string("XDG_VIDEOS_DIR=\"/srv/films\""),
         {"/srv/films"}, "/srv/films"},
    };
    for (const auto& c : cases) {
        // No file and a file that names no videos folder are different inputs, so the absent text
        // stays an empty optional. The view borrows from the table row, which outlives the call.
        const std::optional<std::string_view> text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        // The set plays the part of the disk and matches paths exactly. A home of "/home/me/" is
        // therefore found only if its trailing slash is gone before the question is asked. "/" is
        // in none of the sets, yet it is still the last resort.
        const auto is_folder = [&](const std::string& path) { return c.folders.count(path) > 0; };
        EXPECT_EQ(chooser_start_folder(c.home, text, is_folder), c.start) << c.what;
    }
}

// Cleaning works on absolute paths only and returns nothing for others, "~/Videos" included, since
// the tilde is not expanded. Going up from the top stays there: "/.." gives "/".
TEST(FileChooser, PathsUpAndDown) {
    const struct {
        const char* path;
        std::optional<std::string> clean;
    } cleans[] = {
        {"/home/me/Videos", "/home/me/Videos"}, {"/home/me/Videos/", "/home/me/Videos"}, {"/", "/"},
        {"//home//me", "/home/me"},             {"/home/./me/../you", "/home/you"},       {"/..", "/"},
        {"home/me", std::nullopt},              {"", std::nullopt},                       {"~/Videos", std::nullopt},
    };
    for (const auto& c : cleans) EXPECT_EQ(clean_folder_path(c.path), c.clean) << c.path;

    // Going up gives both the parent and the name of the folder just left. That name is what the
    // highlight lookup below needs to put the user back on the row they came from.
    const struct {
        const char* folder;
        std::optional<FolderUp> up;
    } ups[] = {
        {"/home/me/Videos", FolderUp{"/home/me", "Videos"}},
        {"/home", FolderUp{"/", "home"}},
        {"/media/My Films (2021)", FolderUp{"/media", "My Films (2021)"}},
        {"/", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : ups) EXPECT_EQ(folder_up(c.folder), c.up) << c.folder;

    // The top already ends in a slash, so joining must not add a second one and give "//home".
    EXPECT_EQ(child_path("/", "home"), "/home");
    EXPECT_EQ(child_path("/home/me", "Dune (2021).mkv"), "/home/me/Dune (2021).mkv");

    // The lookup matches folders only, by exact name: "Films.mkv" is row 3 but a file, so the
    // answer is row 0, and so it is for "films" in the wrong case.
    const std::vector<ChooserEntry> entries{{"Anime", true}, {"Films", true}, {"Shows", true}, {"Films.mkv", false}};
    const struct {
        const char* came_from;
        int row;
    } highlights[] = {
        {"", 0}, {"Shows", 2}, {"Films", 1}, {"Films.mkv", 0}, {"Gone", 0}, {"films", 0},
    };
    for (const auto& c : highlights) EXPECT_EQ(chooser_highlight(entries, c.came_from), c.row) << c.came_from;
    // An empty listing also gives 0, so a caller can't take the result as proof that the row
    // exists.
    EXPECT_EQ(chooser_highlight({}, "Films"), 0);
}

// The outcome holds the new highlight, whether the key was taken, and the action to carry out.
// Movement follows auto-repeat, but choosing and going back do not, so one long press can't open
// or leave several folders. Left, Right and the Tab keys are taken without effect, which keeps
// them from reaching the window.
TEST(FileChooser, WhatAKeyDoesToTheHighlight) {
    using A = ChooserAction;
    // Keys arrive as text, and those that print nothing are single characters from Unicode's
    // private use area.
    const std::u32string up = U"\uF700", down = U"\uF701", left = U"\uF702", right = U"\uF703";
    const std::u32string page_up = U"\uF72C", page_down = U"\uF72D", back = U"\uF748", f14 = U"\uF711";
    // The page is 10 rows in these cases. The highlight is first brought into range and then
    // moved: 9 of 3 rows becomes 2, and Up gives 1. The move is limited as well: Page Down from 45
    // of 50 rows would reach 55 and stops at 49.
    const struct {
        const char* what;
        std::u32string key;
        bool repeat;
        int highlight;
        int rows;
        ChooserKeyOutcome out;
    } cases[] = {
        {"Down moves one row", down, false, 0, 5, {1, true, A::None}},
        {"a held Down goes on", down, true, 1, 5, {2, true, A::None}},
        {"Down on the last row stays", down, false, 4, 5, {4, true, A::None}},
        {"Up moves one row", up, false, 3, 5, {2, true, A::None}},
        {"a held Up goes on", up, true, 3, 5, {2, true, A::None}},
        {"Up on the first row stays", up, false, 0, 5, {0, true, A::None}},
        {"Page Down moves a page", page_down, false, 2, 50, {12, true, A::None}},
        {"Page Down stops on the last row", page_down, false, 45, 50, {49, true, A::None}},
        {"Page Up moves a page", page_up, false, 30, 50, {20, true, A::None}},
        {"Page Up stops on the first row", page_up, false, 4, 50, {0, true, A::None}},
        {"a highlight past the rows is brought back first", up, false, 9, 3, {1, true, A::None}},
        {"a negative highlight counts as the first row", down, false, -4, 3, {1, true, A::None}},
        {"no rows: Down stays on 0", down, false, 0, 0, {0, true, A::None}},
        {"Return chooses", U"\n", false, 2, 5, {2, true, A::Choose}},
        {"carriage return too", U"\r", false, 2, 5, {2, true, A::Choose}},
        {"Space too", U" ", false, 2, 5, {2, true, A::Choose}},
        {"a held Return chooses nothing more", U"\n", true, 2, 5, {2, true, A::None}},
        {"Return without rows chooses nothing", U"\n", false, 0, 0, {0, true, A::None}},
        {"Escape goes back", U"\x1b", false, 1, 5, {1, true, A::Back}},
        {"Back goes back", back, false, 1, 5, {1, true, A::Back}},
        {"Backspace goes back", U"\b", false, 1, 5, {1, true, A::Back}},
        {"also without rows", U"\x1b", false, 0, 0, {0, true, A::Back}},
        {"a held Back goes no further", U"\x1b", true, 1, 5, {1, true, A::None}},
        {"Left is taken and does nothing", left, false, 1, 5, {1, true, A::None}},
        {"Right too", right, false, 1, 5, {1, true, A::None}},
        {"Tab too", U"\t", false, 1, 5, {1, true, A::None}},
        {"Back-Tab too", U"\x19", false, 1, 5, {1, true, A::None}},
        {"letters go on to the window", U"a", false, 1, 5, {1, false, A::None}},
        {"the remote's keys go on to the window", f14, false, 1, 5, {1, false, A::None}},
        {"no key text goes on", U"", false, 1, 5, {1, false, A::None}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooser_key_pressed(c.key, c.repeat, c.highlight, c.rows, 10), c.out) << c.what;
    EXPECT_EQ(chooser_key_pressed(page_down, false, 0, 50, 0).highlight, 1) << "a page is at least one row";
    // Adding this page size to 3 in an int would overflow, which is undefined, so the move has to
    // be limited without forming that sum.
    EXPECT_EQ(chooser_key_pressed(page_down, false, 3, 50, 2147483647).highlight, 49) << "a huge page stops at the end";
}

// A playable path is valid UTF-8 without a NUL. "\xE9" followed by "t" lacks its continuation
// bytes, and "\xE2\x82" is a three-byte character cut after two. Spaces, "#" and "%" are ordinary
// characters here. The explicit length of 16 keeps the text after the NUL in the string.
TEST(FileChooser, APathThePlayerCanTake) {
    const struct {
        std::string path;
        bool playable;
    } cases[] = {
        {"/home/me/Videos/Dune (2021).mkv", true},
        {"/home/me/Vidéos/Été #1 100%.mkv", true},
        {"/home/me/\xF0\x9F\x8E\xAC.mp4", true},
        {"/home/me/latin1-\xE9t\xE9.mkv", false},
        {"/home/me/cut-\xE2\x82.mkv", false},
        {std::string("/home/me/a\0b.mkv", 16), false},
    };
    for (const auto& c : cases) EXPECT_EQ(chooser_path_playable(c.path), c.playable) << c.path;
}

} // namespace
} // namespace nortavine::desktop
