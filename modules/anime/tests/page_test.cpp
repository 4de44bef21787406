// AnimePage@1 through the host, beside a scripted TmdbDiscover@1: filters, discover
// parameters, paging, dub order and badges, and the notices.
#include "anime_fixture.hpp"

#include "application/page.hpp"
#include "function_module.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/tmdb_discover.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <mutex>

namespace nortavine::anime {
namespace {

using Titles = ServiceOutcome<std::vector<MediaRef>>;

// The number alone decides the id, title and kind, so two calls with the same number give equal
// titles and a test can compare a grid item with a fresh one. anime_series(2) is "tmdb:tv:2",
// "Show 2", and stays a series even when movies were asked for.
MediaRef anime_series(std::uint32_t number) {
    auto id = make_media_id(MediaIdKind::TmdbTv, std::to_string(number));
    return MediaRef{*id, "Show " + std::to_string(number), std::nullopt, std::nullopt, MediaKind::Series};
}

// `count` titles numbered from `first`.
std::vector<MediaRef> titles_from(std::uint32_t first, std::uint32_t count) {
    std::vector<MediaRef> out;
    // Numbers run on without gaps: first 100 and count 20 give 100 to 119, so full pages numbered
    // from page * 100 never share an id.
    for (std::uint32_t i = 0; i < count; ++i) out.push_back(anime_series(first + i));
    return out;
}

// What the page asked of discover in one call, kept so that a test can check it afterwards. `page`
// counts from 1, whereas PageRequest::page counts from 0.
struct DiscoverCall {
    MediaKind kind;
    DiscoverFilters parameters;
    std::uint32_t page;
};

// Stands in for TMDB: it records what it is asked and answers from a script. The mutex guards the
// two records; `answer` is read without it, so a test changes the script between page requests,
// not during one.
class ScriptedDiscover final : public TmdbDiscoverService {
public:
    // By default every page is full: 20 titles numbered page * 100 onwards.
    std::function<Titles(std::uint32_t)> answer = [](std::uint32_t page) { return Titles(titles_from(page * 100, 20)); };
    // Keyword name to id. A name that isn't here is still a successful search, one that found
    // nothing.
    std::map<std::string, std::uint64_t> keywords;
    // Makes each search an error, even for names in `keywords`, so that a failed search can be
    // told from one that finds nothing.
    bool keyword_search_fails = false;

    Task<Titles> discover_page(IdentityState, MediaKind kind, DiscoverFilters filters, std::uint32_t page) override {
        {
            std::lock_guard lock(mutex_);
            // The filters are moved into the record because nothing after this needs them: the
            // answer depends on the page number alone.
            calls_.push_back(DiscoverCall{kind, std::move(filters), page});
        }
        // Runs after the inner block has released the mutex, so a scripted answer may itself call
        // calls() without a deadlock.
        co_return answer(page);
    }
    Task<ServiceOutcome<std::optional<std::uint64_t>>> keyword_id(IdentityState, std::string query) override {
        std::lock_guard lock(mutex_);
        // Recorded before the failure check, so searches() also lists the searches that failed.
        searches_.push_back(query);
        if (keyword_search_fails) co_return ServiceError{"No TMDB API key.", false, ServiceErrorKind::Invalid};
        const auto found = keywords.find(query);
        // An unknown name gives an empty optional inside a successful outcome, unlike the
        // ServiceError above.
        co_return found == keywords.end() ? std::optional<std::uint64_t>() : std::optional(found->second);
    }
    std::vector<DiscoverCall> calls() const {
        // Returns a copy made under the lock, so a test can index into it while the service goes
        // on recording.
        std::lock_guard lock(mutex_);
        return calls_;
    }
    std::vector<std::string> searches() const {
        std::lock_guard lock(mutex_);
        return searches_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<DiscoverCall> calls_;
    std::vector<std::string> searches_;
};

LinkedModules with_discover(const std::shared_ptr<ScriptedDiscover>& discover) {
    LinkedModules others;
    // The module shares ownership of the fake with the test, which can therefore change the script
    // and read the records after the host has been built.
    others.emplace_back("tmdb", testing_support::module_of(capability_tmdb_discover(), discover));
    return others;
}

// A host with the anime module beside the scripted discover, and a fresh saved copy of four
// series. As the copy is dated now, the dub order needs no list download.
class AnimePageTest : public ::testing::Test {
protected:
    AnimePageTest() : fixture_(std::nullopt, with_discover(discover_)) {
        // The service is fetched before the saved copy below is written, so the tests depend on
        // that copy being read no earlier than the first page request.
        page_service_ = fixture_.host().service<PageService>("AnimePage@1");
        // Series 2 and 4 have an English dub.
        fixture_.save_copy(system_unix_now(), {"tmdb:tv:1", "tmdb:tv:2", "tmdb:tv:3", "tmdb:tv:4"},
                           {"tmdb:tv:2", "tmdb:tv:4"});
    }

    // Runs one page request to its end. A discover failure has to arrive as a notice inside the
    // content: an outcome without content throws here and fails the test.
    PageContent page(std::map<std::string, std::string> filters, std::uint32_t page_index = 0) {
        PageRequest request;
        request.filters = std::move(filters);
        request.page = page_index;
        auto answer = fixture_.run(page_service_->page_content(std::move(request)));
        if (!answer.is_ready()) throw std::runtime_error("the anime page gave no content");
        return answer.value();
    }
    // Region 0 holds the filters and region 1 either the grid or a notice; std::get throws if it
    // is the other one. The result refers into `content`, so it must not outlive it.
    static const TitlesRegion& grid_of(const PageContent& content) { return std::get<TitlesRegion>(content.regions.at(1)); }
    static MessageRegion notice_of(const PageContent& content) { return std::get<MessageRegion>(content.regions.at(1)); }
    // Keeps the grid's order, so comparing the result checks the sorting as well as the set of
    // titles.
    static std::vector<std::string> ids(const TitlesRegion& grid) {
        std::vector<std::string> out;
        for (const auto& item : grid.items) out.push_back(fmt_media_id(item.title.id));
        return out;
    }

    // Declared before fixture_ because the constructor's initializer passes it to with_discover,
    // and members are initialized in order of declaration.
    std::shared_ptr<ScriptedDiscover> discover_ = std::make_shared<ScriptedDiscover>();
    AnimeFixture fixture_;
    // Declared last and so destroyed first: the test lets go of the service before the fixture
    // that holds the host goes away.
    std::shared_ptr<PageService> page_service_;
};

TEST_F(AnimePageTest, DefaultsAskOnePageOfPopularSeries) {
    // Three titles are fewer than the 20 of a full page, which is why has_more is expected to be
    // false below.
    discover_->answer = [](std::uint32_t) { return Titles(titles_from(10, 3)); };
    const PageContent content = page({});
    EXPECT_EQ(content.title, "Anime");
    EXPECT_EQ(content.subtitle,
              "Japanese animation from TMDB, English dubs first. E-Dub means an English dub exists (it can vary by "
              "season). Dub data: MyDubList (CC BY 4.0); ID mappings: AnimeAPI (ODbL 1.0).");
    ASSERT_EQ(content.regions.size(), 2U);
    const auto& filters = std::get<FiltersRegion>(content.regions[0]);
    ASSERT_EQ(filters.groups.size(), 3U);
    EXPECT_EQ(filters.groups[0], (FilterGroup{"type", "Type", {{"series", "Series"}, {"movie", "Movies"}}, "series"}));
    EXPECT_EQ(filters.groups[1],
              (FilterGroup{"sort", "Sort",
                           {{"popular", "Popular"}, {"top", "Top rated"}, {"new", "New"}, {"dub", "English dub"}},
                           "popular"}));
    const FilterGroup& category = filters.groups[2];
    EXPECT_EQ(category.key, "category");
    EXPECT_EQ(category.label, "Category");
    EXPECT_EQ(category.selected, "");
    // "All anime", whose value is empty, and 16 categories after it.
    ASSERT_EQ(category.options.size(), 17U);
    EXPECT_EQ(category.options.front(), (FilterOption{"", "All anime"}));
    EXPECT_EQ(category.options[15], (FilterOption{"Harem / Reverse Harem", "Harem / Reverse Harem"}));

    const auto calls = discover_->calls();
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].kind, MediaKind::Series);
    EXPECT_EQ(calls[0].page, 1U);
    // Order counts in this comparison: genre, language and adult flag come first and the sort
    // last.
    EXPECT_EQ(calls[0].parameters, (DiscoverFilters{{"with_genres", "16"}, {"with_original_language", "ja"},
                                                    {"include_adult", "false"}, {"sort_by", "popularity.desc"}}));
    EXPECT_EQ(ids(grid_of(content)), (std::vector<std::string>{"tmdb:tv:10", "tmdb:tv:11", "tmdb:tv:12"}));
    EXPECT_FALSE(grid_of(content).has_more);
    EXPECT_FALSE(grid_of(content).title);
}

TEST_F(AnimePageTest, FilterValuesToDiscoverParameters) {
    discover_->keywords = {{"harem", 11}, {"reverse harem", 22}, {"isekai", 33}};
    const std::string today = utc_today();
    const DiscoverFilters base{{"with_original_language", "ja"}, {"include_adult", "false"}};
    // Builds the expected list in the order the page sends it: genres, the two fixed filters,
    // keywords if there are any, then the sort and its limits. params("16", popular, "11|22") puts
    // with_keywords between include_adult and sort_by.
    auto params = [&base](std::string genres, DiscoverFilters tail, std::optional<std::string> keywords = std::nullopt) {
        DiscoverFilters all{{"with_genres", std::move(genres)}};
        all.insert(all.end(), base.begin(), base.end());
        if (keywords) all.emplace_back("with_keywords", *keywords);
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    const DiscoverFilters popular{{"sort_by", "popularity.desc"}};
    struct Case {
        std::map<std::string, std::string> filters;
        MediaKind kind;
        DiscoverFilters expected;
        std::vector<std::string> selected; // type, sort, category as shown
    };
    // Values that match no option exactly, such as "Movie", "rating" or "comedy", fall back to the
    // default. One category can mean another genre per type: "Romance & Drama" adds 18 for series
    // but 10749 for movies. Sorting by dub still asks for popularity, since the dub order is made
    // from the saved lists and not by discover.
    const std::vector<Case> cases{
        {{{"type", "Movie"}}, MediaKind::Series, params("16", popular), {"series", "popular", ""}},
        {{{"sort", "rating"}}, MediaKind::Series, params("16", popular), {"series", "popular", ""}},
        {{{"type", "movie"}, {"category", "Comedy"}}, MediaKind::Movie, params("16,35", popular), {"movie", "popular", "Comedy"}},
        {{{"category", "Romance & Drama"}}, MediaKind::Series, params("16,18", popular), {"series", "popular", "Romance & Drama"}},
        {{{"type", "movie"}, {"category", "Romance & Drama"}}, MediaKind::Movie, params("16,10749", popular),
         {"movie", "popular", "Romance & Drama"}},
        {{{"category", "Action & Adventure"}}, MediaKind::Series, params("16,10759", popular),
         {"series", "popular", "Action & Adventure"}},
        {{{"category", "comedy"}}, MediaKind::Series, params("16", popular), {"series", "popular", ""}},
        {{{"sort", "top"}}, MediaKind::Series, params("16", {{"sort_by", "vote_average.desc"}, {"vote_count.gte", "300"}}),
         {"series", "top", ""}},
        {{{"sort", "new"}, {"type", "movie"}}, MediaKind::Movie,
         params("16", {{"sort_by", "primary_release_date.desc"}, {"primary_release_date.lte", today}, {"vote_count.gte", "10"}}),
         {"movie", "new", ""}},
        {{{"sort", "new"}}, MediaKind::Series,
         params("16", {{"sort_by", "first_air_date.desc"}, {"first_air_date.lte", today}, {"vote_count.gte", "10"}}),
         {"series", "new", ""}},
        {{{"sort", "dub"}}, MediaKind::Series, params("16", popular), {"series", "dub", ""}},
        {{{"category", "Harem / Reverse Harem"}}, MediaKind::Series, params("16", popular, "11|22"),
         {"series", "popular", "Harem / Reverse Harem"}},
        {{{"category", "Isekai"}, {"type", "movie"}}, MediaKind::Movie, params("16", popular, "33"),
         {"movie", "popular", "Isekai"}},
    };
    for (const auto& c : cases) {
        // The fake keeps its calls across all cases, so each case looks only at those added since
        // this count.
        const std::size_t before = discover_->calls().size();
        const PageContent content = page(c.filters);
        const auto calls = discover_->calls();
        ASSERT_EQ(calls.size(), before + 1) << c.expected.front().second;
        EXPECT_EQ(calls[before].kind, c.kind);
        EXPECT_EQ(calls[before].parameters, c.expected) << c.expected.front().second;
        const auto& groups = std::get<FiltersRegion>(content.regions[0]).groups;
        EXPECT_EQ((std::vector<std::string>{groups[0].selected, groups[1].selected, groups[2].selected}), c.selected);
    }
    // Both keyword names were searched in the table's order; when only one is found, only it is sent.
    discover_->keywords.erase("harem");
    const std::size_t before = discover_->calls().size();
    page({{"category", "Harem / Reverse Harem"}});
    // With "harem" gone, the id of "reverse harem" stands alone, without a separator.
    EXPECT_EQ(discover_->calls()[before].parameters, params("16", popular, "22"));
    const auto searches = discover_->searches();
    // One search from the case above and one from the last request: an id found earlier is
    // searched for again.
    EXPECT_EQ(std::count(searches.begin(), searches.end(), "harem"), 2);
    // These can be the first two searches only because the genre categories before them search for
    // no keyword.
    EXPECT_EQ(std::vector<std::string>(searches.begin(), searches.begin() + 2), (std::vector<std::string>{"harem", "reverse harem"}));
}

TEST_F(AnimePageTest, PagingAndTheMoreFlag) {
    // `page_index` is the page requested, from 0; `asked` lists the discover pages that must be
    // fetched for it, from 1.
    struct Case {
        std::string_view what;
        std::uint32_t page_index;
        std::function<Titles(std::uint32_t)> answer;
        std::vector<std::uint32_t> asked;
        std::size_t titles;
        bool more;
    };
    auto full = [](std::uint32_t page) { return Titles(titles_from(page * 100, 20)); };
    auto short_second = [](std::uint32_t page) { return Titles(titles_from(page * 100, page == 2 ? 12 : 20)); };
    auto empty_second = [](std::uint32_t page) { return page == 2 ? Titles::empty() : Titles(titles_from(page * 100, 20)); };
    // A failure after the first page is no notice: the titles already fetched are shown and the
    // list ends there.
    auto failing_second = [](std::uint32_t page) {
        return page == 2 ? Titles(ServiceError{"the server took too long to respond", true, ServiceErrorKind::TimedOut})
                         : Titles(titles_from(page * 100, 20));
    };
    std::vector<std::uint32_t> all_pages;
    for (std::uint32_t p = 1; p <= 26; ++p) all_pages.push_back(p);
    // A request for page P shows everything up to it, so P 3 asks for pages 1 to 4 and shows 80
    // titles. A short, empty or failed page stops the asking: 20 + 12 = 32, and page 3 is never
    // requested. At most 26 pages are fetched, 26 * 20 = 520 titles, and there is no more after
    // them even though the last page was full.
    const std::vector<Case> cases{
        {"P 0, full first page", 0, full, {1}, 20, true},
        {"P 2, short second page", 2, short_second, {1, 2}, 32, false},
        {"P 2, empty second page", 2, empty_second, {1, 2}, 20, false},
        {"P 2, failing second page", 2, failing_second, {1, 2}, 20, false},
        {"P 3, all full", 3, full, {1, 2, 3, 4}, 80, true},
        {"P 25, all full", 25, full, all_pages, 520, false},
        {"P 40, all full", 40, full, all_pages, 520, false},
    };
    for (const auto& c : cases) {
        discover_->answer = c.answer;
        const std::size_t before = discover_->calls().size();
        const PageContent content = page({}, c.page_index);
        std::vector<std::uint32_t> asked;
        // The calls must also come in page order, since the numbers are compared as a sequence.
        for (std::size_t i = before; i < discover_->calls().size(); ++i) asked.push_back(discover_->calls()[i].page);
        EXPECT_EQ(asked, c.asked) << c.what;
        ASSERT_EQ(content.regions.size(), 2U) << c.what;
        EXPECT_EQ(grid_of(content).items.size(), c.titles) << c.what;
        EXPECT_EQ(grid_of(content).has_more, c.more) << c.what;
    }
}

TEST_F(AnimePageTest, DubbedTitlesFirstWithTheirBadge) {
    discover_->answer = [](std::uint32_t) { return Titles(titles_from(1, 4)); }; // A=1, B=2 (dub), C=3, D=4 (dub)
    // Copied on purpose: grid_of refers into the temporary page content, which is gone after this
    // statement.
    const TitlesRegion grid = grid_of(page({}));
    // Dubbed titles move to the front, and both groups keep the order discover gave: 1, 2, 3, 4
    // becomes 2, 4, then 1, 3.
    EXPECT_EQ(ids(grid), (std::vector<std::string>{"tmdb:tv:2", "tmdb:tv:4", "tmdb:tv:1", "tmdb:tv:3"}));
    std::vector<std::optional<std::string>> badges;
    for (const auto& item : grid.items) badges.push_back(item.badge);
    EXPECT_EQ(badges, (std::vector<std::optional<std::string>>{"E-Dub", "E-Dub", std::nullopt, std::nullopt}));
    EXPECT_EQ(grid.items[0].title, anime_series(2)); // the title as discover gave it, nothing added
    EXPECT_FALSE(grid.items[0].subtitle);
    EXPECT_FALSE(grid.items[0].progress);

    // Sorted by English dub: the others are dropped; with none dubbed, nothing is left.
    EXPECT_EQ(ids(grid_of(page({{"sort", "dub"}}))), (std::vector<std::string>{"tmdb:tv:2", "tmdb:tv:4"}));
    discover_->answer = [](std::uint32_t) { return Titles(std::vector<MediaRef>{anime_series(1), anime_series(3)}); };
    EXPECT_EQ(notice_of(page({{"sort", "dub"}})),
              (MessageRegion{"No anime found", "Try another sort or category, or Movies instead of Series."}));
}

TEST_F(AnimePageTest, Notices) {
    // A keyword category none of whose keywords TMDB knows: discover is not asked. The hint names
    // the type not chosen (Series is chosen unless Movies is).
    EXPECT_EQ(notice_of(page({{"category", "Mecha"}})),
              (MessageRegion{"No anime found", "Try another category, or Movies instead of Series."}));
    EXPECT_EQ(notice_of(page({{"category", "Mecha"}, {"type", "movie"}})),
              (MessageRegion{"No anime found", "Try another category, or Series instead of Movies."}));
    // A failed keyword search counts like one that found nothing: the viewer gets the same notice
    // and not the error's text.
    discover_->keyword_search_fails = true;
    EXPECT_EQ(notice_of(page({{"category", "Shonen"}})),
              (MessageRegion{"No anime found", "Try another category, or Movies instead of Series."}));
    // Covers the three requests above, so it has to stand before the first one that does reach
    // discover.
    EXPECT_TRUE(discover_->calls().empty());

    discover_->answer = [](std::uint32_t) {
        return Titles(ServiceError{"Add a TMDB API key in Settings to see this list.", false, ServiceErrorKind::Invalid});
    };
    // When the very first page fails there is nothing to show, so the error's own message becomes
    // the notice.
    const PageContent failed = page({{"type", "movie"}});
    EXPECT_EQ(notice_of(failed), (MessageRegion{"Anime couldn't load", "Add a TMDB API key in Settings to see this list."}));
    // The filters stay above a notice with the viewer's choice still selected.
    EXPECT_EQ(std::get<FiltersRegion>(failed.regions[0]).groups[0].selected, "movie");
    EXPECT_EQ(failed.title, "Anime");

    discover_->answer = [](std::uint32_t) { return Titles::empty(); };
    EXPECT_EQ(notice_of(page({})),
              (MessageRegion{"No anime found", "Try another sort or category, or Movies instead of Series."}));
    EXPECT_EQ(notice_of(page({{"type", "series"}})),
              (MessageRegion{"No anime found", "Try another sort or category, or Movies instead of Series."}));
    EXPECT_EQ(notice_of(page({{"type", "movie"}})),
              (MessageRegion{"No anime found", "Try another sort or category, or Series instead of Movies."}));

    // Any action is refused whatever its id, the empty one included.
    for (std::string id : {"", "hide", "reset"}) {
        auto refused = fixture_.run(page_service_->page_action(PageRequest{}, id));
        ASSERT_FALSE(refused) << id;
        EXPECT_EQ(refused.error(), (ServiceError{"This page can't be customized.", false, ServiceErrorKind::Invalid}));
    }
}

TEST(AnimePageAlone, WithoutTmdbThereIsNoList) {
    // No other module is linked, so the page service exists but has no discover to ask.
    AnimeFixture fixture;
    auto service = fixture.host().service<PageService>("AnimePage@1");
    ASSERT_TRUE(service);
    PageRequest request;
    request.filters = {{"sort", "top"}};
    auto answer = fixture.run(service->page_content(std::move(request)));
    ASSERT_TRUE(answer.is_ready());
    ASSERT_EQ(answer.value().regions.size(), 2U);
    EXPECT_EQ(std::get<FiltersRegion>(answer.value().regions[0]).groups[1].selected, "top");
    EXPECT_EQ(std::get<MessageRegion>(answer.value().regions[1]),
              (MessageRegion{"Anime isn't available", "The TMDB module isn't installed, so there is no anime list."}));
    // There is no saved copy here, so looking up a title would have requested the lists: the page
    // gives its notice without doing so.
    EXPECT_TRUE(fixture.lists.requests().empty());
}

TEST(AnimePageFirstUse, WaitsForTheListsBeforeSorting) {
    auto discover = std::make_shared<ScriptedDiscover>();
    // The undubbed movie comes first on purpose. Only the downloaded lists say that series 100 is
    // dubbed, so it can lead the grid only if the page waited for them.
    discover->answer = [](std::uint32_t) {
        auto one = make_media_id(MediaIdKind::TmdbTv, "100");
        auto two = make_media_id(MediaIdKind::TmdbMovie, "200");
        return Titles(std::vector<MediaRef>{MediaRef{*two, "Two", std::nullopt, std::nullopt, MediaKind::Movie},
                                            MediaRef{*one, "One", std::nullopt, std::nullopt, MediaKind::Series}});
    };
    AnimeFixture fixture(std::nullopt, with_discover(discover));
    fixture.serve_lists();
    auto service = fixture.host().service<PageService>("AnimePage@1");
    auto answer = fixture.run(service->page_content(PageRequest{}));
    ASSERT_TRUE(answer.is_ready());
    const auto& grid = std::get<TitlesRegion>(answer.value().regions.at(1));
    ASSERT_EQ(grid.items.size(), 2U);
    EXPECT_EQ(fmt_media_id(grid.items[0].title.id), "tmdb:tv:100");
    EXPECT_EQ(grid.items[0].badge, "E-Dub");
    // Both titles are looked up from a single download.
    EXPECT_EQ(fixture.lists.hits(kTableRoute), 1);
}

} // namespace
} // namespace nortavine::anime
