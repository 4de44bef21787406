// Tells whether any of a few files was opened since it last looked: inotify records each opening
// as it happens, so a test that wants to show that nothing opened them needs no wait.
#pragma once

#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

namespace nortavine::testing_support {

class OpenedFiles {
public:
    explicit OpenedFiles(const std::vector<std::filesystem::path>& files)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::filesystem::path& file : files)
            EXPECT_GE(::inotify_add_watch(fd_, file.c_str(), IN_OPEN), 0) << file;
    }
    ~OpenedFiles() { ::close(fd_); }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    // Whether one of the files was opened since the last call (or since the watch began).
    bool any() {
        alignas(inotify_event) char buffer[4096];
        bool seen = false;
        while (::read(fd_, buffer, sizeof buffer) > 0) seen = true;
        return seen;
    }

private:
    int fd_;
};

} // namespace nortavine::testing_support
