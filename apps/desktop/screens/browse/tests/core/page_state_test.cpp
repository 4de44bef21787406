/*
 * Checks how a page's state follows what is picked and typed, on plain values with no window or
 * service. Picks, loads and queries edit one PageState in place, and page_request then reads its
 * count of loaded pages. Telling a filter from an action and editing the search text by key return
 * a result and leave their inputs alone.
 */
#include "screens/browse/core/page_state.hpp"

#include <gtest/gtest.h>

namespace nortavine::desktop {

TEST(PageFilters, KeysClearWhatDependsOnThem) {
    PageState state;
    state.query = "old";
    state.more = 3;
    // The catalog goes in before the genre, because choosing a catalog drops the genre already
    // selected.
    apply_page_filter(state, "catalog", "top");
    apply_page_filter(state, "genre", "Drama");
    apply_page_filter(state, "year", "1999");
    EXPECT_EQ(state.more, 0u);
    EXPECT_EQ(state.query, "old");

    // Each case starts from its own copy, so one choice's clearing cannot hide another's.
    PageState typed = state;
    apply_page_filter(typed, "type", "series");
    EXPECT_EQ(typed.selections, (std::map<std::string, std::string>{{"type", "series"}, {"year", "1999"}}))
        << "type leaves only itself among type, catalog and genre";

    PageState catalog = state;
    apply_page_filter(catalog, "catalog", "new");
    EXPECT_EQ(catalog.selections,
              (std::map<std::string, std::string>{{"catalog", "new"}, {"year", "1999"}}));

    PageState grouped = state;
    // The earlier choices left the count at 0, so it is raised here to make the reset visible.
    grouped.more = 2;
    apply_page_filter(grouped, "group", "news");
    EXPECT_FALSE(grouped.query) << "choosing a group clears the query";
    EXPECT_EQ(grouped.selections.at("group"), "news");
    EXPECT_EQ(grouped.more, 0u);
}

TEST(PageFilters, LoadMoreCountsUntilTheRequestChanges) {
    PageState state;
    load_more(state);
    load_more(state);
    EXPECT_EQ(state.more, 2u);
    const PageRequest request = page_request(IdentityState{}, &state);
    // Pages count from 0: no load asks for page 0, two loads ask for page 2.
    EXPECT_EQ(request.page, 2u);
    apply_page_filter(state, "genre", "Action");
    EXPECT_EQ(state.more, 0u);
    // Raises the count again, or the check after submit_query would pass on the genre's reset.
    load_more(state);
    submit_query(state, "x");
    EXPECT_EQ(state.more, 0u);
    EXPECT_EQ(page_request(IdentityState{}, nullptr).page, 0u);
}

TEST(PageFilters, ActionValuesRunOnlyWhenThePageDoesNotOfferThem) {
    PageContent content;
    FiltersRegion filters;
    filters.groups.push_back(FilterGroup{"genre", "Genre", {{"Drama", "Drama"}, {"action:hide", "Sneaky"}}, ""});
    content.regions.emplace_back(filters);
    GuideRegion guide;
    guide.categories.push_back(GuideCategory{"action:fav", "Favourites", 3});
    content.regions.emplace_back(guide);
    const FilterOptions offered = filter_options_of(content);

    struct Case {
        std::string key, value;
        FilterChoice expected;
    };
    // An empty expectation is the default choice, which runs no action. The prefix is cut off, so
    // "action:" alone runs an action with an empty name.
    const std::vector<Case> cases{
        {"genre", "Drama", {}},
        {"genre", "action:hide", {}},  // an add-on's genre is a filter, never an action
        {"group", "action:fav", {}},   // a guide category likewise
        {"catalog", "action:hide", {FilterChoice::Kind::RunAction, "hide"}}, // offered under another key only
        {"genre", "action:refresh", {FilterChoice::Kind::RunAction, "refresh"}},
        {"genre", "action:", {FilterChoice::Kind::RunAction, ""}},
        {"month", "2026-12", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(classify_page_filter(c.key, c.value, offered), c.expected) << c.key << "=" << c.value;
}

TEST(SearchKeys, KeyRowEditsTheQuery) {
    struct Case {
        std::string current, key, expected;
    };
    // A space is added only after a non-blank character. Delete must remove whole UTF-8
    // characters, since dropping one byte of C3 A9 would leave a broken string.
    const std::vector<Case> cases{
        {"", "a", "a"},
        {"ab", "c", "abc"},
        {"", "space", ""},
        {"ab ", "space", "ab "},
        {"ab", "space", "ab "},
        {"ab", "delete", "a"},
        {"", "delete", ""},
        {"caf\xC3\xA9", "delete", "caf"},         // a two-byte character goes whole
        {"a\xE2\x82\xAC", "delete", "a"},          // and a three-byte one
        {"x\xF0\x9F\x8E\xAC", "delete", "x"},      // and a four-byte one
        {"abc", "clear", ""},
        {"ab", "\xC3\xA9", "ab\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(type_search_key(c.current, c.key), c.expected) << c.current << " + " << c.key;
}

TEST(SearchKeys, QueriesAreTrimmedOnSubmitAndKeptWhileTyping) {
    EXPECT_EQ(trim_unicode("  dune \t"), "dune");
    // The literal is split before "dune" because \x80 would otherwise take the d as another hex
    // digit.
    EXPECT_EQ(trim_unicode("\xC2\xA0\xE3\x80\x80" "dune\xE2\x80\x83"), "dune"); // no-break, ideographic, em spaces
    EXPECT_EQ(trim_unicode("a b"), "a b");
    EXPECT_EQ(trim_unicode("\xC3\xA9"), "\xC3\xA9");

    PageState state;
    state.more = 4;
    submit_query(state, "  dune  ");
    EXPECT_EQ(state.query, "dune");
    EXPECT_EQ(state.more, 0u);
    // Blank text leaves the query unset, which differs from holding an empty string.
    submit_query(state, " \t ");
    EXPECT_FALSE(state.query);

    // Trimming here would swallow the space before a second word is typed.
    type_query(state, "dune ");
    EXPECT_EQ(state.query, "dune ") << "typing keeps the text as typed";
    type_query(state, "   ");
    EXPECT_FALSE(state.query) << "only blanks: no query";
}

} // namespace nortavine::desktop
