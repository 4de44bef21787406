// Searching the add-on catalogues and fetching one title's details from the add-ons.
#pragma once

#include "application/catalogs_state.hpp"
#include "nortavine/contracts/services/catalog.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine::catalogs {

// How many merged results a kids search checks against the children's genres.
inline constexpr std::size_t kKidsSearchChecks = 20;

// The first item of every list, then the second of every list, ...; a repeated id is skipped.
std::vector<MediaRef> merge_round_robin(const std::vector<std::vector<MediaRef>>& lists);

// The seasons a title's details keep, and the episodes of each: the details page shows a chip per
// season and a season's episodes side by side. The longest-running series have some 70 seasons, and
// an anime numbered as one season some 1,100 episodes in it; the reply itself keeps at most
// kMetaMaxVideos episodes.
inline constexpr std::size_t kTitleMaxSeasons = 200;
inline constexpr std::size_t kSeasonMaxEpisodes = 2'000;

std::optional<EpisodeInfo> video_to_episode(const Video& video, const MediaId& title);
// Seasons ascending with specials (season 0) last, then episodes ascending; stable.
void sort_episodes(std::vector<EpisodeInfo>& episodes);
// Kind is the one asked for; none when the detail's id is not a media id. The episodes are sorted,
// then only the first kTitleMaxSeasons seasons are kept, each with its first kSeasonMaxEpisodes.
std::optional<TitleDetail> detail_to_title(const MetaDetail& detail, MediaKind kind);

Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(std::shared_ptr<CatalogsState> state,
                                                            IdentityState identity, std::string query);
Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                                   MediaId id, MediaKind kind);

} // namespace nortavine::catalogs
