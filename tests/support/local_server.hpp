// A cpp-httplib server run on 127.0.0.1 on a thread of its own, for tests that talk HTTP to a
// server they start themselves. The server is configured (handlers, thread pool, keep-alive)
// before start(); httplib.h stays out of this header.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace httplib {
class Server;
}

namespace nortavine::testing_support {

class LocalServer {
public:
    LocalServer();
    ~LocalServer(); // stops the server
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    httplib::Server& server() { return *server_; }
    // Binds to a free port on 127.0.0.1 and serves on the thread; throws std::runtime_error
    // with `failure` when it cannot bind. Returns once the accept loop runs, so that stop()
    // always reaches it.
    void start(std::string_view failure = "the test server could not bind");
    // Stops serving and joins the thread: the port is closed afterwards. Does nothing twice.
    void stop();

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path = "") const;

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// "http://127.0.0.1:<port>" for a port where nothing listens.
std::string unreachable_address();

} // namespace nortavine::testing_support
