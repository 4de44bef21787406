/*
 * Turns a page request into a titles page or a notice. The filter values are read first and drive
 * both the filter row, which each answer carries, and the TMDB discover query. Category keywords
 * are resolved to ids before that query is built, and the dub index is brought up to date before
 * the loaded titles are split into dubbed and other ones. Apart from the fixed category table, the
 * functions keep nothing between loads, so every load asks for its result pages again from the
 * first.
 */
#include "application/page.hpp"

#include "nortavine/contracts/capabilities.hpp"

#include <algorithm>
#include <chrono>
#include <fmt/format.h>
#include <utility>

namespace nortavine::anime {

namespace {

constexpr std::string_view kTitle = "Anime";
constexpr std::string_view kDescription =
    "Japanese animation from TMDB, English dubs first. E-Dub means an English dub exists (it can vary by season). "
    "Dub data: MyDubList (CC BY 4.0); ID mappings: AnimeAPI (ODbL 1.0).";
constexpr std::string_view kDubBadge = "E-Dub";
constexpr std::string_view kNoAnimeTitle = "No anime found";
// A full discover page; a shorter one is the last.
constexpr std::size_t kFullPage = 20;
// The highest `request.page` that still adds titles. Counting starts at 0, so a load asks for at
// most 26 discover pages.
constexpr std::uint32_t kLastExtraPage = 25;

PageContent anime_page_content(std::vector<PageRegion> regions) {
    PageContent content;
    content.title = std::string(kTitle);
    content.regions = std::move(regions);
    content.subtitle = std::string(kDescription);
    return content;
}

// The hint of an empty list names the other type than the one chosen.
std::string other_type_hint(std::string_view first, const AnimeSelection& selection) {
    return fmt::format("{}, or {}.", first, selection.movies ? "Series instead of Movies" : "Movies instead of Series");
}

// The filters are copied in ahead of the message, so the user can still choose another type, sort
// or category from a notice.
PageContent anime_notice_page(const FiltersRegion& filters, std::string_view title, std::string text) {
    std::vector<PageRegion> regions;
    regions.emplace_back(filters);
    regions.emplace_back(MessageRegion{std::string(title), std::move(text)});
    return anime_page_content(std::move(regions));
}

} // namespace

// Built once, on the first call, and never changed, so pointers to its entries stay valid while
// requests run. A name serves as both option value and label and is the lookup key, so it must be
// unique. An entry has either genres or keywords.
const std::vector<AnimeCategory>& anime_categories() {
    static const std::vector<AnimeCategory> kCategories{
        {"Shonen", std::nullopt, std::nullopt, {"shounen"}},
        {"Shojo", std::nullopt, std::nullopt, {"shoujo"}},
        {"Seinen", std::nullopt, std::nullopt, {"seinen"}},
        {"Josei", std::nullopt, std::nullopt, {"josei"}},
        {"Kodomomuke", "10762", "10751", {}},
        {"Action & Adventure", "10759", "28", {}},
        {"Romance & Drama", "18", "10749", {}},
        {"Comedy", "35", "35", {}},
        {"Fantasy & Sci-Fi", "10765", "14", {}},
        {"Slice of Life", std::nullopt, std::nullopt, {"slice of life"}},
        {"Isekai", std::nullopt, std::nullopt, {"isekai"}},
        {"Mecha", std::nullopt, std::nullopt, {"mecha"}},
        {"Magical Girls", std::nullopt, std::nullopt, {"magical girl"}},
        {"Iyashikei", std::nullopt, std::nullopt, {"iyashikei"}},
        {"Harem / Reverse Harem", std::nullopt, std::nullopt, {"harem", "reverse harem"}},
        {"Ecchi", std::nullopt, std::nullopt, {"ecchi"}},
    };
    return kCategories;
}

// Exact, case-sensitive match. An empty or unknown name gives null, which the callers take as all
// anime.
const AnimeCategory* anime_category_spec(std::string_view name) {
    for (const auto& category : anime_categories())
        if (category.name == name) return &category;
    return nullptr;
}

AnimeSelection read_anime_selection(const PageRequest& request) {
    AnimeSelection selection;
    // The view points into the request's own map, so values that are kept are copied or resolved
    // before this function returns.
    const auto value = [&request](std::string_view id) -> std::optional<std::string_view> {
        const auto found = request.filters.find(std::string(id));
        if (found == request.filters.end()) return std::nullopt;
        return std::string_view(found->second);
    };
    // A missing value compares unequal to "movie", so it means series, as does any other text.
    selection.movies = value("type") == std::optional<std::string_view>("movie");
    // Unknown sorts leave "popular" in place. A new sort must be added here as well as to the
    // options in anime_filters, or choosing it has no effect.
    if (auto sort = value("sort"); sort && (*sort == "popular" || *sort == "top" || *sort == "new" || *sort == "dub"))
        selection.sort = std::string(*sort);
    if (auto category = value("category")) selection.category = anime_category_spec(*category);
    return selection;
}

// Shows the selection as it was understood, not as it was sent: an unknown sort in the request
// appears here as "popular".
FiltersRegion anime_filters(const AnimeSelection& selection) {
    FiltersRegion filters;
    filters.groups.push_back(FilterGroup{"type", "Type", {{"series", "Series"}, {"movie", "Movies"}},
                                         selection.movies ? "movie" : "series"});
    filters.groups.push_back(FilterGroup{
        "sort", "Sort", {{"popular", "Popular"}, {"top", "Top rated"}, {"new", "New"}, {"dub", "English dub"}},
        selection.sort});
    // The empty value stands for no category; no table entry has that name, so it reads back as
    // null.
    FilterGroup category{"category", "Category", {{"", "All anime"}}, ""};
    for (const auto& each : anime_categories())
        category.options.push_back(FilterOption{std::string(each.name), std::string(each.name)});
    if (selection.category) category.selected = std::string(selection.category->name);
    filters.groups.push_back(std::move(category));
    return filters;
}

DiscoverFilters anime_discover_parameters(const AnimeSelection& selection, const std::vector<std::string>& keyword_ids,
                                          std::string_view today) {
    // This genre stays in every query. A category's genre is added after a comma, which asks for
    // both: Comedy gives "16,35".
    std::string genres = "16";
    if (selection.category) {
        const auto& genre = selection.movies ? selection.category->movie_genre : selection.category->series_genre;
        if (genre) genres += "," + std::string(*genre);
    }
    DiscoverFilters parameters{{"with_genres", genres}, {"with_original_language", "ja"}, {"include_adult", "false"}};
    if (!keyword_ids.empty()) {
        std::string joined;
        // The bar asks for any one of the keywords: ids 7 and 9 give "7|9".
        for (const auto& id : keyword_ids) joined += (joined.empty() ? "" : "|") + id;
        parameters.emplace_back("with_keywords", std::move(joined));
    }
    const std::string date_field = selection.movies ? "primary_release_date" : "first_air_date";
    if (selection.sort == "top") {
        parameters.emplace_back("sort_by", "vote_average.desc");
        // The vote floor keeps titles with a few high votes from leading the list.
        parameters.emplace_back("vote_count.gte", "300");
    } else if (selection.sort == "new") {
        parameters.emplace_back("sort_by", date_field + ".desc");
        // Without this bound, announced titles with future dates would come first.
        parameters.emplace_back(date_field + ".lte", std::string(today));
        parameters.emplace_back("vote_count.gte", "10");
    } else {
        // Both "popular" and "dub" end here; anime_page drops the undubbed titles later.
        parameters.emplace_back("sort_by", "popularity.desc");
    }
    return parameters;
}

std::string utc_today() {
    const auto days = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date(days);
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                       static_cast<unsigned>(date.day()));
}

// State and request are taken by value so that the coroutine owns them across its waits.
Task<PageContent> anime_page(State state, PageRequest request) {
    const AnimeSelection selection = read_anime_selection(request);
    const FiltersRegion filters = anime_filters(selection);

    auto found = require_service(*state->capabilities, capability_tmdb_discover());
    if (!found)
        co_return anime_notice_page(filters, "Anime isn't available",
                                    "The TMDB module isn't installed, so there is no anime list.");
    std::shared_ptr<TmdbDiscoverService> tmdb = std::move(*found);

    // Keyword ids are looked up by name on every load, one after the other in the table's order.
    std::vector<std::string> keyword_ids;
    if (selection.category && !selection.category->keywords.empty()) {
        for (std::string_view name : selection.category->keywords) {
            std::string query(name);
            auto id = co_await tmdb->keyword_id(request.identity, std::move(query));
            // A failed lookup and a name without an id are both skipped; one id found is enough to
            // go on.
            if (id.is_ready() && id.value()) keyword_ids.push_back(std::to_string(*id.value()));
        }
        // Going on without ids would leave out the keyword filter and list all anime under this
        // category.
        if (keyword_ids.empty())
            co_return anime_notice_page(filters, kNoAnimeTitle, other_type_hint("Try another category", selection));
    }
    const DiscoverFilters parameters = anime_discover_parameters(selection, keyword_ids, utc_today());

    // The English-dub answers must be there before the titles are sorted (on the very first use
    // this waits for the lists).
    co_await state->index->ensure_fresh();

    // Page 2 loads discover pages 1 to 3. Capping before adding one keeps a huge page number from
    // wrapping to zero.
    const std::uint32_t last_page = std::min(request.page, kLastExtraPage) + 1;
    const MediaKind kind = selection.movies ? MediaKind::Movie : MediaKind::Series;
    std::vector<MediaRef> titles;
    bool more = true;
    for (std::uint32_t page = 1; page <= last_page; ++page) {
        DiscoverFilters asked = parameters;
        auto answer = co_await tmdb->discover_page(request.identity, kind, std::move(asked), page);
        if (answer.is_ready() && !answer.value().empty()) {
            const std::size_t count = answer.value().size();
            for (auto& title : answer.value()) titles.push_back(std::move(title));
            if (count < kFullPage) {
                more = false;
                break;
            }
            continue;
        }
        // Only a failure before any title has arrived becomes a notice; after that, the titles
        // already loaded are shown and the list ends there.
        if (answer.is_failed() && titles.empty())
            co_return anime_notice_page(filters, "Anime couldn't load", answer.error().message);
        more = false;
        break;
    }

    std::vector<PageItem> dubbed;
    std::vector<PageItem> others;
    for (auto& title : titles) {
        // The key is made before the title is moved into its item.
        const AnimeInfo info = state->index->lookup_now(fmt_media_id(title.id));
        PageItem item;
        item.title = std::move(title);
        if (info.english_dub) {
            item.badge = std::string(kDubBadge);
            dubbed.push_back(std::move(item));
        } else if (selection.sort != "dub") {
            // Two lists keep TMDB's order within each group: dubbed A, undubbed B, dubbed C become
            // A, C, B.
            others.push_back(std::move(item));
        }
    }
    if (dubbed.empty() && others.empty())
        co_return anime_notice_page(filters, kNoAnimeTitle, other_type_hint("Try another sort or category", selection));

    TitlesRegion grid;
    grid.items = std::move(dubbed);
    for (auto& item : others) grid.items.push_back(std::move(item));
    // At the cap a higher page would load the same titles again, so no more are offered.
    grid.has_more = more && request.page < kLastExtraPage;
    std::vector<PageRegion> regions;
    regions.emplace_back(filters);
    regions.emplace_back(std::move(grid));
    co_return anime_page_content(std::move(regions));
}

} // namespace nortavine::anime
