#include "nortavine/system/desktop_open.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace nortavine {

namespace {

// How long xdg-open is given to hand the target on and exit; it normally exits at once.
constexpr auto kOpenerGrace = std::chrono::seconds(10);

// Openers still handing on when their caller stopped waiting: reaped by a later call.
struct Lingering {
    std::mutex lock;
    std::vector<pid_t> children;
};

Lingering& lingering() {
    static Lingering openers;
    return openers;
}

void reap_lingering() {
    Lingering& openers = lingering();
    std::lock_guard guard(openers.lock);
    std::erase_if(openers.children, [](pid_t pid) {
        int status = 0;
        return waitpid(pid, &status, WNOHANG) != 0;
    });
}

} // namespace

std::expected<void, std::string> open_with_desktop(std::string_view target) {
    if (target.empty() || target.front() == '-' || target.find('\0') != std::string_view::npos)
        return std::unexpected("the address can't be handed to xdg-open");
    reap_lingering();
    posix_spawn_file_actions_t files;
    posix_spawnattr_t attributes;
    if (posix_spawn_file_actions_init(&files) != 0) return std::unexpected("could not prepare xdg-open");
    if (posix_spawnattr_init(&attributes) != 0) {
        posix_spawn_file_actions_destroy(&files);
        return std::unexpected("could not prepare xdg-open");
    }
    // No input, no output into our log, none of our descriptors, a session of its own (so what
    // it starts outlives nothing of ours), and ordinary signal handling.
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&files, 3);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string program = "xdg-open";
    std::string argument(target);
    std::vector<char*> argv{program.data(), argument.data(), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, program.c_str(), &files, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return std::unexpected("xdg-open could not be started: " + std::error_code(spawned, std::generic_category()).message());

    const auto until = std::chrono::steady_clock::now() + kOpenerGrace;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) {
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {};
            if (WIFEXITED(status)) return std::unexpected("xdg-open ended with " + std::to_string(WEXITSTATUS(status)));
            return std::unexpected("xdg-open was stopped by a signal");
        }
        if (ended < 0 && errno != EINTR) return {};
        if (std::chrono::steady_clock::now() >= until) {
            // Still handing on: taken as started.
            Lingering& openers = lingering();
            std::lock_guard guard(openers.lock);
            openers.children.push_back(child);
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

} // namespace nortavine
