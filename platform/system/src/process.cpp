#include "nortavine/system/process.hpp"

#include <fmt/core.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <system_error>
#include <vector>

extern char** environ;

namespace nortavine {

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting run looks at its stop token.
constexpr std::chrono::milliseconds kStopCheck{50};

class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    void reset() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        fd_ = -1;
    }

private:
    int fd_;
};

std::string reason(int error) { return std::generic_category().message(error); }

// True once the child has ended; it stays unreaped, so its pid (and group id) cannot be reused.
bool has_exited(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

int reap(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

std::string kill_and_reap(pid_t pid, std::string error) {
    ::kill(-pid, SIGKILL);
    reap(pid);
    return error;
}

// Starts the child with standard output on `out_fd`; the child's pid or an errno value.
std::expected<pid_t, int> spawn(std::span<const std::string> argv, int out_fd) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out_fd, STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Whatever another thread opened without O_CLOEXEC stays out of the child too.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);

    pid_t pid = -1;
    const int error = ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return std::unexpected(error);
    }
    return pid;
}

} // namespace

std::expected<ProcessOutput, std::string> run_process(std::span<const std::string> argv, ProcessLimits limits,
                                                      std::stop_token stop) {
    if (argv.empty() || argv[0].empty()) {
        return std::unexpected("could not be started: no program given");
    }
    // Clamped so that "practically never" cannot overflow the clock.
    const auto deadline = Clock::now() + std::min(limits.timeout, std::chrono::milliseconds(std::chrono::days(365)));

    std::array<int, 2> fds{};
    if (::pipe2(fds.data(), O_CLOEXEC) != 0) {
        return std::unexpected("could not be started: " + reason(errno));
    }
    Fd reader(fds[0]);
    Fd writer(fds[1]);
    const auto started = spawn(argv, writer.get());
    writer.reset();
    if (!started) {
        return std::unexpected("could not be started: " + reason(started.error()));
    }
    const pid_t pid = *started;
    // Wakes the wait below as soon as the child ends (pidfds are close-on-exec). Without one
    // (an old kernel) the loop still notices the end within kStopCheck.
    Fd exit_signal(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));

    ProcessOutput result;
    std::array<char, 16 * 1024> buffer{};
    bool exited = false;
    while (true) {
        if (stop.stop_requested()) {
            return std::unexpected(kill_and_reap(pid, "was stopped"));
        }
        if (!exited && has_exited(pid)) {
            exited = true;
            // Anything it left behind in its group goes with it, and so does their hold on the pipe.
            ::kill(-pid, SIGKILL);
        }
        if (exited && reader.get() < 0) {
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            return std::unexpected(kill_and_reap(pid, "took too long"));
        }
        const auto wait = std::min(std::chrono::ceil<std::chrono::milliseconds>(deadline - now), kStopCheck);

        std::array<pollfd, 2> watched{};
        nfds_t count = 0;
        if (reader.get() >= 0) {
            watched[count++] = pollfd{reader.get(), POLLIN, 0};
        }
        if (!exited && exit_signal.get() >= 0) {
            watched[count++] = pollfd{exit_signal.get(), POLLIN, 0};
        }
        if (::poll(watched.data(), count, static_cast<int>(wait.count())) <= 0) {
            continue; // time to look at the stop token and the deadline again, or EINTR
        }
        if (reader.get() < 0 || watched[0].revents == 0) {
            continue;
        }
        const auto got = ::read(reader.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            reader.reset(); // nothing more can be read; treat it as the end
        } else if (got == 0) {
            reader.reset();
        } else {
            result.out.append(buffer.data(), static_cast<std::size_t>(got));
            if (result.out.size() > limits.max_output_bytes) {
                return std::unexpected(kill_and_reap(pid, "gave too much output"));
            }
        }
    }

    const int status = reap(pid);
    if (WIFSIGNALED(status)) {
        return std::unexpected(fmt::format("was killed by signal {}", WTERMSIG(status)));
    }
    result.exit_code = WEXITSTATUS(status);
    return result;
}

} // namespace nortavine
