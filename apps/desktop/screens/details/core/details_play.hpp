// The choices of the details page behind its Plays (each a `PlaybackRequest`): which season
// opens, which episode a series' Play takes (and so what its label says), and the episode
// ratings of a season as several providers answer them.
//
// Pure functions: no state, no service, no Qt.
#pragma once

#include "content/core/playback_request.hpp"

#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/ratings.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

// ---- episodes

// The smallest regular episode (season above 0) that is above `threshold` (when given) and has
// no finished progress row of its own (same series, season and episode). An index into
// `episodes`; none when every such episode is finished or there is none.
std::optional<std::size_t> next_unwatched_episode(const std::vector<EpisodeInfo>& episodes,
                                                  const std::optional<EpisodeRef>& threshold,
                                                  const std::vector<ProgressEntry>& progress);

// The episode a series' Play takes when it has no resume entry: the next unwatched episode after
// the one finished last (the newest progress row, when it is finished), else, when none is left,
// the smallest regular episode. None for a series of specials only. Label and Play both use it.
std::optional<std::size_t> series_play_episode(const DetailsPageContent& details);

// ---- the page

// The title the page is about, as the library, the ratings and the player take it.
MediaRef details_title(const DetailsPageContent& details);

// The play label: "Play" or "Resume from m:ss" for a film; for a series "Continue S1 E3" (its
// resume entry; "Continue" without an episode) or "Play S1 E4" (the episode Play takes), empty
// when there is nothing to play.
std::string play_label(const DetailsPageContent& details);

// The season chip shown first, an index into `seasons` (season numbers, specials last): the
// resume entry's season, else the first regular season, else the first entry; 0 when the
// season is not in the list.
int initial_season(const DetailsPageContent& details, const std::vector<std::uint32_t>& seasons);

// An index clamped into a list of `count` entries: below 0 counts as 0, past the end as the last.
int clamp_index(int index, std::size_t count);

// ---- what each Play plays

// The page's Play: a film from its resume position or the start; a series' resume episode at its
// position, else `series_play_episode` from the start. None when there is nothing to play.
std::optional<PlaybackRequest> plan_play_item(const DetailsPageContent& details);

// Episode `position` (below 0 counts as 0) of season `season`, in list order, resumed from its
// own unfinished progress row. None past the season's last episode.
std::optional<PlaybackRequest> plan_play_episode(const DetailsPageContent& details, std::uint32_t season,
                                                 int position, bool manual);

// The title a trailer plays as: the title's name with " (trailer)", a non-title item.
MediaRef trailer_title(const DetailsPageContent& details);

// ---- episode ratings

// The IMDb rating of each episode from the providers' answers, given in provider order (a failed
// provider gives none): the first answer rating an episode wins; ratings of other sources are
// not read.
std::map<std::uint32_t, std::string> merge_episode_ratings(const std::vector<std::vector<EpisodeRating>>& answers);

} // namespace nortavine::desktop
