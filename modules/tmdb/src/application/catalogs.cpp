/*
 * Turns browsing requests into TMDB queries and the answers into media references. The keys
 * list_tmdb_catalogs hands out, such as "top:movie", come back to tmdb_catalog_page, which splits
 * them and picks a TMDB path from the kind, genre and year. Without stored settings the catalogue
 * and collection calls answer empty, while discovery and an uncached keyword lookup answer with an
 * error. Settings are copied into genre requests and moved into the final request, so nothing may
 * read them after it.
 */
#include "application/catalogs.hpp"

#include "nortavine/runtime/gather.hpp"
#include "nortavine/text/ascii.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace nortavine::tmdb {

namespace {

// One row gives a catalogue for movies and one for series. The kind becomes the first half of its
// key and is compared as text in tmdb_catalog_page, so a renamed kind must change in both places.
struct CatalogRow {
    std::string_view kind;
    std::string_view name;
    // False leaves the catalogue's genre list empty; trending has none because its own TMDB path
    // is asked without a genre.
    bool genre_filter;
};

constexpr std::array<CatalogRow, 3> kCatalogRows = {{
    {"trending", "Trending", false},
    {"popular", "Popular", true},
    {"top", "Top rated", true},
}};

struct MediaType {
    std::string_view text;
    std::string_view label;
    MediaKind kind;
};

constexpr MediaType kMovies{"movie", "Movies", MediaKind::Movie};
constexpr MediaType kSeries{"tv", "Series", MediaKind::Series};

// Names stay exactly as received, because tmdb_catalog_page later finds the genre's id by an exact
// match on the chosen name.
std::vector<std::string> genre_names(const std::vector<Genre>& genres) {
    std::vector<std::string> names;
    names.reserve(genres.size());
    for (const auto& genre : genres) names.push_back(genre.name);
    return names;
}

// The titles of a page, or empty when none is left.
ServiceOutcome<CatalogPage> page_outcome(std::vector<MediaRef> items, bool has_more) {
    if (items.empty()) return ServiceOutcome<CatalogPage>::empty();
    return CatalogPage{std::move(items), has_more};
}

// More pages follow, within the pages TMDB serves.
bool more_pages(std::uint64_t page, std::uint64_t total_pages) {
    // Page 3 of 3 gives false. The smaller limit counts, so page kMaxPage is the last even when
    // TMDB reports a larger total; tmdb_catalog_page would answer the one after it empty.
    return page < std::min<std::uint64_t>(total_pages, kMaxPage);
}

bool is_digits(std::string_view text) {
    return std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; });
}

// The three catalogues of one media type, in table order.
void append_catalogs(std::vector<CatalogInfo>& catalogs, const MediaType& type, const std::vector<Genre>& genres) {
    const std::vector<std::string> names = genre_names(genres);
    for (const auto& row : kCatalogRows) {
        CatalogInfo info;
        info.key = std::string(row.kind) + ":" + std::string(type.text);
        info.name = std::string(row.name) + " " + std::string(type.label);
        if (row.genre_filter) info.genres = names;
        info.kind = type.kind;
        catalogs.push_back(std::move(info));
    }
}

} // namespace

// Division rounds down: with 20 titles a page, skips 0 to 19 give page 1, 20 gives page 2 and 45
// gives page 3. Callers get the whole page, so only a multiple of 20 starts exactly at the next
// title.
std::uint64_t page_for_skip(std::uint32_t skip) { return std::uint64_t{skip} / kPageSize + 1; }

Task<ServiceOutcome<std::vector<CatalogInfo>>> list_tmdb_catalogs(State state, IdentityState identity) {
    using Outcome = ServiceOutcome<std::vector<CatalogInfo>>;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();
    std::string movie = std::string(kMovies.text);
    std::string tv = std::string(kSeries.text);
    // Both tasks get their own copy of the settings. An empty genre list still yields its three
    // catalogues, only without genres to choose from.
    auto [movie_genres, tv_genres] =
        co_await gather_all(tmdb_genre_list(state, *settings, std::move(movie)), tmdb_genre_list(state, *settings, std::move(tv)));
    std::vector<CatalogInfo> catalogs;
    append_catalogs(catalogs, kMovies, movie_genres);
    append_catalogs(catalogs, kSeries, tv_genres);
    co_return catalogs;
}

Task<ServiceOutcome<CatalogPage>> tmdb_catalog_page(State state, IdentityState identity, CatalogPageRequest request,
                                                    std::optional<std::uint16_t> year) {
    using Outcome = ServiceOutcome<CatalogPage>;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();
    const auto colon = request.key.find(':');
    if (colon == std::string::npos) co_return make_request_error(std::string(kUnknownCatalog));
    const std::string kind = request.key.substr(0, colon);
    // Both choices are constants of static lifetime, so the reference stays valid across the
    // co_awaits below. A suffix other than "movie" is read as series.
    const MediaType& type = request.key.substr(colon + 1) == "movie" ? kMovies : kSeries;
    const std::uint64_t page = page_for_skip(request.skip);
    // TMDB serves no page past its last one.
    if (page > kMaxPage) co_return Outcome::empty();

    std::optional<std::uint64_t> genre_id;
    // A genre name that matches nothing leaves genre_id unset, and the request goes on without a
    // genre filter.
    if (request.genre && !request.genre->empty()) {
        std::string media_type(type.text);
        const auto genres = co_await tmdb_genre_list(state, *settings, std::move(media_type));
        auto found = std::ranges::find(genres, *request.genre, &Genre::name);
        if (found != genres.end()) genre_id = found->id;
    }

    const std::string type_text(type.text);
    const std::string sort = kind == "top" ? "vote_average.desc" : "popularity.desc";
    std::string path;
    QueryPairs pairs{{"page", std::to_string(page)}};
    // Without a year TMDB's ready-made lists are preferred, and /discover steps in when top or
    // popular has a genre. So "top:movie" gives /movie/top_rated, but with a genre /discover/movie
    // sorted by vote_average.desc. Trending ignores the genre here, and a kind that is neither top
    // nor trending is served as popular.
    if (!year) {
        if (kind == "top" && !genre_id) {
            path = "/" + type_text + "/top_rated";
        } else if (kind == "trending") {
            path = "/trending/" + type_text + "/week";
        } else if (!genre_id) {
            path = "/" + type_text + "/popular";
        } else {
            path = "/discover/" + type_text;
            pairs.emplace_back("with_genres", std::to_string(*genre_id));
            pairs.emplace_back("sort_by", sort);
            // The floor of 200 votes keeps a title with a single vote of 10 from heading a list
            // sorted by average.
            pairs.emplace_back("vote_count.gte", "200");
        }
    } else {
        path = "/discover/" + type_text;
        pairs.emplace_back(type.kind == MediaKind::Movie ? "primary_release_year" : "first_air_date_year",
                           std::to_string(*year));
        pairs.emplace_back("sort_by", sort);
        pairs.emplace_back("include_adult", "false");
        if (genre_id) pairs.emplace_back("with_genres", std::to_string(*genre_id));
        if (kind == "top") pairs.emplace_back("vote_count.gte", "200");
    }
    auto answer = co_await tmdb_get<Paged<ListItem>>(state->api_base(), std::move(*settings), std::move(path),
                                                     std::move(pairs));
    if (!answer) co_return std::move(answer.error().error);
    auto items = list_items_to_media_refs(state->image_base(), answer->results, type.kind);
    co_return page_outcome(std::move(items), more_pages(answer->page, answer->total_pages));
}

Task<ServiceOutcome<std::vector<MediaRef>>> tmdb_discover_page(State state, IdentityState identity, MediaKind kind,
                                                               DiscoverFilters filters, std::uint32_t page) {
    using Outcome = ServiceOutcome<std::vector<MediaRef>>;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return make_request_error(std::string(kDiscoverNeedsKey));
    // Page 0 becomes 1 and a number past the limit becomes kMaxPage; the request is corrected, not
    // refused.
    const std::uint32_t sent = std::clamp<std::uint32_t>(page, 1, kMaxPage);
    const bool movies = kind == MediaKind::Movie;
    std::string path = movies ? "/discover/movie" : "/discover/tv";
    QueryPairs pairs{{"page", std::to_string(sent)}};
    for (auto& filter : filters) pairs.push_back(std::move(filter));
    auto answer = co_await tmdb_get<Paged<ListItem>>(state->api_base(), std::move(*settings), std::move(path),
                                                     std::move(pairs));
    if (!answer) co_return std::move(answer.error().error);
    auto items =
        list_items_to_media_refs(state->image_base(), answer->results, movies ? MediaKind::Movie : MediaKind::Series);
    if (items.empty()) co_return Outcome::empty();
    co_return items;
}

Task<ServiceOutcome<std::optional<std::uint64_t>>> tmdb_keyword_id(State state, IdentityState identity,
                                                                   std::string query) {
    // Read before the first co_await, so that remember_keyword is told the generation the lookup
    // began in, not the one current when the answer arrives.
    const std::uint64_t generation = state->generation();
    // The outer optional says whether the query was looked up before; the inner one holds the id,
    // or nothing when no keyword matched. A known miss therefore costs no request either, and a
    // hit needs no key.
    if (auto cached = state->cached_keyword(query)) co_return *cached;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return make_request_error(std::string(kKeywordNeedsKey));
    std::string path = "/search/keyword";
    QueryPairs pairs{{"query", query}};
    auto answer = co_await tmdb_get<Paged<Keyword>>(state->api_base(), std::move(*settings), std::move(path),
                                                    std::move(pairs));
    if (!answer) co_return std::move(answer.error().error);
    std::optional<std::uint64_t> id;
    // Only a name equal to the query apart from ASCII case counts: for "space", "Space" matches
    // and "space opera" does not. The first match wins, and a single page of results is looked at.
    for (const auto& keyword : answer->results)
        if (equals_ascii_nocase(keyword.name, query)) {
            id = keyword.id;
            break;
        }
    // Misses are stored as well; a failed request has already returned above, so it is tried again
    // next time.
    state->remember_keyword(std::move(query), id, generation);
    co_return id;
}

Task<ServiceOutcome<CatalogPage>> resolve_tmdb_collection(State state, IdentityState identity,
                                                          CollectionSource source, std::uint32_t skip) {
    using Outcome = ServiceOutcome<CatalogPage>;
    auto settings = co_await load_tmdb_settings(state, identity);
    if (!settings) co_return Outcome::empty();

    auto field = [&source](const char* key) -> std::optional<std::string> {
        auto found = source.fields.find(key);
        if (found == source.fields.end()) return std::nullopt;
        return found->second;
    };
    const std::string media = ascii_lower(field("mediaType").value_or(""));
    bool series = media == "series" || media == "show" || media == "tv";
    const std::string tmdb_id = field("tmdbId").value_or("");
    const std::string sort = field("sortBy").value_or("popularity.desc");
    std::string source_type = field("tmdbSourceType").value_or("DISCOVER");
    std::ranges::transform(source_type, source_type.begin(),
                           [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    const std::uint64_t page = page_for_skip(skip);
    const std::string page_text = std::to_string(page);

    // The id is put into the path or a filter as it stands, so a value such as "12/images" must
    // end here, before a request. DISCOVER uses no id and skips the check.
    if (source_type != "DISCOVER" && !is_digits(tmdb_id)) co_return Outcome::empty();
    std::string path;
    QueryPairs pairs;
    bool paged = true;
    if (source_type == "DISCOVER") {
        path = std::string("/discover/") + (series ? "tv" : "movie");
        pairs = {{"sort_by", sort}, {"page", page_text}};
    } else if (source_type == "LIST") {
        path = "/list/" + tmdb_id;
        pairs = {{"page", page_text}};
    } else if (source_type == "PERSON" || source_type == "DIRECTOR") {
        path = "/person/" + tmdb_id + "/combined_credits";
        // This address takes no page number, so further down skip, not page, decides whether
        // anything is left to give.
        paged = false;
    } else if (source_type == "COMPANY") {
        path = std::string("/discover/") + (series ? "tv" : "movie");
        pairs = {{"with_companies", tmdb_id}, {"sort_by", sort}, {"page", page_text}};
    } else if (source_type == "NETWORK") {
        // The network filter is asked of series only, so mediaType is overruled. The flag must
        // change along with the path because it also picks the kind passed to the mapping below.
        series = true;
        path = "/discover/tv";
        pairs = {{"with_networks", tmdb_id}, {"sort_by", sort}, {"page", page_text}};
    } else if (source_type == "COLLECTION") {
        path = "/collection/" + tmdb_id;
        paged = false;
    } else {
        co_return Outcome::empty();
    }
    // A person or collection answers everything at once; a paged list ends at TMDB's last page.
    if (paged ? page > kMaxPage : skip != 0) co_return Outcome::empty();

    auto answer = co_await tmdb_get<ItemList>(state->api_base(), std::move(*settings), std::move(path),
                                              std::move(pairs));
    if (!answer) co_return std::move(answer.error().error);
    auto items =
        list_items_to_media_refs(state->image_base(), answer->items, series ? MediaKind::Series : MediaKind::Movie);
    const bool has_more = answer->has_more && page < kMaxPage;
    co_return page_outcome(std::move(items), has_more);
}

} // namespace nortavine::tmdb
