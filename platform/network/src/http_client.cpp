// The client's thread: one libcurl multi handle, fed through a queue and woken with
// curl_multi_wakeup, delivering each result to the awaiting coroutine's executor.
#include "http_core.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/network/address.hpp"

#include <asio/associated_cancellation_slot.hpp>
#include <asio/associated_executor.hpp>
#include <asio/async_result.hpp>
#include <asio/cancellation_type.hpp>
#include <asio/execution.hpp>
#include <asio/execution_context.hpp>
#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>
#include <unordered_set>

namespace nortavine::detail {

namespace {

constexpr std::string_view kShutDownText = "the HTTP client has shut down";
constexpr std::string_view kCancelledText = "the request was cancelled";
// The most one answer's head may hold, interim answers ("100 Continue") included: far more than
// any real server sends, and below libcurl's own bound on a head (300 KiB), so a head past it is
// told as what it is rather than as a failure to receive.
constexpr std::size_t kMaxHeadBytes = std::size_t{256} * 1024;

constexpr log::Logger kLog("network");

// Guards every waiter's result slot and every tracker's list. Never destroyed, because
// execution contexts may end during static destruction.
std::mutex& waiter_mutex() {
    static auto* mutex = new std::mutex;
    return *mutex;
}

NetworkError shut_down_error() { return NetworkError::connect(std::string(kShutDownText)); }

std::string_view trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

std::size_t abort_transfer(Transfer& transfer, Transfer::Abort reason) {
    transfer.abort = reason;
    return CURL_WRITEFUNC_ERROR;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.last_activity = std::chrono::steady_clock::now();
    transfer.received_bytes += length;
    transfer.header_bytes += length;
    if (transfer.header_bytes > kMaxHeadBytes) {
        transfer.abort = Transfer::Abort::HeadTooLarge;
        return 0;
    }
    std::string_view line = trim(std::string_view(data, length));
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim answer).
        transfer.response.headers.clear();
        return length;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return length;
    transfer.response.headers.emplace_back(std::string(trim(line.substr(0, colon))),
                                           std::string(trim(line.substr(colon + 1))));
    return length;
}

std::optional<std::uint64_t> declared_length(CURL* easy) {
    curl_off_t length = -1;
    if (curl_api().easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(length);
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    transfer.last_activity = std::chrono::steady_clock::now();
    transfer.received_bytes += length;
    transfer.body_begun = true;
    if (transfer.waiter->settled.load(std::memory_order_relaxed))
        return abort_transfer(transfer, Transfer::Abort::Abandoned);

    if (transfer.redirecting()) {
        // Nobody reads a redirect's own body; it is skipped (within the cap) like an error's.
        transfer.discarded += length;
        if (transfer.discarded > transfer.max_reply_bytes)
            return abort_transfer(transfer, transfer.cut_long_reply ? Transfer::Abort::Cut : Transfer::Abort::TooLarge);
        return length;
    }

    long status = 0;
    curl_api().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    if (transfer.error_status_fails && status >= 400 && status <= 599) {
        // The status is the answer; the body is skipped (within the cap) so the connection
        // can serve the next request.
        transfer.discarded += length;
        if (transfer.discarded > transfer.max_reply_bytes)
            return abort_transfer(transfer, Transfer::Abort::ErrorStatus);
        return length;
    }

    if (transfer.file) {
        FileSink& sink = *transfer.file;
        if (auto failure = sink.open()) {
            transfer.file_error = std::move(*failure);
            return abort_transfer(transfer, Transfer::Abort::File);
        }
        if (auto failure = sink.write(data, length)) {
            transfer.file_error = std::move(*failure);
            return abort_transfer(transfer, Transfer::Abort::File);
        }
        if (sink.progress && !sink.progress(sink.received, declared_length(transfer.easy)))
            return abort_transfer(transfer, Transfer::Abort::Cancelled);
        return length;
    }

    const auto declared = declared_length(transfer.easy);
    if ((declared && *declared > transfer.max_reply_bytes) ||
        transfer.response.body.size() + length > transfer.max_reply_bytes) {
        if (!transfer.cut_long_reply) return abort_transfer(transfer, Transfer::Abort::TooLarge);
        transfer.response.body.append(data, std::min(length, transfer.max_reply_bytes - transfer.response.body.size()));
        return abort_transfer(transfer, Transfer::Abort::Cut);
    }
    // A reply that says how long it is is read into room of that size: growing by doubling holds
    // up to three times the reply while the last copy is made.
    if (declared && transfer.response.body.empty() && transfer.response.body.capacity() < *declared)
        transfer.response.body.reserve(static_cast<std::size_t>(*declared));
    transfer.response.body.append(data, length);
    return length;
}

// Called once a hop's connection is there (new or reused) and before anything is sent on it.
int on_connected(void* user, char* primary_ip, char*, int, int) {
    auto& transfer = *static_cast<Transfer*>(user);
    if (transfer.public_only && primary_ip && is_local_network_host(primary_ip)) {
        transfer.abort = Transfer::Abort::LocalTarget;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

Outcome finish_transfer(Transfer& transfer, CURLcode code) {
    long status = 0;
    curl_api().easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // A failed download leaves nothing behind before its caller hears of it.
    auto fail = [&](NetworkError error) -> Outcome {
        if (transfer.file) transfer.file->discard(transfer.abort == Transfer::Abort::Cancelled);
        return std::unexpected(std::move(error));
    };
    switch (transfer.abort) {
    case Transfer::Abort::None:
        break;
    case Transfer::Abort::Cut:
        // What came is the answer; the rest was left unread on purpose.
        transfer.response.status = static_cast<std::uint16_t>(status);
        return std::move(transfer.response);
    case Transfer::Abort::TooLarge:
        return fail(NetworkError::unexpected("the reply is too large"));
    case Transfer::Abort::HeadTooLarge:
        kLog.warning("a server's answer could not be read: {}", kReplyHeadTooLargeText);
        return fail(NetworkError::unexpected(std::string(kReplyHeadTooLargeText)));
    case Transfer::Abort::ErrorStatus:
        return fail(network_error_from_http(HttpFailure::error_status(static_cast<std::uint16_t>(status))));
    case Transfer::Abort::File:
        return fail(NetworkError::connect("writing file: " + transfer.file_error));
    case Transfer::Abort::Cancelled:
        return fail(NetworkError::connect("the download was cancelled"));
    case Transfer::Abort::Abandoned:
        return fail(NetworkError::connect(std::string(kCancelledText)));
    case Transfer::Abort::LocalTarget:
        kLog.warning("refused a redirect: the address it leads to is on this machine or the local network");
        return fail(local_redirect_refused());
    }
    if (code != CURLE_OK) {
        // Whether the server had begun its answer: the first byte came, the body had not.
        curl_off_t first_byte = 0;
        const bool answering = !transfer.body_begun &&
                               (transfer.header_bytes > 0 ||
                                (curl_api().easy_getinfo(transfer.easy, CURLINFO_STARTTRANSFER_TIME_T, &first_byte) ==
                                     CURLE_OK &&
                                 first_byte > 0));
        NetworkError error = network_error_from_http(HttpFailure::transfer(code, answering));
        if (const auto* odd = std::get_if<NetworkError::Unexpected>(&error.value); odd && answering)
            kLog.warning("a server's answer could not be read: {}", odd->text);
        return fail(std::move(error));
    }
    if (transfer.error_status_fails && status >= 400 && status <= 599)
        return fail(network_error_from_http(HttpFailure::error_status(static_cast<std::uint16_t>(status))));
    if (transfer.file) {
        if (auto failure = transfer.file->commit()) return fail(NetworkError::connect("writing file: " + *failure));
    }
    transfer.response.status = static_cast<std::uint16_t>(status);
    return std::move(transfer.response);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Waiters

// Lives in each execution context that awaits a request. When the context is destroyed
// (a runtime shutting down) with requests still pending, their handlers are destroyed
// here, while the context can still take their unwinding, and their results are dropped.
class WaiterTracker final : public asio::execution_context::service {
public:
    static asio::execution_context::id id;
    explicit WaiterTracker(asio::execution_context& context) : asio::execution_context::service(context) {}

    std::unordered_set<Waiter*> waiters; // guarded by waiter_mutex()

private:
    void shutdown() override {
        std::vector<std::move_only_function<void(Outcome)>> dropped;
        std::lock_guard lock(waiter_mutex());
        for (Waiter* waiter : waiters) {
            waiter->settled.store(true);
            waiter->tracker = nullptr;
            dropped.push_back(std::exchange(waiter->deliver, nullptr));
        }
        waiters.clear();
        // `dropped` is destroyed after the lock is released: the handlers post their
        // unwinding to this context, whose scheduler is still there.
    }
};

asio::execution_context::id WaiterTracker::id;

Waiter::~Waiter() {
    std::lock_guard lock(waiter_mutex());
    if (tracker) tracker->waiters.erase(this);
    deliver = nullptr;
}

bool settle(Waiter& waiter, Outcome outcome) {
    std::lock_guard lock(waiter_mutex());
    if (!waiter.deliver) return false;
    auto deliver = std::exchange(waiter.deliver, nullptr);
    waiter.settled.store(true);
    if (waiter.tracker) {
        waiter.tracker->waiters.erase(&waiter);
        waiter.tracker = nullptr;
    }
    // Posting under the lock: the tracker cannot let the context go meanwhile.
    deliver(std::move(outcome));
    return true;
}

// ---------------------------------------------------------------------------------------
// Files

namespace {

// Sixteen hex digits from the system's random source; a counter keeps them apart should that
// source fail. Creating the file exclusively is what makes the name a download's own.
std::string random_token() {
    static std::atomic<std::uint64_t> counter{0};
    std::uint64_t value = 0;
    if (::getrandom(&value, sizeof value, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof value))
        value = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                (static_cast<std::uint64_t>(::getpid()) << 32);
    value ^= counter.fetch_add(0x9e3779b97f4a7c15ULL);
    return fmt::format("{:016x}", value);
}

constexpr mode_t kPrivateFileMode = 0600;

std::string system_text(int error) { return std::generic_category().message(error); }

// Opens the caller's temporary file to write it from the start: created 0600 when missing;
// otherwise only a regular file of this user with no other name, never through a link, is
// taken, truncated and made 0600.
std::expected<int, std::string> open_named_temporary(const std::filesystem::path& path) {
    constexpr std::string_view kRefused = "the temporary file is not a regular file of this user";
    struct stat seen {};
    if (::lstat(path.c_str(), &seen) != 0) {
        if (errno != ENOENT) return std::unexpected(system_text(errno));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0) return std::unexpected(system_text(errno));
        return fd;
    }
    if (!S_ISREG(seen.st_mode) || seen.st_uid != ::geteuid() || seen.st_nlink != 1)
        return std::unexpected(std::string(kRefused));
    // O_NONBLOCK: should the file have been swapped for a pipe meanwhile, opening it never
    // waits; the checks on what was opened refuse it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::unexpected(errno == ELOOP ? std::string(kRefused) : system_text(errno));
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || opened.st_uid != ::geteuid() ||
        opened.st_nlink != 1 || opened.st_dev != seen.st_dev || opened.st_ino != seen.st_ino) {
        ::close(fd);
        return std::unexpected(std::string(kRefused));
    }
    if (::ftruncate(fd, 0) != 0 || ::fcntl(fd, F_SETFL, 0) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(system_text(error));
    }
    return fd;
}

} // namespace

std::optional<std::string> FileSink::open() {
    if (file) return std::nullopt;
    std::error_code error;
    const auto folder = destination.parent_path();
    if (!folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) return error.message();
    }
    int fd = -1;
    if (fixed_temporary) {
        temporary = *fixed_temporary;
        if (const auto own_folder = temporary.parent_path(); !own_folder.empty() && own_folder != folder) {
            std::filesystem::create_directories(own_folder, error);
            if (error) return error.message();
        }
        auto opened = open_named_temporary(temporary);
        if (!opened) return std::move(opened.error());
        fd = *opened;
    }
    for (int attempt = 0; fd < 0 && attempt < 16; ++attempt) {
        temporary = download_temporary_path(destination, random_token());
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
        if (fd < 0 && errno != EEXIST) return system_text(errno);
    }
    if (fd < 0) return system_text(EEXIST);
    created = true;
    // The mode asked for at creation is narrowed by the umask; this one is exact.
    if (::fchmod(fd, kPrivateFileMode) != 0) {
        const int failure = errno;
        ::close(fd);
        discard(true);
        return system_text(failure);
    }
    file = ::fdopen(fd, "wb");
    if (!file) {
        const int failure = errno;
        ::close(fd);
        discard(true);
        return system_text(failure);
    }
    return std::nullopt;
}

std::optional<std::string> FileSink::write(const char* data, std::size_t length) {
    if (std::fwrite(data, 1, length, file) != length) return std::generic_category().message(errno);
    received += length;
    return std::nullopt;
}

std::optional<std::string> FileSink::commit() {
    // An empty body still gives an (empty) file.
    if (auto failure = open()) return failure;
    if (std::fclose(std::exchange(file, nullptr)) != 0) return std::generic_category().message(errno);
    std::error_code error;
    std::filesystem::rename(temporary, destination, error);
    if (error) return error.message();
    created = false;
    return std::nullopt;
}

void FileSink::discard(bool stopped) {
    if (file) std::fclose(std::exchange(file, nullptr));
    if (created && (stopped || !keep_partial)) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
    }
    created = false;
}

FileSink::~FileSink() { discard(); }

Transfer::~Transfer() {
    if (easy) curl_api().easy_cleanup(easy);
    if (header_list) curl_api().slist_free_all(header_list);
}

void Transfer::install_callbacks() {
    curl_api().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &on_header);
    curl_api().easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_api().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &on_body);
    curl_api().easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_api().easy_setopt(easy, CURLOPT_PREREQFUNCTION, &on_connected);
    curl_api().easy_setopt(easy, CURLOPT_PREREQDATA, this);
}

bool Transfer::out_of_time(std::chrono::steady_clock::time_point now) const {
    const auto elapsed = now - started;
    if (overall_limit && elapsed >= *overall_limit) return true;
    if (!min_average_rate || elapsed < rate_grace || elapsed <= std::chrono::steady_clock::duration::zero())
        return false;
    const double seconds = std::chrono::duration<double>(elapsed).count();
    return static_cast<double>(received_bytes) < static_cast<double>(*min_average_rate) * seconds;
}

std::optional<std::chrono::steady_clock::time_point> Transfer::next_check() const {
    std::optional<std::chrono::steady_clock::time_point> next;
    const auto consider = [&next](std::chrono::steady_clock::time_point at) {
        if (!next || at < *next) next = at;
    };
    if (stall_limit) consider(last_activity + *stall_limit);
    if (overall_limit) consider(started + *overall_limit);
    if (min_average_rate) consider(started + rate_grace);
    return next;
}

// ---------------------------------------------------------------------------------------
// The client's thread

HttpClientCore::~HttpClientCore() { shutdown(); }

std::optional<std::string> HttpClientCore::start() {
    // The first client opens libcurl; without it every request fails with the loader's text.
    if (auto loaded = load_curl_api(); !loaded) return std::move(loaded.error());

    multi_ = curl_api().multi_init();
    if (!multi_) return std::string("could not set up libcurl");
    // Keep a pool of idle connections large enough for every module's hosts.
    curl_api().multi_setopt(multi_, CURLMOPT_MAXCONNECTS, 32L);
    try {
        thread_ = std::thread([this] { run(); });
    } catch (const std::system_error& e) {
        curl_api().multi_cleanup(std::exchange(multi_, nullptr));
        return fmt::format("could not start the HTTP thread: {}", e.code().message());
    }
    return std::nullopt;
}

void HttpClientCore::shutdown() {
    std::lock_guard once(shutdown_mutex_);
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (multi_) curl_api().multi_wakeup(multi_);
    }
    if (thread_.joinable()) {
        // The last reference is never dropped on this client's own thread; should it be,
        // joining would deadlock.
        if (thread_.get_id() == std::this_thread::get_id())
            thread_.detach();
        else
            thread_.join();
    }
    std::vector<std::unique_ptr<Transfer>> left;
    {
        std::lock_guard lock(mutex_);
        left.swap(queue_);
    }
    for (auto& transfer : left) complete(std::move(transfer), std::unexpected(shut_down_error()));
    std::lock_guard lock(mutex_);
    if (multi_) curl_api().multi_cleanup(std::exchange(multi_, nullptr));
}

void HttpClientCore::wake() {
    std::lock_guard lock(mutex_);
    if (!stopping_ && multi_) curl_api().multi_wakeup(multi_);
}

bool HttpClientCore::enqueue(std::unique_ptr<Transfer>& transfer) {
    std::lock_guard lock(mutex_);
    if (stopping_ || !multi_) return false;
    queue_.push_back(std::move(transfer));
    curl_api().multi_wakeup(multi_);
    return true;
}

void HttpClientCore::complete(std::unique_ptr<Transfer> transfer, Outcome outcome) {
    auto waiter = std::move(transfer->waiter);
    transfer.reset(); // closes the handle and removes a failed download's temporary file first
    if (waiter) settle(*waiter, std::move(outcome));
}

void HttpClientCore::run() {
    pthread_setname_np(pthread_self(), "nortavine-http");
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> incoming;
        bool stop = false;
        {
            std::lock_guard lock(mutex_);
            incoming.swap(queue_);
            stop = stopping_;
        }
        if (stop) {
            for (auto& transfer : incoming) complete(std::move(transfer), std::unexpected(shut_down_error()));
            break;
        }
        for (auto& transfer : incoming) {
            CURL* easy = transfer->easy;
            if (CURLMcode added = curl_api().multi_add_handle(multi_, easy); added != CURLM_OK) {
                complete(std::move(transfer), std::unexpected(NetworkError::connect(curl_api().multi_strerror(added))));
                continue;
            }
            transfer->last_activity = std::chrono::steady_clock::now();
            active_.emplace(easy, std::move(transfer));
        }

        int running = 0;
        if (CURLMcode performed = curl_api().multi_perform(multi_, &running); performed != CURLM_OK)
            kLog.error("transfer loop failed: {}", curl_api().multi_strerror(performed));

        int queued = 0;
        while (CURLMsg* message = curl_api().multi_info_read(multi_, &queued)) {
            if (message->msg != CURLMSG_DONE) continue;
            CURL* easy = message->easy_handle;
            const CURLcode result = message->data.result;
            curl_api().multi_remove_handle(multi_, easy);
            auto node = active_.extract(easy);
            if (node.empty()) continue;
            Transfer& transfer = *node.mapped();
            if (result == CURLE_OK && transfer.abort == Transfer::Abort::None) {
                // A redirect goes on as the next hop of the same transfer, on this thread.
                auto next = prepare_redirect(transfer);
                if (!next) {
                    complete(std::move(node.mapped()), std::unexpected(std::move(next.error())));
                    continue;
                }
                if (*next) {
                    if (CURLMcode added = curl_api().multi_add_handle(multi_, easy); added != CURLM_OK) {
                        complete(std::move(node.mapped()),
                                 std::unexpected(NetworkError::connect(curl_api().multi_strerror(added))));
                        continue;
                    }
                    transfer.last_activity = std::chrono::steady_clock::now();
                    active_.insert(std::move(node));
                    continue;
                }
            }
            Outcome outcome = finish_transfer(transfer, result);
            complete(std::move(node.mapped()), std::move(outcome));
        }

        // Transfers nobody waits for any more (cancelled, or their context went away), and
        // transfers that stopped receiving, ran too long or too slowly.
        const auto now = std::chrono::steady_clock::now();
        auto wake_at = now + std::chrono::seconds(1);
        std::vector<std::unique_ptr<Transfer>> stalled;
        for (auto it = active_.begin(); it != active_.end();) {
            Transfer& transfer = *it->second;
            const bool abandoned = transfer.waiter->settled.load();
            if (abandoned || (transfer.stall_limit && now - transfer.last_activity >= *transfer.stall_limit) ||
                transfer.out_of_time(now)) {
                curl_api().multi_remove_handle(multi_, it->first);
                if (!abandoned) stalled.push_back(std::move(it->second));
                it = active_.erase(it);
            } else {
                if (const auto next = transfer.next_check(); next && *next > now && *next < wake_at) wake_at = *next;
                ++it;
            }
        }
        for (auto& transfer : stalled) complete(std::move(transfer), std::unexpected(NetworkError::timeout()));

        // With no transfer there is nothing to check: a new request or the stop wakes the wait.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(wake_at - now);
        const int wait_ms = active_.empty() ? std::numeric_limits<int>::max()
                                            : static_cast<int>(std::clamp<std::int64_t>(wait.count(), 1, 1000));
        if (CURLMcode polled = curl_api().multi_poll(multi_, nullptr, 0, wait_ms, nullptr); polled != CURLM_OK) {
            kLog.error("waiting for the network failed: {}", curl_api().multi_strerror(polled));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    for (auto& [easy, transfer] : active_) {
        curl_api().multi_remove_handle(multi_, easy);
        complete(std::move(transfer), std::unexpected(shut_down_error()));
    }
    active_.clear();
}

template <class Handler>
void HttpClientCore::launch(std::unique_ptr<Transfer> transfer, Handler handler) {
    auto executor = asio::get_associated_executor(handler);
    auto slot = asio::get_associated_cancellation_slot(handler);
    auto& tracker = asio::use_service<WaiterTracker>(asio::query(executor, asio::execution::context));
    auto work = asio::prefer(executor, asio::execution::outstanding_work.tracked);
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(waiter_mutex());
        waiter->deliver = [handler = std::move(handler), work = std::move(work)](Outcome outcome) mutable {
            auto target = std::move(work);
            asio::post(target, [handler = std::move(handler), outcome = std::move(outcome)]() mutable {
                std::move(handler)(std::move(outcome));
            });
        };
        waiter->tracker = &tracker;
        tracker.waiters.insert(waiter.get());
    }
    if (slot.is_connected()) {
        slot.assign([weak_self = weak_from_this(), weak_waiter = std::weak_ptr<Waiter>(waiter)](
                        asio::cancellation_type type) {
            if (type == asio::cancellation_type::none) return;
            if (auto cancelled = weak_waiter.lock())
                settle(*cancelled, std::unexpected(NetworkError::connect(std::string(kCancelledText))));
            // The thread drops the transfer on its next round.
            if (auto self = weak_self.lock()) self->wake();
        });
    }
    transfer->waiter = std::move(waiter);
    if (!enqueue(transfer)) complete(std::move(transfer), std::unexpected(shut_down_error()));
}

Task<Outcome> HttpClientCore::perform(std::unique_ptr<Transfer> transfer) {
    return asio::async_initiate<const asio::use_awaitable_t<>&, void(Outcome)>(
        [self = shared_from_this(), transfer = std::move(transfer)](auto handler) mutable {
            self->launch(std::move(transfer), std::move(handler));
        },
        asio::use_awaitable);
}

} // namespace nortavine::detail
