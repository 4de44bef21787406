// What a connected server gives: its movie and series libraries as catalogues, its own file of
// a title as a source, and played marking when a title is watched here.
//
// Titles are matched to server items through the IMDb and TMDB ids the server keeps in each
// item's ProviderIds; a title the server cannot match is simply absent.
#pragma once

#include "connection.hpp"

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/media.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace nortavine::media_server {

inline constexpr std::uint32_t kPageSize = 50;

// CatalogSourceJellyfin@1.
Task<ServiceOutcome<std::vector<CatalogInfo>>> list_views(Env env, IdentityState identity);
Task<ServiceOutcome<CatalogPage>> library_page(Env env, IdentityState identity, CatalogPageRequest request);

// SourceProviderJellyfin@1: one direct-play entry, or nothing. Never an error.
Task<ServiceOutcome<std::vector<SourceEntry>>> server_sources(Env env, IdentityState identity, MediaRef title,
                                                             std::optional<EpisodeRef> episode);

// A server item as a title; none when its type, ids or name do not fit.
std::optional<MediaRef> item_ref(const std::string& server, const nlohmann::json& item);
// <server>/Items/<Id>/Images/Primary?maxHeight=450&tag=<tag>; none without an id and a tag.
std::optional<std::string> poster_url(const std::string& server, const nlohmann::json& item);

// The first item of the search for the title whose ProviderIds hold its id (any key, ASCII
// case ignored); none when the search fails or nothing matches.
Task<std::optional<nlohmann::json>> find_item(Env env, Session session, MediaRef title);
// The id of that episode of the series item; none when the list fails or lacks it.
Task<std::optional<std::string>> episode_item_id(Env env, Session session, std::string series_id,
                                                 std::uint32_t season, std::uint32_t episode);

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
