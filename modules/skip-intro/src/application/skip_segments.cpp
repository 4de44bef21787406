/*
 * Answers where an episode can be skipped, from a cache when possible and otherwise by asking up
 * to three services in turn. A call checks the id, looks in the cache, runs the lookup chain on a
 * miss, sorts the result and stores it. The cache in the shared state is guarded by its own mutex,
 * which is never held while a request is awaited.
 */
#include "application/skip_segments.hpp"

#include "application/segment_replies.hpp"
#include "nortavine/network/http.hpp"

#include <utility>

namespace nortavine::skip_intro {

std::optional<std::vector<SkipSegment>> SegmentCache::lookup(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(key);
    if (found == entries_.end()) return std::nullopt;
    // Returns a copy made under the lock, so a later store cannot change it. An empty list differs
    // from nullopt: it means the episode was looked up and has no segments.
    return found->second;
}

void SegmentCache::store(std::string key, std::vector<SkipSegment> segments) {
    std::lock_guard lock(mutex_);
    entries_.insert_or_assign(std::move(key), std::move(segments));
}

namespace {

// The JSON reply of a GET through the shared client, or none when the request failed.
Task<std::optional<nlohmann::json>> get_json(std::string url) {
    auto reply = co_await fetch_json<nlohmann::json>(std::move(url));
    if (!reply) co_return std::nullopt;
    co_return std::move(*reply);
}

Task<std::vector<SkipSegment>> lookup_segments(std::shared_ptr<SkipIntroState> state, MediaId title,
                                               std::uint32_t season, std::uint32_t episode) {
    // The reference stays valid across the awaits because the coroutine holds its own shared
    // pointer to the state.
    const Endpoints& endpoints = state->endpoints;
    auto introdb = co_await get_json(endpoints.introdb + "/segments?imdb_id=" + title.value +
                                     "&season=" + std::to_string(season) + "&episode=" + std::to_string(episode));
    if (introdb) {
        auto segments = read_introdb_reply(*introdb);
        // A reply without usable segments counts like no reply, and the search goes on.
        if (!segments.empty()) co_return segments;
    }
    // Perhaps an anime: AniSkip knows episodes by MyAnimeList id (the season plays no part).
    auto mapping = co_await get_json(endpoints.anime_mapping + "/api/v2/imdb?id=" + title.value +
                                     "&include=myanimelist");
    if (!mapping) co_return std::vector<SkipSegment>{};
    auto mal_id = read_mapping_reply(*mapping);
    if (!mal_id) co_return std::vector<SkipSegment>{};
    auto aniskip = co_await get_json(endpoints.aniskip + "/v2/skip-times/" + std::to_string(*mal_id) + "/" +
                                     std::to_string(episode) +
                                     "?types=op&types=ed&types=recap&types=mixed-op&types=mixed-ed&episodeLength=0");
    if (!aniskip) co_return std::vector<SkipSegment>{};
    co_return read_aniskip_reply(*aniskip);
}

} // namespace

Task<ServiceOutcome<std::vector<SkipSegment>>> find_skip_segments(std::shared_ptr<SkipIntroState> state, MediaId title,
                                                                  std::uint32_t season, std::uint32_t episode) {
    // The title goes into the request addresses unescaped, so only "tt" and digits may pass here.
    if (!is_imdb_title_id(title)) co_return ServiceOutcome<std::vector<SkipSegment>>::empty();
    // Built before the title is moved into the lookup.
    std::string key = segment_cache_key(title, season, episode);
    auto segments = state->cache.lookup(key);
    if (!segments) {
        auto found = co_await lookup_segments(state, std::move(title), season, episode);
        order_segments(found);
        // Stored after sorting, so that hits come back in order too. The list is copied here, as
        // it is still needed for the answer.
        state->cache.store(std::move(key), found);
        segments = std::move(found);
    }
    if (segments->empty()) co_return ServiceOutcome<std::vector<SkipSegment>>::empty();
    co_return std::move(*segments);
}

} // namespace nortavine::skip_intro
