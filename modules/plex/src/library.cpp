// The server's libraries as catalogues, its files as sources, and watched marking.
#include "plex_client.hpp"

#include "nortavine/log/log.hpp"

#include <chrono>
#include <utility>
#include <variant>

namespace nortavine::plex {

namespace {

// Used by plex_mark_watched_task, which runs in the background with no caller to hand an error to.
constexpr log::Logger kLog("plex");

// Guards the section key that plex_library_page joins into a path unencoded: "12" passes, while
// "12/x" or "1?a" would change the request and fails.
bool all_digits(std::string_view text) {
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// The search of a title on the server: movies by type 1, everything else by type 2.
std::string search_path(const MediaRef& title) {
    std::string path = "/library/all?type=";
    path += title.kind == MediaKind::Movie ? '1' : '2';
    path += "&title=";
    path += percent_encode(title.title);
    return path;
}

// The ratingKey of the first search hit whose id is the title's.
Task<std::optional<std::string>> find_rating_key(Service service, Session session, MediaRef title) {
    std::string path = search_path(title);
    // The search goes by title, so films of the same name can all come back. The id comparison
    // below picks the right one, and its last argument must say series for anything but a movie,
    // in step with type 2 in search_path.
    auto found = co_await plex_get_json(service, std::move(session), std::move(path));
    if (!found) co_return std::nullopt;
    const nlohmann::json* item =
        plex_find_item(container_array(*found, "Metadata"), title.id, title.kind != MediaKind::Movie);
    if (item == nullptr) co_return std::nullopt;
    auto key = item->find("ratingKey");
    if (key == item->end() || !key->is_string()) co_return std::nullopt;
    co_return key->get<std::string>();
}

// The key of the leaf to act on: the item itself, or its episode.
std::string metadata_path(const std::string& rating_key) {
    // Keys are the server's own, but they are encoded all the same so that none can step
    // outside the path it belongs in.
    return "/library/metadata/" + percent_encode(rating_key);
}

// Joins identity, title and episode into one text, so each episode of a show counts apart. Season
// 2, episode 5 ends in "|2:5", and a title without an episode ends in "|-". The ':' keeps 1:11 and
// 11:1 distinct.
std::string watched_key(const IdentityState& identity, const MediaId& id, const std::optional<EpisodeRef>& episode) {
    std::string key = identity_cache_text(identity);
    key += '|';
    key += fmt_media_id(id);
    key += '|';
    key += episode ? std::to_string(episode->season) + ":" + std::to_string(episode->episode) : std::string("-");
    return key;
}

} // namespace

// No session and no usable section both give an empty outcome, while a failed request is passed on
// as a service error. Sections that are neither movies nor shows are dropped by
// plex_section_catalog.
Task<ServiceOutcome<std::vector<CatalogInfo>>> plex_list_sections(Service service, IdentityState identity) {
    auto session = co_await load_plex_session(service, identity);
    if (!session) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    std::string path = "/library/sections";
    auto reply = co_await plex_get_json(service, *session, std::move(path));
    if (!reply) co_return service_error_from_network(std::move(reply.error()));
    std::vector<CatalogInfo> catalogs;
    for (const auto& section : container_array(*reply, "Directory"))
        if (auto catalog = plex_section_catalog(session->server_name, section)) catalogs.push_back(std::move(*catalog));
    if (catalogs.empty()) co_return ServiceOutcome<std::vector<CatalogInfo>>::empty();
    co_return catalogs;
}

Task<ServiceOutcome<CatalogPage>> plex_library_page(Service service, IdentityState identity,
                                                    CatalogPageRequest request) {
    auto session = co_await load_plex_session(service, identity);
    if (!session) co_return ServiceOutcome<CatalogPage>::empty();
    // This check has to come before the path is built, because the key goes into it as it is.
    if (!all_digits(request.key)) co_return make_request_error("Unknown library.");
    std::string path = "/library/sections/" + request.key + "/all?sort=addedAt:desc&X-Plex-Container-Start=" +
                       std::to_string(request.skip) + "&X-Plex-Container-Size=" + std::to_string(kPageSize);
    auto reply = co_await plex_get_json(service, *session, std::move(path));
    if (!reply) co_return service_error_from_network(std::move(reply.error()));
    // A reference into the reply or to a shared empty array, so the reply has to stay alive until
    // the page is built.
    const nlohmann::json& listing = container_array(*reply, "Metadata");
    // Stays 0 when totalSize is missing or isn't a non-negative integer, and has_more is then
    // false.
    std::uint64_t total = 0;
    if (reply->is_object())
        if (auto container = reply->find("MediaContainer"); container != reply->end() && container->is_object())
            if (auto size = container->find("totalSize"); size != container->end())
                total = non_negative_integer(*size).value_or(0);
    CatalogPage page;
    for (const auto& entry : listing)
        if (auto ref = plex_metadata_ref(*session, entry)) page.items.push_back(std::move(*ref));
    if (page.items.empty()) co_return ServiceOutcome<CatalogPage>::empty();
    // Counts the raw entries, not the converted ones, since the server's offset also covers
    // entries that plex_metadata_ref dropped. With skip 40, 20 entries and a total of 75, 60 < 75
    // means more follow; with a total of 60 the list ends.
    page.has_more = static_cast<std::uint64_t>(request.skip) + listing.size() < total;
    co_return page;
}

// Finds the title by search, then reads its file details in a second request. Unlike the catalogue
// calls, a failed request here gives an empty outcome and no error.
Task<ServiceOutcome<std::vector<SourceEntry>>> plex_sources(Service service, IdentityState identity, MediaRef title,
                                                            std::optional<EpisodeRef> episode) {
    using Outcome = ServiceOutcome<std::vector<SourceEntry>>;
    auto session = co_await load_plex_session(service, identity);
    if (!session) co_return Outcome::empty();
    auto rating_key = co_await find_rating_key(service, *session, title);
    if (!rating_key) co_return Outcome::empty();
    std::string path = metadata_path(*rating_key);
    // For an episode the rating key found is the show's, so the path asks for all the episodes
    // below it, and the reply gets its own bounds.
    if (episode) path += "/allLeaves";
    const JsonReplyBounds bounds = episode ? kPlexEpisodes : kPlexListing;
    auto reply = co_await plex_get_json(service, *session, std::move(path), bounds);
    if (!reply) co_return Outcome::empty();
    const nlohmann::json& listing = container_array(*reply, "Metadata");
    const nlohmann::json* item = nullptr;
    // The episode is looked up by season and number. Without one, the reply describes the title
    // itself and its first entry is taken.
    if (episode) item = plex_find_episode(listing, episode->season, episode->episode);
    else if (!listing.empty()) item = &listing.front();
    if (item == nullptr) co_return Outcome::empty();
    auto entry = plex_source_entry(*session, *item);
    if (!entry) co_return Outcome::empty();
    co_return std::vector<SourceEntry>{std::move(*entry)};
}

// Runs synchronously on an event and does no network work itself: it filters the event and spawns
// the task that talks to the server. The three pointers look into the event and are used only
// during this call.
void plex_watched_hook(const Service& service, const HostEvent& event) {
    const IdentityState* identity = nullptr;
    const MediaRef* media = nullptr;
    const std::optional<EpisodeRef>* episode = nullptr;
    if (const auto* progress = std::get_if<PlaybackProgress>(&event)) {
        // A missing, zero or negative duration leaves no ratio to compute, and this also keeps the
        // division below from dividing by zero.
        if (!progress->duration || progress->duration->count() <= 0) return;
        const double position = std::chrono::duration<double>(progress->position).count();
        const double duration = std::chrono::duration<double>(*progress->duration).count();
        // At 53 of 60 minutes the ratio is about 0.88 and nothing happens; at 54 it is 0.9 and the
        // title counts as watched. A PlaybackFinished event skips this test.
        if (position / duration < 0.9) return;
        identity = &progress->identity;
        media = &progress->title;
        episode = &progress->episode;
    } else if (const auto* finished = std::get_if<PlaybackFinished>(&event)) {
        identity = &finished->identity;
        media = &finished->title;
        episode = &finished->episode;
    } else {
        return;
    }
    if (identity->is_anonymous() || media->kind == MediaKind::Other) return;
    // Progress events can keep arriving past the 0.9 mark, and a finished event may follow, so the
    // key lets one marking through. It comes after the other tests so that a rejected event
    // doesn't use the key up.
    if (!service->first_watched(watched_key(*identity, media->id, *episode))) return;
    // The task takes its arguments by value, so it owns copies and may outlive the event.
    service->spawn(plex_mark_watched_task(service, *identity, *media, *episode));
}

Task<void> plex_mark_watched_task(Service service, IdentityState identity, MediaRef media,
                                  std::optional<EpisodeRef> episode) {
    auto session = co_await load_plex_session(service, identity);
    if (!session) co_return;
    auto rating_key = co_await find_rating_key(service, *session, media);
    if (!rating_key) co_return;
    std::string key = std::move(*rating_key);
    // So far the key is the movie's or the show's. For an episode it is replaced by the key of the
    // matching leaf; if no leaf matches, the task stops, so that the whole show isn't marked
    // instead.
    if (episode) {
        std::string leaves = metadata_path(key) + "/allLeaves";
        auto reply = co_await plex_get_json(service, *session, std::move(leaves), kPlexEpisodes);
        if (!reply) co_return;
        auto leaf = plex_episode_rating_key(container_array(*reply, "Metadata"), episode->season, episode->episode);
        if (!leaf) co_return;
        key = std::move(*leaf);
    }
    std::string path = "/:/scrobble?key=" + percent_encode(key) + "&identifier=com.plexapp.plugins.library";
    auto marked = co_await plex_get_json(service, *session, std::move(path));
    // Errors for which is_unexpected() is true pass without a log line; the others are logged, and
    // no retry follows.
    if (!marked && !marked.error().is_unexpected())
        kLog.error("couldn't mark as watched: {}", fmt_network_error(marked.error()));
}

} // namespace nortavine::plex
