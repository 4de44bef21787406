/*
 * Checks the start-up helpers against a table of command lines and against real folders on disk.
 * Each folder case works in a scratch folder of its own: it arranges what stands where the data
 * folder should be, runs check_data_folder, then compares the result with what is left on disk.
 * Reasons are compared as whole strings, so a change of wording in the helpers fails here too.
 */
#include "app/core/startup.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace nortavine::desktop;
namespace fs = std::filesystem;

namespace {

// The span passed on views the vector's storage, which lives until the call returns; the result
// keeps its problem in a string of its own.
CommandLine parse(std::vector<const char*> arguments) { return parse_command_line(arguments); }

// A fresh folder, removed with everything in it (read-only folders inside are opened again first).
class Scratch {
public:
    Scratch() {
        // mkdtemp writes the final name over the six X's, so it needs a writable string rather
        // than a literal.
        std::string name = (fs::temp_directory_path() / "nortavine-startup-XXXXXX").string();
        // On failure the path stays empty, which a test must check before building on it.
        if (::mkdtemp(name.data())) path_ = name;
    }
    ~Scratch() {
        std::error_code ignored;
        // The iterator gives a folder before it steps into it, so the permissions set in the body
        // are in force when increment opens that folder. Links are passed over because setting
        // permissions follows them and would change the target. Errors go to a code, since a
        // destructor must not throw.
        for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator(); it.increment(ignored))
            if (it->is_directory(ignored) && !it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, ignored);
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

void write_file(const fs::path& path, std::string_view text) { std::ofstream(path) << text; }

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The mask drops the file type and keeps the permission bits: a private folder's 040700 becomes
// 0700. When stat fails the zeroed struct gives 0, which no expected mode equals.
unsigned mode_of(const fs::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

} // namespace

TEST(CommandLine, OurOptionsAnswerAndEverythingQtReadsGoesOnToIt) {
    using K = CommandLine::Kind;
    struct Case {
        std::vector<const char*> arguments;
        K kind;
        std::string_view problem = {};
    };
    // A value is taken before it is looked at as an option: in "--title -v --version" the -v is
    // the title, so --version is what answers. A value joined with "=" is refused for --platform,
    // --reverse and --help, yet passes for --qmljsdebugger.
    const std::vector<Case> cases{
        {{}, K::Run},
        {{"-h"}, K::Help},
        {{"--help"}, K::Help},
        {{"-v"}, K::Version},
        {{"--version"}, K::Version},
        {{"--version", "--help"}, K::Help},
        // Qt's own options, with one dash or two, and the values they take.
        {{"-platform", "offscreen"}, K::Run},
        {{"--platform", "offscreen", "-reverse"}, K::Run},
        {{"-qwindowtitle", "--help"}, K::Run},
        {{"--title", "-v", "--version"}, K::Version},
        {{"-reverse", "-v"}, K::Version},
        {{"--qmljsdebugger=port:3768", "-style", "--version"}, K::Run},
        {{"-platform"}, K::Run},
        // Single-dash and plain words are Qt's business; Qt ignores what it does not know.
        {{"-x", "movie.mkv", "-"}, K::Run},
        // A two-dash word that nobody reads stops start-up, even beside help or version.
        {{"--verison"}, K::UsageError, "unknown option --verison"},
        {{"--help", "--bogus"}, K::UsageError, "unknown option --bogus"},
        {{"--bogus", "--version"}, K::UsageError, "unknown option --bogus"},
        {{"--help=yes"}, K::UsageError, "unknown option --help=yes"},
        {{"--platform=xcb"}, K::UsageError, "unknown option --platform=xcb"},
        {{"--reverse=yes"}, K::UsageError, "unknown option --reverse=yes"},
        {{"--"}, K::UsageError, "unknown option --"},
    };
    for (const auto& c : cases) {
        std::string shown;
        for (const char* argument : c.arguments) shown += std::string(argument) + " ";
        const CommandLine got = parse(c.arguments);
        EXPECT_EQ(got.kind, c.kind) << shown;
        // Cases that are not errors leave the expected problem empty, so this also checks that no
        // text is set for them.
        EXPECT_EQ(got.problem, c.problem) << shown;
    }
    EXPECT_EQ(version_text("1.2.3"), "Nortavine 1.2.3\n");
}

TEST(DataFolder, IsCreatedPrivateOrRefusedWithItsReason) {
    struct Case {
        std::string_view name;
        std::function<fs::path(const fs::path&)> arrange; // returns the data folder to check
        std::optional<std::string> refused;                 // the reason after the folder's name
    };
    const std::vector<Case> cases{
        {"missing: created", [](const fs::path& base) { return base / "data"; }, std::nullopt},
        {"missing with its parents: all created", [](const fs::path& base) { return base / "a" / "b" / "data"; }, std::nullopt},
        {"existing: kept as it is",
         [](const fs::path& base) {
             fs::create_directory(base / "data");
             write_file(base / "data" / "kept.sqlite", "x");
             return base / "data";
         },
         std::nullopt},
        {"a link to a folder",
         [](const fs::path& base) {
             fs::create_directory(base / "real");
             fs::create_directory_symlink(base / "real", base / "data");
             return base / "data";
         },
         std::nullopt},
        {"a file in the way",
         [](const fs::path& base) {
             write_file(base / "data", "not a folder");
             return base / "data";
         },
         " is not a folder"},
        {"a link to a file",
         [](const fs::path& base) {
             write_file(base / "file", "not a folder");
             fs::create_symlink(base / "file", base / "data");
             return base / "data";
         },
         " is not a folder"},
        {"under a file",
         [](const fs::path& base) {
             write_file(base / "file", "not a folder");
             return base / "file" / "data";
         },
         " could not be created: Not a directory"},
    };
    for (const auto& c : cases) {
        Scratch scratch;
        // With an empty base, base / "data" would be plain "data" in the current folder, so the
        // test stops before arranging anything there.
        ASSERT_FALSE(scratch.path().empty());
        const fs::path folder = c.arrange(scratch.path());
        // Holds the contents only when something other than a folder stands at the path, read
        // through a link if it is one. For "under a file" the path does not exist, so there is
        // nothing to compare.
        const auto before = fs::exists(folder) && !fs::is_directory(folder) ? std::optional(read_file(folder)) : std::nullopt;
        const auto got = check_data_folder(folder);
        if (c.refused) {
            ASSERT_FALSE(got) << c.name;
            // The reason names the path as it was asked for: for a link, the link itself and not
            // its target.
            EXPECT_EQ(got.error(), "the data folder " + folder.string() + *c.refused) << c.name;
            if (before) {
                EXPECT_EQ(read_file(folder), *before) << c.name << ": what was in the way is left alone";
            }
            continue;
        }
        ASSERT_TRUE(got) << c.name << ": " << got.error();
        EXPECT_TRUE(fs::is_directory(folder)) << c.name;
        // Only what was there before: the write check leaves nothing behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // The expected contents hang on the case's label: one starting with "existing" must still
        // hold kept.sqlite, any other must be empty. Renaming a label can therefore break this
        // check.
        EXPECT_EQ(names, c.name.starts_with("existing") ? std::vector<std::string>{"kept.sqlite"} : std::vector<std::string>{})
            << c.name;
    }
}

TEST(DataFolder, FoldersItCreatesAreTheUsersAlone) {
    Scratch scratch;
    // Under 022 a folder made with the usual 0777 would end as 0755, so 0700 shows that the mode
    // was chosen. The mask belongs to the whole process, so it is put back before an assertion can
    // leave the test.
    const auto saved = ::umask(022);
    const auto got = check_data_folder(scratch.path() / "share" / "Nortavine");
    ::umask(saved);
    ASSERT_TRUE(got) << got.error();
    EXPECT_EQ(mode_of(scratch.path() / "share"), 0700u);
    EXPECT_EQ(mode_of(scratch.path() / "share" / "Nortavine"), 0700u);
}

TEST(DataFolder, AReadOnlyFolderIsRefused) {
    // Permission bits do not stop root.
    if (::geteuid() == 0) GTEST_SKIP() << "runs as root";
    Scratch scratch;
    const fs::path folder = scratch.path() / "data";
    fs::create_directory(folder);
    // Mode 0500 still lets the folder be entered and listed, so it passes as a folder and only
    // creating a file in it fails.
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const auto got = check_data_folder(folder);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), "the data folder " + folder.string() + " is not writable: Permission denied");
}
