// The focus follows its title when a page is built again: the card the focus is on, read from
// the page shown, and where it lands on the page that replaced it.
#include "focus/core/focus_follow.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

using namespace nortavine::desktop;
using nortavine::MediaId;
using nortavine::MediaIdKind;
using nortavine::MediaRef;

namespace focus_follow_test {

// The id is built from the short name alone, so two calls with the same name give equal ids. That
// is what lets a test compare a title on the old page with one on the new page.
MediaRef film(const std::string& id) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, id};
    title.title = "Film " + id;
    return title;
}

// The literals below fill this in field order: kind, id, title, then the names of its cards, which
// film() turns into titles.
struct Region {
    std::string kind;
    std::string id;
    std::string title;
    std::vector<std::string> cards;
};

// The records and the titles of a page, as a conversion makes them.
std::vector<FollowedRegion> page_of(std::initializer_list<Region> regions) {
    // The two lists run in parallel: entry i of titles holds the cards of record i. Both are
    // extended in the same pass of the loop, since a region missing from one would pair later
    // records with the wrong titles.
    std::vector<PageRegionData> records;
    std::vector<std::vector<MediaRef>> titles;
    for (const Region& region : regions) {
        PageRegionData& record = records.emplace_back();
        record.kind = region.kind;
        record.region_id = region.id;
        record.title = region.title;
        auto& row = titles.emplace_back();
        for (const std::string& card : region.cards) {
            // The record's card stays blank and only keeps the two counts equal; which title it is
            // comes from the row of titles.
            record.cards.emplace_back();
            row.push_back(film(card));
        }
    }
    return followed_regions(records, titles);
}

// Put first on most pages, so that the region under test has index 1 rather than 0 and a mixed-up
// region index would show.
const Region kHero{"hero", "", "", {"h"}};

// A row with an id has its buttons on row 0, so its cards are on row 1: position {1, 1, 2} is the
// third card of region 1.
Region continuing(std::vector<std::string> cards) { return {"row", "continue", "Continue watching", std::move(cards)}; }
Region saved(std::vector<std::string> cards) { return {"row", "library", "From your library", std::move(cards)}; }
// Without an id there are no buttons, and the cards are on row 0. Two of these on one page also
// share a key, which one of the cases below relies on.
Region plain(std::vector<std::string> cards) { return {"row", "", "Popular", std::move(cards)}; }
Region grid(std::vector<std::string> cards) { return {"grid", "", "Movies", std::move(cards)}; }

TEST(FocusFollow, TheFocusedCardIsReadFromThePageShown) {
    const auto page = page_of({kHero, continuing({"a", "b", "c"}), grid({"g0", "g1", "g2", "g3", "g4", "g5"})});
    const auto card = focused_card(page, {1, 1, 1}, 4);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->region, "row\ncontinue");
    EXPECT_EQ(card->card, 1u);
    EXPECT_EQ(card->title, film("b").id);
    // The neighbours leave out the focused title itself. With three cards and the focus on the
    // middle one, each side has exactly one.
    EXPECT_EQ(card->after, std::vector<MediaId>{film("c").id});
    EXPECT_EQ(card->before, std::vector<MediaId>{film("a").id});

    // A grid counts its cards line by line.
    const auto in_grid = focused_card(page, {2, 1, 1}, 4);
    ASSERT_TRUE(in_grid);
    EXPECT_EQ(in_grid->title, film("g5").id);

    struct NoCard {
        const char* name;
        FocusPosition at;
    };
    for (const NoCard& c : {NoCard{"the hero's More info", {0, 0, 1}}, NoCard{"a row's button", {1, 0, 2}},
                            NoCard{"the grid's Load more", {2, 2, 0}}, NoCard{"past a row's cards", {1, 1, 3}}}) {
        const auto other = focused_card(page, c.at, 4);
        ASSERT_TRUE(other) << c.name;
        EXPECT_FALSE(other->card) << c.name;
        // The row and column are kept even without a card, so that a focus on a button can still
        // be put back at the same place in its region.
        EXPECT_EQ((FocusPosition{c.at.region, other->row, other->column}), c.at) << c.name;
    }
    EXPECT_FALSE(focused_card(page, {3, 0, 0}, 4)) << "no such region";
    EXPECT_FALSE(focused_card(page, {-1, 0, 0}, 4));
}

TEST(FocusFollow, TheFocusFindsItsTitleOnThePageBuiltAgain) {
    // The first two values after the name give the card to remember, and the next is the page it
    // is looked up on. An empty expected position means that the region itself was not found.
    struct Case {
        const char* name;
        std::vector<FollowedRegion> before;
        FocusPosition at;
        std::vector<FollowedRegion> after;
        std::optional<FocusPosition> expected;
    };
    // The order of the search shows in these cases: the title itself, then its neighbours by
    // distance with the one after tried first, then the old index limited to the new row. With b
    // focused in a, b, c, d and only d, a left, c is missing, a at distance 1 is found at column
    // 1, and d at distance 2 is not reached. For a title shown twice, old index 3 is 3 away from
    // index 0 but 1 away from index 4, so 4 wins.
    const Case cases[] = {
        {"the title played moved to the front of its row",
         page_of({kHero, continuing({"a", "b", "c"})}), {1, 1, 1}, page_of({kHero, continuing({"b", "a", "c"})}),
         FocusPosition{1, 1, 0}},
        {"the title left the row: the one after it, which moved up",
         page_of({kHero, continuing({"a", "b", "c"})}), {1, 1, 1}, page_of({kHero, continuing({"n", "a", "c"})}),
         FocusPosition{1, 1, 2}},
        {"the last title left: the one before it",
         page_of({kHero, continuing({"a", "b", "c"})}), {1, 1, 2}, page_of({kHero, continuing({"c2", "a", "b"})}),
         FocusPosition{1, 1, 2}},
        {"its neighbour after left too: the one before, nearer than the next after",
         page_of({kHero, continuing({"a", "b", "c", "d"})}), {1, 1, 1}, page_of({kHero, continuing({"d", "a"})}),
         FocusPosition{1, 1, 1}},
        {"both its neighbours left: the next one after",
         page_of({kHero, continuing({"a", "b", "c", "d"})}), {1, 1, 1}, page_of({kHero, continuing({"d", "x"})}),
         FocusPosition{1, 1, 0}},
        {"nothing of the row is left: the card at its place, within the row",
         page_of({kHero, continuing({"a", "b", "c"})}), {1, 1, 2}, page_of({kHero, continuing({"x", "y"})}),
         FocusPosition{1, 1, 1}},
        {"a row appeared above: the focus moves down with its region",
         page_of({kHero, saved({"s0", "s1"})}), {1, 1, 1}, page_of({kHero, continuing({"a"}), saved({"s0", "s1"})}),
         FocusPosition{2, 1, 1}},
        {"a row's button keeps its column in the row, wherever the row went",
         page_of({kHero, continuing({"a"}), saved({"s0"})}), {2, 0, 1}, page_of({kHero, saved({"s0"}), continuing({"a"})}),
         FocusPosition{1, 0, 1}},
        {"a row without an id has its cards on its first row",
         page_of({plain({"a", "b", "c"})}), {0, 0, 2}, page_of({plain({"c", "a", "b"})}), FocusPosition{0, 0, 0}},
        {"a grid: the title found on another line",
         page_of({grid({"g0", "g1", "g2", "g3", "g4"})}), {0, 1, 0}, page_of({grid({"g4", "g0", "g1", "g2", "g3"})}),
         FocusPosition{0, 0, 0}},
        {"a title shown twice: the one nearest its old place",
         page_of({plain({"a", "b", "c", "a"})}), {0, 0, 3}, page_of({plain({"a", "b", "c", "d", "a"})}),
         FocusPosition{0, 0, 4}},
        {"two regions of the same key: the same one of them",
         page_of({plain({"a", "b"}), plain({"c", "d"})}), {1, 0, 1}, page_of({plain({"a", "b"}), plain({"d", "c"})}),
         FocusPosition{1, 0, 0}},
        {"the region is gone: nothing to follow", page_of({kHero, continuing({"a", "b"})}), {1, 1, 1},
         page_of({kHero, saved({"a", "b"})}), std::nullopt},
    };
    for (const Case& c : cases) {
        // The column count must be the same here and in the follow below, because a grid's row and
        // column are turned into a card index and back with it.
        const auto card = focused_card(c.before, c.at, 4);
        ASSERT_TRUE(card) << c.name;
        EXPECT_EQ(follow_focused_card(*card, c.after, 4), c.expected) << c.name;
    }
}

// The card a Back restores carries only a few neighbours each way: a long row stays cheap to keep.
TEST(FocusFollow, AFewNeighboursAreKept) {
    std::vector<std::string> cards;
    for (int i = 0; i < 40; ++i) cards.push_back("t" + std::to_string(i));
    const auto card = focused_card(page_of({grid(cards)}), {0, 5, 0}, 4);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->after.size(), kFollowedNeighbours);
    EXPECT_EQ(card->before.size(), kFollowedNeighbours);
    // The lists run outwards from the focus, so the nearest title is at the front of both. Cutting
    // them to the limit drops the farthest ones.
    EXPECT_EQ(card->after.front(), film("t21").id);
    EXPECT_EQ(card->before.front(), film("t19").id);
}

// OK on a notice under the rows loads the page again; once the notice has gone, the focus is on
// the first card of what stands in its place.
TEST(FocusFollow, TheFocusOnANoticeThatWentTakesTheFirstCardInItsPlace) {
    // With no id, the title is what tells this notice from another one, as the last case below
    // needs.
    const Region notice{"notice", "", "Couldn't load catalogs", {}};
    const auto before = page_of({kHero, continuing({"a"}), notice});
    const auto on_notice = focused_card(before, {2, 0, 0}, 4);
    ASSERT_TRUE(on_notice);
    struct Case {
        const char* name;
        std::vector<FollowedRegion> now;
        std::optional<FocusPosition> to;
    };
    // The expected row depends on the region now at index 2: row 1 where buttons come first, row 0
    // otherwise. A row without cards, or a page that ends before index 2, gives no position.
    const Case cases[] = {
        {"a row with buttons: its cards' row", page_of({kHero, continuing({"a"}), saved({"s", "t"})}), FocusPosition{2, 1, 0}},
        {"a row without an id", page_of({kHero, continuing({"a"}), plain({"p"})}), FocusPosition{2, 0, 0}},
        {"a grid", page_of({kHero, continuing({"a"}), grid({"g0", "g1"})}), FocusPosition{2, 0, 0}},
        {"a row with no cards", page_of({kHero, continuing({"a"}), plain({})}), std::nullopt},
        {"nothing in its place", page_of({kHero, continuing({"a"})}), std::nullopt},
        {"another notice", page_of({kHero, continuing({"a"}), Region{"notice", "", "Something else", {}}}), std::nullopt},
    };
    for (const Case& c : cases) {
        // Following has to fail first; the lookup by place is for a notice that is no longer on
        // the page.
        EXPECT_FALSE(follow_focused_card(*on_notice, c.now, 4)) << c.name << ": the notice is gone";
        EXPECT_EQ(focus_in_place_of_notice(*on_notice, {2, 0, 0}, c.now), c.to) << c.name;
    }
    // The notice still there is followed as any region; a card that went is not a notice.
    EXPECT_EQ(follow_focused_card(*on_notice, page_of({kHero, saved({"s"}), continuing({"a"}), notice}), 4),
              (FocusPosition{3, 0, 0}));
    // The new page has a row with a card at this same index, so the empty answer can only come
    // from the focus having been on a card and not on a notice.
    const auto on_card = focused_card(before, {1, 1, 0}, 4);
    ASSERT_TRUE(on_card);
    EXPECT_FALSE(focus_in_place_of_notice(*on_card, {1, 1, 0}, page_of({kHero, saved({"s"})})));
}

} // namespace focus_follow_test
