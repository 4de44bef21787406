/*
 * Runs the discover page inside a real module host, with a scripted fake standing in for the
 * catalogues. Each test starts the host through the fixture, sets the script's list or page
 * function, asks for a page and compares the regions returned. The fake records the page calls it
 * receives, so the tests also check what was fetched, in which order and when nothing was. Calls
 * pile up in the script until they are taken, so loops over cases take them after each request.
 * The script stays shared with the running fake and can be changed between requests without a
 * restart.
 */
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/modules/discover.hpp"
#include "fake_catalog.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>

using namespace nortavine;
using namespace nortavine::testing_support;

namespace {

// The table is static because the returned span only refers to it. It lists both modules even when
// a test links just one of them, which is how a missing catalogs module is played.
std::span<const CompositionEntry> discover_composition() {
    static const std::vector<CompositionEntry> table{
        {"catalogs", "Catalogs", "0.1.0", {"Catalog@1", "CatalogYear@1"}, {}, {}, {}},
        {"discover", "Discover", "0.1.0", {"DiscoverPage@1"}, {"Catalog@1", "CatalogYear@1"}, {"discover"}, {}},
    };
    return table;
}

// ---------------------------------------------------------------- helpers

int this_year() {
    // system_clock counts in UTC, so this is the UTC year; near New Year it can differ from the
    // local one.
    auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    return static_cast<int>(std::chrono::year_month_day(today).year());
}


// A page of `count` titles named after the skip they answer, with or without more to come.
CatalogPage numbered_page(const PageCall& call, int count, bool has_more) {
    // The ids run on from the skip: a call with skip 10 and count 10 gives tt10 to tt19. Pages
    // fetched in order therefore join into one unbroken row of numbers.
    CatalogPage page{{}, has_more};
    for (int i = 0; i < count; ++i) page.items.push_back(title("tt" + std::to_string(call.request.skip + i)));
    return page;
}

std::vector<std::string> ids_of(const TitlesRegion& region) {
    std::vector<std::string> ids;
    for (const auto& card : region.items) ids.push_back(card.title.id.value);
    return ids;
}

// The ids of a grid gathered without gaps, starting at tt0. Compared with ids_of, a page that is
// lost, repeated or out of order shows up at once.
std::vector<std::string> expected_ids(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back("tt" + std::to_string(i));
    return ids;
}

// The order matters: m-pop is the first movie catalogue and so the default the tests expect, and
// one test picks entries 0 and 2 by index to get movies only. A single series catalogue and a
// movie catalogue without genres cover the cases where a filter group is left out.
const std::vector<CatalogInfo> kCatalogs{
    {"m-pop", "Popular Movies", {"Action", "Drama"}, MediaKind::Movie},
    {"s-pop", "Popular Series", {"Anime"}, MediaKind::Series},
    {"m-top", "Top Movies", {}, MediaKind::Movie},
};

const ServiceError kDown{"could not connect: Connection refused", true, ServiceErrorKind::Unavailable};

class DiscoverPage : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the unique name over the X's in the string itself, so the template must
        // be a writable string and is copied to data_ only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "nortavine-discover-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        data_ = pattern;
        script_->listed = kCatalogs;
    }
    void TearDown() override {
        // The service goes before the host that provided it, and the directory is removed only
        // once the host is gone. The error_code overload keeps a failed removal from throwing out
        // of the teardown.
        page_.reset();
        host_.reset();
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
    }

    // Without the catalogs module the page still has to start; with_year false keeps the
    // catalogues but takes the year service away. Anything set on the script beforehand is seen
    // from the first request on.
    void start(bool with_catalogs = true, bool with_year = true) {
        LinkedModules modules;
        if (with_catalogs) modules.emplace_back("catalogs", std::make_unique<FakeCatalogsModule>(script_, with_year));
        modules.emplace_back("discover", new_discover_module());
        auto started = ModuleHost::start(discover_composition(), std::move(modules), data_);
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(*started);
        auto found = require_service(*host_->capabilities(), capability_discover_page());
        ASSERT_TRUE(found);
        page_ = *found;
    }

    // Blocks the test thread until the page's task has finished on the host's runtime, and hands
    // back failures as they are. Tests that expect content go through regions instead.
    ServiceOutcome<PageContent> outcome(std::map<std::string, std::string> filters, std::uint32_t page = 0) {
        PageRequest request{IdentityState::account(AccountId{0, 7}), std::nullopt, std::move(filters), page};
        return wait_for_task(host_->runtime(), page_->page_content(std::move(request)));
    }

    // A fatal ASSERT cannot be used in a function that returns a value, so a missing page throws,
    // which fails the test before an absent value is read. The title and subtitle are checked here
    // because they stay the same for every page with content, messages included.
    std::vector<PageRegion> regions(std::map<std::string, std::string> filters, std::uint32_t page = 0) {
        auto result = outcome(std::move(filters), page);
        if (!result.is_ready()) throw std::runtime_error("the discover page gave no content");
        EXPECT_EQ(result.value().title, "Discover");
        EXPECT_EQ(result.value().subtitle, "Browse catalogs by type, genre and year");
        return std::move(result.value().regions);
    }

    // Takes the calls and leaves an empty list in one step under the script's lock, so the calls
    // of one case never count towards the next.
    std::vector<PageCall> take_calls() {
        std::lock_guard guard(script_->lock);
        return std::exchange(script_->calls, {});
    }

    std::filesystem::path data_;
    std::shared_ptr<CatalogScript> script_ = std::make_shared<CatalogScript>();
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<PageService> page_;
};

FilterGroup type_group(std::string selected) {
    return FilterGroup{"type", "Type", {{"movie", "Movies"}, {"series", "Series"}}, std::move(selected)};
}
// The series catalogue is not among the options: the group offers only catalogues of the selected
// type.
FilterGroup movie_catalogs(std::string selected) {
    return FilterGroup{"catalog", "Catalog", {{"m-pop", "Popular Movies"}, {"m-top", "Top Movies"}}, std::move(selected)};
}
// Newest year first, after the empty value that means all years. In 2024 that makes 55 years, 2024
// down to 1970, and 56 options.
FilterGroup year_group(std::string selected) {
    FilterGroup group{"year", "Year", {{"", "All years"}}, std::move(selected)};
    for (int year = this_year(); year >= 1970; --year)
        group.options.push_back({std::to_string(year), std::to_string(year)});
    return group;
}

} // namespace

// Each case pairs raw filters with the bar they must produce and the one call they must cause. The
// bar has to show the value really used, not the text sent: "+2001" selects "2001" in the bar and
// asks for the number 2001.
TEST_F(DiscoverPage, FiltersSelectWithFallbacksAndShapeTheFilterBar) {
    const FilterGroup action_drama{"genre", "Genre", {{"", "All"}, {"Action", "Action"}, {"Drama", "Drama"}}, ""};
    // Takes the group by value, so action_drama keeps its empty selection for the other cases.
    auto with_genre = [](FilterGroup group, std::string selected) {
        group.selected = std::move(selected);
        return group;
    };
    const FilterGroup anime{"genre", "Genre", {{"", "All"}, {"Anime", "Anime"}}, ""};
    const std::vector<FilterGroup> movie_default{type_group("movie"), movie_catalogs("m-pop"), action_drama,
                                                 year_group("")};
    // No genre and no year reach the catalogue as nullopt, although the filter bar shows the same
    // choice as an empty string.
    const PageCall first_movie{{"m-pop", std::nullopt, 0}, std::nullopt};

    struct Case {
        std::string name;
        std::map<std::string, std::string> filters;
        std::vector<FilterGroup> groups;
        PageCall call;
    };
    // Unknown or unfitting values fall back instead of failing, and a dropped genre leaves the
    // other filters at work. In the leading zeros case, "0002001" becomes 2001, Action is kept,
    // the unknown filter is ignored, and the call is m-pop, Action, skip 0, year 2001.
    const std::vector<Case> cases{
        {"no filters", {}, movie_default, first_movie},
        {"a type that is not exactly series", {{"type", "Series"}}, movie_default, first_movie},
        {"one series catalogue: no catalogue group",
         {{"type", "series"}},
         {type_group("series"), anime, year_group("")},
         {{"s-pop", std::nullopt, 0}, std::nullopt}},
        {"a catalogue without genres ignores the genre filter",
         {{"catalog", "m-top"}, {"genre", "Action"}},
         {type_group("movie"), movie_catalogs("m-top"), year_group("")},
         {{"m-top", std::nullopt, 0}, std::nullopt}},
        {"a catalogue key of the other type falls back to the first", {{"catalog", "s-pop"}}, movie_default,
         first_movie},
        {"a genre of the catalogue",
         {{"genre", "Drama"}},
         {type_group("movie"), movie_catalogs("m-pop"), with_genre(action_drama, "Drama"), year_group("")},
         {{"m-pop", "Drama", 0}, std::nullopt}},
        {"a genre of another catalogue is dropped", {{"genre", "Anime"}}, movie_default, first_movie},
        {"genres compare exactly", {{"genre", "drama"}}, movie_default, first_movie},
        {"a year with a plus sign",
         {{"year", "+2001"}},
         {type_group("movie"), movie_catalogs("m-pop"), action_drama, year_group("2001")},
         {{"m-pop", std::nullopt, 0}, 2001}},
        {"a year with leading zeros",
         {{"year", "0002001"}, {"genre", "Action"}, {"other", "ignored"}},
         {type_group("movie"), movie_catalogs("m-pop"), with_genre(action_drama, "Action"), year_group("2001")},
         {{"m-pop", "Action", 0}, 2001}},
        {"the first year",
         {{"year", "1970"}},
         {type_group("movie"), movie_catalogs("m-pop"), action_drama, year_group("1970")},
         {{"m-pop", std::nullopt, 0}, 1970}},
        {"this year",
         {{"year", std::to_string(this_year())}},
         {type_group("movie"), movie_catalogs("m-pop"), action_drama, year_group(std::to_string(this_year()))},
         {{"m-pop", std::nullopt, 0}, static_cast<std::uint16_t>(this_year())}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = regions(c.filters);
        ASSERT_EQ(page.size(), 2u);
        ASSERT_TRUE(std::holds_alternative<FiltersRegion>(page[0]));
        EXPECT_EQ(std::get<FiltersRegion>(page[0]).groups, c.groups);
        // Comparing with a list of one also proves that page 0 fetches no second page.
        EXPECT_EQ(take_calls(), std::vector<PageCall>{c.call});
    }
}

TEST_F(DiscoverPage, YearsOutsideTheOfferedRangeOrMalformedMeanAllYears) {
    // 1969 and next year lie just outside the two ends of the range. 65536 is one more than 16
    // bits can hold and the twenty nines exceed 64 bits, so a parser that wraps around or stops at
    // the first bad character would be caught here.
    const std::vector<std::string> years{"1969", std::to_string(this_year() + 1), "20a1", "-2001", "", "+", "++2001",
                                         " 2001", "2001 ", "65536", "99999999999999999999"};
    start();
    for (const auto& year : years) {
        SCOPED_TRACE(year);
        auto page = regions({{"year", year}});
        ASSERT_FALSE(page.empty());
        // The year group is the last in the bar. Both the bar and the call must forget the bad
        // year, or the page would show one filter and apply another.
        EXPECT_EQ(std::get<FiltersRegion>(page[0]).groups.back(), year_group(""));
        EXPECT_EQ(take_calls(), (std::vector<PageCall>{{{"m-pop", std::nullopt, 0}, std::nullopt}}));
    }
}

// The page number counts further pages after the first: page 3 means four fetches, with skips 0,
// 10, 20 and 30, and 40 titles in the grid.
TEST_F(DiscoverPage, PagingFetchesPagesInOrderUpToTwentyOneAndStopsWhenNothingMore) {
    struct Case {
        std::string name;
        std::uint32_t page;
        PageScript pages;
        std::vector<std::uint32_t> skips;
        int items;
        bool has_more;
    };
    // This script never runs out, so only the page asked for or the limit can end the fetching.
    // For page 50 the limit of 21 gives a last skip of 200 and 210 titles, and has_more stays
    // true.
    auto always_more = [](const PageCall& call) -> ServiceOutcome<CatalogPage> { return numbered_page(call, 10, true); };
    const std::vector<Case> cases{
        {"first load", 0, always_more, {0}, 10, true},
        {"three more pages", 3, always_more, {0, 10, 20, 30}, 40, true},
        {"fifty pages asked, twenty-one fetched", 50, always_more,
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160, 170, 180, 190, 200}, 210, true},
        {"a first page without more", 1,
         [](const PageCall& call) -> ServiceOutcome<CatalogPage> { return numbered_page(call, 7, false); }, {0}, 7,
         false},
        {"an empty outcome ends the grid", 5,
         [](const PageCall& call) -> ServiceOutcome<CatalogPage> {
             // The first page promised more, but the empty answer at skip 10 overrules it: the ten
             // titles stay and has_more turns false.
             if (call.request.skip > 0) return ServiceOutcome<CatalogPage>::empty();
             return numbered_page(call, 10, true);
         },
         {0, 10}, 10, false},
        {"a later failure keeps what was gathered", 5,
         [](const PageCall& call) -> ServiceOutcome<CatalogPage> {
             // Pages at skips 0, 5 and 10 give 15 titles, then the call at 15 fails. Without a
             // chosen year such a failure only ends the grid; no error or notice appears.
             if (call.request.skip >= 15) return kDown;
             return numbered_page(call, 5, true);
         },
         {0, 5, 10, 15}, 15, false},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_->pages = c.pages;
        auto page = regions({}, c.page);
        std::vector<std::uint32_t> skips;
        for (const auto& call : take_calls()) {
            EXPECT_EQ(call.request.key, "m-pop");
            skips.push_back(call.request.skip);
        }
        EXPECT_EQ(skips, c.skips);
        ASSERT_EQ(page.size(), 2u);
        ASSERT_TRUE(std::holds_alternative<TitlesRegion>(page[1]));
        const auto& grid = std::get<TitlesRegion>(page[1]);
        EXPECT_EQ(ids_of(grid), expected_ids(c.items));
        EXPECT_EQ(grid.has_more, c.has_more);
        EXPECT_EQ(grid.title, std::nullopt);
    }
}

// A notice takes the place of the grid while the filter bar stays, so another choice can still be
// made.
TEST_F(DiscoverPage, NoticesExplainAnEmptyOrUnavailableGrid) {
    struct Case {
        std::string name;
        std::map<std::string, std::string> filters;
        std::uint32_t page;
        PageScript pages;
        MessageRegion notice;
        std::size_t calls;
    };
    // The first page succeeds and the second fails. With a year chosen, the ten titles already
    // gathered give way to the notice, which carries the error's own message; the call count of 2
    // shows that the third page is not tried.
    auto failing_second = [](const PageCall& call) -> ServiceOutcome<CatalogPage> {
        if (call.request.skip > 0)
            return make_request_error("This catalog does not support year filtering. Choose All years or a TMDB catalog.");
        return numbered_page(call, 10, true);
    };
    const std::vector<Case> cases{
        {"an empty first page", {}, 0, [](const PageCall&) { return ServiceOutcome<CatalogPage>::empty(); },
         {"Nothing here", "Try another year, genre or catalog."}, 1},
        {"a first page without items", {{"year", "1999"}}, 0,
         [](const PageCall&) -> ServiceOutcome<CatalogPage> { return CatalogPage{{}, false}; },
         {"Nothing here", "Try another year, genre or catalog."}, 1},
        {"a failing year page hides what came before", {{"year", "1999"}}, 2, failing_second,
         {"Year filter unavailable",
          "This catalog does not support year filtering. Choose All years or a TMDB catalog."},
         2},
        {"a failing first year page", {{"year", "1999"}}, 0,
         [](const PageCall&) -> ServiceOutcome<CatalogPage> { return kDown; },
         {"Year filter unavailable", kDown.message}, 1},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_->pages = c.pages;
        auto page = regions(c.filters, c.page);
        ASSERT_EQ(page.size(), 2u);
        EXPECT_TRUE(std::holds_alternative<FiltersRegion>(page[0]));
        EXPECT_EQ(page[1], PageRegion(c.notice));
        EXPECT_EQ(take_calls().size(), c.calls);
    }
}

TEST_F(DiscoverPage, WithoutTheYearServiceAChosenYearIsANoticeAndNothingIsFetched) {
    // The script could serve three titles, so the empty call list below shows that the page gave
    // its notice without asking any catalogue.
    script_->pages = [](const PageCall& call) -> ServiceOutcome<CatalogPage> { return numbered_page(call, 3, false); };
    start(/*with_catalogs=*/true, /*with_year=*/false);
    auto page = regions({{"year", "2001"}});
    ASSERT_EQ(page.size(), 2u);
    // The bar keeps 2001 selected even though it cannot be applied, which matches the notice's
    // advice to choose all years.
    EXPECT_EQ(std::get<FiltersRegion>(page[0]).groups.back(), year_group("2001"));
    EXPECT_EQ(page[1], PageRegion(MessageRegion{"Year filter unavailable",
                                                "Year filtering is unavailable. Choose All years."}));
    EXPECT_TRUE(take_calls().empty());
    // All years still browse through the catalogue.
    page = regions({{"year", ""}});
    EXPECT_TRUE(std::holds_alternative<TitlesRegion>(page.at(1)));
}

TEST_F(DiscoverPage, SingleMessagePagesWhenThereIsNothingToFilter) {
    script_->listed = std::vector<CatalogInfo>{kCatalogs[0], kCatalogs[2]}; // movies only
    start();
    EXPECT_EQ(regions({{"type", "series"}}),
              (std::vector<PageRegion>{MessageRegion{"No catalogs", "Your add-ons don't offer catalogs of this type."}}));
    EXPECT_TRUE(take_calls().empty());

    // The first host must be gone before the second starts, as both use the same data directory.
    page_.reset();
    host_.reset();
    start(/*with_catalogs=*/false);
    EXPECT_EQ(regions({}), (std::vector<PageRegion>{MessageRegion{
                               "Nothing to browse", "The Catalogs module isn't installed, so there are no catalogs to show."}}));
}

TEST_F(DiscoverPage, TheOperationFailsWhenTheListOrTheFirstPageFails) {
    start();
    script_->pages = [](const PageCall&) -> ServiceOutcome<CatalogPage> { return kDown; };
    // Page 3 would allow four fetches, but the failing first one ends the operation after a single
    // call, and the error comes through unchanged. No year is chosen here; with one, the same
    // failure would become a notice.
    auto first_page = outcome({}, 3);
    ASSERT_TRUE(first_page.is_failed());
    EXPECT_EQ(first_page.error(), kDown);
    EXPECT_EQ(take_calls().size(), 1u);

    const ServiceError no_catalog{"No catalog add-on could be reached. Check your connection.", true,
                                  ServiceErrorKind::Unavailable};
    // Changed while the host runs: the next request must see the failed list, so the page may not
    // rely on the list it got before.
    script_->listed = std::unexpected(no_catalog);
    auto listing = outcome({});
    ASSERT_TRUE(listing.is_failed());
    EXPECT_EQ(listing.error(), no_catalog);
    EXPECT_TRUE(take_calls().empty());
}
