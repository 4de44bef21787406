// AnimePage@1: Japanese animation from TMDB's discover search (through TmdbDiscover@1), titles
// with an English dub first and badged "E-Dub". It never fails: every failure is a notice.
#pragma once

#include "application/state.hpp"

#include "nortavine/contracts/pages.hpp"
#include "nortavine/contracts/services/tmdb_discover.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::anime {

// One category of the filter: a TMDB genre for series and one for movies, or keyword names.
struct AnimeCategory {
    std::string_view name;
    std::optional<std::string_view> series_genre;
    std::optional<std::string_view> movie_genre;
    std::vector<std::string_view> keywords;
};

const std::vector<AnimeCategory>& anime_categories();
const AnimeCategory* anime_category_spec(std::string_view name);

// The filter values in force: each falls back to series, "popular" and all anime.
struct AnimeSelection {
    bool movies = false;
    std::string sort = "popular";
    const AnimeCategory* category = nullptr;
};
AnimeSelection read_anime_selection(const PageRequest& request);
FiltersRegion anime_filters(const AnimeSelection& selection);

// The discover parameters of a selection with the keyword ids found (decimal texts), on the
// UTC day `today` ("2024-02-29").
DiscoverFilters anime_discover_parameters(const AnimeSelection& selection, const std::vector<std::string>& keyword_ids,
                                          std::string_view today);
// Today's date in UTC, year-month-day.
std::string utc_today();

Task<PageContent> anime_page(State state, PageRequest request);

} // namespace nortavine::anime
