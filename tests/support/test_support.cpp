/*
 * Backs the test fixtures: an HTTP server on loopback, an address nobody listens on, a temporary
 * folder, a credential store that can be told to fail, and a capture of log lines. The server runs
 * on its own thread from start() until stop(), which the destructor also calls. The store and the
 * log capture share one pattern: a call appends to a list under a mutex and then notifies, and a
 * waiting test checks that list under the same mutex, so events that came before the wait count
 * too.
 */
#include "fake_addon.hpp"
#include "local_server.hpp"
#include "log_capture.hpp"
#include "switchable_store.hpp"
#include "temp_dir.hpp"

#include "nortavine/log/log.hpp"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace nortavine::testing_support {

using namespace std::chrono_literals;

// ---------------------------------------------------------------- LocalServer

LocalServer::LocalServer() : server_(std::make_unique<httplib::Server>()) {}

LocalServer::~LocalServer() { stop(); }

void LocalServer::start(std::string_view failure) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    // Throws before the thread exists, so the stop() in the destructor then finds nothing to join.
    if (port_ <= 0) throw std::runtime_error(std::string(failure));
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The socket already listens; wait for the loop so that stop() always reaches it.
    while (!server_->is_running()) std::this_thread::sleep_for(1ms);
}

void LocalServer::stop() {
    // Covers a server that was never started and a second stop(): after join() the thread is no
    // longer joinable.
    if (!thread_.joinable()) return;
    server_->stop();
    // Has to follow server_->stop(), which makes listen_after_bind() return; joining first would
    // wait forever.
    thread_.join();
}

std::string LocalServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::string unreachable_address() {
    // A port the kernel just handed out and that nobody listens on any more.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // The port is still 0 in the address, so bind() lets the kernel choose one and getsockname()
    // reads it back.
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0) ::close(fd);
    // Port 9 stands in when no port could be obtained.
    return "http://127.0.0.1:" + std::to_string(port == 0 ? 9 : port);
}

// ---------------------------------------------------------------- FakeAddon

int FakeAddon::hits(std::string_view target) const {
    // One copy for both iterators; only exact matches of the target are counted.
    const auto seen = targets();
    return static_cast<int>(std::count(seen.begin(), seen.end(), target));
}

std::string unreachable_url(std::string_view path) { return unreachable_address() + std::string(path); }

// ---------------------------------------------------------------- TempDir

TempDir::TempDir(std::string_view prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    // mkdtemp() overwrites the six X's in place, so the pattern holds the real path afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor; the
    // folder then stays behind.
    std::filesystem::remove_all(path_, ignored);
}

// ---------------------------------------------------------------- SwitchableStore

namespace {
CredentialError broken() { return CredentialError{"the keyring is locked"}; }
} // namespace

std::expected<std::optional<std::string>, CredentialError> SwitchableStore::read(std::string_view name) {
    std::expected<std::optional<std::string>, CredentialError> value = std::unexpected(broken());
    if (!failing) value = memory_.read(name);
    {
        std::lock_guard lock(mutex_);
        // Recorded whether or not the read failed, and only once its result is known, so
        // wait_for_read() also sees refused reads.
        reads_.emplace_back(name);
    }
    read_.notify_all();
    return value;
}
std::expected<void, CredentialError> SwitchableStore::write(std::string_view name, std::string_view secret) {
    // Returns before anything is recorded, so a refused write never wakes wait_for_write()
    // successfully.
    if (failing) return std::unexpected(broken());
    auto written = memory_.write(name, secret);
    {
        std::lock_guard lock(mutex_);
        writes_.emplace_back(name);
    }
    written_.notify_all();
    return written;
}
std::expected<void, CredentialError> SwitchableStore::remove(std::string_view name) {
    if (failing) return std::unexpected(broken());
    return memory_.remove(name);
}
std::expected<std::vector<std::string>, CredentialError> SwitchableStore::list(std::string_view prefix) {
    if (failing) return std::unexpected(broken());
    return memory_.list(prefix);
}
std::optional<std::string> SwitchableStore::peek(std::string_view name) {
    auto value = memory_.read(name);
    // A store error and a missing name both come back as nullopt.
    return value ? *value : std::nullopt;
}
bool SwitchableStore::wait_for_read(std::string_view name, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // Names are never taken off the list, so a second read of the same name cannot be told from
    // the first.
    return read_.wait_for(lock, limit, [&] { return std::ranges::find(reads_, name) != reads_.end(); });
}
bool SwitchableStore::wait_for_write(std::string_view name, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return written_.wait_for(lock, limit, [&] { return std::ranges::find(writes_, name) != writes_.end(); });
}

// ---------------------------------------------------------------- LogCapture

struct LogCapture::Shared {
    std::mutex mutex;
    std::condition_variable written;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : shared_(std::make_shared<Shared>()) {
    // The sink holds its own reference to the shared state, which therefore lives as long as the
    // sink, even past this object. The level is dropped: tag "net" with text "up" is kept as
    // "[net] up".
    log::set_sink([shared = shared_](std::string_view tag, log::Level, std::string_view text) {
        {
            std::lock_guard lock(shared->mutex);
            shared->lines.push_back("[" + std::string(tag) + "] " + std::string(text));
        }
        shared->written.notify_all();
    });
}

LogCapture::~LogCapture() { log::set_sink({}); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->lines;
}

bool LogCapture::wait_for(const std::function<bool(const std::vector<std::string>&)>& ready,
                          std::chrono::milliseconds limit) const {
    std::unique_lock lock(shared_->mutex);
    // `ready` runs with the mutex held, so it must not call lines() or wait_for() on this capture,
    // nor log anything, since the sink takes the same mutex.
    return shared_->written.wait_for(lock, limit, [&] { return ready(shared_->lines); });
}

} // namespace nortavine::testing_support
