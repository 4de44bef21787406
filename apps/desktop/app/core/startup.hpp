// What happens before the toolkit and the module host start: reading the command line, and making
// sure the data folder can hold what the modules save. No Qt in here.
#pragma once

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace nortavine::desktop {

// What the command line asks for.
struct CommandLine {
    enum class Kind : unsigned char {
        Run,        // start the application; every argument goes on to Qt untouched
        Help,       // print the usage to standard output, exit 0
        Version,    // print "Nortavine <version>" to standard output, exit 0
        UsageError, // print `problem` and the usage to standard error, exit 2
    };
    Kind kind = Kind::Run;
    std::string problem; // for UsageError: "unknown option --x"

    friend bool operator==(const CommandLine&, const CommandLine&) = default;
};

// Our own options are -h/--help and -v/--version. Everything else belongs to Qt, which reads its
// options with one dash or two (-platform xcb, --reverse, -qmljsdebugger=...) and ignores what
// it does not know: single-dash words and plain words go on to it unchecked. A two-dash option
// that is neither ours nor one of Qt's is refused, so that a mistyped --verison does not open a
// window. A value that follows one of Qt's options taking a value is that option's value, not an
// option of its own (-title --help is a window title). Any refused option wins over help and
// version; help wins over version. `arguments` excludes the program name.
CommandLine parse_command_line(std::span<const char* const> arguments);

// The text for Help and UsageError, ending with a line break.
std::string usage_text();
// "Nortavine <version>" and a line break.
std::string version_text(std::string_view version);

// Makes the data folder usable, or says why it is not: creates it when missing (each missing
// folder 0700, as the XDG rules ask), then checks that it is a folder (a symbolic link to one
// counts) and that a file can be created in it (a probe file, removed again). An empty path is the
// current folder. The reason names the folder and the system's own text, e.g.
// "the data folder /x/y is not a folder".
std::expected<void, std::string> check_data_folder(const std::filesystem::path& folder);

// Keeps the process to four allocator pools. By default each thread that allocates may get a pool
// of its own, up to eight per core: with the runtime's workers, the picture decoders, the
// renderer's threads and the player's, a long session holds tens of MiB in half-empty pools. Four
// serve them all without contention worth measuring. Called first thing, before any thread.
void limit_allocator_pools() noexcept;

// Writes the one line "Nortavine could not start: <reason>" to standard error; returns 1, the
// exit code of a failed start.
int fail_start(std::string_view reason);

} // namespace nortavine::desktop

namespace nortavine::desktop {

// With NORTAVINE_STARTUP_TRACE set, writes "[start] <stage> at <ms> ms" to standard error: the
// milliseconds since the process started (as the kernel counts it, to the clock tick) and since
// the previous mark. Without it, nothing. For finding where the time before the first frame goes.
void mark_startup(std::string_view stage) noexcept;

} // namespace nortavine::desktop
