// The Jellyfin/Emby client: the stored session of each account, the installation's device id,
// the authorization value every request carries, the authorized requests, and the connection
// card with its sign-in and sign-out.
//
// Jellyfin and Emby share this API; nothing here asks which of the two answers.
//
// Addresses built here carry the access token in some places (stream addresses) and the
// user's server everywhere, so no address and no token is ever put into a log line or an error
// text: failures are reported with the network error's own text, which never holds one.
#pragma once

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::media_server {

inline constexpr std::string_view kDeviceIdEntry = "media-server-device-id";
inline constexpr std::string_view kSessionPrefix = "media-server:";
inline constexpr std::string_view kClientVersion = "0.1.6"; // as in the shared client's user agent

// What every operation needs: the credential store and the runtime whose blocking pool runs
// each credential call.
struct Env {
    std::shared_ptr<CredentialStore> credentials;
    RuntimeHandle runtime;
};

// One account's connection, kept as compact JSON in "media-server:<account id>".
struct Session {
    std::string server;      // normalised: scheme, host, optional port and path, no trailing '/'
    std::string user_id;
    std::string user_name;
    std::string token;
    std::string server_name;
    friend bool operator==(const Session&, const Session&) = default;
};

// {"server":..,"user_id":..,"user_name":..,"token":..,"server_name":..} in that order.
std::string session_json(const Session& session);
// None unless the text is one JSON object holding all five keys as strings, none twice, and
// the token and user id can travel in a header and an address.
std::optional<Session> parse_session(std::string_view text);
std::string session_entry_name(const AccountId& account);

// True when `text` can stand inside a quoted header parameter: printable ASCII without '"'
// or '\'. Server-issued tokens and ids that fail this are refused rather than sent.
bool header_safe(std::string_view text);

// Every byte but ASCII letters, digits, '-', '.', '_' and '~' as %XX (upper-case hex).
std::string percent_encode(std::string_view text);

// The caller's session; none for an anonymous caller and for anything missing or unreadable.
Task<std::optional<Session>> load_session(Env env, IdentityState identity);

// The stored device id, or a new random one (stored, failures ignored). Never fails.
Task<std::string> device_id(Env env);

// MediaBrowser Client="Nortavine", Device="Desktop", DeviceId="..", Version="0.1.6"[, Token=".."]
std::string authorization_value(std::string_view device, const std::optional<std::string>& token);
// The value under both X-Emby-Authorization and Authorization.
HttpHeaders authorization_headers(std::string_view device, const std::optional<std::string>& token);

// GET <server><path> with the session's authorization; the reply as JSON.
Task<std::expected<nlohmann::json, NetworkError>> get_json(Env env, Session session, std::string path);
// POST <server><path> of the empty object with the session's authorization.
Task<std::expected<nlohmann::json, NetworkError>> post_empty(Env env, Session session, std::string path);

// The typed server address made usable, or none when it is empty or has white space inside.
std::optional<std::string> normalise_server_address(std::string_view typed);

// ConnectionJellyfin@1.
Task<ServiceResult<ConnectionCard>> connection_card(Env env, IdentityState identity);
Task<ServiceResult<std::string>> sign_in(Env env, IdentityState identity,
                                         std::vector<std::pair<std::string, std::string>> fields);
Task<ServiceResult<std::string>> sign_out(Env env, IdentityState identity, std::string action);

} // namespace nortavine::media_server
