/*
 * Builds the Discover page for one request. The filters are first resolved against the listed
 * catalogues, with unknown or stale values falling back to defaults, and the filter groups are
 * made from that selection. Catalogue pages are then fetched one after another from the first
 * item, through the year service when a year is chosen and the catalogue service otherwise. The
 * result is a filters region followed by either titles or a message. No state is kept between
 * calls, so a request for a later page gathers the earlier ones again.
 */
#include "discover_page.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine::discover {
namespace {

constexpr int kFirstYear = 1970;
constexpr std::uint32_t kMaxExtraPages = 20; // 21 catalogue pages per call at most
constexpr std::string_view kYearUnavailable = "Year filtering is unavailable. Choose All years.";

PageContent make_discover_page(std::vector<PageRegion> regions) {
    return PageContent{"Discover", std::move(regions), "Browse catalogs by type, genre and year"};
}

PageContent message_page(std::string title, std::string text) {
    std::vector<PageRegion> regions;
    regions.emplace_back(MessageRegion{std::move(title), std::move(text)});
    return make_discover_page(std::move(regions));
}

// The newest year offered: this year by the system clock, in UTC.
int latest_year() {
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const int year = static_cast<int>(std::chrono::year_month_day(today).year());
    // The lower bound leaves at least one year to offer even if the clock is set before 1970. The
    // upper one keeps the result within the 16 bits that parse_year returns.
    return std::clamp(year, kFirstYear, 65535);
}

// Null means the key is absent, which differs from a present but empty value. The pointer refers
// into the map and is valid only while that entry exists.
const std::string* filter_value(const std::map<std::string, std::string>& filters, const std::string& key) {
    auto found = filters.find(key);
    return found == filters.end() ? nullptr : &found->second;
}

// An unsigned decimal with an optional leading '+', within 16 bits and within the offered
// years; anything else means all years.
std::optional<std::uint16_t> parse_year(std::string_view text, int latest) {
    // Only one sign is removed: "+2020" gives 2020, while "++2020" fails the digit test below.
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
        // Checking after each digit keeps the next step from overflowing: at most 65535 * 10 + 9 =
        // 655359, which fits easily in 32 bits.
        if (value > 0xFFFF) return std::nullopt;
    }
    // A year outside the range is dropped, not moved to the nearest bound, so the page shows all
    // years.
    if (value < kFirstYear || value > static_cast<std::uint32_t>(latest)) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// What the request's filters select, after falling back from unknown or stale values.
struct Selection {
    MediaKind kind = MediaKind::Movie;
    // These pointers, and the one in catalog, refer into the list passed to select_catalog. That
    // list must outlive the selection and stay unchanged.
    std::vector<const CatalogInfo*> of_kind; // in list order, never empty
    const CatalogInfo* catalog = nullptr;
    std::optional<std::string> genre;
    std::optional<std::uint16_t> year;
};

std::optional<Selection> select_catalog(const std::vector<CatalogInfo>& listed, const std::map<std::string, std::string>& filters,
                                int latest) {
    Selection selection;
    const std::string* type = filter_value(filters, "type");
    // Anything other than exactly "series", a missing filter included, selects movies.
    selection.kind = type && *type == "series" ? MediaKind::Series : MediaKind::Movie;
    for (const auto& info : listed)
        if (info.kind == selection.kind) selection.of_kind.push_back(&info);
    // The only case without a selection. Past this point front() is valid and catalog is never
    // null.
    if (selection.of_kind.empty()) return std::nullopt;

    // The first catalogue of the kind is the default. It stays in place when the requested key is
    // unknown or belongs to the other kind, as can happen after a change of type.
    selection.catalog = selection.of_kind.front();
    if (const std::string* key = filter_value(filters, "catalog"))
        for (const CatalogInfo* info : selection.of_kind)
            if (info->key == *key) {
                selection.catalog = info;
                break;
            }

    // This must follow the choice of catalogue, because a genre counts only if that catalogue
    // lists it.
    if (const std::string* genre = filter_value(filters, "genre"))
        if (std::ranges::find(selection.catalog->genres, *genre) != selection.catalog->genres.end())
            selection.genre = *genre;

    if (const std::string* year = filter_value(filters, "year")) selection.year = parse_year(*year, latest);
    return selection;
}

std::vector<FilterGroup> filter_groups(const Selection& selection, int latest) {
    std::vector<FilterGroup> groups;
    groups.push_back(FilterGroup{"type",
                                 "Type",
                                 {{"movie", "Movies"}, {"series", "Series"}},
                                 selection.kind == MediaKind::Series ? "series" : "movie"});

    // A single catalogue leaves nothing to choose, so the group is left out.
    if (selection.of_kind.size() >= 2) {
        FilterGroup catalogs{"catalog", "Catalog", {}, selection.catalog->key};
        for (const CatalogInfo* info : selection.of_kind) catalogs.options.push_back({info->key, info->name});
        groups.push_back(std::move(catalogs));
    }

    if (!selection.catalog->genres.empty()) {
        // The empty value stands for "All" and is also what an unset genre gives, so that option
        // shows as selected.
        FilterGroup genres{"genre", "Genre", {{"", "All"}}, selection.genre.value_or("")};
        for (const auto& genre : selection.catalog->genres) genres.options.push_back({genre, genre});
        groups.push_back(std::move(genres));
    }

    FilterGroup years{"year", "Year", {{"", "All years"}},
                      selection.year ? std::to_string(*selection.year) : std::string()};
    // The years run from newest to oldest, and the range is the one parse_year accepts, so each
    // option offered can be read back.
    for (int year = latest; year >= kFirstYear; --year) years.options.push_back({std::to_string(year), std::to_string(year)});
    groups.push_back(std::move(years));
    return groups;
}

PageItem page_item(MediaRef title) {
    PageItem item;
    item.title = std::move(title);
    return item;
}

} // namespace

DiscoverPageService::DiscoverPageService(std::shared_ptr<CapabilityReader> capabilities)
    : capabilities_(std::move(capabilities)) {}

Task<ServiceOutcome<PageContent>> DiscoverPageService::page_content(PageRequest request) {
    auto self = shared_from_this(); // kept alive for the whole call
    auto found = require_service(*self->capabilities_, capability_catalog());
    if (!found)
        co_return message_page("Nothing to browse", "The Catalogs module isn't installed, so there are no catalogs to show.");
    std::shared_ptr<CatalogService> catalog = std::move(*found);

    // The request is taken by value, so its identity and filters live in the coroutine frame
    // across each co_await.
    ServiceResult<std::vector<CatalogInfo>> listed = co_await catalog->list_catalogs(request.identity);
    if (!listed) co_return listed.error();

    const int latest = latest_year();
    // The selection points into listed, which stays alive in this frame until the call ends.
    std::optional<Selection> selection = select_catalog(*listed, request.filters, latest);
    if (!selection) co_return message_page("No catalogs", "Your add-ons don't offer catalogs of this type.");
    std::vector<FilterGroup> groups = filter_groups(*selection, latest);

    std::shared_ptr<YearCatalogSourceService> by_year;
    // This service is optional. Its absence matters only once a year is selected.
    if (auto year_service = require_service(*self->capabilities_, capability_catalog_year())) by_year = *year_service;

    // The grid from its first item: up to `page` further pages, each continuing where the
    // items gathered so far end.
    std::vector<PageItem> items;
    bool has_more = true;
    std::optional<std::string> message;
    // Page 0 makes one fetch and page 3 up to four. Page 50 is cut to 20, which means 21 fetches
    // at most.
    const std::uint32_t last_page = std::min(request.page, kMaxExtraPages);
    // The offset of each fetch is the number of items gathered so far, so after a first page of 30
    // the next asks from item 30. The pages therefore have to be fetched in order.
    for (std::uint32_t index = 0; index <= last_page && has_more; ++index) {
        // Built before the co_await: g++ 12 mishandles braced temporaries inside one.
        CatalogPageRequest page_request{selection->catalog->key, selection->genre,
                                        static_cast<std::uint32_t>(std::min<std::size_t>(items.size(), UINT32_MAX))};
        ServiceOutcome<CatalogPage> outcome = ServiceOutcome<CatalogPage>::empty();
        if (selection->year) {
            if (!by_year) {
                message = std::string(kYearUnavailable);
                break;
            }
            outcome = co_await by_year->page(request.identity, std::move(page_request), *selection->year);
        } else {
            outcome = co_await catalog->catalog_page(request.identity, std::move(page_request));
        }

        if (outcome.is_ready()) {
            for (auto& title : outcome.value().items) items.push_back(page_item(std::move(title)));
            has_more = outcome.value().has_more;
        } else if (outcome.is_failed()) {
            // With a year chosen, a failure on any page sets the message, which is tested before
            // the items below, so titles already gathered aren't shown.
            if (selection->year) {
                message = outcome.error().message;
                break;
            }
            // Without a year, a failure before any title has arrived becomes the result of the
            // whole call.
            if (items.empty()) co_return outcome.error();
            has_more = false; // a later page failing only ends the grid early
        } else {
            has_more = false; // nothing (more) to show
        }
    }

    std::vector<PageRegion> regions;
    // The filters come first even when a message follows, so another choice can still be made from
    // there.
    regions.emplace_back(FiltersRegion{std::move(groups)});
    if (message)
        regions.emplace_back(MessageRegion{"Year filter unavailable", std::move(*message)});
    else if (!items.empty())
        regions.emplace_back(TitlesRegion{std::move(items), std::nullopt, has_more});
    else
        regions.emplace_back(MessageRegion{"Nothing here", "Try another year, genre or catalog."});
    co_return make_discover_page(std::move(regions));
}

} // namespace nortavine::discover
