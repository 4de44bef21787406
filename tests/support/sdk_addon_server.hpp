// A catalogue add-on made with the official add-on SDK, run by Node.js on 127.0.0.1 for one
// test: `node <script> <port>` with the SDK on NODE_PATH. Its standard input is a pipe held by
// the test: the server exits when the pipe closes, so it never outlives the test, and the
// destructor also stops it and reaps it.
//
// The SDK's node_modules live outside the sources, in NORTAVINE_ADDON_SDK_DIR (default
// /var/cache/nortavine/addon-sdk), put there by modules/catalogs/tests/addon-server/install.sh.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <expected>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace nortavine::testing_support {

inline std::string addon_sdk_folder() {
    const char* dir = std::getenv("NORTAVINE_ADDON_SDK_DIR");
    return dir != nullptr && *dir != '\0' ? dir : "/var/cache/nortavine/addon-sdk";
}

// NORTAVINE_SKIP_NODE_TESTS=1 skips the tests that need Node.js and the SDK.
inline bool node_tests_skipped() {
    const char* skip = std::getenv("NORTAVINE_SKIP_NODE_TESTS");
    return skip != nullptr && std::string_view(skip) == "1";
}

class SdkAddonServer {
public:
    static std::expected<std::unique_ptr<SdkAddonServer>, std::string> start(std::string script,
                                                                             std::chrono::milliseconds ready_within) {
        const std::string sdk = addon_sdk_folder();
        if (!std::filesystem::exists(std::filesystem::path(sdk) / "node_modules" / "stremio-addon-sdk"))
            return std::unexpected("the add-on SDK is not installed in " + sdk +
                                   ": run modules/catalogs/tests/addon-server/install.sh " + sdk +
                                   " (or set NORTAVINE_SKIP_NODE_TESTS=1 to skip this test)");
        std::string last_failure;
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int port = free_port();
            if (port <= 0) return std::unexpected(std::string("no free port on 127.0.0.1"));
            auto server = std::unique_ptr<SdkAddonServer>(new SdkAddonServer(port));
            if (auto spawned = server->spawn(sdk, script); !spawned) return std::unexpected(spawned.error());
            auto ready = server->wait_ready(ready_within);
            if (ready) return server;
            last_failure = ready.error(); // for example the port was taken meanwhile: try another
        }
        return std::unexpected(last_failure);
    }

    SdkAddonServer(const SdkAddonServer&) = delete;
    SdkAddonServer& operator=(const SdkAddonServer&) = delete;

    ~SdkAddonServer() {
        if (stdin_fd_ >= 0) ::close(stdin_fd_);
        if (!output_.empty()) {
            std::error_code ignored;
            std::filesystem::remove(output_, ignored);
        }
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        for (int i = 0; i < 200; ++i) {
            if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }

    int port() const { return port_; }
    std::string manifest_url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/manifest.json"; }

private:
    explicit SdkAddonServer(int port) : port_(port) {}

    static sockaddr_in loopback(int port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // A port the system hands out on 127.0.0.1 and that is free again right after.
    static int free_port() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        sockaddr_in address = loopback(0);
        socklen_t length = sizeof address;
        int port = -1;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }

    // Whether the server answers a request for its manifest with 200 (a server still starting
    // may accept connections before it serves).
    bool serves_manifest() const {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return false;
        const timeval limit{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address = loopback(port_);
        bool served = false;
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            const std::string_view request = "GET /manifest.json HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
            char status[16] = {};
            if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size()) &&
                ::recv(fd, status, sizeof status - 1, MSG_WAITALL) > 12) {
                const std::string_view line(status);
                served = line.starts_with("HTTP/1.") && line.substr(8, 5) == " 200 ";
            }
        }
        ::close(fd);
        return served;
    }

    bool says_it_listens() const {
        std::ifstream in(output_);
        std::string line;
        while (std::getline(in, line))
            if (line.find("add-on listening") != std::string::npos) return true;
        return false;
    }

    std::expected<void, std::string> spawn(const std::string& sdk, std::string script) {
        int pipe_fds[2];
        if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return std::unexpected(std::string("no pipe for the add-on server"));
        stdin_fd_ = pipe_fds[1];

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], STDIN_FILENO);
        // What it prints goes to a file of its own: "... add-on listening" says the port is its.
        output_ = (std::filesystem::temp_directory_path() /
                   ("nortavine-addon-" + std::to_string(::getpid()) + "-" + std::to_string(port_) + ".out"))
                      .string();
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

        std::vector<std::string> env_strings;
        for (char** e = environ; *e != nullptr; ++e)
            if (!std::string_view(*e).starts_with("NODE_PATH=")) env_strings.emplace_back(*e);
        env_strings.push_back("NODE_PATH=" + sdk + "/node_modules");
        std::vector<char*> env;
        for (auto& text : env_strings) env.push_back(text.data());
        env.push_back(nullptr);

        std::string node = "node";
        std::string port = std::to_string(port_);
        char* argv[] = {node.data(), script.data(), port.data(), nullptr};
        const int rc = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv, env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe_fds[0]);
        if (rc != 0) {
            pid_ = 0;
            return std::unexpected("Node.js (node) could not be started: " + std::string(std::strerror(rc)) +
                                   " (install it with scripts/deps, or set NORTAVINE_SKIP_NODE_TESTS=1)");
        }
        return {};
    }

    std::expected<void, std::string> wait_ready(std::chrono::milliseconds ready_within) {
        const auto deadline = std::chrono::steady_clock::now() + ready_within;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = 0;
                return std::unexpected("the add-on server exited early (wait status " + std::to_string(status) + ")");
            }
            // Another server may hold the port (taken between our look and its start): only
            // ours says it listens.
            if (says_it_listens() && serves_manifest()) return {};
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return std::unexpected(std::string("the add-on server did not answer in time"));
    }

    int port_;
    std::string output_; // the server's standard output
    pid_t pid_ = 0;
    int stdin_fd_ = -1;
};

} // namespace nortavine::testing_support
