/*
 * Lists the movie and series libraries of an account's media server, pages through their titles,
 * finds the server item behind a title, and uses that item to offer a direct-play source or to
 * mark it played. The operations take the session from load_session, build a path, send it and
 * walk the reply's Items. Fields are read through member and string_member, so a missing or
 * mistyped one drops an item instead of throwing. Stream and poster addresses leave as references
 * without a token, and resolve_address turns such a reference into an address for the connected
 * server. PlayedKeys holds the mutable state that outlives a call.
 */
#include "client.hpp"

#include "nortavine/contracts/services/address_access.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/text/ascii.hpp"

#include <array>
#include <limits>
#include <variant>

namespace nortavine::media_server {

namespace {

// Used by mark_played, which runs in the background and has no caller to hand an error to. The
// other operations return their failures or report absence instead.
constexpr log::Logger kLog("media-server");

// The reply's Items array; an empty one when it is missing or not an array.
const nlohmann::json& items_of(const nlohmann::json& reply) {
    // Static because the function returns a reference, so the fallback must outlive the call. In
    // the other case the result points into `reply`, which the caller has to keep alive while it
    // walks the items.
    static const nlohmann::json kEmpty = nlohmann::json::array();
    const auto* items = member(reply, "Items");
    return items && items->is_array() ? *items : kEmpty;
}

// A non-negative JSON integer.
std::optional<std::uint64_t> count_of(const nlohmann::json* value) {
    if (!value) return std::nullopt;
    // Unsigned has to be tested first: nlohmann's is_number_integer is also true for unsigned
    // values, and reading one above the int64 range as signed would turn it negative and lose the
    // count. The signed branch accepts 7 and refuses -1.
    if (value->is_number_unsigned()) return value->get<std::uint64_t>();
    if (value->is_number_integer()) {
        auto signed_value = value->get<std::int64_t>();
        if (signed_value >= 0) return static_cast<std::uint64_t>(signed_value);
    }
    return std::nullopt;
}

// The ProviderIds spellings of each id kind.
constexpr std::array<std::string_view, 3> kImdbKeys{"Imdb", "IMDB", "imdb"};
constexpr std::array<std::string_view, 3> kTmdbKeys{"Tmdb", "TMDB", "tmdb"};

// The first of `keys` in ProviderIds holding a string.
const std::string* provider_id(const nlohmann::json& ids, const std::array<std::string_view, 3>& keys) {
    // Order decides when several spellings are present. A spelling whose value is not a string is
    // passed over, so {"Imdb": null, "imdb": "tt0012345"} yields "tt0012345". The pointer refers
    // into `ids`.
    for (auto key : keys)
        if (const auto* text = string_member(ids, key)) return text;
    return nullptr;
}

// The year as text, or none when it is missing or not an integer: 1999 gives "1999", while the
// string "1999" and the float 1999.5 give none. Absence does not disqualify a title; item_ref just
// leaves its year unset.
std::optional<std::string> production_year(const nlohmann::json& item) {
    const auto* year = member(item, "ProductionYear");
    if (!year) return std::nullopt;
    if (year->is_number_unsigned()) {
        auto value = year->get<std::uint64_t>();
        // Keeps both branches to the same upper limit, the largest int64; a greater unsigned
        // number is treated as no year.
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
        return std::to_string(value);
    }
    if (year->is_number_integer()) return std::to_string(year->get<std::int64_t>());
    return std::nullopt;
}

// library_page puts the key into its query without percent-encoding, so this check keeps '&', '=',
// '#', '/' and '%' from changing the request. "a1b2-C3" passes, "a1&Limit=9" does not.
bool valid_library_id(std::string_view id) {
    for (char c : id)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

// The entry's url is a reference, not something a player can open directly: item "42" gives the
// scheme, the server key and then "/Videos/42/stream?static=true". The token is added when
// resolve_address handles it, so the entry holds none.
SourceEntry direct_play_entry(const Session& session, const std::string& item_id) {
    SourceEntry entry;
    entry.key = "media-server#" + item_id;
    entry.provider = session.server_name;
    entry.name = session.server_name + " · Direct play";
    entry.title = "From your media server";
    entry.url = server_reference(session.server, "/Videos/" + percent_encode(item_id) + "/stream?static=true");
    return entry;
}

// The item to play or mark: the title's own item, or the episode of the series item.
Task<std::optional<std::string>> target_item(Env env, Session session, MediaRef title,
                                             std::optional<EpisodeRef> episode) {
    // `session` is copied here because an episode needs it for a second request below, where it
    // can be moved.
    auto found = co_await find_item(env, session, std::move(title));
    if (!found) co_return std::nullopt;
    const auto* id = string_member(*found, "Id");
    if (!id) co_return std::nullopt;
    if (!episode) co_return *id;
    // For a series, the id found so far names the show as a whole; playing or marking one episode
    // needs that episode's own id, which takes another request.
    co_return co_await episode_item_id(std::move(env), std::move(session), *id, episode->season, episode->episode);
}

// Whole seconds and the remainder are converted separately, so a long span does not lose its low
// digits as one large nanosecond count in a double. 5,400,500,000,000 ns becomes 5400 + 0.5 =
// 5400.5.
double seconds_of(std::chrono::nanoseconds span) {
    const auto whole = std::chrono::duration_cast<std::chrono::seconds>(span);
    const auto rest = span - whole;
    return static_cast<double>(whole.count()) + static_cast<double>(rest.count()) / 1'000'000'000.0;
}

} // namespace

// Looks a key up without throwing: null when `value` is not an object or lacks the key. A key that
// holds JSON null still gives a pointer, so callers check the type too. The pointer is valid while
// `value` lives unchanged.
const nlohmann::json* member(const nlohmann::json& value, std::string_view key) {
    if (!value.is_object()) return nullptr;
    auto found = value.find(key);
    return found == value.end() ? nullptr : &*found;
}

// get_ptr gives access to the string inside the JSON value without a copy, so the result has the
// same lifetime as `value`. Callers copy the text before the reply goes away.
const std::string* string_member(const nlohmann::json& value, std::string_view key) {
    const auto* found = member(value, key);
    return found && found->is_string() ? found->get_ptr<const std::string*>() : nullptr;
}

// ---------------------------------------------------------------- catalogues

Task<ServiceOutcome<std::vector<CatalogInfo>>> list_views(Env env, IdentityState identity) {
    auto session = co_await load_session(env, identity);
    if (!session) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    std::string path = "/Users/" + percent_encode(session->user_id) + "/Views";
    auto reply = co_await get_json(env, *session, std::move(path));
    // A failed request is reported as an error, unlike a missing session or a server without a
    // usable library, which both give an empty outcome.
    if (!reply) co_return service_error_from_network(std::move(reply.error()));
    std::vector<CatalogInfo> catalogs;
    for (const auto& view : items_of(*reply)) {
        const auto* type = string_member(view, "CollectionType");
        const auto* id = string_member(view, "Id");
        const auto* name = string_member(view, "Name");
        // A view without a CollectionType is skipped as well, since its kind could not be told.
        if (!type || !id || !name) continue;
        if (*type != "movies" && *type != "tvshows") continue;
        CatalogInfo info;
        // This id comes back as request.key in library_page, where it becomes the ParentId of the
        // listing.
        info.key = *id;
        info.name = session->server_name + ": " + *name;
        info.kind = *type == "movies" ? MediaKind::Movie : MediaKind::Series;
        catalogs.push_back(std::move(info));
    }
    if (catalogs.empty()) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    co_return catalogs;
}

Task<ServiceOutcome<CatalogPage>> library_page(Env env, IdentityState identity, CatalogPageRequest request) {
    auto session = co_await load_session(env, identity);
    if (!session) co_return ServiceOutcome<CatalogPage>::empty();
    // Must come before the path is built, because the key is appended there as it stands.
    if (!valid_library_id(request.key)) co_return make_request_error("Unknown library.");
    std::string path = "/Users/" + percent_encode(session->user_id) + "/Items?ParentId=" + request.key +
                       "&Recursive=true&IncludeItemTypes=Movie,Series&Fields=ProviderIds,ProductionYear"
                       "&SortBy=DateCreated&SortOrder=Descending&StartIndex=" +
                       std::to_string(request.skip) + "&Limit=" + std::to_string(kPageSize);
    auto reply = co_await get_json(env, *session, std::move(path));
    if (!reply) co_return service_error_from_network(std::move(reply.error()));
    // `items` refers into `reply`, or to the static empty array, so `reply` must stay in place
    // until the page is finished.
    const auto& items = items_of(*reply);
    // Without a usable total the count is 0, which makes has_more false, so paging ends instead of
    // running on without a known limit.
    const std::uint64_t total = count_of(member(*reply, "TotalRecordCount")).value_or(0);
    CatalogPage page;
    for (const auto& item : items)
        if (auto ref = item_ref(session->server, item)) page.items.push_back(std::move(*ref));
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    // Counts the items the server sent, not the ones that became titles, because StartIndex and
    // the total count server items too. With skip 50, 50 items of which 47 fit, and a total of
    // 120, 100 < 120 means more; at skip 100 with 20 items, 120 < 120 ends it.
    page.has_more = std::uint64_t{request.skip} + items.size() < total;
    co_return page;
}

// Turns one server item into a title. Type, a supported id and a name are required; year and
// poster may be absent. An IMDb id takes precedence, and once one is present the TMDB id is not
// consulted.
std::optional<MediaRef> item_ref(const std::string& server, const nlohmann::json& item) {
    const auto* type = string_member(item, "Type");
    if (!type || (*type != "Movie" && *type != "Series")) return std::nullopt;
    const bool series = *type == "Series";
    const auto* ids = member(item, "ProviderIds");
    if (!ids) return std::nullopt;

    std::optional<MediaId> id;
    if (const auto* imdb = provider_id(*ids, kImdbKeys)) {
        auto made = make_media_id(MediaIdKind::Imdb, *imdb);
        if (!made) return std::nullopt;
        id = std::move(*made);
    } else if (const auto* tmdb = provider_id(*ids, kTmdbKeys)) {
        // TMDB numbers movies and shows separately, so the same number can mean one of each; the
        // item's type decides which kind of id is made.
        auto made = make_media_id(series ? MediaIdKind::TmdbTv : MediaIdKind::TmdbMovie, *tmdb);
        if (!made) return std::nullopt;
        id = std::move(*made);
    } else {
        return std::nullopt;
    }
    const auto* name = string_member(item, "Name");
    if (!name) return std::nullopt;

    MediaRef ref;
    ref.id = std::move(*id);
    ref.title = *name;
    ref.year = production_year(item);
    ref.poster = poster_url(server, item);
    ref.kind = series ? MediaKind::Series : MediaKind::Movie;
    return ref;
}

// Built from the item's JSON alone, with no request. The image tag goes into the query, so a
// changed tag gives a different reference. ImageTags that is not an object counts as having no
// tag.
std::optional<std::string> poster_url(const std::string& server, const nlohmann::json& item) {
    const auto* id = string_member(item, "Id");
    const auto* tags = member(item, "ImageTags");
    const auto* tag = tags ? string_member(*tags, "Primary") : nullptr;
    if (!id || !tag) return std::nullopt;
    return server_reference(server, "/Items/" + percent_encode(*id) + "/Images/Primary?maxHeight=450&tag=" +
                                        percent_encode(*tag));
}

// ---------------------------------------------------------------- references

std::string server_key(std::string_view server) { return stable_text_key(server); }

// `path` has to start with '/', since nothing is put between it and the server key, and
// read_reference expects that form back.
std::string server_reference(std::string_view server, std::string_view path) {
    return std::string(kReferenceScheme) + server_key(server) + std::string(path);
}

std::optional<ServerReference> read_reference(std::string_view reference) {
    auto read = read_address_reference(reference, kReferenceScheme);
    if (!read) return std::nullopt;
    // Accepts just the characters a server key can have. Whether the key names the connected
    // server is left to resolved_address, which compares it with the session's.
    for (const char c : read->owner)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    return ServerReference{std::move(read->owner), std::move(read->path)};
}

// The reference's key must equal the one made from the session's server before the token is
// attached, so a reference made for an earlier server is refused after the account connects to
// another. Server and path join directly: the stored server has no trailing '/' and the path
// begins with one.
ServiceResult<std::string> resolved_address(const Session& session, std::string_view reference) {
    auto read = read_reference(reference);
    if (!read) return std::unexpected(make_request_error("Unknown media server address."));
    if (read->key != server_key(session.server))
        return std::unexpected(
            make_service_error(ServiceErrorKind::NotFound, "That media server isn't connected."));
    return with_query_parameter(session.server + read->path, "api_key", percent_encode(session.token));
}

Task<ServiceResult<std::string>> resolve_address(Env env, IdentityState identity, std::string reference) {
    // A reference that is not one of ours is refused before any credential is read.
    if (!read_reference(reference))
        co_return std::unexpected(make_request_error("Unknown media server address."));
    auto session = co_await load_session(std::move(env), std::move(identity));
    if (!session)
        co_return std::unexpected(make_service_error(ServiceErrorKind::NotFound, "The media server isn't connected."));
    co_return resolved_address(*session, reference);
}

// ---------------------------------------------------------------- matching titles

Task<std::optional<nlohmann::json>> find_item(Env env, Session session, MediaRef title) {
    // TMDB movie and show ids share the same ProviderIds keys, so this type filter is what keeps a
    // show from matching a movie with the same number.
    const std::string type = title.kind == MediaKind::Series ? "Series" : "Movie";
    std::string path = "/Users/" + percent_encode(session.user_id) + "/Items?Recursive=true&IncludeItemTypes=" + type +
                       "&SearchTerm=" + percent_encode(title.title) + "&Fields=ProviderIds&Limit=20";
    // Only the keys of the wanted id's kind count: a TMDB id may equal another title's Tvdb id.
    const std::array<std::string_view, 3>* keys = nullptr;
    // Decided before the request, so a title with another kind of id costs no network call.
    switch (title.id.kind) {
    case MediaIdKind::Imdb: keys = &kImdbKeys; break;
    case MediaIdKind::TmdbMovie:
    case MediaIdKind::TmdbTv: keys = &kTmdbKeys; break;
    default: co_return std::nullopt;
    }
    auto reply = co_await get_json(std::move(env), session, std::move(path));
    if (!reply) co_return std::nullopt;
    // Ids are compared without regard to ASCII case, so "TT0012345" on the server matches
    // "tt0012345". The name only narrows the search to at most 20 candidates; an item is accepted
    // by its id, never by its name.
    const std::string wanted = ascii_lower(title.id.value);
    for (const auto& item : items_of(*reply)) {
        const auto* ids = member(item, "ProviderIds");
        if (!ids || !ids->is_object()) continue;
        const auto* id = provider_id(*ids, *keys);
        if (id && ascii_lower(*id) == wanted) co_return item;
    }
    co_return std::nullopt;
}

Task<std::optional<std::string>> episode_item_id(Env env, Session session, std::string series_id,
                                                 std::uint32_t season, std::uint32_t episode) {
    std::string path = "/Shows/" + percent_encode(series_id) + "/Episodes?UserId=" + percent_encode(session.user_id) +
                       "&Season=" + std::to_string(season);
    auto reply = co_await get_json(std::move(env), std::move(session), std::move(path));
    if (!reply) co_return std::nullopt;
    // The request limits the season, so only the episode number is compared here. For episode 3,
    // the first item with IndexNumber 3 decides the result, and if it has no Id the answer is
    // none. Items without a usable number are passed over.
    for (const auto& item : items_of(*reply)) {
        auto number = count_of(member(item, "IndexNumber"));
        if (!number || *number != episode) continue;
        if (const auto* id = string_member(item, "Id")) co_return *id;
        co_return std::nullopt;
    }
    co_return std::nullopt;
}

// ---------------------------------------------------------------- sources

Task<ServiceOutcome<std::vector<SourceEntry>>> server_sources(Env env, IdentityState identity, MediaRef title,
                                                             std::optional<EpisodeRef> episode) {
    auto session = co_await load_session(env, identity);
    if (!session) co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    auto item = co_await target_item(env, *session, std::move(title), std::move(episode));
    // Also reached when the search itself failed, because find_item and episode_item_id turn
    // network errors into none. The caller sees no source rather than an error.
    if (!item) co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    std::vector<SourceEntry> entries;
    entries.push_back(direct_play_entry(*session, *item));
    co_return entries;
}

// ---------------------------------------------------------------- played marking

std::string played_key(const IdentityState& identity, const MediaId& id, const std::optional<EpisodeRef>& episode) {
    std::string key = identity_cache_text(identity);
    key.append("|").append(fmt_media_id(id)).append("|");
    if (episode)
        key.append(std::to_string(episode->season)).append(":").append(std::to_string(episode->episode));
    else
        key.append("-");
    return key;
}

// Reduces both event types to the same three pointers, then lets the first event per key through.
// The pointers refer into `event`, and copies are made only for a request that is admitted, so
// frequent progress events stay cheap.
std::optional<PlayedRequest> PlayedKeys::admit(const HostEvent& event) {
    const IdentityState* identity = nullptr;
    const MediaRef* title = nullptr;
    const std::optional<EpisodeRef>* episode = nullptr;
    if (const auto* progress = std::get_if<PlaybackProgress>(&event)) {
        // An unknown length gives no ratio, and a zero one would divide by zero. Such a title can
        // still be admitted by its PlaybackFinished event.
        if (!progress->duration || progress->duration->count() <= 0) return std::nullopt;
        // For a title of 5400 s, position 4859 s is refused and 4860 s gives exactly 0.9, which
        // passes.
        if (seconds_of(progress->position) / seconds_of(*progress->duration) < 0.9) return std::nullopt;
        identity = &progress->identity;
        title = &progress->title;
        episode = &progress->episode;
    } else if (const auto* finished = std::get_if<PlaybackFinished>(&event)) {
        identity = &finished->identity;
        title = &finished->title;
        episode = &finished->episode;
    } else {
        return std::nullopt;
    }
    // Refused before the key is stored, so events that could not lead to a marking leave nothing
    // in the set.
    if (identity->is_anonymous() || title->kind == MediaKind::Other) return std::nullopt;
    std::string key = played_key(*identity, title->id, *episode);
    {
        std::lock_guard lock(mutex_);
        // Lookup and insert are one step under the lock, so of two threads reporting the same
        // title only one gets a request. The key is stored before the marking runs, which keeps
        // the progress events that follow from starting it again.
        if (!keys_.insert(std::move(key)).second) return std::nullopt;
    }
    return PlayedRequest{*identity, *title, *episode};
}

// Runs apart from playback, so having no session or no matching item simply ends it. For an
// episode the episode's own item is marked, not the series.
Task<void> mark_played(Env env, PlayedRequest request) {
    auto session = co_await load_session(env, request.identity);
    if (!session) co_return;
    auto item = co_await target_item(env, *session, std::move(request.title), std::move(request.episode));
    if (!item) co_return;
    std::string path = "/Users/" + percent_encode(session->user_id) + "/PlayedItems/" + percent_encode(*item);
    auto marked = co_await post_empty(env, *session, std::move(path));
    // A reply that is not JSON (an empty body among them) still means the server took it.
    if (!marked && !marked.error().is_unexpected())
        kLog.error("couldn't mark as played: {}", fmt_network_error(marked.error()));
}

} // namespace nortavine::media_server
