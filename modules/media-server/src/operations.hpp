// What the media-server module does: the stored session of each account, the installation's
// device id, the connection card with its sign-in and sign-out, the server's libraries as
// catalogues, its files as sources, and played marking.
//
// Jellyfin and Emby share this API; nothing here asks which of the two answers.
//
// Requests to the server carry the access token in their headers; nothing the module hands out
// carries it, nor the server's address: posters and stream addresses leave as references
// (jellyfin://<server key>/<path>) that AddressAccessJellyfin@1 turns into the address to request
// at the moment it is used. No address and no token is ever put into a log line or an error
// text: failures are reported with the network error's own text, which never holds one.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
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
// The version the shared client's user agent ("Nortavine/<version>") names.
inline constexpr std::string_view kClientVersion = kHttpUserAgent.substr(kHttpUserAgent.find('/') + 1);
static_assert(!kClientVersion.empty() && kHttpUserAgent.find('/') != std::string_view::npos);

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
// None unless the text is one JSON object holding all five keys as strings, none twice, with
// a token that can travel in a header (unknown keys are ignored).
std::optional<Session> parse_session(std::string_view text);
std::string session_entry_name(const AccountId& account);

// True when `text` can stand inside a quoted header parameter: printable ASCII without '"'
// or '\'. Server-issued tokens and ids that fail this are refused rather than sent.
bool header_safe(std::string_view text);

// The caller's session; none for an anonymous caller and for anything missing or unreadable.
Task<std::optional<Session>> load_session(Env env, IdentityState identity);

// The stored device id, or a new random one (stored, failures ignored). Never fails.
Task<std::string> device_id(Env env);

// MediaBrowser Client="Nortavine", Device="Desktop", DeviceId="..", Version="0.1.6"[, Token=".."]
std::string authorization_value(std::string_view device, const std::optional<std::string>& token);

// The typed server address made usable, or none when it is empty or has white space inside.
std::optional<std::string> normalise_server_address(std::string_view typed);

// ConnectionJellyfin@1.
Task<ServiceResult<ConnectionCard>> connection_card(Env env, IdentityState identity);
Task<ServiceResult<std::string>> sign_in(Env env, IdentityState identity,
                                         std::vector<std::pair<std::string, std::string>> fields);
Task<ServiceResult<std::string>> sign_out(Env env, IdentityState identity, std::string action);

// ---------------------------------------------------------------- libraries, sources, played marking
//
// Titles are matched to server items through the IMDb and TMDB ids the server keeps in each
// item's ProviderIds; a title the server cannot match is simply absent.

inline constexpr std::uint32_t kPageSize = 50;

// CatalogSourceJellyfin@1.
Task<ServiceOutcome<std::vector<CatalogInfo>>> list_views(Env env, IdentityState identity);
Task<ServiceOutcome<CatalogPage>> library_page(Env env, IdentityState identity, CatalogPageRequest request);

// SourceProviderJellyfin@1: one direct-play entry, or nothing. Never an error.
Task<ServiceOutcome<std::vector<SourceEntry>>> server_sources(Env env, IdentityState identity, MediaRef title,
                                                             std::optional<EpisodeRef> episode);

// ---------------------------------------------------------------- references

inline constexpr std::string_view kReferenceScheme = "jellyfin://";

// What names the server at `server` (a normalised address) in references: 16 hex digits made
// from the address. Nothing secret goes into it.
std::string server_key(std::string_view server);
// jellyfin://<server key of `server`><path>.
std::string server_reference(std::string_view server, std::string_view path);
struct ServerReference {
    std::string key;  // in lower case
    std::string path; // "/...", a path on the server with its query
};
// None unless `reference` is jellyfin:// (scheme in any case), a key of hex digits, and a path
// on that server: starting with one '/', without white space, control characters, '\' or '#'.
std::optional<ServerReference> read_reference(std::string_view reference);
// The session's server, the reference's path and the token as api_key; Invalid for a reference
// that is not one of ours, NotFound for one of another server.
ServiceResult<std::string> resolved_address(const Session& session, std::string_view reference);

// AddressAccessJellyfin@1: the address to request now for a reference this module handed out.
Task<ServiceResult<std::string>> resolve_address(Env env, IdentityState identity, std::string reference);

// A server item as a title; none when its type, ids or name do not fit.
std::optional<MediaRef> item_ref(const std::string& server, const nlohmann::json& item);
// The reference of <server>/Items/<Id>/Images/Primary?maxHeight=450&tag=<tag>; none without an
// id and a tag.
std::optional<std::string> poster_url(const std::string& server, const nlohmann::json& item);

// One title to mark played: the scope it was watched in and what was watched.
struct PlayedRequest {
    IdentityState identity;
    MediaRef title;
    std::optional<EpisodeRef> episode;
};

// The played marking's memory: which scope, title and episode have been reported in this
// process. Thread-safe; each call holds the lock for one lookup and insert.
class PlayedKeys {
public:
    // The request to run when `event` is the first to carry its title past 90 % (or to its
    // end) in its scope; none for every other event.
    std::optional<PlayedRequest> admit(const HostEvent& event);

private:
    std::mutex mutex_;
    std::set<std::string, std::less<>> keys_;
};

// "scope|media id|season:episode" (or "-" without an episode).
std::string played_key(const IdentityState& identity, const MediaId& id, const std::optional<EpisodeRef>& episode);

// Finds the title (and episode) on the caller's server and marks it played. Failures of the
// marking request other than an unreadable reply are logged without address or token.
Task<void> mark_played(Env env, PlayedRequest request);

} // namespace nortavine::media_server
