/*
 * Reads the command line, checks the data folder, caps the allocator's arenas, traces startup
 * times and reports a failed start, all with the standard and system libraries alone. The
 * functions don't call one another across these jobs and share no state; only the trace keeps
 * values between calls. Parsing and the folder check hand their outcome back as a value and print
 * nothing, so the caller decides what to show. Text reaches stderr only through the trace and the
 * failure report.
 */
#include "app/core/startup.hpp"

#include "nortavine/storage/folders.hpp"

#include <array>
#include <cerrno>
#include <malloc.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nortavine::desktop {

namespace {

struct QtOption {
    std::string_view name; // without the dash
    // True when the next word is the option's value, which the parser must then skip: in "-title
    // --help" the second word is a title, not a request for help.
    bool takes_value;
};

// The options Qt's application object, its window-system plugins and Qt Quick Controls (-style)
// read from the command line.
constexpr std::array<QtOption, 18> kQtOptions{{
    {"platform", true},       {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},          {"qwindowtitle", true},  {"title", true},
    {"qwindowicon", true},    {"icon", true},               {"session", true},       {"display", true},
    {"name", true},           {"reverse", false},           {"testability", false},  {"nograb", false},
    {"dograb", false},        {"style", true},
}};
// The one that carries its value after "=": -qmljsdebugger=port:3768.
constexpr QtOption kQmlDebugger{"qmljsdebugger=", false};

// Takes the word without its dashes. The debugger option matches by prefix because its value is
// attached; the others must match whole. The result points into static data, or is null for a word
// that isn't Qt's.
const QtOption* qt_option(std::string_view word) {
    if (word.starts_with(kQmlDebugger.name)) return &kQmlDebugger;
    for (const auto& option : kQtOptions)
        if (option.name == word) return &option;
    return nullptr;
}

// Copies the text at once, since a later strerror call may overwrite its buffer.
std::string system_text(int error) { return std::strerror(error); }

std::string folder_text(const std::filesystem::path& folder) {
    return "the data folder " + (folder.empty() ? std::string(".") : folder.string());
}

} // namespace

// Help wins over version whatever their order, but an unknown two-dash option ends the parse at
// once and wins over both: "--help --bogus" is a usage error. Words without a dash, and a lone
// "-", are passed over.
CommandLine parse_command_line(std::span<const char* const> arguments) {
    bool help = false;
    bool version = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // A null entry counts as an empty word, which matches nothing below.
        const std::string_view argument = arguments[i] ? arguments[i] : "";
        if (argument == "-h" || argument == "--help") {
            help = true;
        } else if (argument == "-v" || argument == "--version") {
            version = true;
        } else if (argument.starts_with('-') && argument.size() > 1) {
            const bool two_dashes = argument.starts_with("--");
            const QtOption* option = qt_option(argument.substr(two_dashes ? 2 : 1));
            if (option && option->takes_value) ++i;
            // An unknown option with a single dash is let through without an error.
            if (!option && two_dashes) return {CommandLine::Kind::UsageError, "unknown option " + std::string(argument)};
        }
    }
    if (help) return {CommandLine::Kind::Help, {}};
    if (version) return {CommandLine::Kind::Version, {}};
    return {};
}

// The options named here are matched in parse_command_line, so a change to one needs the other.
std::string usage_text() {
    return "Usage: nortavine [--help | --version] [Qt options]\n"
           "\n"
           "Starts Nortavine, the media centre for the sofa and the desk.\n"
           "\n"
           "Options:\n"
           "  -h, --help       show this text and exit\n"
           "  -v, --version    show the version and exit\n"
           "  Qt's own options are passed on to Qt, e.g. -platform xcb, -platform wayland.\n"
           "\n"
           "Environment:\n"
           "  NORTAVINE_DATA_DIR            the data folder (default $XDG_DATA_HOME/Nortavine,\n"
           "                                else ~/.local/share/Nortavine)\n"
           "  NORTAVINE_CREDENTIALS=memory  keep secrets in memory for this session only,\n"
           "                                instead of the system credential store\n"
           "  NORTAVINE_LIBMPV              the libmpv library that plays video\n"
           "  NORTAVINE_LOG_LEVEL           debug, info (default), warning or error\n"
           "  QT_QPA_PLATFORM               Qt's window system (xcb, wayland, offscreen)\n"
           "  The addresses of the outside services (NORTAVINE_TMDB_API, NORTAVINE_UPDATE_URL ...)\n"
           "  can be changed too: the README's \"Environment\" lists every variable.\n";
}

std::string version_text(std::string_view version) { return "Nortavine " + std::string(version) + "\n"; }

// An empty path means the current folder. Success leaves the folder in place, created if it was
// missing, and the trial file removed.
std::expected<void, std::string> check_data_folder(const std::filesystem::path& given) {
    const std::filesystem::path folder = given.empty() ? std::filesystem::path(".") : given;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) {
        const int error = errno;
        // Missing, or a file where a parent folder should be: creating it names the fault.
        if (error != ENOENT && error != ENOTDIR)
            return std::unexpected(folder_text(given) + " could not be read: " + system_text(error));
        if (auto created = create_private_folders(folder); !created)
            return std::unexpected(folder_text(given) + " could not be created: " + created.error().message());
        // Fills `info` for the folder just created; the type check below reads it.
        if (::stat(folder.c_str(), &info) != 0)
            return std::unexpected(folder_text(given) + " could not be read: " + system_text(errno));
    }
    if (!S_ISDIR(info.st_mode)) return std::unexpected(folder_text(given) + " is not a folder");

    // Permission bits alone do not tell (a read-only mount, an access list, root): try it.
    std::string name = (folder / ".nortavine-write-check-XXXXXX").string();
    // mkostemp writes the name it chose over the X's, so `name` must be a mutable string, and
    // unlink then removes that very file.
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return std::unexpected(folder_text(given) + " is not writable: " + system_text(errno));
    ::close(fd);
    ::unlink(name.data());
    return {};
}

// glibc then makes at most four arenas and threads share them, trading some lock contention for
// less memory. Arenas that already exist stay, so this belongs before threads start.
void limit_allocator_pools() noexcept { mallopt(M_ARENA_MAX, 4); }

namespace {

// Milliseconds on the clock the kernel counts process start times on.
double boot_milliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// When this process started on that clock, from /proc/self/stat (its 22nd field, in ticks).
double process_start_milliseconds() {
    std::FILE* file = std::fopen("/proc/self/stat", "r");
    // Each failure here falls back to the present moment, so the trace then counts from its first
    // mark.
    if (!file) return boot_milliseconds();
    char text[1024] = {};
    const std::size_t read = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    text[read] = '\0';
    // The command name may hold spaces and parentheses: the fields count from its last ')'.
    const char* field = std::strrchr(text, ')');
    if (!field) return boot_milliseconds();
    // Field 2 ends at the ')'. Each of the 20 steps moves to the space before the next field, from
    // field 3 to field 22.
    for (int number = 2; number < 22 && field; ++number) field = std::strchr(field + 1, ' ');
    if (!field) return boot_milliseconds();
    const double ticks = std::strtod(field + 1, nullptr);
    // With 100 ticks a second, 4200 ticks become 42000 ms.
    return ticks * 1000.0 / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

} // namespace

// Does nothing unless the variable is set; that is looked up once, at the first call. Marks at 120
// ms and 200 ms after the process began print +120.0 and +80.0, as `previous` begins at the
// process start. It is a plain static, so marks must not run on two threads at once.
void mark_startup(std::string_view stage) noexcept {
    static const bool tracing = std::getenv("NORTAVINE_STARTUP_TRACE") != nullptr;
    if (!tracing) return;
    static const double started = process_start_milliseconds();
    static double previous = started;
    const double now = boot_milliseconds();
    std::fprintf(stderr, "[start] %.*s at %.1f ms (+%.1f)\n", static_cast<int>(stage.size()), stage.data(),
                 now - started, now - previous);
    previous = now;
}

// Builds the whole line first so that it goes out in one write, and returns 1 for use as the exit
// status.
int fail_start(std::string_view reason) {
    std::string line = "Nortavine could not start: ";
    line += reason;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return 1;
}

} // namespace nortavine::desktop
