// Requests and replies, and the helpers that send them through the process-wide HTTP client
// without reading JSON. Files that fetch bytes, send a request of their own or download a file
// include this; http.hpp adds the JSON helpers and the client class (nlohmann-json).
//
// One client serves the whole process: a single libcurl multi handle driven by one thread
// of its own ("nortavine-http"), so connections to a host are reused by every module.
// Requests are awaited from coroutines; each completes on the awaiting coroutine's own
// executor. No error text ever carries the request address.
#pragma once

#include "nortavine/contracts/service.hpp"
#include "nortavine/network/errors.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kHttpUserAgent = "Nortavine/0.1.6";
// Ordinary replies are read up to this many bytes; a longer one fails as soon as it is seen.
inline constexpr std::size_t kDefaultMaxReplyBytes = std::size_t{16} * 1024 * 1024;

// ---------------------------------------------------------------------------------------
// Requests and replies

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// Built with a constructor rather than as an aggregate: g++ 12 destroys aggregate-initialised
// temporaries twice when they appear inside a co_await expression.
struct HttpRequest {
    HttpRequest() = default;
    explicit HttpRequest(std::string address) : url(std::move(address)) {}
    HttpRequest(std::string verb, std::string address) : method(std::move(verb)), url(std::move(address)) {}

    std::string method = "GET";
    std::string url;
    HttpHeaders headers;              // sent in this order
    std::optional<std::string> body;  // sent as it is; set the content type among the headers
    std::size_t max_reply_bytes = kDefaultMaxReplyBytes;
    // For long replies (playlists, large listings): when set, the client's total time-out does
    // not apply; the request fails with Timeout only when nothing arrives for this long.
    std::optional<std::chrono::milliseconds> stall_time;
    // For long replies and downloads: a bound on the whole transfer, and the least average rate
    // in bytes per second (counted from the start) a transfer must keep once it has run for the
    // client's `average_rate_grace` (a minute). Either one missed fails the request with Timeout.
    std::optional<std::chrono::milliseconds> overall_limit;
    std::optional<std::uint64_t> min_average_rate;
    // For calls that carry a session: a redirect is followed only within the request's own
    // origin (scheme, host and port); one to another origin fails with Connect and nothing is
    // asked of that other site.
    bool redirects_within_origin = false;
    // For a request whose body must reach the site it is sent to (a report, a form): a redirect
    // is followed only when it repeats the request, body and all, within the request's own
    // origin (a 307 or 308 there). Any other redirect, which would drop the body or carry it
    // elsewhere, is not followed: its response (its 3xx status and headers) is the answer.
    bool redirects_keep_body = false;
    // A reply longer than `max_reply_bytes` is not a failure: reading stops at the cap and the
    // response comes back with its status and the first `max_reply_bytes` bytes of its body.
    bool cut_long_reply = false;
};

struct HttpResponse {
    std::uint16_t status = 0;
    HttpHeaders headers; // of the final response, after redirects
    std::string body;    // raw bytes

    // The first header of that name (ASCII case-insensitive).
    std::optional<std::string_view> header(std::string_view name) const;
};

// Told after each chunk of a download: bytes received so far and the length the server
// declared, when it declared one. Returning false stops the download, which then fails.
// Called on the client's own thread: keep it short and never block in it.
using DownloadProgress = std::function<bool(std::uint64_t received, std::optional<std::uint64_t> declared)>;

struct HttpClientOptions {
    std::string user_agent{kHttpUserAgent};
    std::chrono::milliseconds connect_timeout{10'000};
    std::chrono::milliseconds total_timeout{25'000};
    // Downloads have no total time-out; they fail when nothing arrives for `download_stall_time`.
    std::chrono::milliseconds download_connect_timeout{15'000};
    std::chrono::milliseconds download_stall_time{60'000};
    long max_redirects = 10;
    // How long a transfer with a least average rate runs before that rate is checked.
    std::chrono::milliseconds average_rate_grace{60'000};
};

// The temporary file a download of `destination` is written to before it is renamed into
// place: beside it, the whole file name with the download's own token and ".part" added
// (a.mkv -> a.mkv.<token>.part). Each download picks a fresh random token and creates its
// file exclusively, never through a link, so two downloads of one destination never share a
// temporary file. It is readable by its owner only (0600), and so is the file it becomes.
std::filesystem::path download_temporary_path(const std::filesystem::path& destination, std::string_view token);

// How a download uses its temporary file, when the default above does not fit the caller.
struct DownloadFileOptions {
    // The temporary file to write, created (with its folder) or truncated when the first byte
    // arrives; the caller makes sure no other download uses it. None: a fresh one as above.
    // Anything at that path but a regular file of this user (a link, a folder) is refused.
    std::optional<std::filesystem::path> temporary;
    // A failed download leaves what it wrote in the temporary file, for the caller to keep or
    // clear; one stopped by its progress callback removes it all the same.
    bool keep_partial_file = false;
    // As the request's own: a bound on the whole download and the least average rate (bytes
    // per second) after its first minute. None: only the silence bound applies.
    std::optional<std::chrono::milliseconds> overall_limit;
    std::optional<std::uint64_t> min_average_rate;
};

// ---------------------------------------------------------------------------------------
// Redirects
//
// The client follows redirects itself (301, 302 and 303 turn a POST into a GET, 303 turns
// every method but HEAD into one; 307 and 308 keep the method and body), at most
// `max_redirects` of them, all within the one total time-out. The request's own headers go
// along only to the same origin; to another origin only Accept, Accept-Language,
// Content-Language and Content-Type do, so API keys and Authorization stay with the host they
// were meant for. A body goes along only to the same origin: a redirect that would carry it
// to another one (307, 308, or 301 and 302 of a method other than POST) is refused.
//
// A request with `redirects_within_origin` follows none to another origin at all.
//
// A redirect from a public address to this machine or the local network (see
// is_local_network_host in address.hpp) is refused; one from a local address may lead anywhere,
// so local servers keep working. A host name is judged by the address it is reached at: the
// address the redirecting server answered from, and the one the next hop connects to.

// Where a redirect leads.
struct RedirectTarget {
    std::string url;          // absolute, as it will be requested
    bool same_origin = false; // same scheme, host and port as the address redirected from
    // The redirect came from a public address: the target must be reached at a public address
    // too, whatever its name resolves to.
    bool public_only = false;
};

// Reads a Location header (absolute or relative) against the absolute address `from`, which
// was reached at the IP address `reached_at` when known. Refused with Connect, whose text never
// carries either address: a location that cannot be read, one that is not http or https, one
// from https to http, and one from a public source (neither its host nor `reached_at` local) to
// a local host.
std::expected<RedirectTarget, NetworkError> resolve_redirect(std::string_view from, std::string_view location,
                                                             std::string_view reached_at = {});

// ---------------------------------------------------------------------------------------
// The shared client

class HttpClient;

// The process-wide client, built on the first call; a build failure is kept and returned
// as Connect on every call.
std::expected<std::shared_ptr<HttpClient>, NetworkError> shared_http_client();

// Stops the shared client's thread and joins it; called once before the process ends.
void shutdown_shared_http_client();

// The helpers below each use the shared client (http.hpp adds the JSON ones).

Task<std::expected<HttpResponse, NetworkError>> send_http_request(HttpRequest request);
Task<std::expected<HttpResponse, NetworkError>> fetch_response(std::string url);
Task<std::expected<std::string, NetworkError>> fetch_bytes(std::string url);
Task<std::expected<void, NetworkError>> download_to_file(std::string url, std::filesystem::path destination,
                                                        DownloadProgress progress = {}, DownloadFileOptions file = {});

// The name other parts of the system use for the GET helper.
inline Task<std::expected<HttpResponse, NetworkError>> network_get(std::string url) {
    return fetch_response(std::move(url));
}

} // namespace nortavine
