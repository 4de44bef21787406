#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/runtime.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/log/log.hpp"

#include <curl/curl.h>

#include <asio/co_spawn.hpp>
#include <asio/experimental/awaitable_operators.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_future.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

namespace nortavine {
namespace {

using namespace std::chrono_literals;

// ---------------------------------------------------------------------------------------
// Test peers

// A cpp-httplib server on 127.0.0.1 with an ephemeral port.
class WebServer {
public:
    httplib::Server server;

    void start() {
        server.set_logger([this](const httplib::Request&, const httplib::Response&) { ++requests; });
        port = server.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~WebServer() {
        server.stop();
        if (thread_.joinable()) thread_.join();
    }
    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port) + std::string(path); }

    int port = 0;
    std::atomic<int> requests{0};

private:
    std::thread thread_;
};

int listening_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 16) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

// A port nothing listens on.
int closed_port() {
    int port = 0;
    const int fd = listening_socket(port);
    ::close(fd);
    return port;
}

// A bare TCP server whose replies a test writes byte by byte. Without a script it accepts
// connections in the kernel but never reads or answers.
class RawServer {
public:
    // Gets the connection, the request head, and the flag that says the test is over.
    using Script = std::function<void(int fd, const std::string& head, const std::atomic<bool>& stop)>;

    explicit RawServer(Script script = {}) {
        listener_ = listening_socket(port);
        if (script) thread_ = std::thread([this, script = std::move(script)] { serve(script); });
    }
    ~RawServer() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        ::close(listener_);
    }
    std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port) + std::string(path); }

    std::string head() {
        std::lock_guard lock(mutex_);
        return head_;
    }

    // Writes all of `text`; false once the peer is gone.
    static bool write_all(int fd, std::string_view text) {
        while (!text.empty()) {
            const ssize_t written = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
            if (written <= 0) return false;
            text.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // Holds the connection until the peer closes it or the test ends.
    static void hold(int fd, const std::atomic<bool>& stop) {
        char buffer[256];
        while (!stop) {
            pollfd entry{fd, POLLIN, 0};
            if (::poll(&entry, 1, 20) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
        }
    }

    int port = 0;

private:
    void serve(const Script& script) {
        while (!stop_) {
            pollfd entry{listener_, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0) continue;
            const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) continue;
            std::string request;
            char buffer[4096];
            while (!stop_ && request.find("\r\n\r\n") == std::string::npos) {
                pollfd client{fd, POLLIN, 0};
                if (::poll(&client, 1, 20) <= 0) continue;
                const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                request.append(buffer, static_cast<std::size_t>(got));
            }
            {
                std::lock_guard lock(mutex_);
                head_ = request;
            }
            if (!stop_) script(fd, request, stop_);
            ::close(fd);
        }
    }

    int listener_ = -1;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string head_;
    std::thread thread_;
};

// ---------------------------------------------------------------------------------------
// Fixture

struct Title {
    std::string id;
    int year = 0;
};

void from_json(const nlohmann::json& json, Title& title) {
    json.at("id").get_to(title.id);
    json.at("year").get_to(title.year);
}

HttpClientOptions quick_options() {
    HttpClientOptions options;
    options.connect_timeout = 2s;
    options.total_timeout = 5s;
    options.download_connect_timeout = 2s;
    options.download_stall_time = 1s; // room for a loaded machine, well under the tests' bounds
    return options;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::filesystem::path& path, std::string_view text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> folder_entries(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

// No part of the request address, nor the secret in its query, ends up in an error text.
void expect_no_address(const std::string& text, int port) {
    for (const std::string& piece : {std::string("127.0.0.1"), std::to_string(port), std::string("token"),
                                     std::string("secret"), std::string("/doc")})
        EXPECT_EQ(text.find(piece), std::string::npos) << "'" << piece << "' in: " << text;
}

// Answers with what reached it: the method, the body and the headers a redirect may or may not
// carry along.
void add_seen_route(httplib::Server& server) {
    auto seen = [](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json reply{{"method", req.method}, {"body", req.body}};
        for (const char* name : {"X-Api-Key", "trakt-api-key", "Authorization", "Accept", "Content-Type"})
            reply[name] = req.has_header(name) ? nlohmann::json(req.get_header_value(name)) : nlohmann::json();
        res.set_content(reply.dump(), "application/json");
    };
    server.Get("/seen/doc", seen);
    server.Post("/seen/doc", seen);
    server.Put("/seen/doc", seen);
}

// Lets each caller through once `count` callers have arrived, or after five seconds.
class Gate {
public:
    explicit Gate(int count) : count_(count) {}
    bool pass() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        changed_.notify_all();
        return changed_.wait_for(lock, 5s, [this] { return arrived_ >= count_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int count_;
    int arrived_ = 0;
};

// A one-shot event another thread can fire any number of times.
class Event {
public:
    void fire() {
        if (!fired_.exchange(true)) promise_.set_value();
    }
    bool wait(std::chrono::milliseconds limit) { return future_.wait_for(limit) == std::future_status::ready; }

private:
    std::atomic<bool> fired_{false};
    std::promise<void> promise_;
    std::future<void> future_ = promise_.get_future();
};

const std::string kFileBody = [] {
    std::string body;
    for (int i = 0; body.size() < 200'000; ++i) body += std::to_string(i) + ",";
    return body;
}();

class NetworkTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = Runtime::start(RuntimeOptions{2, 1});
        ASSERT_TRUE(started) << started.error();
        runtime = std::move(*started);
        auto built = HttpClient::create(quick_options());
        ASSERT_TRUE(built) << fmt_network_error(built.error());
        client = std::move(*built);

        auto& s = web.server;
        for (int code : {404, 500, 429})
            s.Get("/status/" + std::to_string(code) + "/doc", [code](const httplib::Request&, httplib::Response& res) {
                res.status = code;
                res.set_content("{\"error\":\"nope\"}", "application/json");
            });
        s.Get("/html/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<html><body>Welcome to 127.0.0.1 /doc?token=secret</body></html>", "text/html");
        });
        s.Get("/title/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":"tt0133093","year":1999,"extra":[1,2]})", "application/json");
        });
        s.Get("/wrong-shape/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"id":5,"year":1999})", "application/json");
        });
        s.Get("/deep/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(100'000, '[') + std::string(100'000, ']'), "application/json");
        });
        s.Get("/moved/doc", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/title/doc"); });
        s.Get("/port/doc", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(nlohmann::json{{"port", req.remote_port}}.dump(), "application/json");
        });
        s.Post("/echo/doc", [](const httplib::Request& req, httplib::Response& res) {
            nlohmann::json reply{{"content_type", req.get_header_value("Content-Type")},
                                 {"body", nlohmann::json::parse(req.body)}};
            res.set_content(reply.dump(), "application/json");
        });
        s.Get("/file/doc", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(kFileBody, "application/octet-stream");
        });
        // Redirects with the given status to ?to=..., with a body of its own.
        auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            res.set_redirect(req.get_param_value("to"), std::stoi(req.matches[1]));
            res.set_content("the redirect's own body", "text/plain");
        };
        s.Get(R"(/redirect/(\d+)/doc)", redirect);
        s.Post(R"(/redirect/(\d+)/doc)", redirect);
        s.Put(R"(/redirect/(\d+)/doc)", redirect);
        add_seen_route(s);
        // /hop/N redirects N times before it answers; /slow-hop/N takes 150 ms for each step.
        for (const bool slow : {false, true}) {
            s.Get(slow ? R"(/slow-hop/(\d+))" : R"(/hop/(\d+))", [slow](const httplib::Request& req, httplib::Response& res) {
                if (slow) std::this_thread::sleep_for(150ms);
                const int left = std::stoi(req.matches[1]);
                if (left == 0) res.set_content("arrived", "text/plain");
                else res.set_redirect((slow ? "/slow-hop/" : "/hop/") + std::to_string(left - 1), 302);
            });
        }
        s.Get("/loop/doc", [this](const httplib::Request&, httplib::Response& res) {
            ++loops;
            res.set_redirect("/loop/doc", 302);
        });
        // Two downloads that are served only once both have asked, each holding its last chunk
        // until the other has come that far.
        s.Get(R"(/gated/(\w+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (!arrivals.pass()) {
                res.status = 503;
                return;
            }
            const std::string body = req.matches[1] == "a" ? kBodyA : kBodyB;
            res.set_content_provider(body.size(), "application/octet-stream",
                                     [this, body](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         const std::size_t length = std::min<std::size_t>(16 * 1024, body.size() - offset);
                                         if (offset + length == body.size()) last_chunks.pass();
                                         if (!sink.write(body.data() + offset, length)) return false;
                                         if (offset == 0) first_chunks.pass();
                                         return true;
                                     });
        });
        // 64 MiB without a declared length, counted as the server hands it out.
        s.Get("/endless/doc", [this](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
                static const std::string chunk(64 * 1024, 'x');
                if (served >= std::size_t{64} * 1024 * 1024) {
                    sink.done();
                    return true;
                }
                if (!sink.write(chunk.data(), chunk.size())) return false;
                served += chunk.size();
                return true;
            });
        });
        web.start();
        add_seen_route(other.server);
        other.start();

        folder = std::filesystem::temp_directory_path() /
                 ("nortavine-network-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }

    void TearDown() override {
        if (client) client->shutdown();
        if (runtime) runtime->shutdown();
        std::filesystem::remove_all(folder);
    }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(runtime->handle(), std::move(task));
    }

    std::unique_ptr<Runtime> runtime;
    std::shared_ptr<HttpClient> client;
    // What the servers' handlers use is declared before the servers, which stop first.
    std::atomic<int> loops{0};
    Gate arrivals{2};
    Gate first_chunks{2};
    Gate last_chunks{2};
    const std::string kBodyA = std::string(300'000, 'a');
    const std::string kBodyB = std::string(300'000, 'b');
    WebServer web;
    WebServer other; // another origin: the same address on another port
    std::atomic<std::size_t> served{0};
    std::filesystem::path folder;
};

// ---------------------------------------------------------------------------------------
// Errors

TEST(NetworkErrorTest, TextsAndServiceErrors) {
    struct Case {
        NetworkError error;
        std::string text;
        bool transient;
        ServiceErrorKind kind;
    };
    const Case cases[] = {
        {NetworkError::connect("Couldn't connect to server"), "could not connect: Couldn't connect to server", true,
         ServiceErrorKind::Unavailable},
        {NetworkError::timeout(), "the server took too long to respond", true, ServiceErrorKind::TimedOut},
        {NetworkError::status(404), "the server answered with error 404", false, ServiceErrorKind::NotFound},
        {NetworkError::status(503), "the server answered with error 503", true, ServiceErrorKind::Unavailable},
        {NetworkError::unexpected("bad"), "unexpected response: bad", false, ServiceErrorKind::Invalid},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fmt_network_error(c.error), c.text);
        EXPECT_EQ(service_error_from_network(c.error), (ServiceError{c.text, c.transient, c.kind}));
    }
}

TEST(NetworkErrorTest, LibraryFailuresMap) {
    EXPECT_EQ(network_error_from_http(HttpFailure::transfer(CURLE_OPERATION_TIMEDOUT)), NetworkError::timeout());
    EXPECT_EQ(network_error_from_http(HttpFailure::transfer(CURLE_COULDNT_CONNECT)),
              NetworkError::connect(curl_easy_strerror(CURLE_COULDNT_CONNECT)));
    EXPECT_EQ(network_error_from_http(HttpFailure::transfer(CURLE_TOO_MANY_REDIRECTS)).is_connect(), true);
    EXPECT_TRUE(network_error_from_http(HttpFailure::transfer(CURLE_BAD_CONTENT_ENCODING)).is_unexpected());
    // Within an answer's head, libcurl's refusals of what the server sent are that answer's fault;
    // anywhere else the same codes are the connection's.
    const NetworkError too_large = NetworkError::unexpected(std::string(kReplyHeadTooLargeText));
    const NetworkError not_http = NetworkError::unexpected(std::string(kReplyNotHttpText));
    struct Case {
        int code;
        bool in_head;
        NetworkError expected;
    };
    const Case cases[] = {
        {CURLE_OUT_OF_MEMORY, true, too_large},
        {100, true, too_large}, // CURLE_TOO_LARGE of later libcurl versions
        {CURLE_UNSUPPORTED_PROTOCOL, true, not_http},
        {CURLE_WEIRD_SERVER_REPLY, true, not_http},
        {CURLE_OUT_OF_MEMORY, false, NetworkError::connect(curl_easy_strerror(CURLE_OUT_OF_MEMORY))},
        {CURLE_UNSUPPORTED_PROTOCOL, false, NetworkError::connect(curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL))},
        {CURLE_RECV_ERROR, true, NetworkError::connect(curl_easy_strerror(CURLE_RECV_ERROR))},
        {CURLE_OPERATION_TIMEDOUT, true, NetworkError::timeout()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(network_error_from_http(HttpFailure::transfer(c.code, c.in_head)), c.expected) << c.code << " " << c.in_head;
    EXPECT_EQ(network_error_from_http(HttpFailure::error_status(418)), NetworkError::status(418));
    EXPECT_EQ(network_error_from_http(HttpFailure::decode("x")), NetworkError::unexpected("x"));
}

TEST(DownloadPathTest, TemporaryNameBelongsToItsDestinationAndItsDownload) {
    EXPECT_EQ(download_temporary_path("/d/a.mkv", "0f1e"), std::filesystem::path("/d/a.mkv.0f1e.part"));
    EXPECT_NE(download_temporary_path("/d/a.mkv", "0f1e"), download_temporary_path("/d/a.mp4", "0f1e"));
    EXPECT_NE(download_temporary_path("/d/a.mkv", "0f1e"), download_temporary_path("/d/a.mkv", "0f1f"));
    EXPECT_EQ(download_temporary_path("/d/x.part", "ab"), std::filesystem::path("/d/x.part.ab.part"));
    EXPECT_EQ(download_temporary_path("setup", "ab"), std::filesystem::path("setup.ab.part"));
}

TEST(RedirectRuleTest, TargetsAreReadAgainstTheSourceAndJudgedByOrigin) {
    struct Case {
        std::string from;
        std::string location;
        std::string url; // empty: refused
        bool same_origin = false;
    };
    const Case cases[] = {
        // Relative locations stay with the source.
        {"http://127.0.0.1:8080/a/b?q=1", "/c", "http://127.0.0.1:8080/c", true},
        {"http://127.0.0.1:8080/a/b", "c?x=1", "http://127.0.0.1:8080/a/c?x=1", true},
        {"http://127.0.0.1:8080/a/b", "?only", "http://127.0.0.1:8080/a/b?only", true},
        {"http://example.com/a", "/b c", "http://example.com/b%20c", true},
        // Case of scheme and host, and the scheme's own port written or not.
        {"http://Example.COM/a", "HTTP://example.com:80/b", "http://example.com:80/b", true},
        {"https://example.com/a", "https://EXAMPLE.com:443/b", "https://EXAMPLE.com:443/b", true},
        {"http://example.com:80/a", "http://example.com/b", "http://example.com/b", true},
        // Another port, host or scheme is another origin.
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/a", "http://127.0.0.1:8081/a", false},
        {"https://example.com/a", "https://example.com:8443/b", "https://example.com:8443/b", false},
        {"http://example.com/a", "http://example.com:443/b", "http://example.com:443/b", false},
        {"http://example.com/a", "https://example.com/b", "https://example.com/b", false},
        {"http://localhost:8080/a", "http://127.0.0.1:8080/a", "http://127.0.0.1:8080/a", false},
        {"https://example.com/a", "//other.example/b", "https://other.example/b", false},
        {"http://example.com/a", "http://example.com.evil.example/b", "http://example.com.evil.example/b", false},
        // User names and passwords are no part of the origin; a host after '@' is the host.
        {"http://user:pw@example.com/a", "/b", "http://user:pw@example.com/b", true},
        {"http://user:pw@example.com/a", "//other.example/b", "http://other.example/b", false},
        {"http://example.com/a", "http://user:pw@example.com/b", "http://user:pw@example.com/b", true},
        {"http://example.com/a", "http://example.com@evil.example/b", "http://example.com@evil.example/b", false},
        // Literal addresses as the library writes them.
        {"http://[::1]:8080/a", "http://[0:0:0:0:0:0:0:1]:8080/b", "http://[::1]:8080/b", true},
        {"http://[::1]:8080/a", "http://[::2]:8080/b", "http://[::2]:8080/b", false},
        {"http://[::1]:8080/a", "http://127.0.0.1:8080/b", "http://127.0.0.1:8080/b", false},
        {"http://[fe80::1%25eth0]/a", "http://[fe80::1%25eth1]/b", "http://[fe80::1%25eth1]/b", false},
        {"http://127.0.0.1/a", "http://127.1/b", "http://127.0.0.1/b", true},
        // Refused: a downgrade from https, other schemes, and what cannot be read.
        {"https://example.com/a", "http://example.com/b", ""},
        {"https://example.com/a", "http://other.example/b", ""},
        {"https://example.com/a", "HTTP://example.com:443/b", ""},
        {"http://example.com/a", "ftp://example.com/b", ""},
        {"http://example.com/a", "file:///etc/passwd", ""},
        {"http://example.com/a", "javascript:alert(1)", ""},
        {"http://example.com/a", "", ""},
        {"http://example.com/a", "http://example.com:99999/b", ""},
        {"http://example.com/a", "http://exa\\mple.com/b", ""},
        {"not an address", "/b", ""},
    };
    for (const auto& c : cases) {
        const auto target = resolve_redirect(c.from, c.location);
        if (c.url.empty()) {
            ASSERT_FALSE(target) << c.from << " -> " << c.location << " gave " << target->url;
            EXPECT_TRUE(target.error().is_connect());
            const auto text = fmt_network_error(target.error());
            for (const std::string& piece : {std::string("example"), std::string("etc"), std::string("alert")})
                EXPECT_EQ(text.find(piece), std::string::npos) << text;
        } else {
            ASSERT_TRUE(target) << c.from << " -> " << c.location << ": " << fmt_network_error(target.error());
            EXPECT_EQ(target->url, c.url) << c.from << " -> " << c.location;
            EXPECT_EQ(target->same_origin, c.same_origin) << c.from << " -> " << c.location;
        }
    }
    const auto downgrade = resolve_redirect("https://example.com/a", "http://example.com/b");
    ASSERT_FALSE(downgrade);
    EXPECT_EQ(fmt_network_error(downgrade.error()),
              "could not connect: the server redirected a secure request to an insecure address");
}

TEST(RedirectRuleTest, APublicSourceMayNotLeadToThisMachineOrTheLocalNetwork) {
    struct Case {
        std::string from;
        std::string location;
        std::string reached_at;
        bool followed;
        bool public_only = false;
    };
    const Case cases[] = {
        // From a public source, every written form of a local target is refused.
        {"http://example.com/a", "http://127.0.0.1/b", "", false},
        {"http://example.com/a", "//127.0.0.1:8080/b", "", false},
        {"http://example.com/a", "http://localhost:8080/b", "", false},
        {"http://example.com/a", "http://LOCALHOST./b", "", false},
        {"http://example.com/a", "http://admin.localhost/b", "", false},
        {"http://example.com/a", "http://[::1]/b", "", false},
        {"http://example.com/a", "http://[::ffff:127.0.0.1]/b", "", false},
        {"http://example.com/a", "http://[::ffff:7f00:1]/b", "", false},
        {"http://example.com/a", "http://2130706433/b", "", false},
        {"http://example.com/a", "http://0x7f000001/b", "", false},
        {"http://example.com/a", "http://%31%32%37.0.0.1/b", "", false},
        {"http://example.com/a", "http://0177.0.0.1/b", "", false},
        {"http://example.com/a", "http://127.1/b", "", false},
        {"http://example.com/a", "http://0.0.0.0/b", "", false},
        {"http://example.com/a", "http://10.1.2.3/b", "", false},
        {"http://example.com/a", "http://172.16.0.1/b", "", false},
        {"http://example.com/a", "http://192.168.1.1/b", "", false},
        {"http://example.com/a", "http://169.254.169.254/latest/meta-data", "", false},
        {"http://example.com/a", "http://[fe80::1%25eth0]/b", "", false},
        {"http://example.com/a", "http://[fd00::1]/b", "", false},
        {"https://example.com/a", "https://10.0.0.1/b", "", false},
        {"http://93.184.216.34/a", "http://127.0.0.1/b", "", false},
        {"http://example.com/a", "http://127.0.0.1/b", "93.184.216.34", false},
        // ... and public targets are followed, to be reached at a public address only.
        {"http://example.com/a", "http://other.example/b", "", true, true},
        {"http://example.com/a", "/b", "93.184.216.34", true, true},
        {"http://example.com/a", "http://172.32.0.1/b", "", true, true},
        {"http://example.com/a", "http://[2001:db8::1]/b", "", true, true},
        {"http://example.com/a", "http://localhost.example.com/b", "", true, true},
        // A local source may stay local, or leave.
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/b", "", true, false},
        {"http://127.0.0.1:8080/a", "http://192.168.1.5/b", "", true, false},
        {"http://localhost:8080/a", "http://[::1]:8080/b", "", true, false},
        {"http://192.168.1.5:32400/a", "http://example.com/b", "", true, false},
        // A source named by a host name is judged by the address it answered from.
        {"http://nas.example:8096/a", "http://192.168.1.6/b", "192.168.1.5", true, false},
        {"http://nas.example:8096/a", "http://10.0.0.2/b", "::ffff:10.0.0.1", true, false},
        {"http://nas.example:8096/a", "http://other.example/b", "fe80::2", true, false},
    };
    for (const auto& c : cases) {
        const auto target = resolve_redirect(c.from, c.location, c.reached_at);
        const std::string name = c.from + " (" + c.reached_at + ") -> " + c.location;
        if (!c.followed) {
            ASSERT_FALSE(target) << name << " gave " << target->url;
            EXPECT_EQ(fmt_network_error(target.error()),
                      "could not connect: the server redirected to an address on this machine or the local network")
                << name;
        } else {
            ASSERT_TRUE(target) << name << ": " << fmt_network_error(target.error());
            EXPECT_EQ(target->public_only, c.public_only) << name;
        }
    }
}

// Nobody calls shutdown_shared_http_client here: the process still ends, its thread joined
// by the shared slot's destructor. A plain io_context also keeps running until the
// request's answer is in.
TEST(SharedClientExitTest, ProcessEndsCleanlyWithoutAnExplicitShutdown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            asio::io_context context;
            if (!shared_http_client()) std::_Exit(2);
            auto answer = asio::co_spawn(
                context, fetch_response("http://127.0.0.1:" + std::to_string(closed_port()) + "/"), asio::use_future);
            context.run();
            std::exit(answer.get().has_value() ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------
// Replies

TEST_F(NetworkTest, ErrorStatusesBecomeServiceErrors) {
    struct Case {
        int code;
        bool transient;
        ServiceErrorKind kind;
    };
    for (const Case c : {Case{404, false, ServiceErrorKind::NotFound}, Case{500, true, ServiceErrorKind::Unavailable},
                         Case{429, true, ServiceErrorKind::Unavailable}}) {
        const auto path = "/status/" + std::to_string(c.code) + "/doc?token=secret";
        auto reply = run(client->fetch_json<Title>(web.url(path)));
        ASSERT_FALSE(reply);
        EXPECT_EQ(reply.error(), NetworkError::status(static_cast<std::uint16_t>(c.code)));
        const auto service = service_error_from_network(reply.error());
        EXPECT_EQ(service.message, "the server answered with error " + std::to_string(c.code));
        EXPECT_EQ(service.transient, c.transient);
        EXPECT_EQ(service.kind, c.kind);

        auto response = run(client->fetch_response(web.url(path)));
        ASSERT_FALSE(response);
        EXPECT_EQ(response.error(), NetworkError::status(static_cast<std::uint16_t>(c.code)));
    }
    // A general request sees the status as an answer, with its body.
    auto any = run(client->send(HttpRequest(web.url("/status/404/doc"))));
    ASSERT_TRUE(any) << fmt_network_error(any.error());
    EXPECT_EQ(any->status, 404);
    EXPECT_EQ(any->body, "{\"error\":\"nope\"}");
}

TEST_F(NetworkTest, JsonDecodesIntoRecordsAndRejectsOtherShapes) {
    auto title = run(client->fetch_json<Title>(web.url("/title/doc")));
    ASSERT_TRUE(title) << fmt_network_error(title.error());
    EXPECT_EQ(title->id, "tt0133093");
    EXPECT_EQ(title->year, 1999);

    auto redirected = run(client->fetch_json<Title>(web.url("/moved/doc")));
    ASSERT_TRUE(redirected) << fmt_network_error(redirected.error());
    EXPECT_EQ(redirected->id, "tt0133093");

    auto wrong = run(client->fetch_json<Title>(web.url("/wrong-shape/doc?token=secret")));
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().is_unexpected());
    EXPECT_NE(fmt_network_error(wrong.error()).find("type must be string"), std::string::npos);
    EXPECT_EQ(service_error_from_network(wrong.error()).kind, ServiceErrorKind::Invalid);

    auto deep = run(client->fetch_json_value(web.url("/deep/doc")));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error(), NetworkError::unexpected("the reply is nested too deeply"));
}

TEST_F(NetworkTest, HtmlWhereJsonWasExpectedIsInvalid) {
    auto reply = run(client->fetch_json<Title>(web.url("/html/doc?token=secret")));
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().is_unexpected());
    const auto service = service_error_from_network(reply.error());
    EXPECT_FALSE(service.transient);
    EXPECT_EQ(service.kind, ServiceErrorKind::Invalid);
    EXPECT_TRUE(service.message.starts_with("unexpected response: ")) << service.message;
    expect_no_address(service.message, web.port);
}

TEST_F(NetworkTest, PostSendsJsonWithItsContentType) {
    auto echoed = run(client->post_json_with_headers<nlohmann::json>(web.url("/echo/doc"), {{"X-Test", "1"}},
                                                                      nlohmann::json{{"name", "Ann"}}));
    ASSERT_TRUE(echoed) << fmt_network_error(echoed.error());
    EXPECT_EQ((*echoed)["content_type"], "application/json");
    EXPECT_EQ((*echoed)["body"], (nlohmann::json{{"name", "Ann"}}));

    auto response = run(client->post_json(web.url("/echo/doc"), nlohmann::json::array({1, 2})));
    ASSERT_TRUE(response) << fmt_network_error(response.error());
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->header("content-type"), "application/json");
}

TEST_F(NetworkTest, HeadersGoOutInOrderWithTheUserAgent) {
    RawServer raw([](int fd, const std::string&, const std::atomic<bool>&) {
        RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                                 "Connection: close\r\n\r\n{}");
    });
    auto reply = run(client->fetch_json<nlohmann::json>(
        raw.url("/doc"), {{"X-Second", "b"}, {"X-First", "a"}, {"Authorization", "Bearer t"}}));
    ASSERT_TRUE(reply) << fmt_network_error(reply.error());
    const std::string head = raw.head();
    EXPECT_NE(head.find("\r\nUser-Agent: Nortavine/0.1.6\r\n"), std::string::npos) << head;
    const auto second = head.find("\r\nX-Second: b\r\n");
    const auto first = head.find("\r\nX-First: a\r\n");
    const auto authorization = head.find("\r\nAuthorization: Bearer t\r\n");
    ASSERT_NE(second, std::string::npos) << head;
    ASSERT_NE(first, std::string::npos) << head;
    ASSERT_NE(authorization, std::string::npos) << head;
    EXPECT_LT(second, first);
    EXPECT_LT(first, authorization);
}

TEST_F(NetworkTest, SequentialRequestsShareOneConnection) {
    auto first = run(client->fetch_json_value(web.url("/port/doc")));
    auto second = run(client->fetch_json_value(web.url("/port/doc")));
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)["port"], (*second)["port"]);
}

TEST_F(NetworkTest, SharedClientIsBuiltOnceAndReusesConnections) {
    auto one = shared_http_client();
    auto two = shared_http_client();
    ASSERT_TRUE(one && two);
    EXPECT_EQ(one->get(), two->get());
    EXPECT_EQ((*one)->options().user_agent, "Nortavine/0.1.6");
    EXPECT_EQ((*one)->options().connect_timeout, 10s);
    EXPECT_EQ((*one)->options().total_timeout, 25s);

    auto first = run(network_get_json<nlohmann::json>(web.url("/port/doc")));
    auto second = run(fetch_json_with_headers<nlohmann::json>(web.url("/port/doc"), {}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ((*first)["port"], (*second)["port"]);
    auto missing = run(network_get(web.url("/status/404/doc")));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), NetworkError::status(404));

    shutdown_shared_http_client();
    auto after = run(fetch_bytes(web.url("/file/doc")));
    ASSERT_FALSE(after);
    EXPECT_EQ(after.error(), NetworkError::connect("the HTTP client has shut down"));
}

TEST_F(NetworkTest, LongReplyFailsAsSoonAsItPassesTheCap) {
    HttpRequest request(web.url("/endless/doc"));
    request.max_reply_bytes = 1024 * 1024;
    auto reply = run(client->send(std::move(request)));
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), NetworkError::unexpected("the reply is too large"));
    // The server was stopped long before it could hand out its 64 MiB.
    EXPECT_LT(served.load(), std::size_t{16} * 1024 * 1024);

    auto bytes = run(client->fetch_bytes(web.url("/file/doc")));
    ASSERT_TRUE(bytes) << fmt_network_error(bytes.error());
    EXPECT_EQ(*bytes, kFileBody);
}

TEST_F(NetworkTest, ALongReplyIsCutAtTheCapWhenTheRequestAsks) {
    // Without a declared length: read up to the cap, then the rest is left unread.
    HttpRequest endless(web.url("/endless/doc"));
    endless.max_reply_bytes = 1024 * 1024;
    endless.cut_long_reply = true;
    auto reply = run(client->send(std::move(endless)));
    ASSERT_TRUE(reply) << fmt_network_error(reply.error());
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(reply->body, std::string(1024 * 1024, 'x'));
    EXPECT_LT(served.load(), std::size_t{16} * 1024 * 1024);

    // A declared length over the cap: what fits of the first chunk.
    HttpRequest declared(web.url("/deep/doc"));
    declared.max_reply_bytes = 1000;
    declared.cut_long_reply = true;
    auto cut = run(client->send(std::move(declared)));
    ASSERT_TRUE(cut) << fmt_network_error(cut.error());
    EXPECT_EQ(cut->status, 200);
    EXPECT_EQ(cut->body, std::string(1000, '['));

    // An error's status comes back as it is, with what was read of its body.
    HttpRequest missing(web.url("/status/404/doc"));
    missing.max_reply_bytes = 4;
    missing.cut_long_reply = true;
    auto refused = run(client->send(std::move(missing)));
    ASSERT_TRUE(refused) << fmt_network_error(refused.error());
    EXPECT_EQ(refused->status, 404);
    EXPECT_EQ(refused->body, "{\"er");
}

// ---------------------------------------------------------------------------------------
// Redirects

// `text` as one value of a query.
std::string query_value(std::string_view text) {
    std::string encoded;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/')
            encoded += c;
        else
            encoded += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    }
    return encoded;
}

// What reached the target of a redirect.
nlohmann::json seen_by_target(const std::expected<HttpResponse, NetworkError>& reply) {
    if (!reply) return {{"failure", fmt_network_error(reply.error())}};
    if (reply->status != 200) return {{"status", reply->status}};
    return nlohmann::json::parse(reply->body);
}

TEST_F(NetworkTest, RedirectsRewriteTheMethodAndKeepKeysAndBodiesOnlyWithinTheOrigin) {
    struct Case {
        int status;
        std::string method;
        bool same_origin;
        std::string arrives_as; // empty: refused, and nothing reaches the target
        bool body_kept;
    };
    const Case cases[] = {
        {302, "GET", true, "GET", false},   {302, "GET", false, "GET", false},
        {301, "POST", false, "GET", false}, {302, "POST", true, "GET", false},
        {303, "POST", false, "GET", false}, {303, "PUT", true, "GET", false},
        {307, "POST", true, "POST", true},  {308, "PUT", true, "PUT", true},
        {307, "GET", false, "GET", false},  {308, "GET", false, "GET", false},
        // A body goes to the origin it was meant for only: a sign-in's password never reaches
        // another one.
        {307, "POST", false, "", false},    {308, "PUT", false, "", false},
        {302, "PUT", false, "", false}, // only a POST becomes a GET on 301 and 302
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.status) + " " + c.method + " to " +
                                 (c.same_origin ? "the same origin" : "another origin");
        const std::string target = c.same_origin ? "/seen/doc" : other.url("/seen/doc");
        HttpRequest request(c.method, web.url("/redirect/" + std::to_string(c.status) + "/doc?to=" + target));
        request.headers = {{"X-Api-Key", "key-1"},
                           {"trakt-api-key", "key-2"},
                           {"Authorization", "Bearer token-3"},
                           {"Accept", "application/json"}};
        if (c.method != "GET") {
            request.headers.emplace_back("Content-Type", "application/json");
            request.body = R"({"password":"secret"})";
        }
        const int reached_before = other.requests.load();
        auto reply = run(client->send(std::move(request)));
        if (c.arrives_as.empty()) {
            ASSERT_FALSE(reply) << name;
            EXPECT_TRUE(reply.error().is_connect()) << name;
            EXPECT_EQ(fmt_network_error(reply.error()),
                      "could not connect: the server redirected a request with a body to another site")
                << name;
            expect_no_address(fmt_network_error(reply.error()), other.port);
            EXPECT_EQ(other.requests.load(), reached_before) << name;
            continue;
        }
        const auto seen = seen_by_target(reply);
        ASSERT_TRUE(seen.contains("method")) << name << ": " << seen.dump();
        EXPECT_EQ(seen["method"], c.arrives_as) << name;
        EXPECT_EQ(seen["body"], c.body_kept ? R"({"password":"secret"})" : "") << name;
        EXPECT_EQ(seen["Accept"], "application/json") << name;
        if (c.body_kept) EXPECT_EQ(seen["Content-Type"], "application/json") << name;
        else EXPECT_TRUE(seen["Content-Type"].is_null()) << name << ": " << seen.dump();
        if (c.same_origin) {
            EXPECT_EQ(seen["X-Api-Key"], "key-1") << name;
            EXPECT_EQ(seen["trakt-api-key"], "key-2") << name;
            EXPECT_EQ(seen["Authorization"], "Bearer token-3") << name;
        } else {
            EXPECT_TRUE(seen["X-Api-Key"].is_null()) << name << ": " << seen.dump();
            EXPECT_TRUE(seen["trakt-api-key"].is_null()) << name << ": " << seen.dump();
            EXPECT_TRUE(seen["Authorization"].is_null()) << name << ": " << seen.dump();
        }
    }
}

TEST_F(NetworkTest, ARequestKeptWithinItsOriginFollowsNoRedirectElsewhere) {
    struct Case {
        int status;
        bool same_origin;
    };
    const Case cases[] = {{302, true}, {307, true}, {301, false}, {302, false}, {303, false}, {308, false}};
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.status) + (c.same_origin ? " within the origin" : " to another origin");
        const std::string target = c.same_origin ? "/seen/doc" : other.url("/seen/doc");
        HttpRequest request(web.url("/redirect/" + std::to_string(c.status) + "/doc?to=" + target));
        request.redirects_within_origin = true;
        const int reached_before = other.requests.load();
        auto reply = run(client->send(std::move(request)));
        if (c.same_origin) {
            EXPECT_TRUE(seen_by_target(reply).contains("method")) << name;
            continue;
        }
        ASSERT_FALSE(reply) << name;
        EXPECT_EQ(fmt_network_error(reply.error()), "could not connect: the server redirected the request to another site")
            << name;
        expect_no_address(fmt_network_error(reply.error()), other.port);
        EXPECT_EQ(other.requests.load(), reached_before) << name << ": the other site was asked";
    }
}

// A request whose body must reach where it was sent: a redirect that would drop the body (a
// POST turned into a GET) or carry it to another origin is the answer, and nothing is asked of
// its target; a 307 or 308 within the origin is followed with the body.
TEST_F(NetworkTest, ARequestThatKeepsItsBodyFollowsOnlyRedirectsThatRepeatItInItsOrigin) {
    struct Case {
        int status;
        bool same_origin;
        bool followed;
    };
    const Case cases[] = {
        {301, true, false}, {302, true, false}, {303, true, false}, {307, true, true},  {308, true, true},
        {301, false, false}, {302, false, false}, {303, false, false}, {307, false, false}, {308, false, false},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.status) + (c.same_origin ? " within the origin" : " to another origin");
        const std::string target = c.same_origin ? "/seen/doc" : other.url("/seen/doc");
        HttpRequest request("POST", web.url("/redirect/" + std::to_string(c.status) + "/doc?to=" + target));
        request.headers.emplace_back("Content-Type", "application/json");
        request.body = R"({"text":"report"})";
        request.redirects_keep_body = true;
        const int reached_before = other.requests.load();
        auto reply = run(client->send(std::move(request)));
        ASSERT_TRUE(reply) << name << ": " << fmt_network_error(reply.error());
        if (c.followed) {
            const auto seen = seen_by_target(reply);
            EXPECT_EQ(seen["method"], "POST") << name;
            EXPECT_EQ(seen["body"], R"({"text":"report"})") << name;
            continue;
        }
        EXPECT_EQ(reply->status, c.status) << name;
        EXPECT_EQ(reply->header("Location"), std::optional<std::string_view>(target)) << name;
        EXPECT_EQ(other.requests.load(), reached_before) << name << ": the other site was asked";
    }
}

TEST_F(NetworkTest, CredentialsOfTheAddressStayWithItsOrigin) {
    // The JSON helpers take the same path; a password in the address is sent to its own host
    // only.
    const std::string with_password =
        "http://user:secret@127.0.0.1:" + std::to_string(web.port) + "/redirect/302/doc?to=";
    const HttpHeaders keys{{"X-Api-Key", "key-1"}};
    auto same = run(client->fetch_json_value(with_password + "/seen/doc", keys));
    ASSERT_TRUE(same) << fmt_network_error(same.error());
    EXPECT_EQ((*same)["X-Api-Key"], "key-1");
    EXPECT_EQ((*same)["Authorization"], "Basic dXNlcjpzZWNyZXQ="); // user:secret

    auto elsewhere = run(client->fetch_json_value(with_password + other.url("/seen/doc"), keys));
    ASSERT_TRUE(elsewhere) << fmt_network_error(elsewhere.error());
    EXPECT_TRUE((*elsewhere)["X-Api-Key"].is_null()) << elsewhere->dump();
    EXPECT_TRUE((*elsewhere)["Authorization"].is_null()) << elsewhere->dump();
}

TEST_F(NetworkTest, RedirectChainsAreBoundedInLengthAndTime) {
    auto options = quick_options();
    options.max_redirects = 5;
    options.total_timeout = 700ms;
    auto bounded = HttpClient::create(options);
    ASSERT_TRUE(bounded);

    auto five = run((*bounded)->fetch_bytes(web.url("/hop/5")));
    ASSERT_TRUE(five) << fmt_network_error(five.error());
    EXPECT_EQ(*five, "arrived");
    auto six = run((*bounded)->fetch_bytes(web.url("/hop/6")));
    ASSERT_FALSE(six);
    EXPECT_EQ(six.error(), NetworkError::connect(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)));
    auto any = run((*bounded)->send(HttpRequest(web.url("/hop/6"))));
    ASSERT_FALSE(any); // the limit holds for every kind of request
    EXPECT_EQ(any.error(), NetworkError::connect(curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS)));

    auto loop = run((*bounded)->fetch_bytes(web.url("/loop/doc")));
    ASSERT_FALSE(loop);
    EXPECT_TRUE(loop.error().is_connect());
    EXPECT_EQ(loops.load(), 6); // the first request and five redirects

    // Each step takes 150 ms, well within the time-out; six of them, all allowed, do not.
    auto short_chain = run((*bounded)->fetch_bytes(web.url("/slow-hop/1")));
    EXPECT_TRUE(short_chain) << fmt_network_error(short_chain.error());
    const auto start = std::chrono::steady_clock::now();
    auto long_chain = run((*bounded)->fetch_bytes(web.url("/slow-hop/5")));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(long_chain);
    EXPECT_EQ(long_chain.error(), NetworkError::timeout());
    EXPECT_LT(elapsed, 1500ms);
    (*bounded)->shutdown();
}

TEST_F(NetworkTest, RefusedRedirectsFailWithoutTheAddress) {
    for (const std::string target : {"ftp://127.0.0.1/doc?token=secret", "file:///etc/hostname?token=secret",
                                     "http://127.0.0.1:99999/doc?token=secret"}) {
        auto reply = run(client->fetch_response(web.url("/redirect/302/doc?to=" + query_value(target))));
        ASSERT_FALSE(reply) << target;
        EXPECT_TRUE(reply.error().is_connect()) << target;
        EXPECT_TRUE(fmt_network_error(reply.error()).starts_with("could not connect: the server redirected to "))
            << fmt_network_error(reply.error());
        expect_no_address(fmt_network_error(reply.error()), web.port);
    }
}

// ---------------------------------------------------------------------------------------
// Failures to connect, time-outs and cancellation

TEST_F(NetworkTest, RefusedConnectionIsConnect) {
    const int port = closed_port();
    auto reply = run(client->fetch_response("http://127.0.0.1:" + std::to_string(port) + "/doc?token=secret"));
    ASSERT_FALSE(reply);
    EXPECT_TRUE(reply.error().is_connect());
    const auto service = service_error_from_network(reply.error());
    EXPECT_TRUE(service.message.starts_with("could not connect: ")) << service.message;
    EXPECT_TRUE(service.transient);
    EXPECT_EQ(service.kind, ServiceErrorKind::Unavailable);
    expect_no_address(service.message, port);
}

TEST_F(NetworkTest, UnreadableAddressIsConnectAndSendsNothing) {
    const std::string port = std::to_string(web.port);
    for (const std::string& address :
         {"http://127.0.0.1:" + port + "/d oc?token=secret", "ftp://127.0.0.1:" + port + "/doc?token=secret",
          "127.0.0.1:" + port + "/doc?token=secret", std::string("http://127.0.0.1:99999/doc?token=secret"), std::string()}) {
        auto reply = run(client->fetch_json<Title>(address));
        ASSERT_FALSE(reply) << address;
        EXPECT_TRUE(reply.error().is_connect()) << address;
        expect_no_address(fmt_network_error(reply.error()), web.port);
    }
    EXPECT_EQ(web.requests.load(), 0);
}

// Writes `unit` again and again until `bytes` are out or the client has hung up.
bool write_repeated(int fd, std::string_view unit, std::size_t bytes) {
    std::string block;
    while (block.size() < 64 * 1024) block += unit;
    for (std::size_t sent = 0; sent < bytes; sent += block.size())
        if (!RawServer::write_all(fd, block)) return false;
    return true;
}

// Servers that answer, but with nothing a client can read as a reply: a head past every bound
// (one endless line, an endless run of interim answers, endless short lines), bytes that are not
// HTTP, or interim answers and then nothing. Each failure says what came back, never that the server could not be reached, and the
// client goes on serving the next request.
TEST_F(NetworkTest, AnswersTooLargeOrNotHttpSayWhatCameBack) {
    constexpr std::size_t kFlood = std::size_t{64} * 1024 * 1024;
    const NetworkError too_large = NetworkError::unexpected("the reply's head is too large");
    const NetworkError not_http = NetworkError::unexpected("the reply is not HTTP");
    const NetworkError cut_short = NetworkError::unexpected("the reply ended before it was whole");
    struct Case {
        const char* what;
        RawServer::Script script;
        NetworkError expected;
    };
    const Case cases[] = {
        {"a 64 MiB header line",
         [](int fd, const std::string&, const std::atomic<bool>&) {
             if (RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nX-Long: ") && write_repeated(fd, "a", kFlood))
                 RawServer::write_all(fd, "\r\nContent-Length: 0\r\n\r\n");
         },
         too_large},
        {"a 64 MiB status line",
         [](int fd, const std::string&, const std::atomic<bool>&) {
             if (RawServer::write_all(fd, "HTTP/1.1 200 ") && write_repeated(fd, "O", kFlood))
                 RawServer::write_all(fd, "\r\nContent-Length: 0\r\n\r\n");
         },
         too_large},
        {"64 MiB of 100 Continue",
         [](int fd, const std::string&, const std::atomic<bool>&) {
             write_repeated(fd, "HTTP/1.1 100 Continue\r\n\r\n", kFlood);
         },
         too_large},
        {"64 MiB of short header lines",
         [](int fd, const std::string&, const std::atomic<bool>&) {
             if (RawServer::write_all(fd, "HTTP/1.1 200 OK\r\n")) write_repeated(fd, "X-A: b\r\n", kFlood);
         },
         too_large},
        {"100 Continue, then bytes that are not HTTP",
         [](int fd, const std::string&, const std::atomic<bool>& stop) {
             if (RawServer::write_all(fd, "HTTP/1.1 100 Continue\r\n\r\n\x16\x03\x01 not a reply at all\r\n\r\n"))
                 RawServer::hold(fd, stop);
         },
         not_http},
        {"bytes that are not HTTP",
         [](int fd, const std::string&, const std::atomic<bool>& stop) {
             if (RawServer::write_all(fd, "SSH-2.0-OpenSSH_9.2p1\r\n")) RawServer::hold(fd, stop);
         },
         not_http},
        {"1,000 heads of 100 Continue, then the connection closes",
         [](int fd, const std::string&, const std::atomic<bool>&) {
             std::string heads;
             for (int i = 0; i < 1000; ++i) heads += "HTTP/1.1 100 Continue\r\n\r\n";
             RawServer::write_all(fd, heads);
         },
         cut_short},
    };
    std::mutex lines_mutex;
    std::vector<std::string> lines;
    log::set_sink([&](std::string_view tag, log::Level, std::string_view text) {
        std::lock_guard lock(lines_mutex);
        lines.push_back(fmt::format("[{}] {}", tag, text));
    });
    for (const Case& c : cases) {
        RawServer server(c.script);
        auto reply = run(client->fetch_response(server.url("/doc?token=secret")));
        ASSERT_FALSE(reply) << c.what;
        EXPECT_EQ(reply.error(), c.expected) << c.what << ": " << fmt_network_error(reply.error());
        const auto service = service_error_from_network(reply.error());
        EXPECT_EQ(service.kind, ServiceErrorKind::Invalid) << c.what;
        EXPECT_FALSE(service.transient) << c.what;
        expect_no_address(service.message, server.port);
        std::lock_guard lock(lines_mutex);
        const auto& text = std::get<NetworkError::Unexpected>(c.expected.value).text;
        EXPECT_EQ(lines, std::vector<std::string>{"[network] a server's answer could not be read: " + text}) << c.what;
        lines.clear();
    }
    log::set_sink({});
    auto after = run(client->fetch_json<Title>(web.url("/title/doc")));
    ASSERT_TRUE(after) << fmt_network_error(after.error());
    EXPECT_EQ(after->id, "tt0133093");
}

TEST_F(NetworkTest, SilentServerTimesOut) {
    auto options = quick_options();
    options.total_timeout = 300ms;
    auto impatient = HttpClient::create(options);
    ASSERT_TRUE(impatient);
    RawServer silent; // accepts in the kernel, never answers
    const auto start = std::chrono::steady_clock::now();
    auto reply = run((*impatient)->fetch_json<Title>(silent.url("/doc?token=secret")));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), NetworkError::timeout());
    const auto service = service_error_from_network(reply.error());
    EXPECT_EQ(service, (ServiceError{"the server took too long to respond", true, ServiceErrorKind::TimedOut}));
    EXPECT_GE(elapsed, 250ms);
    EXPECT_LT(elapsed, 3s);
    (*impatient)->shutdown();
}

Task<std::size_t> race_with_timer(std::shared_ptr<HttpClient> client, std::string url) {
    using namespace asio::experimental::awaitable_operators;
    asio::steady_timer timer(co_await asio::this_coro::executor, 100ms);
    auto winner = co_await (client->send(HttpRequest(std::move(url))) || timer.async_wait(asio::use_awaitable));
    co_return winner.index();
}

TEST_F(NetworkTest, CancelledRequestEndsAtOnceAndTheClientGoesOn) {
    auto options = quick_options();
    options.total_timeout = 30s;
    auto slow = HttpClient::create(options);
    ASSERT_TRUE(slow);
    RawServer silent;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(run(race_with_timer(*slow, silent.url("/doc"))), 1u); // the timer won
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);

    auto after = run((*slow)->fetch_json<Title>(web.url("/title/doc")));
    EXPECT_TRUE(after) << fmt_network_error(after.error());
    (*slow)->shutdown();
}

Task<std::expected<HttpResponse, NetworkError>> fetch_and_flag(std::shared_ptr<HttpClient> client, std::string url,
                                                               std::shared_ptr<std::atomic<bool>> resumed) {
    auto reply = co_await client->fetch_response(std::move(url));
    resumed->store(true);
    co_return reply;
}

TEST_F(NetworkTest, ClientShutdownEndsPendingRequests) {
    auto options = quick_options();
    options.total_timeout = 30s;
    auto own = HttpClient::create(options);
    ASSERT_TRUE(own);
    RawServer silent;
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    auto future = asio::co_spawn(runtime->handle().executor(), fetch_and_flag(*own, silent.url("/doc"), resumed),
                                 asio::use_future);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    (*own)->shutdown();
    // Generous bounds for a loaded machine, well below the request's own 30 s.
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    auto reply = future.get();
    ASSERT_FALSE(reply);
    EXPECT_EQ(reply.error(), NetworkError::connect("the HTTP client has shut down"));

    auto later = run((*own)->fetch_response(web.url("/title/doc")));
    ASSERT_FALSE(later);
    EXPECT_EQ(later.error(), NetworkError::connect("the HTTP client has shut down"));
}

TEST_F(NetworkTest, RuntimeShutdownWithPendingRequestsLeavesNothingDangling) {
    auto options = quick_options();
    options.total_timeout = 30s;
    auto own = HttpClient::create(options);
    ASSERT_TRUE(own);
    RawServer silent;
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    for (int i = 0; i < 3; ++i)
        runtime->handle().spawn([](std::shared_ptr<HttpClient> c, std::string url,
                                   std::shared_ptr<std::atomic<bool>> flag) -> Task<void> {
            co_await fetch_and_flag(std::move(c), std::move(url), std::move(flag));
        }(*own, silent.url("/doc"), resumed));
    std::this_thread::sleep_for(100ms);
    runtime->shutdown(); // destroys the awaiting coroutines
    EXPECT_FALSE(resumed->load());
    // The client lets go of the transfers nobody waits for, and still serves others.
    auto started = Runtime::start(RuntimeOptions{1, 1});
    ASSERT_TRUE(started);
    runtime = std::move(*started);
    auto after = run((*own)->fetch_json<Title>(web.url("/title/doc")));
    EXPECT_TRUE(after);
    (*own)->shutdown();
}


// Cancelled through the runtime, a request waiting on a server that never answers ends at
// once, its connection is closed, and the client serves the next request.
TEST_F(NetworkTest, CancelledTaskDropsItsTransfer) {
    auto options = quick_options();
    options.total_timeout = 30s;
    auto own = HttpClient::create(options);
    ASSERT_TRUE(own);
    auto asked = std::make_shared<Event>();
    auto hung_up = std::make_shared<Event>();
    RawServer silent([asked, hung_up](int fd, const std::string&, const std::atomic<bool>& stop) {
        asked->fire();
        RawServer::hold(fd, stop);
        if (!stop) hung_up->fire();
    });

    using Reply = std::expected<HttpResponse, NetworkError>;
    auto delivered = std::make_shared<std::promise<TaskOutcome<Reply>>>();
    auto outcome = delivered->get_future();
    auto resumed = std::make_shared<std::atomic<bool>>(false);
    CancelSource cancel;
    runtime->handle().spawn_then<Reply>(fetch_and_flag(*own, silent.url("/doc"), resumed), cancel,
                                        [delivered](TaskOutcome<Reply> result) { delivered->set_value(std::move(result)); });
    ASSERT_TRUE(asked->wait(30s)); // the request is with the server
    const auto start = std::chrono::steady_clock::now();
    cancel.cancel();
    // Generous bounds for a loaded machine, well below the request's own 30 s.
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    auto result = outcome.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::Cancelled);
    EXPECT_TRUE(hung_up->wait(10s)) << "the connection was left open";

    auto after = run((*own)->fetch_json<Title>(web.url("/title/doc")));
    EXPECT_TRUE(after) << fmt_network_error(after.error());
    (*own)->shutdown();
}

// ---------------------------------------------------------------------------------------
// Downloads

TEST_F(NetworkTest, CompletedDownloadLeavesOnlyTheDestination) {
    const auto destination = folder / "films" / "new" / "x.part";
    std::vector<std::pair<std::uint64_t, std::optional<std::uint64_t>>> reports;
    auto done = run(client->download_to_file(web.url("/file/doc"), destination,
                                             [&reports](std::uint64_t received, std::optional<std::uint64_t> declared) {
                                                 reports.emplace_back(received, declared);
                                                 return true;
                                             }));
    ASSERT_TRUE(done) << fmt_network_error(done.error());
    EXPECT_EQ(read_file(destination), kFileBody);
    EXPECT_EQ(folder_entries(destination.parent_path()), std::set<std::string>{"x.part"});
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, kFileBody.size());
    EXPECT_EQ(reports.back().second, kFileBody.size());

    // A second download replaces the older file of that name.
    write_file(destination, "old");
    ASSERT_TRUE(run(client->download_to_file(web.url("/file/doc"), destination)));
    EXPECT_EQ(read_file(destination), kFileBody);
}

TEST_F(NetworkTest, FailedDownloadLeavesNoTemporaryFileAndTheDestinationAsItWas) {
    // The server declares 100000 bytes, sends half and hangs up.
    RawServer breaking([](int fd, const std::string&, const std::atomic<bool>&) {
        RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50'000, 'y'));
    });
    struct Case {
        std::string name;
        std::string url;
        DownloadProgress progress;
        NetworkError expected;
    };
    const Case cases[] = {
        {"server closes", breaking.url("/doc?token=secret"), {},
         NetworkError::connect(curl_easy_strerror(CURLE_PARTIAL_FILE))},
        {"caller stops", web.url("/file/doc?token=secret"),
         [](std::uint64_t received, std::optional<std::uint64_t> declared) {
             return !declared || received < *declared / 2;
         },
         NetworkError::connect("the download was cancelled")},
        {"missing", web.url("/status/404/doc?token=secret"), {}, NetworkError::status(404)},
    };
    for (const auto& c : cases) {
        const auto destination = folder / "a.mkv";
        write_file(destination, "old");
        auto done = run(client->download_to_file(c.url, destination, c.progress));
        ASSERT_FALSE(done) << c.name;
        EXPECT_EQ(done.error(), c.expected) << c.name;
        EXPECT_EQ(read_file(destination), "old") << c.name;
        EXPECT_EQ(folder_entries(folder), std::set<std::string>{"a.mkv"}) << c.name;
        expect_no_address(fmt_network_error(done.error()), web.port);
    }
}

TEST_F(NetworkTest, NamedTemporaryFileIsTruncatedAndKeptOnlyWhenTheDownloadFailsOnItsOwn) {
    // The server declares 100000 bytes, sends 50000 and hangs up.
    RawServer breaking([](int fd, const std::string&, const std::atomic<bool>&) {
        RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50'000, 'y'));
    });
    struct Case {
        std::string name;
        std::string url;
        DownloadProgress progress;
        bool succeeds;
        std::optional<std::string> temporary; // what the temporary file holds afterwards
    };
    const Case cases[] = {
        {"complete", web.url("/file/doc"), {}, true, std::nullopt},
        {"server closes", breaking.url("/doc"), {}, false, std::string(50'000, 'y')},
        {"caller stops", web.url("/file/doc"),
         [](std::uint64_t received, std::optional<std::uint64_t>) { return received < 1000; }, false, std::nullopt},
        {"missing", web.url("/status/404/doc"), {}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(folder);
        const auto destination = folder / "films" / "a.mkv";
        const auto temporary = folder / "films" / "a.part";
        DownloadFileOptions file;
        file.temporary = temporary;
        file.keep_partial_file = true;
        auto done = run(client->download_to_file(c.url, destination, c.progress, file));
        EXPECT_EQ(done.has_value(), c.succeeds) << c.name;
        EXPECT_EQ(std::filesystem::exists(destination), c.succeeds) << c.name;
        if (c.succeeds) {
            EXPECT_EQ(read_file(destination), kFileBody) << c.name;
        }
        ASSERT_EQ(std::filesystem::exists(temporary), c.temporary.has_value()) << c.name;
        if (c.temporary) {
            EXPECT_EQ(read_file(temporary), *c.temporary) << c.name;
        }
    }

    // A temporary file left by an earlier attempt is started afresh, never appended to.
    const auto destination = folder / "films" / "a.mkv";
    const auto temporary = folder / "films" / "a.part";
    write_file(temporary, std::string(80'000, 'o'));
    DownloadFileOptions file;
    file.temporary = temporary;
    file.keep_partial_file = true;
    ASSERT_FALSE(run(client->download_to_file(breaking.url("/doc"), destination, {}, file)));
    EXPECT_EQ(read_file(temporary), std::string(50'000, 'y'));
}

TEST_F(NetworkTest, DownloadFollowsRedirectsAndWritesOnlyTheFinalBody) {
    const auto destination = folder / "moved.mkv";
    const std::string twice = "/redirect/302/doc?to=" + query_value("/redirect/307/doc?to=/file/doc");
    auto done = run(client->download_to_file(web.url(twice), destination));
    ASSERT_TRUE(done) << fmt_network_error(done.error());
    EXPECT_EQ(read_file(destination), kFileBody);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"moved.mkv"});
}

TEST_F(NetworkTest, ConcurrentDownloadsToOneDestinationKeepTheirTemporaryFilesApart) {
    const auto destination = folder / "same.mkv";
    write_file(destination, "old");
    std::vector<Task<std::expected<void, NetworkError>>> downloads;
    downloads.push_back(client->download_to_file(web.url("/gated/a"), destination));
    downloads.push_back(client->download_to_file(web.url("/gated/b"), destination));
    auto results = run(gather(std::move(downloads)));
    ASSERT_EQ(results.size(), 2u);
    for (const auto& result : results) EXPECT_TRUE(result) << fmt_network_error(result.error());
    const std::string held = read_file(destination);
    EXPECT_TRUE(held == kBodyA || held == kBodyB) << held.size() << " bytes, starting " << held.substr(0, 8);
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"same.mkv"});
}

TEST_F(NetworkTest, CancelledDownloadLeavesTheDestinationAsItWas) {
    auto options = quick_options();
    options.download_stall_time = 30s;
    auto own = HttpClient::create(options);
    ASSERT_TRUE(own);
    auto hung_up = std::make_shared<Event>();
    RawServer stalling([hung_up](int fd, const std::string&, const std::atomic<bool>& stop) {
        if (!RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'z')))
            return;
        RawServer::hold(fd, stop);
        if (!stop) hung_up->fire();
    });
    const auto destination = folder / "a.mkv";
    write_file(destination, "old");
    auto receiving = std::make_shared<Event>();
    DownloadProgress progress = [receiving](std::uint64_t, std::optional<std::uint64_t>) {
        receiving->fire();
        return true;
    };
    auto delivered = std::make_shared<std::promise<TaskOutcome<std::expected<void, NetworkError>>>>();
    auto outcome = delivered->get_future();
    CancelSource cancel;
    runtime->handle().spawn_then<std::expected<void, NetworkError>>(
        (*own)->download_to_file(stalling.url("/doc"), destination, std::move(progress)), cancel,
        [delivered](TaskOutcome<std::expected<void, NetworkError>> result) { delivered->set_value(std::move(result)); });
    ASSERT_TRUE(receiving->wait(30s)); // the temporary file is being written
    EXPECT_EQ(folder_entries(folder).size(), 2u);
    cancel.cancel();
    // Generous bounds for a loaded machine, well below the download's own 30 s stall time.
    ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
    auto result = outcome.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().kind, TaskFailure::Kind::Cancelled);
    ASSERT_TRUE(hung_up->wait(10s));
    // Once the client has answered another request, it has let go of the cancelled one.
    auto after = run((*own)->fetch_bytes(web.url("/file/doc")));
    EXPECT_TRUE(after) << fmt_network_error(after.error());
    EXPECT_EQ(read_file(destination), "old");
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"a.mkv"});
    (*own)->shutdown();
}

TEST_F(NetworkTest, StalledDownloadTimesOut) {
    RawServer stalling([](int fd, const std::string&, const std::atomic<bool>& stop) {
        if (RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(1000, 'z')))
            RawServer::hold(fd, stop);
    });
    const auto destination = folder / "b.mkv";
    const auto start = std::chrono::steady_clock::now();
    auto done = run(client->download_to_file(stalling.url("/doc?token=secret"), destination));
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), NetworkError::timeout());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_TRUE(folder_entries(folder).empty());
}

// A long reply that keeps arriving outlives the total time-out when the request asks for a
// stall time instead; one that falls silent still ends, with Timeout, after that stall time.
TEST_F(NetworkTest, LongReplyWithStallTimeOutlivesTheTotalTimeOut) {
    auto options = quick_options();
    options.total_timeout = 300ms;
    auto impatient = HttpClient::create(options);
    ASSERT_TRUE(impatient);
    RawServer trickling([](int fd, const std::string&, const std::atomic<bool>& stop) {
        if (!RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 8\r\n\r\n")) return;
        for (int i = 0; i < 8 && !stop; ++i) {
            std::this_thread::sleep_for(100ms);
            if (!RawServer::write_all(fd, "x")) return;
        }
    });
    HttpRequest patient(trickling.url("/doc"));
    patient.stall_time = 1s;
    auto reply = run((*impatient)->send(std::move(patient)));
    ASSERT_TRUE(reply) << fmt_network_error(reply.error());
    EXPECT_EQ(reply->body, "xxxxxxxx");

    auto cut = run((*impatient)->send(HttpRequest(trickling.url("/doc"))));
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.error(), NetworkError::timeout());

    RawServer stalling([](int fd, const std::string&, const std::atomic<bool>& stop) {
        if (RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc")) RawServer::hold(fd, stop);
    });
    HttpRequest stalled(stalling.url("/doc?token=secret"));
    stalled.stall_time = 400ms;
    const auto start = std::chrono::steady_clock::now();
    auto silent = run((*impatient)->send(std::move(stalled)));
    ASSERT_FALSE(silent);
    EXPECT_EQ(silent.error(), NetworkError::timeout());
    EXPECT_GE(std::chrono::steady_clock::now() - start, 350ms);
    (*impatient)->shutdown();
}

// A server that sends one byte every 150 ms of a reply that never ends, for six seconds.
RawServer::Script trickle(std::size_t length, int bytes) {
    return [length, bytes](int fd, const std::string&, const std::atomic<bool>& stop) {
        if (!RawServer::write_all(fd, fmt::format("HTTP/1.1 200 OK\r\nContent-Length: {}\r\n\r\n", length))) return;
        for (int i = 0; i < bytes && !stop; ++i) {
            std::this_thread::sleep_for(150ms);
            if (!RawServer::write_all(fd, "x")) return;
        }
    };
}

TEST_F(NetworkTest, LongTransfersEndAtTheirOverallLimitOrBelowTheirLeastRate) {
    auto options = quick_options();
    options.total_timeout = 300ms;
    options.download_stall_time = 2s;
    options.average_rate_grace = 600ms;
    auto bounded = HttpClient::create(options);
    ASSERT_TRUE(bounded);
    RawServer endless(trickle(1000, 40));
    struct Case {
        std::string name;
        bool download;
        std::optional<std::chrono::milliseconds> overall_limit;
        std::optional<std::uint64_t> min_average_rate;
        std::chrono::milliseconds least_time;
    };
    const Case cases[] = {
        {"reply past its overall limit", false, 900ms, std::nullopt, 900ms},
        {"reply below its least rate", false, std::nullopt, 1000, 600ms},
        {"download past its overall limit", true, 900ms, std::nullopt, 900ms},
        {"download below its least rate", true, std::nullopt, 1000, 600ms},
    };
    for (const auto& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<NetworkError> failure;
        if (c.download) {
            DownloadFileOptions file;
            file.overall_limit = c.overall_limit;
            file.min_average_rate = c.min_average_rate;
            auto done = run((*bounded)->download_to_file(endless.url("/doc"), folder / "guide.xml", {}, file));
            if (!done) failure = done.error();
            EXPECT_TRUE(folder_entries(folder).empty()) << c.name;
        } else {
            HttpRequest request(endless.url("/doc"));
            request.stall_time = 2s;
            request.overall_limit = c.overall_limit;
            request.min_average_rate = c.min_average_rate;
            auto reply = run((*bounded)->send(std::move(request)));
            if (!reply) failure = reply.error();
        }
        const auto elapsed = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(failure) << c.name;
        EXPECT_EQ(*failure, NetworkError::timeout()) << c.name;
        EXPECT_GE(elapsed, c.least_time) << c.name;
        // Well before the server would give up on its own.
        EXPECT_LT(elapsed, 5s) << c.name;
    }

    // A transfer above its least rate runs past the grace and to its end.
    RawServer steady(trickle(10, 10));
    HttpRequest request(steady.url("/doc"));
    request.stall_time = 2s;
    request.overall_limit = 20s;
    request.min_average_rate = 1;
    const auto start = std::chrono::steady_clock::now();
    auto reply = run((*bounded)->send(std::move(request)));
    ASSERT_TRUE(reply) << fmt_network_error(reply.error());
    EXPECT_EQ(reply->body, std::string(10, 'x'));
    EXPECT_GT(std::chrono::steady_clock::now() - start, options.average_rate_grace);
    (*bounded)->shutdown();
}

// The permission bits of what is at `path` (not following a link), or -1.
int mode_of(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return -1;
    return static_cast<int>(info.st_mode & 07777);
}

class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

TEST_F(NetworkTest, DownloadedFilesAreTheOwnersOnly) {
    ScopedUmask umask(022);
    RawServer breaking([](int fd, const std::string&, const std::atomic<bool>&) {
        RawServer::write_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(50'000, 'y'));
    });
    const auto fresh = folder / "fresh.mkv";
    auto fresh_done = run(client->download_to_file(web.url("/file/doc"), fresh));
    ASSERT_TRUE(fresh_done) << fmt_network_error(fresh_done.error());
    EXPECT_EQ(mode_of(fresh), 0600);

    // A temporary file the caller names, left by an earlier build readable by others, is
    // narrowed as it is taken up again; kept after a failure, and renamed on success.
    const auto destination = folder / "films" / "a.mkv";
    const auto temporary = folder / "films" / "a.part";
    std::filesystem::create_directories(temporary.parent_path());
    write_file(temporary, "older attempt");
    ::chmod(temporary.c_str(), 0644);
    DownloadFileOptions file;
    file.temporary = temporary;
    file.keep_partial_file = true;
    ASSERT_FALSE(run(client->download_to_file(breaking.url("/doc"), destination, {}, file)));
    EXPECT_EQ(read_file(temporary), std::string(50'000, 'y'));
    EXPECT_EQ(mode_of(temporary), 0600);
    ASSERT_TRUE(run(client->download_to_file(web.url("/file/doc"), destination, {}, file)));
    EXPECT_EQ(read_file(destination), kFileBody);
    EXPECT_EQ(mode_of(destination), 0600);
}

TEST_F(NetworkTest, NamedTemporaryFileIsNeverWrittenThroughALinkOrIntoAnythingButAFileOfOurs) {
    const auto precious = folder / "precious";
    write_file(precious, "precious data");
    const auto films = folder / "films";
    std::filesystem::create_directories(films);
    struct Case {
        std::string name;
        std::function<void(const std::filesystem::path&)> plant;
        std::filesystem::path untouched; // must keep its content, when not empty
    };
    const Case cases[] = {
        {"link to a file", [&](const auto& at) { std::filesystem::create_symlink(precious, at); }, precious},
        {"dangling link", [&](const auto& at) { std::filesystem::create_symlink(folder / "planted", at); }, {}},
        {"hard link", [&](const auto& at) { std::filesystem::create_hard_link(precious, at); }, precious},
        {"folder", [](const auto& at) { std::filesystem::create_directory(at); }, {}},
        {"pipe", [](const auto& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }, {}},
    };
    for (const auto& c : cases) {
        const auto temporary = films / (c.name + ".part");
        const auto destination = films / (c.name + ".mkv");
        c.plant(temporary);
        DownloadFileOptions file;
        file.temporary = temporary;
        file.keep_partial_file = true;
        const auto start = std::chrono::steady_clock::now();
        auto done = run(client->download_to_file(web.url("/file/doc"), destination, {}, file));
        ASSERT_FALSE(done) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s) << c.name; // a pipe never holds it
        EXPECT_TRUE(done.error().is_connect()) << c.name;
        EXPECT_TRUE(fmt_network_error(done.error()).starts_with("could not connect: writing file: ")) << c.name;
        EXPECT_FALSE(std::filesystem::exists(destination)) << c.name;
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(temporary))) << c.name;
        if (!c.untouched.empty()) {
            EXPECT_EQ(read_file(c.untouched), "precious data") << c.name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "planted"));
}

TEST_F(NetworkTest, DownloadIntoUnwritablePlaceIsAFileError) {
    write_file(folder / "blocker", "a file where a folder should be");
    auto done = run(client->download_to_file(web.url("/file/doc"), folder / "blocker" / "c.mkv"));
    ASSERT_FALSE(done);
    ASSERT_TRUE(done.error().is_connect());
    EXPECT_TRUE(fmt_network_error(done.error()).starts_with("could not connect: writing file: "))
        << fmt_network_error(done.error());
    EXPECT_EQ(folder_entries(folder), std::set<std::string>{"blocker"});
}

} // namespace

void PrintTo(const NetworkError& error, std::ostream* out) { *out << fmt_network_error(error); }

} // namespace nortavine
