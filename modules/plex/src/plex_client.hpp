// How the module talks to Plex: where the account service is, the stored session, the request
// headers, and the readers that turn Plex replies into the system's records. Only
// plex_client.cpp sends requests.
#pragma once

#include "plex_service.hpp"

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/network/http.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::plex {

inline constexpr std::string_view kReferenceScheme = "plex://";

// The address without its scheme ("plex.tv/link").
std::string without_scheme(std::string_view address);

// Strict: an object with the four members token, server_name, server and server_token as
// strings, each once; server_id, when present, must be a string too; other members are ignored.
// A session without a usable server_id gets the key made from its server address.
std::optional<Session> read_session(std::string_view text);
// Compact JSON, members in the order token, server_name, server, server_token, server_id.
std::string write_session(const Session& session);

// A server's machine identifier as references carry it: ASCII letters, digits and '-', at most
// 64, in lower case; none for anything else.
std::optional<std::string> usable_server_id(std::string_view id);
// The key of a server listed without a usable identifier: 16 hex digits made from its address.
std::string plex_server_key(std::string_view address);

// plex://<server id><path>: what leaves the module instead of an address with the token.
std::string plex_reference(const Session& session, std::string_view path);
struct PlexReference {
    std::string server_id; // in lower case
    std::string path;      // "/...", a path on the server with its query
};
// None unless `reference` is plex:// (scheme in any case), a server id, and a path on that
// server: starting with one '/', without white space, control characters, '\' or '#'.
std::optional<PlexReference> read_plex_reference(std::string_view reference);
// The session's server, the reference's path and the server token as X-Plex-Token; Invalid for
// a reference that is not one of ours, NotFound for one of another server.
ServiceResult<std::string> plex_resolved_address(const Session& session, std::string_view reference);

using Headers = std::vector<std::pair<std::string, std::string>>;
// Accept, X-Plex-Product, X-Plex-Client-Identifier and, when given, X-Plex-Token last.
Headers plex_request_headers(std::string_view client_id, std::optional<std::string_view> token);

// The reference of the server's 300x450 transcode of `thumb`.
std::string plex_poster_url(const Session& session, std::string_view thumb);

// The session's server, the path, then "includeGuids=1" after '&' or '?'.
std::string plex_server_address(const Session& session, std::string_view path);

// The id an entry's Guid list gives: its first IMDb id, else its first TMDB id (tmdb:tv for a
// series); none when the chosen id is malformed or there is none.
std::optional<MediaId> plex_guid_media_id(const nlohmann::json& entry, bool series);
// A "movie" or "show" entry with an id and a title.
std::optional<MediaRef> plex_metadata_ref(const Session& session, const nlohmann::json& entry);
// A "movie" or "show" library section with a string key and title.
std::optional<CatalogInfo> plex_section_catalog(std::string_view server_name, const nlohmann::json& entry);

// The value when it is a JSON integer of at least zero.
std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& value);
// The array at /MediaContainer/<member>, or an empty array.
const nlohmann::json& container_array(const nlohmann::json& reply, std::string_view member);

// The first entry whose derived id equals `wanted` (kind and value), or none.
const nlohmann::json* plex_find_item(const nlohmann::json& listing, const MediaId& wanted, bool series);
// The first leaf with that parentIndex (season) and index (episode), or none.
const nlohmann::json* plex_find_episode(const nlohmann::json& listing, std::uint32_t season, std::uint32_t episode);
std::optional<std::string> plex_episode_rating_key(const nlohmann::json& listing, std::uint32_t season,
                                                   std::uint32_t episode);
// The source of a server item: none without a part key that is a path on the server.
std::optional<SourceEntry> plex_source_entry(const Session& session, const nlohmann::json& item);

// A created PIN: its number and the code the user types.
struct Pin {
    std::uint64_t id = 0;
    std::string code;
};
std::optional<Pin> read_pin(const nlohmann::json& reply);
// The account token once the user has entered the code: a non-empty string.
std::optional<std::string> read_auth_token(const nlohmann::json& reply);

// A server of the resource list with its connections in probe order.
struct ServerCandidate {
    std::string id;               // its usable clientIdentifier, else empty
    std::string name;             // "Plex" when the resource has none
    std::string token;            // its accessToken, else the account token
    std::vector<std::string> uris; // direct local, direct remote, relayed local, relayed remote
};
// The server resources in reply order; none when the reply is not an array.
std::optional<std::vector<ServerCandidate>> read_servers(const nlohmann::json& resources,
                                                         std::string_view account_token);

// The address with every trailing '/' removed.
std::string without_trailing_slashes(std::string_view address);

using JsonReply = std::expected<nlohmann::json, NetworkError>;
// What is read of each kind of reply: a server's listing (a page, the libraries, a search, a
// scrobble's answer), a series' episodes (all of them, each with its media), and plex.tv's
// answers (a PIN, the account's servers).
inline constexpr JsonReplyBounds kPlexListing{1'000, std::size_t{16} * 1024 * 1024, "a Plex server's listing"};
inline constexpr JsonReplyBounds kPlexEpisodes{10'000, std::size_t{48} * 1024 * 1024, "a Plex series' episodes"};
inline constexpr JsonReplyBounds kPlexAccountAnswer{1'000, std::size_t{4} * 1024 * 1024, "a plex.tv answer"};
// GET with the headers; 400-599 and a body that is not JSON are failures.
Task<JsonReply> plex_fetch(std::string address, Headers headers, JsonReplyBounds bounds = kPlexAccountAnswer);
// POST of the empty object with the headers.
Task<JsonReply> plex_post_empty(std::string address, Headers headers);

// The account's session; none for anyone not connected and on every failure.
Task<std::optional<Session>> load_plex_session(Service service, IdentityState identity);
// The installation's client identifier; a new one (stored if possible) when none can be read.
Task<std::string> load_plex_client_id(Service service);
// GET of the path on the session's server with its token.
Task<JsonReply> plex_get_json(Service service, Session session, std::string path,
                              JsonReplyBounds bounds = kPlexListing);

} // namespace nortavine::plex
