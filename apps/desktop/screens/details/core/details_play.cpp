/*
 * Decides what a press of Play starts, what its label says and which season opens, from the
 * details content alone. The label and the page's plan both look at the resume entry first and
 * then at series_play_episode, so a change to that order has to be made in both. Episodes are
 * compared as season and number pairs, and progress rows are tied to them through one shared
 * match. An empty result means there is nothing to play.
 */
#include "screens/details/core/details_play.hpp"

#include "content/core/convert.hpp"

#include "nortavine/contracts/services/progress.hpp"

#include <algorithm>
#include <tuple>

namespace nortavine::desktop {
namespace {

constexpr std::string_view kRatedSource = "IMDb";
constexpr std::string_view kTrailerId = "trailer";
constexpr std::string_view kTrailerSuffix = " (trailer)";

// The season is compared before the number, so S1 E10 comes before S2 E1. Both overloads must
// build the pair alike, since an episode is compared with a reference.
std::tuple<std::uint32_t, std::uint32_t> order_of(const EpisodeInfo& episode) { return {episode.season, episode.episode}; }
std::tuple<std::uint32_t, std::uint32_t> order_of(const EpisodeRef& episode) { return {episode.season, episode.episode}; }

// A progress row of this episode of this series.
bool names_episode(const ProgressEntry& entry, const MediaId& series, std::uint32_t season, std::uint32_t number) {
    if (!entry.episode || entry.episode->season != season || entry.episode->episode != number) return false;
    // Either id is enough: a row may name the series through its episode or through its own title.
    // A row without an episode was turned away above.
    return entry.episode->series == series || entry.title.id == series;
}

// The smallest entry passing `keep`; on equal pairs the earlier one.
template <class Keep>
std::optional<std::size_t> smallest(const std::vector<EpisodeInfo>& episodes, Keep keep) {
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < episodes.size(); ++i) {
        if (!keep(episodes[i])) continue;
        // The strict comparison keeps the earlier index when two entries carry the same season and
        // number.
        if (!best || order_of(episodes[i]) < order_of(episodes[*best])) best = i;
    }
    return best;
}

std::optional<std::chrono::milliseconds> position_of(const ProgressEntry& entry) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(entry.position);
}

std::string numbered(std::string_view word, std::uint32_t season, std::uint32_t episode) {
    return std::string(word) + " S" + std::to_string(season) + " E" + std::to_string(episode);
}

} // namespace

std::optional<std::size_t> next_unwatched_episode(const std::vector<EpisodeInfo>& episodes,
                                                  const std::optional<EpisodeRef>& threshold,
                                                  const std::vector<ProgressEntry>& progress) {
    return smallest(episodes, [&](const EpisodeInfo& episode) {
        if (episode.season == 0) return false;
        // The threshold itself is passed over too. After S1 E3, with S1 E4 finished, the answer is
        // S1 E5; an unwatched S1 E2 is not gone back to.
        if (threshold && order_of(episode) <= order_of(*threshold)) return false;
        return std::none_of(progress.begin(), progress.end(), [&](const ProgressEntry& entry) {
            return entry.finished && names_episode(entry, episode.title, episode.season, episode.episode);
        });
    });
}

std::optional<std::size_t> series_play_episode(const DetailsPageContent& details) {
    const std::vector<EpisodeInfo>& episodes = details.meta.episodes;
    // The rows come newest first: continue after the episode finished last, unless a later row
    // marks a place of its own. A few seconds of another episode mark none.
    std::optional<EpisodeRef> threshold;
    // Just the first row that marks a place counts. If it is unfinished, no threshold is set and
    // the search covers all regular episodes, so gaps left earlier are found again.
    const auto place = std::ranges::find_if(details.episode_progress, marks_place);
    if (place != details.episode_progress.end() && place->finished && place->episode) threshold = place->episode;
    if (auto next = next_unwatched_episode(episodes, threshold, details.episode_progress)) return next;
    // Nothing left unwatched: from the beginning.
    return next_unwatched_episode(episodes, std::nullopt, {});
}

MediaRef details_title(const DetailsPageContent& details) {
    MediaRef title;
    title.id = details.meta.id;
    title.title = details.meta.title;
    title.year = details.meta.release;
    title.poster = details.meta.poster;
    title.kind = details.meta.kind;
    return title;
}

std::string play_label(const DetailsPageContent& details) {
    const bool movie = details.meta.kind == MediaKind::Movie;
    if (const auto& resume = details.resume_progress) {
        if (movie)
            return "Resume from " +
                   duration_label(std::chrono::duration_cast<std::chrono::seconds>(resume->position).count());
        // A resume entry that names no episode has no numbers to show.
        if (!resume->episode) return "Continue";
        return numbered("Continue", resume->episode->season, resume->episode->episode);
    }
    if (movie) return "Play";
    const std::optional<std::size_t> next = series_play_episode(details);
    // The empty label goes with the empty plan that plan_play_item returns for the same content.
    if (!next) return {};
    const EpisodeInfo& episode = details.meta.episodes[*next];
    return numbered("Play", episode.season, episode.episode);
}

int initial_season(const DetailsPageContent& details, const std::vector<std::uint32_t>& seasons) {
    if (seasons.empty()) return 0;
    // For seasons {1, 2, 0}, a resume entry in season 2 gives index 1, and no resume entry gives
    // index 0. For {0} no regular season exists, so the front entry stands.
    std::uint32_t wanted = seasons.front();
    if (details.resume_progress && details.resume_progress->episode) {
        wanted = details.resume_progress->episode->season;
    } else {
        const auto regular = std::find_if(seasons.begin(), seasons.end(), [](std::uint32_t s) { return s != 0; });
        if (regular != seasons.end()) wanted = *regular;
    }
    const auto found = std::find(seasons.begin(), seasons.end(), wanted);
    return found == seasons.end() ? 0 : static_cast<int>(found - seasons.begin());
}

int clamp_index(int index, std::size_t count) {
    // The empty list is answered first, as count - 1 below would otherwise give -1.
    if (count == 0 || index < 0) return 0;
    return std::min(index, static_cast<int>(count) - 1);
}

std::optional<PlaybackRequest> plan_play_item(const DetailsPageContent& details) {
    PlaybackRequest request;
    request.title = details_title(details);
    const std::optional<ProgressEntry>& resume = details.resume_progress;
    if (details.meta.kind == MediaKind::Movie) {
        if (resume) request.start = position_of(*resume);
        return request;
    }
    if (resume && resume->episode) {
        request.episode = resume->episode;
        request.start = position_of(*resume);
        return request;
    }
    const std::optional<std::size_t> next = series_play_episode(details);
    if (!next) return std::nullopt;
    request.episode = episode_ref(details.meta.episodes[*next]);
    return request;
}

std::optional<PlaybackRequest> plan_play_episode(const DetailsPageContent& details, std::uint32_t season, int position,
                                                 bool manual) {
    const std::size_t wanted = static_cast<std::size_t>(std::max(position, 0));
    std::size_t at = 0;
    for (const EpisodeInfo& episode : details.meta.episodes) {
        if (episode.season != season) continue;
        // The counter moves on for episodes of the wanted season alone. In the list S1 E1, S2 E1,
        // S1 E2, position 1 of season 1 is S1 E2, wherever other seasons stand between.
        if (at++ != wanted) continue;
        PlaybackRequest request;
        request.title = details_title(details);
        request.episode = episode_ref(episode);
        request.manual = manual;
        for (const ProgressEntry& entry : details.episode_progress) {
            // The first unfinished row of the episode sets the start and ends the search; with no
            // such row the start stays unset.
            if (entry.finished || !names_episode(entry, episode.title, episode.season, episode.episode)) continue;
            request.start = position_of(entry);
            break;
        }
        return request;
    }
    return std::nullopt;
}

MediaRef trailer_title(const DetailsPageContent& details) {
    MediaRef title;
    // The id is one fixed value shared by all trailers, so a trailer does not carry the id of the
    // title it belongs to.
    title.id = MediaId{MediaIdKind::Channel, std::string(kTrailerId)};
    title.title = details.meta.title + std::string(kTrailerSuffix);
    title.kind = MediaKind::Other;
    return title;
}

std::map<std::uint32_t, std::string> merge_episode_ratings(const std::vector<std::vector<EpisodeRating>>& answers) {
    std::map<std::uint32_t, std::string> merged;
    // try_emplace leaves an existing entry alone. If the first answer rates episode 3 and the
    // second does too, the first value stays, while an episode found in the second alone is added.
    for (const std::vector<EpisodeRating>& answer : answers)
        for (const EpisodeRating& rating : answer)
            if (rating.source == kRatedSource) merged.try_emplace(rating.episode, rating.value);
    return merged;
}

} // namespace nortavine::desktop
