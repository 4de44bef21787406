// The files of one folder over HTTP on 127.0.0.1, as a video host serves them: GET and HEAD with
// range requests (a ranged GET is answered 206 with those bytes), so that a player can seek in
// them. It counts what it served, so that a test can tell a seek fetched a later part of a file.
//
// Header only (cpp-httplib): the tests and the benchmarks that play the clips include it.
#pragma once

#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

namespace nortavine::testing_support {

class ClipServer {
public:
    // Serves the files of `folder` under /clips/.
    explicit ClipServer(const std::filesystem::path& folder) : server_(std::make_unique<httplib::Server>()) {
        if (!server_->set_mount_point("/clips", folder.string()))
            throw std::runtime_error("the clip folder " + folder.string() + " cannot be served");
        server_->set_logger([this](const httplib::Request& request, const httplib::Response& response) {
            ++requests_;
            if (response.status == 206 && !request.ranges.empty() && request.ranges.front().first > 0) ++later_ranges_;
        });
        port_ = server_->bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("the clip server could not bind");
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ClipServer() {
        server_->stop();
        if (thread_.joinable()) thread_.join();
    }
    ClipServer(const ClipServer&) = delete;
    ClipServer& operator=(const ClipServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>/clips", to which a file's name is appended after a "/".
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/clips"; }
    std::string url(std::string_view file) const { return base() + "/" + std::string(file); }

    // Requests answered so far, and ranged ones answered 206 from past a file's first byte.
    int requests() const { return requests_; }
    int later_ranges() const { return later_ranges_; }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::atomic<int> requests_{0};
    std::atomic<int> later_ranges_{0};
};

} // namespace nortavine::testing_support
