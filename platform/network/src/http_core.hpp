// Inside the HTTP client: the transfer records its thread works on and the waiters that
// carry each result back to its coroutine.
#pragma once

#include "nortavine/network/curl_api.hpp"
#include "nortavine/network/http.hpp"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace nortavine::detail {

using Outcome = std::expected<HttpResponse, NetworkError>;

class WaiterTracker;

// The awaiting side of one request. `deliver` posts the result to the coroutine's executor;
// it is taken exactly once, by the first of: the result, a cancellation, the client shutting
// down, or the coroutine's execution context going away.
struct Waiter {
    std::move_only_function<void(Outcome)> deliver; // guarded by the waiter lock
    WaiterTracker* tracker = nullptr;               // guarded by the waiter lock
    std::atomic<bool> settled{false};               // set once nobody waits any more

    Waiter() = default;
    Waiter(const Waiter&) = delete;
    Waiter& operator=(const Waiter&) = delete;
    ~Waiter();
};

// Hands `outcome` to the waiter unless it was already settled; returns whether it did.
bool settle(Waiter& waiter, Outcome outcome);

// A download's target: a temporary file of its own beside the destination (or the one the
// caller named), created when the first byte arrives, renamed into place on success and
// removed on failure unless the caller keeps it.
struct FileSink {
    std::filesystem::path destination;
    std::filesystem::path temporary; // chosen when the file is created
    std::optional<std::filesystem::path> fixed_temporary;
    bool keep_partial = false;
    DownloadProgress progress;
    std::FILE* file = nullptr;
    bool created = false;
    std::uint64_t received = 0;

    FileSink() = default;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;
    ~FileSink();

    // Each returns the system's error text on failure.
    std::optional<std::string> open();
    std::optional<std::string> write(const char* data, std::size_t length);
    std::optional<std::string> commit();
    // Closes the file and removes it, unless it is kept; `stopped` (by the progress callback)
    // removes it even then.
    void discard(bool stopped = false);
};

// The statuses the client follows when they carry a Location.
inline bool is_redirect_status(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// One request on its way: built on the caller's thread, then owned by the client's thread.
struct Transfer {
    // Cut: the reply reached the cap of a request that keeps what came (not a failure).
    // HeadTooLarge: the head of one answer passed kMaxHeadBytes.
    enum class Abort : std::uint8_t {
        None, TooLarge, HeadTooLarge, ErrorStatus, File, Cancelled, Abandoned, LocalTarget, Cut
    };

    CURL* easy = nullptr;
    curl_slist* header_list = nullptr;
    // The request as the current hop sends it; a redirect rewrites it for the next one.
    std::string method;
    std::string url;
    HttpHeaders headers;
    std::optional<std::string> request_body;
    // Redirects followed so far, the most allowed, and the bounds of the whole chain.
    long redirects = 0;
    long max_redirects = 0;
    bool redirects_within_origin = false;
    bool redirects_keep_body = false;
    bool cut_long_reply = false;
    std::chrono::steady_clock::time_point started;
    std::optional<std::chrono::milliseconds> total_limit; // none for downloads
    std::chrono::milliseconds connect_limit{0};
    bool error_status_fails = false;
    std::size_t max_reply_bytes = kDefaultMaxReplyBytes;
    std::size_t discarded = 0;
    std::size_t header_bytes = 0; // of the current hop, interim answers included
    bool body_begun = false;      // the current hop's body has begun
    HttpResponse response;
    Abort abort = Abort::None;
    std::string file_error;
    std::unique_ptr<FileSink> file;
    std::shared_ptr<Waiter> waiter;
    // A transfer that receives nothing for this long fails with Timeout (downloads).
    std::optional<std::chrono::steady_clock::duration> stall_limit;
    std::chrono::steady_clock::time_point last_activity;
    // A transfer that runs longer than this, or whose average rate since `started` is below
    // `min_average_rate` bytes per second once it has run for `rate_grace`, fails with Timeout.
    std::optional<std::chrono::steady_clock::duration> overall_limit;
    std::optional<std::uint64_t> min_average_rate;
    std::chrono::steady_clock::duration rate_grace{};
    std::uint64_t received_bytes = 0; // headers and bodies of every hop
    // The current hop follows a redirect from a public address: it may not connect to a local one.
    bool public_only = false;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    ~Transfer();

    void install_callbacks();
    // Whether the transfer has run past its overall limit or below its least rate at `now`.
    bool out_of_time(std::chrono::steady_clock::time_point now) const;
    // When the client's thread next needs to look at the transfer's bounds.
    std::optional<std::chrono::steady_clock::time_point> next_check() const;
    // Whether the response being read is a redirect the client will follow (or refuse).
    bool redirecting() const;
};

// Sets the easy handle up for the current hop: address, method, body, headers and the time
// left of the chain; Timeout when none is left.
std::optional<NetworkError> apply_request(Transfer& transfer);

// The refusal of a redirect to this machine or the local network.
NetworkError local_redirect_refused();

// After a hop ended without error: false when its response is the answer, true when the
// transfer has been set up for the redirect's next hop, or why the redirect is refused.
std::expected<bool, NetworkError> prepare_redirect(Transfer& transfer);

class HttpClientCore : public std::enable_shared_from_this<HttpClientCore> {
public:
    explicit HttpClientCore(HttpClientOptions settings) : options(std::move(settings)) {}
    HttpClientCore(const HttpClientCore&) = delete;
    HttpClientCore& operator=(const HttpClientCore&) = delete;
    ~HttpClientCore();

    // Sets up libcurl and starts the thread, or says why it could not.
    std::optional<std::string> start();
    void shutdown();

    // Runs a built transfer and resumes the caller on its own executor with the result.
    Task<Outcome> perform(std::unique_ptr<Transfer> transfer);
    // Builds the transfer for `request` and runs it.
    Task<Outcome> request(HttpRequest request, bool error_status_fails, std::unique_ptr<FileSink> file = nullptr);

    const HttpClientOptions options;

private:
    template <class Handler>
    void launch(std::unique_ptr<Transfer> transfer, Handler handler);
    bool enqueue(std::unique_ptr<Transfer>& transfer);
    void wake();
    static void complete(std::unique_ptr<Transfer> transfer, Outcome outcome);
    void run();

    std::mutex shutdown_mutex_;
    std::mutex mutex_; // guards queue_, stopping_ and multi_ for wake-ups
    std::vector<std::unique_ptr<Transfer>> queue_;
    bool stopping_ = false;
    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_; // the thread's own
};

} // namespace nortavine::detail
