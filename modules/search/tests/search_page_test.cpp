/*
 * Runs the search page inside a real module host and compares its regions with what a scripted
 * catalogue was told to answer. Each test starts the host once, then rewrites the shared script
 * before every case, so cases must reset whatever the script recorded earlier. The tests cover
 * query trimming, the split between browse and query pages, suggestions and cards, the notices,
 * and the mixed row of movies and series.
 */
#include "search_fixture.hpp"

#include "nortavine/contracts/capabilities.hpp"

#include <gmock/gmock.h>

using namespace nortavine;
using namespace nortavine::testing_support;

namespace {

using SearchPage = SearchFixture;

// Ids and names count from 1: numbered("m", 2) gives ttm1 named m1 and ttm2 named m2. The browse
// row tests rely on this pattern to spell out the expected ids.
std::vector<MediaRef> numbered(std::string prefix, int count, MediaKind kind = MediaKind::Movie) {
    std::vector<MediaRef> refs;
    for (int i = 1; i <= count; ++i)
        refs.push_back(title("tt" + prefix + std::to_string(i), prefix + std::to_string(i), kind));
    return refs;
}

// Keeps the cards' order, so comparing the result also checks how the row was interleaved.
std::vector<std::string> ids_of(const TitlesRegion& region) {
    std::vector<std::string> ids;
    for (const auto& card : region.items) ids.push_back(card.title.id.value);
    return ids;
}

CatalogInfo catalog(std::string key, MediaKind kind) { return CatalogInfo{std::move(key), "Catalog", {}, kind}; }

CatalogPage page_of(std::vector<MediaRef> items) { return CatalogPage{std::move(items), true}; }

} // namespace

// The white space cases use code points beyond ASCII, so a trim based on isspace over single bytes
// would not pass. Only the ends are trimmed: the two spaces inside "The  Matrix" survive.
TEST_F(SearchPage, BlankQueriesGiveTheBrowsePageAndOthersAreSearchedTrimmed) {
    struct Case {
        std::optional<std::string> query;
        std::optional<std::string> searched; // absent: the empty-query page
    };
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt},
        {"", std::nullopt},
        {" \t\r\n ", std::nullopt},
        {"\u00A0\u3000\u2028\u0085", std::nullopt},      // every one is Unicode white space
        {"  matrix  ", "matrix"},
        {"\u3000The  Matrix\u00A0\n", "The  Matrix"},    // inner spaces and case kept
        {"\u200B", "\u200B"},                            // zero width space is not white space
    };
    // The script has a result ready for every case, so an unexpected search would not go unnoticed
    // as an empty one.
    script_->results = std::vector<MediaRef>{title("tt1", "Anything")};
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query.value_or("(absent)"));
        // The query log runs on across cases, so it is emptied before each page is asked for.
        script_->queries.clear();
        auto page = content(c.query);
        ASSERT_FALSE(page.regions.empty());
        ASSERT_TRUE(std::holds_alternative<SearchRegion>(page.regions[0]));
        const auto& search = std::get<SearchRegion>(page.regions[0]);
        // A blank query is echoed as an empty string, not as the blanks that were typed.
        EXPECT_EQ(search.query, c.searched.value_or(""));
        // The exact comparison checks the number of searches too: "  matrix  " must log one search
        // for "matrix", and a blank query must log none.
        EXPECT_EQ(script_->queries, c.searched ? std::vector<std::string>{*c.searched} : std::vector<std::string>{});
        // A query page never reads the history; a browse page never searches.
        EXPECT_TRUE(search.recent.empty());
    }
}

// Each case pairs one scripted outcome with the full list of regions. The search region comes
// first in all of them, followed by either a grid of cards or one message.
TEST_F(SearchPage, ResultsGiveSuggestionsCardsOrANotice) {
    struct Case {
        std::string name;
        std::string query;
        ServiceOutcome<std::vector<MediaRef>> results;
        std::vector<PageRegion> expected;
    };
    // Three spellings of one title and a different one: the suggestions shrink to "Matrix" and
    // "Heat", while all four cards stay, because only suggestions are merged.
    std::vector<MediaRef> letter_case{title("tt1", "Matrix"), title("tt2", "MATRIX"), title("tt3", "matrix"),
                                      title("tt4", "Heat")};
    // "\u00C9MILE" folds to "\u00C9mile" (only M, I, L, E are ASCII); "\u00E9mile" stays apart.
    std::vector<MediaRef> accents{title("tt1", "\u00C9mile"), title("tt2", "\u00E9mile"), title("tt3", "\u00C9MILE")};
    std::vector<MediaRef> seven = numbered("Title", 7);
    // 41 cards of one title, then 14 distinct ones: the cards stop at 40, the suggestions do not.
    std::vector<MediaRef> many;
    // Titles 1 to 41 are "Same" and 42 to 55 are "Other 42" to "Other 55". The first 40 cards
    // therefore hold a single name, and suggestions drawn from the cards alone would stop at one
    // instead of six.
    for (int i = 1; i <= 55; ++i)
        many.push_back(title("tt" + std::to_string(i), i <= 41 ? "Same" : "Other " + std::to_string(i)));

    // The count must not exceed refs.size(), since the loop indexes without a check. It is given
    // separately so that the forty-card limit can be expected from a list of 55.
    auto grid = [](const std::vector<MediaRef>& refs, std::size_t count) {
        TitlesRegion region;
        for (std::size_t i = 0; i < count; ++i) region.items.push_back(item(refs[i]));
        return region;
    };

    const std::vector<Case> cases{
        {"ASCII case variants are one suggestion, first spelling kept", "matrix", letter_case,
         {SearchRegion{"matrix", {}, {"Matrix", "Heat"}}, grid(letter_case, 4)}},
        {"non-ASCII letters compare exactly", "emile", accents,
         {SearchRegion{"emile", {}, {"\u00C9mile", "\u00E9mile"}}, grid(accents, 3)}},
        {"at most six suggestions", "title", seven,
         {SearchRegion{"title", {}, {"Title1", "Title2", "Title3", "Title4", "Title5", "Title6"}}, grid(seven, 7)}},
        {"forty cards, suggestions from the whole list", "same", many,
         {SearchRegion{"same", {}, {"Same", "Other 42", "Other 43", "Other 44", "Other 45", "Other 46"}},
          grid(many, 40)}},
        {"a failure shows the service's message", "matrix",
         ServiceError{"could not connect: Connection refused", true, ServiceErrorKind::Unavailable},
         {SearchRegion{"matrix", {}, {}}, MessageRegion{"Search failed", "could not connect: Connection refused"}}},
        {"no add-on can search: said so, not no results", "lantern", MissingCapability{capability_catalog()},
         {SearchRegion{"lantern", {}, {}},
          MessageRegion{"Search results aren't available",
                        "None of your add-ons can search for titles. Add one that can in Settings, Add-ons."}}},
        {"no results echo the query unescaped", "<b>\"x\"</b> &amp;", ServiceOutcome<std::vector<MediaRef>>::empty(),
         {SearchRegion{"<b>\"x\"</b> &amp;", {}, {}},
          MessageRegion{"No results for \u201C<b>\"x\"</b> &amp;\u201D", "Try a different title or spelling."}}},
        {"an empty list counts as no results", "x", std::vector<MediaRef>{},
         {SearchRegion{"x", {}, {}}, MessageRegion{"No results for \u201Cx\u201D", "Try a different title or spelling."}}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_->results = c.results;
        // The query is padded with a space on each side while the expected regions hold it bare,
        // so every case also passes through trimming.
        EXPECT_EQ(content(" " + c.query + " ", kAccount).regions, c.expected);
    }
}

TEST_F(SearchPage, WithoutTheCatalogueTheQueryPageExplainsAndTheBrowsePageIsBare) {
    start(/*with_catalogs=*/false);
    // The browse page stays silent about the lack of a catalogue: one default search region, with
    // no row and no message.
    EXPECT_EQ(content(std::nullopt, kAccount).regions, (std::vector<PageRegion>{SearchRegion{}}));
    EXPECT_EQ(content("matrix").regions,
              (std::vector<PageRegion>{
                  SearchRegion{"matrix", {}, {}},
                  MessageRegion{"Search results aren't available",
                                "The Catalogs module isn't installed, so there is nothing to search."}}));
}

// Each case scripts the catalogue list and the pages by key, then checks which catalogues were
// asked and which ids reached the row. Movies and series alternate, starting with a movie, and
// whichever kind is longer fills the rest.
TEST_F(SearchPage, BrowseRowInterleavesTheFirstMovieAndSeriesPages) {
    const ServiceError down{"could not connect: down", true, ServiceErrorKind::Unavailable};
    struct Case {
        std::string name;
        ServiceResult<std::vector<CatalogInfo>> listed;
        std::map<std::string, ServiceOutcome<CatalogPage>> pages;
        std::vector<std::string> asked;    // catalogue keys, in call order
        std::vector<std::string> row;      // ids of the row; empty: no row at all
    };
    // Both ends of a range are included: {"s", {1, 3}} gives tts1, tts2, tts3.
    auto ids = [](std::initializer_list<std::pair<std::string, std::pair<int, int>>> runs) {
        std::vector<std::string> out;
        for (const auto& [prefix, range] : runs)
            for (int i = range.first; i <= range.second; ++i) out.push_back("tt" + prefix + std::to_string(i));
        return out;
    };
    // The count is of pairs, not ids: alternate(2) gives ttm1, tts1, ttm2, tts2, so alternate(20)
    // is exactly the 40 ids at which the row stops.
    auto alternate = [](int count) {
        std::vector<std::string> out;
        for (int i = 1; i <= count; ++i) {
            out.push_back("ttm" + std::to_string(i));
            out.push_back("tts" + std::to_string(i));
        }
        return out;
    };
    // Five pairs make 10 ids. Once the series run out, movies 6 to 30 add 25 more, giving 35.
    std::vector<std::string> thirty_five = alternate(5);
    for (auto& id : ids({{"m", {6, 30}}})) thirty_five.push_back(id);

    // The second movie catalogue must stay unread, since only the first catalogue of each kind
    // supplies the row.
    const std::vector<CatalogInfo> both{catalog("movies-a", MediaKind::Movie), catalog("series-a", MediaKind::Series),
                                        catalog("movies-b", MediaKind::Movie)};
    // Here series-b has a page scripted under the prefix "x", so reading it would show up both in
    // the calls and in the row.
    const std::vector<CatalogInfo> series_only{catalog("series-a", MediaKind::Series),
                                               catalog("series-b", MediaKind::Series)};
    const std::vector<Case> cases{
        {"30 movies and 5 series", both,
         {{"movies-a", page_of(numbered("m", 30))}, {"series-a", page_of(numbered("s", 5, MediaKind::Series))}},
         {"movies-a", "series-a"}, thirty_five},
        {"30 movies and 20 series stop at 40", both,
         {{"movies-a", page_of(numbered("m", 30))}, {"series-a", page_of(numbered("s", 20, MediaKind::Series))}},
         {"movies-a", "series-a"}, alternate(20)},
        {"only series catalogues", series_only,
         {{"series-a", page_of(numbered("s", 3, MediaKind::Series))}, {"series-b", page_of(numbered("x", 3))}},
         {"series-a"}, ids({{"s", {1, 3}}})},
        {"a failed movie page leaves the series", both,
         {{"movies-a", down}, {"series-a", page_of(numbered("s", 2, MediaKind::Series))}},
         {"movies-a", "series-a"}, ids({{"s", {1, 2}}})},
        {"empty pages give no row", both, {}, {"movies-a", "series-a"}, {}},
        {"a failed list gives no row", std::unexpected(down), {{"movies-a", page_of(numbered("m", 3))}}, {}, {}},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        script_->listed = c.listed;
        script_->pages = CatalogScript::by_key(c.pages);
        // The result is dropped on purpose: taking the calls here keeps earlier ones out of this
        // case's comparison.
        script_->take_calls();
        auto page = content(std::nullopt, kAccount);

        // The first pages are asked at once, so in any order.
        std::vector<PageCall> expected_calls;
        for (const auto& key : c.asked) expected_calls.push_back(PageCall{CatalogPageRequest{key, std::nullopt, 0}, {}});
        // The order is free but the set is exact, so an extra call, such as one to movies-b, fails
        // as surely as a lacking one. When the list itself fails, no call is expected although a
        // movie page is scripted.
        EXPECT_THAT(script_->take_calls(), ::testing::UnorderedElementsAreArray(expected_calls));

        // With nothing to show, the row's region must be left out altogether rather than sent
        // empty.
        ASSERT_EQ(page.regions.size(), c.row.empty() ? 1u : 2u);
        EXPECT_TRUE(std::holds_alternative<SearchRegion>(page.regions[0]));
        if (c.row.empty()) continue;
        ASSERT_TRUE(std::holds_alternative<TitlesRegion>(page.regions[1]));
        const auto& row = std::get<TitlesRegion>(page.regions[1]);
        EXPECT_EQ(row.title, "Movies and series");
        EXPECT_FALSE(row.has_more);
        EXPECT_EQ(ids_of(row), c.row);
        // The cards carry the catalogue's titles unchanged and nothing else.
        EXPECT_EQ(row.items[0], item(row.items[0].title));
    }
}
