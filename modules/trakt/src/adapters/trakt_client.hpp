// The Trakt request frame: the two stored records (app keys and tokens) and their JSON, the
// request headers, turning a token reply into tokens, when tokens are due for a refresh, and
// the requests themselves. The HTTP client's heavy header stays in trakt_client.cpp: failures
// arrive already turned into the ServiceError callers return, with the HTTP status beside it.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {
struct HttpRequest;
}

namespace nortavine::trakt {

inline constexpr std::string_view kDefaultApiAddress = "https://api.trakt.tv";
inline constexpr std::string_view kDefaultPosterAddress = "https://images.metahub.space";
inline constexpr std::string_view kApiAddressVariable = "NORTAVINE_TRAKT_API";
inline constexpr std::string_view kPosterAddressVariable = "NORTAVINE_POSTER_IMAGES";

struct Endpoints {
    std::string api_base;    // no trailing '/'
    std::string poster_base; // no trailing '/'
};

// The given addresses, else the environment's, else the public defaults.
Endpoints endpoints_from(const std::optional<std::string>& api_address, const std::optional<std::string>& poster_address);

// The installation's Trakt API app, kept in the entry `trakt-client`.
inline constexpr std::string_view kClientEntry = "trakt-client";
struct Client {
    std::string id;
    std::string secret;
    friend bool operator==(const Client&, const Client&) = default;
};

// One linked Trakt account, kept in "trakt-token:<account>:<profile or default>".
struct Tokens {
    std::string access;
    std::string refresh;
    std::int64_t expires_at = 0; // Unix seconds
    std::string username;        // empty when it was not found at sign-in
    // The access token's lifetime in seconds as Trakt gave it; values stored before it was
    // kept have none.
    std::optional<std::int64_t> lifetime;
    friend bool operator==(const Tokens&, const Tokens&) = default;
};

// Any JSON text read with the shared reply reader (depth-limited); nothing when it is not JSON.
std::optional<nlohmann::json> parse_json_text(std::string_view text);

std::string client_text(const Client& client);
std::optional<Client> client_from_text(std::string_view text);
std::string tokens_text(const Tokens& tokens);
// Nothing for text that is not the record (access, refresh and expires_at are required).
std::optional<Tokens> tokens_from_text(std::string_view text);

// From a successful /oauth/device/token or /oauth/token reply; nothing without both tokens.
std::optional<Tokens> tokens_from_reply(const nlohmann::json& reply, std::string username, std::int64_t now_unix);

// Whether the tokens must be refreshed before use: always once expired; with a known lifetime
// when less than a quarter of it is left; without one when less than 86,401 s are left.
bool refresh_due(const Tokens& tokens, std::int64_t now_unix);

// "trakt-token:" + account + ":" + (profile or "default"); nothing for an anonymous caller.
std::optional<std::string> trakt_token_entry(const IdentityState& identity);

using Headers = std::vector<std::pair<std::string, std::string>>;
// trakt-api-version, trakt-api-key and, with a bearer value, Authorization.
Headers trakt_headers(const Client& client, std::optional<std::string_view> bearer = std::nullopt);

// The current time in whole Unix seconds (0 before 1970).
std::int64_t unix_now();

// Why a request gave nothing: the ServiceError service_error_from_network makes of the network
// failure (its message is the network error's own text, never an address), and the HTTP status
// when the server answered with an error status.
struct RequestFailure {
    ServiceError error;
    std::optional<std::uint16_t> status;
};

// How much of a reply is read, and for how long.
struct ReplyLimits {
    std::size_t max_bytes = 0;
    // When set, the transfer may take as long as it needs and fails only when nothing arrives
    // for this long; otherwise the HTTP client's total time-out applies.
    std::optional<std::chrono::milliseconds> stall_time;
    // The most elements of the list handed on; those after them are still checked, never read
    // into values, and the cut is told in the log.
    std::size_t most_elements = std::numeric_limits<std::size_t>::max();
    // What one element may keep once read: the elements of each list inside it, and its bytes
    // (an element that would hold more fails the reply as too large).
    std::size_t element_list_elements = 10'000;
    std::size_t element_bytes = std::size_t{8} * 1024 * 1024;
};
// The watched history of a long-time user is large and slow to send, and every title of it is
// read (a series with all its seasons and episodes in one element); other replies keep the
// client's cap and total time-out.
inline constexpr ReplyLimits kHistoryReply{std::size_t{256} * 1024 * 1024, std::chrono::milliseconds(60'000)};
// The most titles a list reply gives a row or a collection: many pages of what a page asks for.
inline constexpr std::size_t kListMostTitles = 500;
inline constexpr ReplyLimits kListReply{std::size_t{16} * 1024 * 1024, std::nullopt, kListMostTitles, 1'000,
                                        std::size_t{1} * 1024 * 1024};
// The watched series, all of which the up-next row weighs (each without its seasons).
inline constexpr ReplyLimits kWatchedSeriesReply{std::size_t{16} * 1024 * 1024, std::nullopt,
                                                 std::numeric_limits<std::size_t>::max(), 1'000,
                                                 std::size_t{1} * 1024 * 1024};

// GET of the address; the reply read as JSON.
Task<std::expected<nlohmann::json, RequestFailure>> get_json(std::string url, Headers headers);
// Hands each element of a JSON array to the caller as soon as it has been read, in order,
// without keeping the array: a long list costs one element of memory beyond the text.
using ElementSink = std::function<void(nlohmann::json& element)>;

// POST /oauth/token with the stored refresh token; the new tokens keep the stored user name.
// Nothing when Trakt refuses or the reply holds no tokens.
Task<std::optional<Tokens>> refresh_tokens(std::string api_base, Client client, Tokens stored);
// POST /oauth/revoke of an access token; the outcome, success or failure, is not reported
// (offline, or already revoked: nothing more can be done).
Task<void> revoke_token(std::string api_base, Client client, std::string access);

// One scrobble report: a film by its IMDb id, or an episode by its series' IMDb id, season and
// number; the progress in percent; "stop" or "pause".
struct ScrobbleReport {
    std::string imdb;
    std::optional<std::pair<std::uint32_t, std::uint32_t>> episode;
    double progress = 0;
    bool stop = false;
};
// POST /scrobble/stop or /scrobble/pause with the scope's headers; the reply body is not read.
Task<std::expected<void, RequestFailure>> post_scrobble(std::string api_base, Headers headers, ScrobbleReport report);

// Reads `text`, which must be one JSON array (white space may follow it, nothing else), nested
// at most 127 deep (the array counting as one), handing on its first `limits.most_elements`
// elements, each read within the limits of one element. The failure says what was wrong, never
// what the text holds.
std::expected<void, std::string> read_json_array(std::string_view text, const ElementSink& each,
                                                 const ReplyLimits& limits = kHistoryReply);

// The GET request get_json_array sends.
HttpRequest json_array_request(std::string url, Headers headers, ReplyLimits limits);
// GET of the address; the reply must be a JSON array, whose elements go to `each`.
Task<std::expected<void, RequestFailure>> get_json_array(std::string url, Headers headers, ReplyLimits limits,
                                                         ElementSink each);
// POST of the body as JSON; the reply read as JSON.
Task<std::expected<nlohmann::json, RequestFailure>> post_json(std::string url, Headers headers, nlohmann::json body);
// POST of the body as JSON; only the status of the reply counts, its body is not read.
Task<std::expected<void, RequestFailure>> post_json_unread(std::string url, Headers headers, nlohmann::json body);

// Members of a JSON reply, each when it is there with that type (any value that is not an
// object has no members). A whole number that fits a signed 64-bit value; a whole number that
// is not negative; a string.
std::optional<std::int64_t> int64_member(const nlohmann::json& object, std::string_view name);
std::optional<std::uint64_t> uint64_member(const nlohmann::json& object, std::string_view name);
const std::string* string_member(const nlohmann::json& object, std::string_view name);
// The element's member of that name, else the element itself.
const nlohmann::json& item_of(const nlohmann::json& element, std::string_view member);

// A Trakt film or series object as a title: the IMDb id at ids.imdb and the title are
// required; the year when it is a whole number; the small poster from the poster service.
std::optional<MediaRef> trakt_title_ref(const nlohmann::json& object, MediaKind kind, std::string_view poster_base);

} // namespace nortavine::trakt
