/*
 * Builds the search page as a list of regions and records searches on request. A blank query leads
 * to recent searches plus a browse row, any other query to suggestions plus results or a message.
 * The catalogue service is looked up through the capability reader on each request, so
 * constructing the page service does not depend on it. Catalogue and history failures are turned
 * into regions, an empty list or a log line, so the page itself is still delivered.
 */
#include "search_page.hpp"

#include "history.hpp"
#include "nortavine/text/ascii.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/text/unicode.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"


#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

namespace nortavine::search {
namespace {

constexpr std::size_t kMaxSuggestions = 6;
constexpr std::size_t kMaxResultCards = 40;
constexpr std::size_t kMaxBrowseCards = 40;
constexpr std::string_view kRememberAction = "remember";
// What the page says when no installed add-on can search, and what to do about it.
constexpr std::string_view kNoSearchingAddonText =
    "None of your add-ons can search for titles. Add one that can in Settings, Add-ons.";

PageContent make_search_page(std::vector<PageRegion> regions) {
    return PageContent{"Search", std::move(regions), std::nullopt};
}

PageItem page_item(MediaRef title) {
    PageItem item;
    item.title = std::move(title);
    return item;
}

// Takes a[0], b[0], a[1], b[1], ... skipping the shorter list once it runs out.
std::vector<MediaRef> interleave(std::vector<MediaRef> a, std::vector<MediaRef> b, std::size_t limit) {
    std::vector<MediaRef> merged;
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) && merged.size() < limit; ++i) {
        // The loop condition has already checked the limit for this push; the second push must
        // check again, or an odd limit would be exceeded by one.
        if (i < a.size()) merged.push_back(std::move(a[i]));
        if (i < b.size() && merged.size() < limit) merged.push_back(std::move(b[i]));
    }
    return merged;
}

// Distinct titles in result order, compared ASCII case-insensitively; the first spelling wins.
std::vector<std::string> suggestions_from(const std::vector<MediaRef>& results) {
    std::vector<std::string> taken;
    for (const auto& result : results) {
        // Counts the titles taken, not the results looked at, so duplicates do not use up the
        // limit.
        if (taken.size() == kMaxSuggestions) break;
        bool seen = std::ranges::any_of(
            taken, [&](const std::string& text) { return equals_ascii_nocase(text, result.title); });
        if (!seen) taken.push_back(result.title);
    }
    return taken;
}

constexpr log::Logger kLog("search");

} // namespace

SearchPageService::SearchPageService(StorageLocation location, std::shared_ptr<CapabilityReader> capabilities,
                                     RuntimeHandle runtime)
    : capabilities_(std::move(capabilities)), history_(runtime, std::move(location)) {}

Task<ServiceOutcome<PageContent>> SearchPageService::page_content(PageRequest request) {
    auto self = shared_from_this(); // kept alive for the whole call
    // A missing query and one of white space alone both become the empty string and get the browse
    // page.
    std::string query = request.query ? trim_white_space(*request.query) : std::string();
    if (query.empty()) {
        PageContent page = co_await self->empty_query_page(std::move(request.identity));
        co_return page;
    }
    PageContent page = co_await self->query_page(std::move(request.identity), std::move(query));
    co_return page;
}

// Uses this without taking a shared_ptr of its own, as do the two page builders below;
// page_content holds the service alive while they are suspended.
Task<std::vector<std::string>> SearchPageService::recent_searches(IdentityState identity) {
    // Signed-out callers are answered before the history is consulted, so no storage work is
    // started for them.
    if (identity.is_anonymous()) co_return std::vector<std::string>{};
    auto loaded = co_await history_.recent(identity);
    // The recent list is a convenience: any failure just leaves it empty.
    if (!loaded) co_return std::vector<std::string>{};
    co_return std::move(*loaded);
}

Task<PageContent> SearchPageService::empty_query_page(IdentityState identity) {
    std::vector<PageRegion> regions;
    auto found = require_service(*capabilities_, capability_catalog());
    if (!found) {
        std::vector<std::string> recent = co_await recent_searches(identity);
        // Without a catalogue the page still offers the search field and the recent searches.
        regions.emplace_back(SearchRegion{std::string(), std::move(recent), {}});
        co_return make_search_page(std::move(regions));
    }
    std::shared_ptr<CatalogService> catalog = std::move(*found);

    // The recent searches and the catalogue list do not depend on each other.
    auto recalling = recent_searches(identity);
    auto listing = catalog->list_catalogs(identity);
    auto [recent, listed] = co_await gather_all(std::move(recalling), std::move(listing));
    // Added before the listing is checked, so a failed listing costs the browse row but not the
    // recent searches.
    regions.emplace_back(SearchRegion{std::string(), std::move(recent), {}});
    if (!listed) co_return make_search_page(std::move(regions));

    // The first page of the first movie catalogue and of the first series catalogue, asked at once.
    static constexpr std::array<MediaKind, 2> kKinds{MediaKind::Movie, MediaKind::Series};
    // Maps each request back to its kind, because a kind without a catalogue is skipped. With only
    // a series catalogue, asked_kinds is {1} and pages[0] belongs in rows[1]; using the request's
    // own index would put series in the movie row.
    std::vector<std::size_t> asked_kinds;
    std::vector<Task<ServiceOutcome<CatalogPage>>> asks;
    for (std::size_t k = 0; k < kKinds.size(); ++k) {
        // Takes the first catalogue of the kind in listing order; further ones of that kind are
        // not asked.
        auto info = std::ranges::find(*listed, kKinds[k], &CatalogInfo::kind);
        if (info == listed->end()) continue;
        CatalogPageRequest first_page{info->key, std::nullopt, 0};
        asked_kinds.push_back(k);
        asks.push_back(catalog->catalog_page(identity, std::move(first_page)));
    }
    auto pages = co_await gather(std::move(asks));
    std::array<std::vector<MediaRef>, 2> rows;
    // A page that is not ready leaves its row empty, so one failing catalogue still lets the other
    // kind be shown. The lookup relies on the pages having the order of the requests.
    for (std::size_t i = 0; i < pages.size(); ++i)
        if (pages[i].is_ready()) rows[asked_kinds[i]] = std::move(pages[i].value().items);

    // Movies go first. When both rows hold at least 20 titles, the limit of 40 gives 20 of each;
    // when one is shorter, the other fills the remaining places.
    auto merged = interleave(std::move(rows[0]), std::move(rows[1]), kMaxBrowseCards);
    if (!merged.empty()) {
        TitlesRegion titles{{}, "Movies and series", false};
        for (auto& title : merged) titles.items.push_back(page_item(std::move(title)));
        regions.emplace_back(std::move(titles));
    }
    co_return make_search_page(std::move(regions));
}

Task<PageContent> SearchPageService::query_page(IdentityState identity, std::string query) {
    std::vector<PageRegion> regions;
    auto found = require_service(*capabilities_, capability_catalog());
    if (!found) {
        // Moving the query is fine in this branch, which returns without using it again.
        regions.emplace_back(SearchRegion{std::move(query), {}, {}});
        regions.emplace_back(MessageRegion{"Search results aren't available",
                                           "The Catalogs module isn't installed, so there is nothing to search."});
        co_return make_search_page(std::move(regions));
    }
    std::shared_ptr<CatalogService> catalog = std::move(*found);

    ServiceOutcome<std::vector<MediaRef>> results = co_await catalog->search_catalogs(identity, query);
    // A ready but empty list is not counted as titles, so it ends in the "No results" branch
    // below.
    const bool have_titles = results.is_ready() && !results.value().empty();

    std::vector<std::string> suggestions;
    // Must run before the cards are built, because that loop moves the titles out of the results
    // and would leave nothing to suggest.
    if (have_titles) suggestions = suggestions_from(results.value());
    // The query is copied here because the "No results" message still needs it.
    regions.emplace_back(SearchRegion{query, {}, std::move(suggestions)});

    if (have_titles) {
        auto& titles = results.value();
        TitlesRegion grid;
        // Titles beyond the card limit are dropped, though they may already have supplied
        // suggestions.
        for (std::size_t i = 0; i < titles.size() && i < kMaxResultCards; ++i)
            grid.items.push_back(page_item(std::move(titles[i])));
        regions.emplace_back(std::move(grid));
    } else if (results.is_failed()) {
        regions.emplace_back(MessageRegion{"Search failed", results.error().message});
    } else if (results.is_missing()) {
        // No installed add-on has a catalogue that can search: nothing was looked through.
        regions.emplace_back(MessageRegion{"Search results aren't available", std::string(kNoSearchingAddonText)});
    } else {
        regions.emplace_back(
            MessageRegion{"No results for \u201C" + query + "\u201D", "Try a different title or spelling."});
    }
    co_return make_search_page(std::move(regions));
}

Task<ServiceResult<void>> SearchPageService::page_action(PageRequest request, std::string action_id) {
    auto self = shared_from_this();
    // The id is matched exactly, so "Remember" does nothing. An unknown id or a missing query
    // still counts as success.
    if (action_id != kRememberAction || !request.query) co_return ServiceResult<void>{};
    // Trimmed just as in page_content, so the stored text is the text that was searched for.
    std::string query = trim_white_space(*request.query);
    if (query.empty() || request.identity.is_anonymous()) co_return ServiceResult<void>{};

    auto stored = co_await self->history_.remember(request.identity, std::move(query));
    // Recording a search is bookkeeping: a failure is logged and the action still succeeds.
    if (!stored) kLog.warning(storage_error_text(stored.error()));
    co_return ServiceResult<void>{};
}

} // namespace nortavine::search
