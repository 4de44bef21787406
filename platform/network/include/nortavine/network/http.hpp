// The process-wide HTTP client and its JSON helpers. The network error lives in errors.hpp, the
// requests, replies and the helpers that read no JSON in request.hpp: a file that needs only
// those includes them and stays clear of nlohmann-json. None of them brings libcurl's
// declarations: the code that drives libcurl includes curl_api.hpp.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/errors.hpp"
#include "nortavine/network/request.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace nortavine {

// A failure met while talking to a server, before it becomes a NetworkError.
struct HttpFailure {
    enum class Kind : std::uint8_t {
        Transfer,    // libcurl ended the transfer with `code` (a CURLcode)
        ErrorStatus, // the server answered with `status` (400-599)
        Decode,      // the body could not be decoded; `text` says why (no address in it)
    };
    Kind kind = Kind::Transfer;
    int code = 0; // CURLE_OK
    std::uint16_t status = 0;
    std::string text;
    // A Transfer failure met while the server's answer had begun and its head was not over.
    bool in_answer_head = false;

    static HttpFailure transfer(int c, bool in_head = false) { return {Kind::Transfer, c, 0, {}, in_head}; }
    static HttpFailure error_status(std::uint16_t s) { return {Kind::ErrorStatus, 0, s, {}, false}; }
    static HttpFailure decode(std::string t) { return {Kind::Decode, 0, 0, std::move(t), false}; }
};

// The texts of the answers a server can give that are no reply: a head past the client's
// bounds, bytes that are not HTTP, and an answer that ended before its head was whole (interim
// "100 Continue" heads and then nothing).
inline constexpr std::string_view kReplyHeadTooLargeText = "the reply's head is too large";
inline constexpr std::string_view kReplyNotHttpText = "the reply is not HTTP";
inline constexpr std::string_view kReplyCutShortText = "the reply ended before it was whole";

// Time-outs become Timeout, error statuses Status, decoding failures Unexpected, and a server
// that answered with a head too large to hold (libcurl's bound on one header line), with bytes
// that are not HTTP or with an answer that ended in its head gives Unexpected with
// kReplyHeadTooLargeText, kReplyNotHttpText or kReplyCutShortText; everything else is Connect. Texts come from libcurl's fixed descriptions, never from the request address.
NetworkError network_error_from_http(HttpFailure failure);

// ---------------------------------------------------------------------------------------
// The client and JSON

namespace detail {
class HttpClientCore;
// Describes a failure of decoding a JSON value into a record, without the value itself.
std::string describe_json_decode_failure(const std::exception& failure);
} // namespace detail

// Turns a JSON value into the caller's record with its `from_json`; a value of another
// shape gives Unexpected.
template <class T>
std::expected<T, NetworkError> decode_json(const nlohmann::json& value) {
    if constexpr (std::is_same_v<T, nlohmann::json>) {
        return value;
    } else {
        try {
            return value.get<T>();
        } catch (const std::exception& e) {
            return std::unexpected(NetworkError::unexpected(detail::describe_json_decode_failure(e)));
        }
    }
}

// What reading one JSON reply into a value may keep, chosen by each kind of reply for what is read
// from it. Past `most_elements` the elements of any one array are skipped (still checked to be
// JSON) and one log line names the reply (`what`; none when it is empty, for a caller that tells
// itself) and the cut; a value that would hold more than `most_kept_bytes` (every value, container,
// member and text counted with what holds it, a repeated member too) fails the reply as too large.
// The defaults serve replies that hold a list no longer than a row shows.
struct JsonReplyBounds {
    std::size_t most_elements = 10'000;
    std::size_t most_kept_bytes = std::size_t{16} * 1024 * 1024;
    std::string_view what = "a reply";
};

// The text of a reply whose value would hold more than its bounds allow.
inline constexpr std::string_view kReplyHoldsTooMuchText = "the reply holds more than can be read";

// A reply body read as JSON within `bounds`, in one pass of the strict reader: nested at most 127
// deep, a repeated key keeping its last value, errors described without the body's contents.
std::expected<nlohmann::json, NetworkError> parse_json_reply(std::string_view body, const JsonReplyBounds& bounds = {});

class HttpClient {
public:
    // A client with its own thread and connection pool. The process normally uses the shared
    // one; tests build their own with shorter time-outs.
    static std::expected<std::shared_ptr<HttpClient>, NetworkError> create(HttpClientOptions options = {});

    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    ~HttpClient();

    // Stops the client's thread and joins it. Requests still running complete with Connect;
    // later requests fail the same way. Idempotent.
    void shutdown();

    const HttpClientOptions& options() const;

    // The operations below must be awaited while the caller holds the client.

    // Any request; every status is an answer here, none is an error.
    Task<std::expected<HttpResponse, NetworkError>> send(HttpRequest request);
    // GET; a status from 400 to 599 is an error.
    Task<std::expected<HttpResponse, NetworkError>> fetch_response(std::string url);
    // GET with the headers in order; the body read as JSON within `bounds`.
    Task<std::expected<nlohmann::json, NetworkError>> fetch_json_value(std::string url, HttpHeaders headers = {},
                                                                       JsonReplyBounds bounds = {});
    // POST of `body` as JSON with the headers in order; the reply read as JSON within `bounds`.
    Task<std::expected<nlohmann::json, NetworkError>> post_json_value(std::string url, HttpHeaders headers,
                                                                      nlohmann::json body, JsonReplyBounds bounds = {});
    // POST of `body` as JSON; the response once its status is not an error.
    Task<std::expected<HttpResponse, NetworkError>> post_json(std::string url, nlohmann::json body);
    // GET; the whole body as bytes.
    Task<std::expected<std::string, NetworkError>> fetch_bytes(std::string url);
    // GET into `destination`, through its temporary file; on failure the destination is left
    // as it was and no temporary file remains (unless `file` keeps it).
    Task<std::expected<void, NetworkError>> download_to_file(std::string url, std::filesystem::path destination,
                                                            DownloadProgress progress = {},
                                                            DownloadFileOptions file = {});

    template <class T>
    Task<std::expected<T, NetworkError>> fetch_json(std::string url, HttpHeaders headers = {},
                                                    JsonReplyBounds bounds = {}) {
        auto value = co_await fetch_json_value(std::move(url), std::move(headers), bounds);
        if (!value) co_return std::unexpected(std::move(value.error()));
        co_return decode_json<T>(*value);
    }

    template <class T>
    Task<std::expected<T, NetworkError>> post_json_with_headers(std::string url, HttpHeaders headers,
                                                                nlohmann::json body, JsonReplyBounds bounds = {}) {
        auto value = co_await post_json_value(std::move(url), std::move(headers), std::move(body), bounds);
        if (!value) co_return std::unexpected(std::move(value.error()));
        co_return decode_json<T>(*value);
    }

private:
    explicit HttpClient(std::shared_ptr<detail::HttpClientCore> core);
    std::shared_ptr<detail::HttpClientCore> core_;
};

// ---------------------------------------------------------------------------------------
// JSON helpers of the shared client

Task<std::expected<HttpResponse, NetworkError>> post_json(std::string url, nlohmann::json body);

template <class T>
Task<std::expected<T, NetworkError>> fetch_json_with_headers(std::string url, HttpHeaders headers,
                                                            JsonReplyBounds bounds = {}) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->fetch_json<T>(std::move(url), std::move(headers), bounds);
}

template <class T>
Task<std::expected<T, NetworkError>> fetch_json(std::string url) {
    return fetch_json_with_headers<T>(std::move(url), {});
}

template <class T>
Task<std::expected<T, NetworkError>> post_json_with_headers(std::string url, HttpHeaders headers,
                                                            nlohmann::json body, JsonReplyBounds bounds = {}) {
    auto client = shared_http_client();
    if (!client) co_return std::unexpected(std::move(client.error()));
    std::shared_ptr<HttpClient> held = std::move(*client);
    co_return co_await held->post_json_with_headers<T>(std::move(url), std::move(headers), std::move(body), bounds);
}

template <class T>
Task<std::expected<T, NetworkError>> network_get_json(std::string url) {
    return fetch_json_with_headers<T>(std::move(url), {});
}

template <class T>
Task<std::expected<T, NetworkError>> network_get_json_with_headers(std::string url, HttpHeaders headers) {
    return fetch_json_with_headers<T>(std::move(url), std::move(headers));
}

} // namespace nortavine
