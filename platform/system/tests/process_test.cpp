/*
 * Runs real programs through run_process and checks the answer it gives: the output and exit code
 * of a child that ended by itself, or an error text for one that could not start, was killed, ran
 * too long, was stopped or wrote too much. Most tests go through the fixture's run helper, which
 * fills in default limits and a stop token that never fires. Tests of promptness pair a child that
 * sleeps for long with a far shorter bound, so a wait for the child's natural end shows up as a
 * failure. TearDown then checks that the test left no child behind.
 */
#include "nortavine/system/process.hpp"

#include "test_support.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace nortavine {
namespace {

using namespace std::chrono_literals;
using test::time_of;

// Every run must reap its child: after each test this process has no child left, dead or alive.
class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folder; the removal below clears what an earlier process with the same id may
        // have left.
        folder_ = std::filesystem::temp_directory_path() /
                  ("nortavine-process-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override {
        // Cleared first, so that the ECHILD checked below can only come from this waitpid. A
        // result of 0 would mean a child still running, and a positive one a child that had ended
        // but was not reaped until now.
        errno = 0;
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "a child was left unreaped";
        std::filesystem::remove_all(folder_);
    }

    static std::expected<ProcessOutput, std::string> run(std::vector<std::string> argv, ProcessLimits limits = {},
                                                         std::stop_token stop = {}) {
        return run_process(argv, limits, std::move(stop));
    }

    // Answers 0 when the file is missing or holds no number, so callers must check for a positive
    // id before they use it.
    pid_t read_pid(const std::string& name) const {
        std::ifstream in(folder_ / name);
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    std::filesystem::path folder_;
};

// Waits (bounded) for a process that is not our child to end.
bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
    // waitpid only works on children, so a grandchild is watched through a pidfd, which becomes
    // readable when the process ends. poll then answers 1 for an ended process and 0 when the
    // limit passes.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) {
        return errno == ESRCH; // already gone
    }
    pollfd watched{fd, POLLIN, 0};
    const bool ended = ::poll(&watched, 1, static_cast<int>(limit.count())) == 1;
    ::close(fd);
    return ended;
}

TEST_F(ProcessTest, AnswersStandardOutputAndExitCode) {
    auto echoed = run({"echo", "hello world"});
    ASSERT_TRUE(echoed) << echoed.error();
    EXPECT_EQ(echoed->out, "hello world\n");
    EXPECT_EQ(echoed->exit_code, 0);

    auto failed = run({"sh", "-c", "echo partial; echo noise >&2; exit 7"});
    ASSERT_TRUE(failed) << failed.error();
    EXPECT_EQ(failed->exit_code, 7);
    EXPECT_EQ(failed->out, "partial\n") << "standard error stays out of the output";

    // Larger than a pipe's buffer, read whole.
    auto large = run({"head", "-c", "300000", "/dev/zero"});
    ASSERT_TRUE(large) << large.error();
    EXPECT_EQ(large->out, std::string(300000, '\0'));
}

TEST_F(ProcessTest, PassesArgumentsLiterallyWithoutAShell) {
    const std::string marker = (folder_ / "touched").string();
    // Each of these would come out differently if a shell or a second round of parsing touched it:
    // split at the space, stripped of quotes, run as a command, expanded to file names, or dropped
    // for being empty.
    const std::vector<std::string> arguments = {
        "two words", "'single' \"double\"", "a; touch " + marker, "$(touch " + marker + ")", "`id`", "*", "", "-n"};
    // printf repeats its format for each argument left, which gives one bracketed line per
    // argument: "two words" prints as [two words] and the empty one as []. The doubled backslash
    // leaves the newline escape for printf to interpret.
    std::vector<std::string> argv = {"printf", "[%s]\\n"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());

    auto printed = run(argv);
    ASSERT_TRUE(printed) << printed.error();
    std::string expected;
    for (const auto& argument : arguments) {
        expected += "[" + argument + "]\n";
    }
    EXPECT_EQ(printed->out, expected);
    EXPECT_FALSE(std::filesystem::exists(marker));
}

TEST_F(ProcessTest, StandardInputIsEmpty) {
    // cat copies its input until the end, so it returns at once only if standard input is empty.
    // The time limit turns an inherited, open input into an error instead of a hang.
    auto read = run({"cat"}, {.timeout = 5s});
    ASSERT_TRUE(read) << read.error();
    EXPECT_EQ(read->out, "");
}

TEST_F(ProcessTest, ReportsAProgramThatCannotStart) {
    // A bare name that is looked up in PATH, an absolute path and an empty name must all fail with
    // the same opening words.
    for (std::string program : {"nortavine-no-such-program", "/nonexistent/program", ""}) {
        auto started = run({program});
        ASSERT_FALSE(started) << program;
        EXPECT_TRUE(started.error().starts_with("could not be started")) << started.error();
    }
    EXPECT_FALSE(run_process({}));
}

TEST_F(ProcessTest, ReportsAChildKilledBySignal) {
    // The shell signals itself, $$ being its own process id. Death by a signal is an error, not an
    // exit code; SIGTERM is number 15.
    auto killed = run({"sh", "-c", "kill -TERM $$"});
    ASSERT_FALSE(killed);
    EXPECT_EQ(killed.error(), "was killed by signal 15");
}

TEST_F(ProcessTest, TimeOutKillsTheWholeGroupPromptly) {
    const std::string pid_file = (folder_ / "background.pid").string();
    struct Case {
        std::vector<std::string> argv;
        const char* what;
    };
    // The second case stores the id of its background sleep so that its end can be checked after
    // the loop. In the third, the output reaches its end at once while the child runs on, so the
    // end of output alone must not count as the end of the run.
    const std::vector<Case> cases = {
        {{"sleep", "30"}, "a plain sleeper"},
        {{"sh", "-c", "sleep 30 & echo $! > " + pid_file + "; sleep 30"}, "a grandchild holding the pipe open"},
        {{"sh", "-c", "exec >&-; sleep 30"}, "a child that closed its output and runs on"},
    };
    for (const auto& c : cases) {
        // A default-constructed expected holds a value, so the check for failure below passes only
        // if run has really put an error here.
        std::expected<ProcessOutput, std::string> outcome;
        const auto took = time_of([&] { outcome = run(c.argv, {.timeout = 300ms}); });
        ASSERT_FALSE(outcome) << c.what;
        EXPECT_EQ(outcome.error(), "took too long") << c.what;
        EXPECT_LT(took, 5s) << c.what;
    }
    // The shell's own death does not end its background sleep, which would run for 30 seconds;
    // finding it gone within 5 shows that the kill reached the whole group.
    const pid_t background = read_pid("background.pid");
    ASSERT_GT(background, 0);
    EXPECT_TRUE(ends_within(background, 5s)) << "the grandchild outlived the time-out";
}

TEST_F(ProcessTest, WhatTheChildLeftBehindDoesNotHoldTheAnswer) {
    std::expected<ProcessOutput, std::string> outcome;
    // The shell exits at once, but the background sleep inherits its standard output and keeps the
    // pipe open for 30 seconds. Waiting for the end of the pipe would run into the 20 second
    // limit, so the answer has to follow the shell's own exit.
    const auto took = time_of([&] { outcome = run({"sh", "-c", "echo done; sleep 30 &"}, {.timeout = 20s}); });
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->out, "done\n");
    EXPECT_LT(took, 5s);
}

TEST_F(ProcessTest, StopTokenEndsARunningChild) {
    const auto fifo = folder_ / "started";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::stop_source stop;
    auto running = std::async(std::launch::async, [&] {
        // exec puts sleep in the shell's place, so the direct child itself is what the stop must
        // end.
        return run({"sh", "-c", "echo up > " + fifo.string() + "; exec sleep 30"}, {.timeout = 60s}, stop.get_token());
    });
    // Opening the FIFO waits for the child to open it: from here on it is certainly running.
    std::ifstream started(fifo);
    std::string line;
    std::getline(started, line);
    ASSERT_EQ(line, "up");

    const auto took = time_of([&] {
        stop.request_stop();
        ASSERT_EQ(running.wait_for(5s), std::future_status::ready);
    });
    auto outcome = running.get();
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), "was stopped");
    EXPECT_LT(took, 5s);

    // A stop requested before the run starts must give the same error as one during it.
    std::stop_source already;
    already.request_stop();
    auto never = run({"sleep", "30"}, {}, already.get_token());
    ASSERT_FALSE(never);
    EXPECT_EQ(never.error(), "was stopped");
}

TEST_F(ProcessTest, OutputIsCapped) {
    // The cap is inclusive: 1000 bytes under a limit of 1000 are still a full answer.
    auto exact = run({"head", "-c", "1000", "/dev/zero"}, {.max_output_bytes = 1000});
    ASSERT_TRUE(exact) << exact.error();
    EXPECT_EQ(exact->out.size(), 1000u);

    std::expected<ProcessOutput, std::string> flood;
    // This output never ends, so the error must come while the child is still writing. The 5
    // second bound lies well below the 20 second time limit, which keeps the two causes apart.
    const auto took = time_of([&] { flood = run({"cat", "/dev/zero"}, {.timeout = 20s, .max_output_bytes = 1000}); });
    ASSERT_FALSE(flood);
    EXPECT_EQ(flood.error(), "gave too much output");
    EXPECT_LT(took, 5s);
}

TEST_F(ProcessTest, NoDescriptorOfOursReachesTheChild) {
    // As if another thread had opened a file without O_CLOEXEC.
    const int stray = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(stray, 0);
    const auto fd = std::to_string(stray);
    // The shell looks at its own open descriptors and prints the numbers that exist; a leaked
    // stray would add its number after the 2. readlink then shows that standard input and standard
    // error are both /dev/null.
    auto listed = run({"sh", "-c", "for fd in 0 1 2 " + fd + "; do test -e /proc/$$/fd/$fd && echo $fd; done; "
                                   "readlink /proc/$$/fd/0 /proc/$$/fd/2"});
    ::close(stray);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(listed->out, "0\n1\n2\n/dev/null\n/dev/null\n");
}

TEST_F(ProcessTest, RunsFromSeveralThreadsAtOnce) {
    std::vector<std::future<std::expected<ProcessOutput, std::string>>> runs;
    for (int i = 0; i < 8; ++i) {
        // i is captured by value because the loop moves on while the tasks run. Each run must get
        // back its own number, with no output mixed in from the seven others.
        runs.push_back(std::async(std::launch::async, [i] {
            return run_process(std::vector<std::string>{"sh", "-c", "sleep 0.1; echo " + std::to_string(i)});
        }));
    }
    for (int i = 0; i < 8; ++i) {
        auto outcome = runs[static_cast<std::size_t>(i)].get();
        ASSERT_TRUE(outcome) << outcome.error();
        EXPECT_EQ(outcome->out, std::to_string(i) + "\n");
    }
}

} // namespace
} // namespace nortavine
