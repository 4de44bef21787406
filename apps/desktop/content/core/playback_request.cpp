/*
 * Compares episodes as (season, episode) tuples, so the season decides first, and finds the
 * successor in one pass over a list that need not be sorted.
 */
#include "content/core/playback_request.hpp"

#include <tuple>

namespace nortavine::desktop {
namespace {

std::tuple<std::uint32_t, std::uint32_t> episode_order(const EpisodeInfo& episode) {
    return {episode.season, episode.episode};
}
std::tuple<std::uint32_t, std::uint32_t> episode_order(const EpisodeRef& episode) {
    return {episode.season, episode.episode};
}

} // namespace

EpisodeRef episode_ref(const EpisodeInfo& episode) { return EpisodeRef{episode.title, episode.season, episode.episode}; }

std::optional<std::size_t> next_episode_after(const std::vector<EpisodeInfo>& episodes, const MediaId& series,
                                              const EpisodeRef& current) {
    const bool specials = current.season == 0;
    // The smallest that follows; on equal pairs the earlier entry.
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        const EpisodeInfo& episode = episodes[i];
        // The `<=` also drops the current episode itself, including duplicates of it.
        if (episode.title != series || (episode.season == 0) != specials ||
            episode_order(episode) <= episode_order(current))
            continue;
        // With current (1, 9) and entries (2, 1), (1, 10), `best` moves from index 0 to 1, as (1,
        // 10) is smaller.
        if (!best || episode_order(episode) < episode_order(episodes[*best])) best = i;
    }
    return best;
}

} // namespace nortavine::desktop
