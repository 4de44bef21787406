// The one file of the module that sends requests, and the readers of Plex replies.
#include "plex_client.hpp"

#include "nortavine/contracts/services/address_access.hpp"

#include "nortavine/json/strict.hpp"
#include "nortavine/network/address.hpp"
#include "nortavine/network/http.hpp"
#include "nortavine/text/ascii.hpp"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace nortavine::plex {

namespace {

// Gives null for a non-object, a missing member or a member of another type, so callers need one
// test. The pointer looks into the object and is valid only while that JSON value lives unchanged.
const std::string* string_member(const nlohmann::json& object, std::string_view name) {
    if (!object.is_object()) return nullptr;
    auto found = object.find(name);
    if (found == object.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

// A missing member counts as false, and so does one that isn't a boolean, such as 1 or "true".
bool true_member(const nlohmann::json& object, std::string_view name) {
    auto found = object.find(name);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// "movie" or "show"; none for any other type.
std::optional<MediaKind> entry_kind(const nlohmann::json& entry) {
    const std::string* type = string_member(entry, "type");
    if (type == nullptr) return std::nullopt;
    if (*type == "movie") return MediaKind::Movie;
    if (*type == "show") return MediaKind::Series;
    return std::nullopt;
}

// The text of a JSON integer within the signed 64-bit range.
std::optional<std::string> int64_text(const nlohmann::json& value) {
    // The unsigned case must come first, because is_number_integer() is also true for unsigned
    // values. Read as signed, 18446744073709551615 would turn into -1; here it is over the limit
    // and gives none. A fraction such as 2010.5 gives none as well.
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::to_string(number);
    }
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return std::nullopt;
}

bool is_web_address(std::string_view uri) {
    const std::string start = ascii_lower(uri.substr(0, 8));
    return start.starts_with("http://") || start.starts_with("https://");
}

} // namespace

// Both endpoints hang off one origin, so replacing the account address moves the API and the link
// page together.
Endpoints endpoints_from(const std::optional<std::string>& account_address) {
    const std::string origin = service_address(account_address, kAccountAddressVariable, kDefaultAccountAddress);
    return Endpoints{origin + "/api/v2", origin + "/link"};
}

std::string without_scheme(std::string_view address) {
    const auto at = address.find("://");
    return std::string(at == std::string_view::npos ? address : address.substr(at + 3));
}

// Drops all slashes at the end, so "a//" gives "a", and a text of slashes alone gives an empty
// string. Slashes inside the text stay.
std::string without_trailing_slashes(std::string_view address) {
    while (!address.empty() && address.back() == '/') address.remove_suffix(1);
    return std::string(address);
}

// Reads the text that write_session produces. The token, the server's name, its address and its
// token are required; the server id may be absent. Anything else gives no session rather than a
// partly filled one.
std::optional<Session> read_session(std::string_view text) {
    JsonReader reader(text);
    std::optional<std::string> token;
    std::optional<std::string> server_name;
    std::optional<std::string> server;
    std::optional<std::string> server_token;
    std::optional<std::string> server_id;
    if (reader.begin_object()) {
        std::string_view key;
        while (reader.next_key(key)) {
            std::optional<std::string>* slot = nullptr;
            if (key == "token") slot = &token;
            else if (key == "server_name") slot = &server_name;
            else if (key == "server") slot = &server;
            else if (key == "server_token") slot = &server_token;
            else if (key == "server_id") slot = &server_id;
            // Unknown members are skipped with their whole value, so text with additional members
            // can still be read.
            if (slot == nullptr) {
                reader.skip();
                continue;
            }
            // A known member of another type, null included, fails the whole read instead of
            // counting as absent.
            if (reader.peek() != JsonKind::String) {
                reader.fail("a session member is not a string");
                break;
            }
            *slot = std::string(reader.string());
        }
    }
    if (!reader.finish() || !token || !server_name || !server || !server_token) return std::nullopt;
    // An id that is absent or not usable is replaced by a key made from the server's address, so a
    // session has a key for its references either way. This must happen before the address is
    // moved into the Session below.
    auto id = server_id ? usable_server_id(*server_id) : std::nullopt;
    std::string key = id ? std::move(*id) : plex_server_key(*server);
    return Session{std::move(*token), std::move(*server_name), std::move(*server), std::move(*server_token),
                   std::move(key)};
}

// Each value goes through the JSON library, which adds the quotes and escapes what needs it: a
// server named My "big" box still gives valid JSON. The member names must match those in
// read_session.
std::string write_session(const Session& session) {
    auto text = [](const std::string& value) { return nlohmann::json(value).dump(); };
    return "{\"token\":" + text(session.token) + ",\"server_name\":" + text(session.server_name) +
           ",\"server\":" + text(session.server) + ",\"server_token\":" + text(session.server_token) +
           ",\"server_id\":" + text(session.server_id) + "}";
}

// Accepts 1 to 64 ASCII letters, digits and hyphens. The id stands directly before the path in a
// reference, so a '/' in it would move the border between the two. The result is in lower case, so
// "AB-12" and "ab-12" name the same server in the exact comparison of plex_resolved_address.
std::optional<std::string> usable_server_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return std::nullopt;
    for (const char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
            return std::nullopt;
    return ascii_lower(id);
}

// Stands in for the server id where read_session has no usable one.
std::string plex_server_key(std::string_view address) { return stable_text_key(address); }

// Joins scheme, server id and path with no separator and no check, so the path has to bring its
// own leading '/'. The token is left out; plex_resolved_address adds it later.
std::string plex_reference(const Session& session, std::string_view path) {
    return std::string(kReferenceScheme) + session.server_id + std::string(path);
}

// The inverse of plex_reference: the owner part is the server id, and a text that can't be split
// this way gives none.
std::optional<PlexReference> read_plex_reference(std::string_view reference) {
    auto read = read_address_reference(reference, kReferenceScheme);
    if (!read) return std::nullopt;
    return PlexReference{std::move(read->owner), std::move(read->path)};
}

// Turns a reference into a full address with the server token. The two failures differ: a
// malformed reference is a request error, a well-formed one for another server is NotFound.
ServiceResult<std::string> plex_resolved_address(const Session& session, std::string_view reference) {
    auto read = read_plex_reference(reference);
    if (!read) return std::unexpected(make_request_error("Unknown Plex address."));
    // Must come before the address is built, because a path from another server would otherwise be
    // requested from this one along with its token.
    if (read->server_id != session.server_id)
        return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "That Plex server isn't connected."));
    return with_query_parameter(session.server + read->path, "X-Plex-Token", percent_encode(session.server_token));
}

// Plex answers in XML unless JSON is asked for, and the readers here take only JSON, hence the
// Accept header. Without a token the token header is left out, not sent empty.
Headers plex_request_headers(std::string_view client_id, std::optional<std::string_view> token) {
    Headers headers;
    headers.emplace_back("Accept", "application/json");
    headers.emplace_back("X-Plex-Product", "Nortavine");
    headers.emplace_back("X-Plex-Client-Identifier", std::string(client_id));
    if (token) headers.emplace_back("X-Plex-Token", std::string(*token));
    return headers;
}

// The thumb path becomes the value of the url parameter, so it is encoded whole; a bare '&' in it
// would end the value early. The result is a reference, like a file's url, and carries no token.
std::string plex_poster_url(const Session& session, std::string_view thumb) {
    return plex_reference(session, "/photo/:/transcode?width=300&height=450&url=" + percent_encode(thumb));
}

std::string plex_server_address(const Session& session, std::string_view path) {
    std::string address = session.server;
    address += path;
    // "/library/sections" has no query yet and gets "?includeGuids=1", while "/library/all?type=1"
    // gets "&includeGuids=1". Without this parameter, replies can lack the Guid arrays that
    // plex_guid_media_id depends on.
    address += path.find('?') == std::string_view::npos ? '?' : '&';
    address += "includeGuids=1";
    return address;
}

std::optional<MediaId> plex_guid_media_id(const nlohmann::json& entry, bool series) {
    std::vector<std::string_view> ids;
    if (entry.is_object()) {
        auto guids = entry.find("Guid");
        if (guids != entry.end() && guids->is_array())
            for (const auto& guid : *guids)
                if (const std::string* id = string_member(guid, "id")) ids.emplace_back(*id);
    }
    constexpr std::string_view kImdb = "imdb://";
    constexpr std::string_view kTmdb = "tmdb://";
    for (std::string_view id : ids) {
        if (!id.starts_with(kImdb)) continue;
        auto made = make_media_id(MediaIdKind::Imdb, std::string(id.substr(kImdb.size())));
        // The first id with the prefix decides. If it is rejected the result is none, and no later
        // id is tried.
        if (!made) return std::nullopt;
        return std::move(*made);
    }
    for (std::string_view id : ids) {
        if (!id.starts_with(kTmdb)) continue;
        // TMDB numbers films and shows separately, so the same number can mean one of each, and
        // the kind has to say which is meant.
        auto made = make_media_id(series ? MediaIdKind::TmdbTv : MediaIdKind::TmdbMovie,
                                  std::string(id.substr(kTmdb.size())));
        if (!made) return std::nullopt;
        return std::move(*made);
    }
    return std::nullopt;
}

// Kind, id and title are required, and an entry lacking one of them is left out of the page. Year
// and poster are extras that stay unset when absent or of the wrong type.
std::optional<MediaRef> plex_metadata_ref(const Session& session, const nlohmann::json& entry) {
    const auto kind = entry_kind(entry);
    if (!kind) return std::nullopt;
    auto id = plex_guid_media_id(entry, *kind == MediaKind::Series);
    if (!id) return std::nullopt;
    const std::string* title = string_member(entry, "title");
    if (title == nullptr) return std::nullopt;
    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = *title;
    if (auto year = entry.find("year"); year != entry.end()) ref.year = int64_text(*year);
    if (const std::string* thumb = string_member(entry, "thumb")) ref.poster = plex_poster_url(session, *thumb);
    ref.kind = *kind;
    return ref;
}

// Puts the server's name before the section's, so "Films" on the server "Home" reads "Home:
// Films". The key is kept as the server sent it; plex_library_page puts such a key into its path.
std::optional<CatalogInfo> plex_section_catalog(std::string_view server_name, const nlohmann::json& entry) {
    const auto kind = entry_kind(entry);
    if (!kind) return std::nullopt;
    const std::string* key = string_member(entry, "key");
    if (key == nullptr) return std::nullopt;
    const std::string* title = string_member(entry, "title");
    if (title == nullptr) return std::nullopt;
    CatalogInfo catalog;
    catalog.key = *key;
    catalog.name = std::string(server_name) + ": " + *title;
    catalog.kind = *kind;
    return catalog;
}

std::optional<std::uint64_t> non_negative_integer(const nlohmann::json& value) {
    if (value.is_number_unsigned()) return value.get<std::uint64_t>();
    // The JSON parser stores non-negative integers as unsigned, but a value built in code from a
    // signed integer arrives here. So 7 passes either way, while -1, 7.0 and "7" give none.
    if (value.is_number_integer()) {
        const auto number = value.get<std::int64_t>();
        if (number >= 0) return static_cast<std::uint64_t>(number);
    }
    return std::nullopt;
}

// Finds the list under MediaContainer. Every unexpected shape gives the same empty array, so
// callers can loop without checks. The result refers into the reply, which must outlive it.
const nlohmann::json& container_array(const nlohmann::json& reply, std::string_view member) {
    // Static because the function returns a reference; a local array would be gone by the time the
    // caller reads it.
    static const nlohmann::json kEmpty = nlohmann::json::array();
    if (!reply.is_object()) return kEmpty;
    auto container = reply.find("MediaContainer");
    if (container == reply.end() || !container->is_object()) return kEmpty;
    auto found = container->find(member);
    if (found == container->end() || !found->is_array()) return kEmpty;
    return *found;
}

// Derives each entry's id by the same rule as plex_metadata_ref, so a title listed from this
// server is found again by the id it was given. The series flag has to match the wanted title's
// kind, or its TMDB ids can't be equal. The first match wins, and the pointer looks into the
// listing.
const nlohmann::json* plex_find_item(const nlohmann::json& listing, const MediaId& wanted, bool series) {
    if (!listing.is_array()) return nullptr;
    for (const auto& entry : listing) {
        auto id = plex_guid_media_id(entry, series);
        if (id && *id == wanted) return &entry;
    }
    return nullptr;
}

const nlohmann::json* plex_find_episode(const nlohmann::json& listing, std::uint32_t season, std::uint32_t episode) {
    if (!listing.is_array()) return nullptr;
    for (const auto& entry : listing) {
        if (!entry.is_object()) continue;
        auto parent = entry.find("parentIndex");
        auto index = entry.find("index");
        if (parent == entry.end() || index == entry.end()) continue;
        // parentIndex is the season and index the episode within it. A value that isn't a
        // non-negative integer reads as none and equals no number. Comparing in 64 bits keeps
        // 4294967298 from being cut down to 2 and matching episode 2.
        if (non_negative_integer(*parent) == std::optional<std::uint64_t>(season) &&
            non_negative_integer(*index) == std::optional<std::uint64_t>(episode))
            return &entry;
    }
    return nullptr;
}

// Returns a copy of the key, so unlike the pointer from plex_find_episode it stays valid once the
// reply is gone.
std::optional<std::string> plex_episode_rating_key(const nlohmann::json& listing, std::uint32_t season,
                                                   std::uint32_t episode) {
    const nlohmann::json* leaf = plex_find_episode(listing, season, episode);
    if (leaf == nullptr) return std::nullopt;
    const std::string* key = string_member(*leaf, "ratingKey");
    if (key == nullptr) return std::nullopt;
    return *key;
}

// Offers the first part of the first media version; further versions or parts aren't looked at.
// Without a part key there is nothing to play and the result is none.
std::optional<SourceEntry> plex_source_entry(const Session& session, const nlohmann::json& item) {
    // The string at /Media/0/Part/0/key.
    auto first = [](const nlohmann::json& value, std::string_view member) -> const nlohmann::json* {
        if (!value.is_object()) return nullptr;
        auto found = value.find(member);
        if (found == value.end() || !found->is_array() || found->empty()) return nullptr;
        return &found->front();
    };
    // Each step passes null on, so an item without Media, with an empty Part list or with a key
    // that isn't a string ends at the one check below.
    const nlohmann::json* media = first(item, "Media");
    const nlohmann::json* part = media != nullptr ? first(*media, "Part") : nullptr;
    const std::string* found_key = part != nullptr ? string_member(*part, "key") : nullptr;
    if (found_key == nullptr) return std::nullopt;
    const std::string& part_key = *found_key;
    // The token goes along when it is played, so the address must stay on the session's
    // server: a part key that does not start a path could name another host ("@elsewhere/...").
    if (!read_plex_reference(plex_reference(session, part_key))) return std::nullopt;
    const std::string* rating_key = string_member(item, "ratingKey");
    SourceEntry entry;
    // Rating key "42" gives "plex#42". A missing one leaves just "plex#" and doesn't reject the
    // entry, since playing needs only the part key.
    entry.key = "plex#" + (rating_key != nullptr ? *rating_key : std::string());
    entry.provider = session.server_name;
    entry.name = session.server_name + " \u00B7 Direct play";
    entry.title = "From your Plex server";
    // The same reference that was checked above, still without a token, so the entry can be handed
    // out.
    entry.url = plex_reference(session, part_key);
    return entry;
}

// Both members are required: the id as a non-negative integer, the code as a string. An id sent as
// the text "12" gives none.
std::optional<Pin> read_pin(const nlohmann::json& reply) {
    if (!reply.is_object()) return std::nullopt;
    auto id = reply.find("id");
    if (id == reply.end()) return std::nullopt;
    auto number = non_negative_integer(*id);
    const std::string* code = string_member(reply, "code");
    if (!number || code == nullptr) return std::nullopt;
    return Pin{*number, *code};
}

std::optional<std::string> read_auth_token(const nlohmann::json& reply) {
    const std::string* token = string_member(reply, "authToken");
    // An authToken that is null, absent or empty all reads as no token yet, so the caller has a
    // single case to handle.
    if (token == nullptr || token->empty()) return std::nullopt;
    return *token;
}

// None means the reply wasn't a list at all; an empty vector means a proper list without a server.
// Callers can tell the two apart.
std::optional<std::vector<ServerCandidate>> read_servers(const nlohmann::json& resources,
                                                         std::string_view account_token) {
    if (!resources.is_array()) return std::nullopt;
    std::vector<ServerCandidate> servers;
    for (const auto& resource : resources) {
        const std::string* provides = string_member(resource, "provides");
        // provides can name several roles in one text, such as "client,server", so this searches
        // inside it instead of comparing the whole.
        if (provides == nullptr || provides->find("server") == std::string::npos) continue;
        ServerCandidate server;
        if (const std::string* id = string_member(resource, "clientIdentifier"))
            server.id = usable_server_id(*id).value_or(std::string());
        const std::string* token = string_member(resource, "accessToken");
        // A server without an access token of its own is reached with the account's token.
        server.token = token != nullptr ? *token : std::string(account_token);
        const std::string* name = string_member(resource, "name");
        server.name = name != nullptr ? *name : std::string("Plex");
        struct Connection {
            bool relay;
            bool remote;
            // Points into the resources, which outlive this local list, so sorting moves small
            // records and not JSON values.
            const nlohmann::json* value;
        };
        std::vector<Connection> connections;
        if (auto listed = resource.find("connections"); listed != resource.end() && listed->is_array())
            for (const auto& connection : *listed)
                if (connection.is_object())
                    connections.push_back(
                        Connection{true_member(connection, "relay"), !true_member(connection, "local"), &connection});
        // Orders by relay first, then remote: direct local, direct remote, relayed local, relayed
        // remote. A connection that doesn't say it is local counts as remote. The stable sort
        // keeps the server's own order among equals, and the uris below inherit this order.
        std::ranges::stable_sort(connections, [](const Connection& a, const Connection& b) {
            return std::pair(a.relay, a.remote) < std::pair(b.relay, b.remote);
        });
        for (const auto& connection : connections) {
            const std::string* uri = string_member(*connection.value, "uri");
            // Only web addresses: the server's token is sent to whatever is probed.
            if (uri != nullptr && is_web_address(*uri)) server.uris.push_back(*uri);
        }
        // Added even when no connection gave a web address, so uris can be empty.
        servers.push_back(std::move(server));
    }
    return servers;
}

// Address and headers are taken by value, so the coroutine owns them while it is suspended and the
// caller's copies may go away. The caller picks the bounds for the reply.
Task<JsonReply> plex_fetch(std::string address, Headers headers, JsonReplyBounds bounds) {
    co_return co_await fetch_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), bounds);
}

// Sends an empty JSON object as the body. The bounds are fixed to those of an account answer,
// where plex_fetch leaves them to its caller.
Task<JsonReply> plex_post_empty(std::string address, Headers headers) {
    nlohmann::json body = nlohmann::json::object();
    co_return co_await post_json_with_headers<nlohmann::json>(std::move(address), std::move(headers), std::move(body),
                                                              kPlexAccountAnswer);
}

} // namespace nortavine::plex
