/*
 * Runs a private Xvfb process for a test and prepares two keyboard maps for it through xkbcomp.
 * XServer::start spawns the server, reads its display number from a pipe and puts it into DISPLAY,
 * so tools spawned later inherit it through environ. Keymaps::make needs that server running: it
 * dumps the current map to a file, rewrites the text and saves the result as a second file, and
 * load sends either file back. Failures travel up as text in std::expected.
 */
#include "input/tests/x11/x_server.hpp"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace nortavine::desktop::x11_support {

namespace {

// Folders are tried in PATH order and the first executable match wins. With PATH unset, /usr/bin
// and /bin are searched.
std::optional<std::filesystem::path> find_on_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin:/bin");
    std::string folder;
    while (std::getline(folders, folder, ':')) {
        // An empty entry, as in "/usr/bin::/bin", is skipped here, although a shell would take it
        // as the current folder.
        if (folder.empty()) continue;
        std::filesystem::path candidate = std::filesystem::path(folder) / program;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return std::nullopt;
}

// The pointers lead into the strings of `arguments`, so that vector must stay alive and unchanged
// until the spawn has returned. The closing null pointer marks the end of the list for exec.
std::vector<char*> argv_of(std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    return argv;
}

// A file that cannot be opened gives an empty string, not an error. For the keyboard map this
// surfaces later, as a missing symbols section.
std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

bool on_path(const std::string& program) { return find_on_path(program).has_value(); }

std::expected<int, std::string> run_tool(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::unexpected(std::string("nothing to run"));
    std::vector<std::string> copy = arguments;
    std::vector<char*> argv = argv_of(copy);
    pid_t pid = -1;
    // posix_spawnp returns its error number and does not report through errno, so the message is
    // made from `failed`.
    if (const int failed = ::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ); failed != 0)
        return std::unexpected(arguments[0] + " could not run: " + std::strerror(failed));
    int status = 0;
    // A signal arriving in this process can interrupt the wait. Giving up on EINTR would lose the
    // exit code and leave the child unreaped.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::unexpected(arguments[0] + ": waitpid failed: " + std::strerror(errno));
    }
    if (!WIFEXITED(status)) return std::unexpected(arguments[0] + " ended by a signal");
    // A nonzero exit code is still a value here, not an error, so callers check both the expected
    // and the number in it.
    return WEXITSTATUS(status);
}

std::expected<XServer, std::string> XServer::start(const std::string& screen, const std::filesystem::path& folder) {
    const std::optional<std::filesystem::path> xvfb = find_on_path("Xvfb");
    if (!xvfb) return std::unexpected(std::string("Xvfb is missing: install xvfb (scripts/deps installs it)"));
    const std::filesystem::path log = folder / "xvfb.log";

    int pipe_ends[2];
    if (::pipe2(pipe_ends, O_CLOEXEC) != 0) return std::unexpected(std::string("pipe: ") + std::strerror(errno));
    // -terminate: the server ends at its reset, when its last client has gone, which is this
    // program's Qt application (connected right after the start, kept to the end of the
    // process), however the program ends.
    std::vector<std::string> arguments{xvfb->string(), "-displayfd", "3", "-screen", "0", screen,
                                       "-nolisten", "tcp", "-terminate"};
    std::vector<char*> argv = argv_of(arguments);
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], 3);
    ::posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    // The write end is closed here right after the spawn, whether it worked or not. While this
    // process held it open, the read below could not see the end of file that tells of an exited
    // Xvfb.
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    if (failed != 0) {
        ::close(pipe_ends[0]);
        return std::unexpected("Xvfb could not run: " + std::string(std::strerror(failed)));
    }

    // Xvfb writes its display number once it accepts clients; an end of file means it has exited.
    std::string number;
    // Reads one byte at a time up to the newline, so "99\n" leaves "99". The 60 seconds limit each
    // poll, not the whole wait. A timeout, an error and an end of file all leave the loop, and
    // `number` is then empty if nothing had arrived.
    for (;;) {
        pollfd ready{pipe_ends[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, 60000);
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char c = 0;
        const ssize_t got = ::read(pipe_ends[0], &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || c == '\n') break;
        number.push_back(c);
    }
    ::close(pipe_ends[0]);
    // Reached after a timeout as well as after an early exit. SIGTERM ends a server that still
    // runs, waitpid reaps it in both cases, and the log is read only after that, so it holds the
    // last words of the server.
    if (number.empty()) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
        return std::unexpected("Xvfb did not start: " + read_file(log));
    }
    // A number of "99" becomes ":99". It replaces any DISPLAY inherited from the desktop, which
    // keeps Qt and the tools off the person's own screen.
    std::string display = ":" + number;
    ::setenv("DISPLAY", display.c_str(), 1);
    return XServer(pid, std::move(display));
}

// The source is left with pid -1, so exactly one object ends and reaps the process.
XServer::XServer(XServer&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), display_(std::move(other.display_)) {}

XServer::~XServer() {
    // Besides skipping a moved-from object, this keeps 0 and -1 away from kill, which would signal
    // the whole process group or every process it may reach.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
}

// Works line by line and changes only the symbols section. The key codes section also mentions
// names such as <FK13>, and its lines must pass through untouched.
std::expected<std::string, std::string> keymap_naming_f13_to_f24(const std::string& dumped) {
    std::stringstream in(dumped);
    std::string out;
    std::string line;
    bool in_symbols = false;
    bool named = false;
    while (std::getline(in, line)) {
        if (line.starts_with("xkb_symbols")) in_symbols = true;
        if (in_symbols) {
            bool remote_key = false;
            for (int f = 13; f <= 24 && !remote_key; ++f)
                remote_key = line.find("key <FK" + std::to_string(f) + ">") != std::string::npos;
            if (remote_key) continue;
            // The section's own end, at the start of its line (a key's block ends indented).
            if (line == "};") {
                // The new lines, such as "key <FK13> { [ F13 ] };", go in before the closing "};",
                // which the shared code below then appends.
                for (int f = 13; f <= 24; ++f)
                    out += "    key <FK" + std::to_string(f) + "> { [ F" + std::to_string(f) + " ] };\n";
                in_symbols = false;
                named = true;
            }
        }
        out += line;
        out += '\n';
    }
    // Without a section end no new key was written, so returning `out` would pass off an unnamed
    // map as the named one.
    if (!named) return std::unexpected(std::string("the dumped keyboard map has no symbols section"));
    return out;
}

std::expected<Keymaps, std::string> Keymaps::make(const std::string& display, const std::filesystem::path& folder) {
    const std::filesystem::path stock = folder / "stock.xkb";
    const std::filesystem::path named = folder / "named.xkb";
    // With -xkb and a display as the source, xkbcomp writes the map as text, which the line-based
    // rewriting depends on. The -w 0 silences its warnings.
    auto dumped = run_tool({"xkbcomp", "-w", "0", "-xkb", display, stock.string()});
    if (!dumped) return std::unexpected(dumped.error());
    if (*dumped != 0) return std::unexpected("xkbcomp could not dump the keyboard map of " + display);
    auto renamed = keymap_naming_f13_to_f24(read_file(stock));
    if (!renamed) return std::unexpected(renamed.error());
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load can hand it to xkbcomp.
    std::ofstream(named, std::ios::binary) << *renamed;
    return Keymaps(display, stock, named);
}

// The argument order is the reverse of the dump in make: the file is the source and the display
// the destination, so the map is sent to the server.
std::expected<void, std::string> Keymaps::load(const std::filesystem::path& map) const {
    auto loaded = run_tool({"xkbcomp", "-w", "0", map.string(), display_});
    if (!loaded) return std::unexpected(loaded.error());
    if (*loaded != 0) return std::unexpected("xkbcomp could not load " + map.string());
    return {};
}

} // namespace nortavine::desktop::x11_support
