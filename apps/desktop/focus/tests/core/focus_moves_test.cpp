/*
 * Runs move_focus against tables of cases, each pairing a page, a focus position and a direction
 * with the one FocusMove expected back. The builders at the top make small region shapes, on_page
 * and its variants wrap them into a MoveInput, and a third group builds the expected moves; check
 * compares the two and prints both on a mismatch. No case hands its result to the next, so a run
 * of key presses is written as separate cases that restate where the focus has come to. A position
 * reads region, row, column, but on a guide page the first number is an area of the guide instead.
 */
#include "focus/core/focus_moves.hpp"
#include "kit/core/cards.hpp"
#include "testing/core/focus_move_text.hpp"

#include <gtest/gtest.h>


using namespace nortavine::desktop;

namespace focus_moves_test {

using Kind = FocusMove::Kind;

// Fields other than the kind keep their defaults, so a region has cards, days or recent searches
// only where a builder below sets them.
RegionShape region(RegionKind kind) {
    RegionShape r;
    r.kind = kind;
    return r;
}

// `with_id` changes the row numbers of the region. With an id the row can be customised: its
// buttons are row 0 and its cards row 1. Without one the cards are row 0, so the same card is {1,
// 1, 3} in one page and {1, 0, 3} in the other.
RegionShape cards_row(std::size_t cards, bool with_id) {
    RegionShape r = region(RegionKind::Row);
    r.cards = cards;
    r.has_region_id = with_id;
    return r;
}

// The shape holds only the number of cards; the width comes from the 4 columns on_page sets. Ten
// cards therefore stand in rows of 4, 4 and 2.
RegionShape cards_grid(std::size_t cards) {
    RegionShape r = region(RegionKind::Grid);
    r.cards = cards;
    return r;
}

// A month of 30 days after 6 blanks (rows 1-6 are weeks of 7, 7, 7, 7, 7, 1), day 3 selected.
RegionShape month(std::size_t entries) {
    RegionShape r = region(RegionKind::Calendar);
    r.days = 30;
    // A day's cell is the blanks plus the day, counted from 0, and the weeks start at row 1
    // because row 0 holds the month buttons. The last of the 30 days is cell 6 + 29 = 35, which is
    // row 6, column 0, so the entries begin at row 7.
    r.leading_blanks = 6;
    // Days count from 0 here: 3 is cell 6 + 3 = 9, one full week and 2 more, hence row 2, column 2
    // in the cases that return to the selected day.
    r.selected_day = 3;
    r.entries = entries;
    return r;
}

// Recent searches are rows under the keyboard's 0-6, so two of them make rows 7 and 8. They are
// stops only while the query is empty, which the default shape leaves it.
RegionShape search_keys(std::size_t recent) {
    RegionShape r = region(RegionKind::Search);
    r.recent_searches = recent;
    return r;
}

// Three categories, "news" chosen; channel 0 has its second programme on air, channel 1 none,
// channel 2 no programmes.
RegionShape tv_guide(bool more) {
    RegionShape r = region(RegionKind::Guide);
    r.guide.category_ids = {"all", "news", "sport"};
    r.guide.selected_category = "news";
    // Each programme is an on-air flag, a start in minutes from the window's beginning and a
    // length: {true, 30, 60} runs from 30 to 90. The empty list at the end is a channel that can
    // still take the focus, in its first cell.
    r.guide.channels = {{{false, 0, 30}, {true, 30, 60}, {false, 90, 30}}, {{false, 0, 60}, {false, 60, 60}}, {}};
    r.guide.has_more = more;
    return r;
}

// The chrome has four entries and the page belongs to entry 2, so a move that leaves the page for
// the chrome is expected as nav(2) wherever this builder is used unchanged.
MoveInput on_page(std::vector<RegionShape> regions, FocusPosition at, SkinLayout layout = SkinLayout::Sidebar) {
    MoveInput in;
    in.view = "page";
    in.layout = layout;
    in.zone = "content";
    in.position = at;
    in.nav_entries = 4;
    in.current_nav_entry = 2;
    in.content.regions = std::move(regions);
    in.content.layout.columns = 4;
    return in;
}

// The focused chrome position and the page's own entry are separate: `index` moves while
// current_nav_entry stays 2. Indexes 4 and 5 are valid too, being the two buttons after the four
// entries. The page behind is entered at content(0, 0, 0).
MoveInput in_nav(int index, SkinLayout layout = SkinLayout::Sidebar) {
    MoveInput in = on_page({region(RegionKind::Hero), cards_row(5, false)}, {}, layout);
    in.zone = "nav";
    in.nav_index = index;
    return in;
}

// Details are described by counts instead of regions, and a position's first number is the area: 0
// buttons, 1 seasons, 2 episodes. The chrome entry is 0 here, so leaving to the left is nav(0) and
// can't be mistaken for the nav(2) of a content page.
MoveInput on_details(FocusPosition at) {
    MoveInput in = on_page({}, at);
    in.view = "details";
    in.zone = "details";
    in.current_nav_entry = 0;
    in.content.details = {true, 1, "saved", 2, 5, 0};
    return in;
}

// Settings have no regions to move through, so the answer depends on the zone, on how many focus
// rectangles were reported so far and on whether a walk is holding them. The defaults, three
// reports and no walk, are the state in which a neighbour can be compared.
MoveInput on_settings(std::string zone, int rect_reports = 3, bool hold = false) {
    MoveInput in = on_page({}, {});
    in.view = "settings";
    in.zone = std::move(zone);
    in.nav_index = 1;
    in.rect_reports = rect_reports;
    in.hold_rect = hold;
    return in;
}

// Base of the expected moves that name a place. What is not set here stays at the default, so a
// plain place also states that no day is selected and no guide memory is written.
FocusMove at(std::string zone, int region, int row, int column) {
    FocusMove m;
    m.kind = Kind::SetFocus;
    m.zone = std::move(zone);
    m.to = {region, row, column};
    return m;
}
FocusMove content(int region, int row, int column) { return at("content", region, row, column); }
// A calendar move that also changes the selection. `chosen` counts from 0 like selected_day, while
// the case names speak of day 1 for the first. Cases that land on a day with content() instead
// expect the selection to be left alone.
FocusMove day(int region, int row, int column, int chosen) {
    FocusMove m = content(region, row, column);
    m.select_day = std::pair{region, chosen};
    return m;
}
// `minutes`: the time a move between channels keeps (below 0: none).
FocusMove programme(int channel, int column, double minutes = -1) {
    // The programmes' area is taken by name here but written as 3 in the input positions, so a
    // renumbering of the areas has to be carried into the tables by hand.
    FocusMove m = content(guide_area::kProgrammes, channel, column);
    // A move onto a programme also writes down which cell it reached, and the entry into the guide
    // and the next move between channels read that back. The casts are explicit because braces
    // refuse a narrowing conversion from int.
    m.guide_memory = GuideMemory{static_cast<std::uint64_t>(channel), static_cast<std::uint64_t>(column), minutes};
    return m;
}
// Staying on a chrome entry is still a move to that entry: up at entry 0 expects nav(0), not
// kStay. Use kStay only where nothing at all is to happen.
FocusMove nav(int index) {
    FocusMove m;
    m.kind = Kind::FocusNav;
    m.nav_index = index;
    return m;
}
// For kinds that name no target. `forward` has a meaning for NextFrame, where down is true and up
// is false.
FocusMove only(Kind kind, bool forward = false) {
    FocusMove m;
    m.kind = kind;
    m.forward = forward;
    return m;
}
// For screens without a map, where the focus goes on by an ordinary Tab or Backtab instead of to a
// known place.
FocusMove later(Key key) {
    FocusMove m;
    m.kind = Kind::SendKeyLater;
    m.key = key;
    return m;
}
using focus_move_text::describe;
using focus_move_text::kStay;

// The cases are brace lists, so the order of these fields is the order in the tables. The
// direction is plain text, which lets a case pass a word that is not a direction and expect kStay.
struct MoveCase {
    const char* name;
    MoveInput in;
    const char* direction;
    FocusMove expected;
};

// Uses EXPECT, so one wrong case does not hide the ones after it. All failures come from the same
// source line, which is why the name and both moves are printed.
void check(const std::vector<MoveCase>& cases) {
    for (const auto& c : cases) {
        const FocusMove got = move_focus(c.direction, c.in);
        EXPECT_EQ(got, c.expected) << c.name << "\n  got:      " << describe(got) << "\n  expected: " << describe(c.expected);
    }
}


TEST(MoveFocus, EdgesGoToTheChromeByLayout) {
    const std::vector<RegionShape> page{region(RegionKind::Hero), cards_row(5, false)};
    const SkinLayout top = SkinLayout::TopBar;
    // The same edge leads to different places by layout: the sidebar is reached by left, the top
    // bar by up. In the clamping case column 9 of a five-card row first becomes 4 and then left
    // gives 3; moving before clamping would end on the last card.
    check({
        {"sidebar: left on a first column goes to the page's entry", on_page(page, {1, 0, 0}), "left", nav(2)},
        {"sidebar: up on the first row does nothing", on_page(page, {0, 0, 1}), "up", kStay},
        {"top bar: up on the first row goes to the page's entry", on_page(page, {0, 0, 1}, top), "up", nav(2)},
        {"top bar: left on a first column does nothing", on_page(page, {1, 0, 0}, top), "left", kStay},
        {"right past the last card does nothing", on_page(page, {1, 0, 4}), "right", kStay},
        {"down from the last row does nothing", on_page(page, {1, 0, 2}), "down", kStay},
        {"a position past a shorter row is clamped first", on_page(page, {1, 0, 9}), "left", content(1, 0, 3)},
        {"focus outside the page enters at its first position", [&] {
             // The zone, not the position, decides whether the focus is on the page. {1, 0, 3} is
             // a real card, yet with the zone set to details it is ignored and the page is entered
             // at its start.
             MoveInput in = on_page(page, {1, 0, 3});
             in.zone = "details";
             return in;
         }(), "down", content(0, 0, 0)},
        {"a page without positions gets no focus", on_page({region(RegionKind::Grid)}, {}), "down", kStay},
        {"any other direction text does nothing", on_page(page, {1, 0, 1}), "forward", kStay},
    });
}

// A page of nothing but a message (no provider, nothing saved yet): its notice holds the focus,
// and every direction leads off it to the page's entry, in both layouts.
TEST(MoveFocus, EveryWayOffAMessagePageIsTheChrome) {
    // There are two notices but only the first is a stop: down from it expects the chrome, not
    // content(1, 0, 0).
    const std::vector<RegionShape> page{region(RegionKind::Notice), region(RegionKind::Notice)};
    for (const SkinLayout layout : {SkinLayout::Sidebar, SkinLayout::TopBar}) {
        for (const char* direction : {"up", "down", "left", "right"}) {
            // The case name is the same for every combination, so the trace tells which direction
            // failed.
            SCOPED_TRACE(direction);
            check({{"from the notice", on_page(page, {0, 0, 0}, layout), direction, nav(2)}});
        }
    }
    // The way back in: right enters a page from the sidebar, and a notice counts as the page's
    // first position although it holds no cards.
    MoveInput from_chrome = on_page(page, {}, SkinLayout::Sidebar);
    from_chrome.zone = "nav";
    from_chrome.nav_index = 2;
    check({{"from the chrome into the page: the notice", from_chrome, "right", content(0, 0, 0)}});
}

// For you whose catalogues could not be loaded: "Couldn't load catalogs" under the rows that came is
// reached by Down from the last row and left by Up; the other ways stay on it, or lead to the
// sidebar as from a row's first card.
TEST(MoveFocus, TheNoticeEndingAPageOfRowsIsAStopUnderThem) {
    // The last row has no id, so its cards are row 0 and up from the notice lands on content(2, 0,
    // 0). The column is not remembered: the focus came down from column 2 and returns to 0. Unlike
    // on a page of notices alone, down and right don't lead to the chrome here.
    const std::vector<RegionShape> page{region(RegionKind::Hero), cards_row(5, true), cards_row(4, false),
                                        region(RegionKind::Notice)};
    const SkinLayout top = SkinLayout::TopBar;
    check({
        {"down from the last row's third card: the notice", on_page(page, {2, 0, 2}), "down", content(3, 0, 0)},
        {"up from the notice: the last row", on_page(page, {3, 0, 0}), "up", content(2, 0, 0)},
        {"down from the notice stays", on_page(page, {3, 0, 0}), "down", kStay},
        {"right from the notice stays", on_page(page, {3, 0, 0}), "right", kStay},
        {"sidebar: left from the notice, the page's entry", on_page(page, {3, 0, 0}), "left", nav(2)},
        {"top bar: left from the notice stays", on_page(page, {3, 0, 0}, top), "left", kStay},
    });
}

TEST(MoveFocus, AlongTheChrome) {
    const SkinLayout top = SkinLayout::TopBar;
    // With four entries and two buttons the positions run from 0 to 5, and both ends hold. An
    // index of -1 is treated as 0 before the step, so down gives 1 and not 0. The axis along the
    // chrome turns with the layout, and the direction that enters the page turns with it.
    check({
        {"sidebar: up on the first entry stays", in_nav(0), "up", nav(0)},
        {"sidebar: down past the last position stays on it", in_nav(5), "down", nav(5)},
        {"sidebar: down", in_nav(1), "down", nav(2)},
        {"sidebar: none chosen yet counts as the first", in_nav(-1), "down", nav(1)},
        {"sidebar: right enters the page", in_nav(1), "right", content(0, 0, 0)},
        {"sidebar: left leaves nothing to go to", in_nav(1), "left", kStay},
        {"top bar: left and right run along it", in_nav(2, top), "left", nav(1)},
        {"top bar: right", in_nav(2, top), "right", nav(3)},
        {"top bar: down enters the page", in_nav(2, top), "down", content(0, 0, 0)},
        {"top bar: up does nothing", in_nav(2, top), "up", kStay},
    });
}

// The sidebar's last row: the account button (4, after four entries) with the report-bug button
// beside it (5). Right and Left go between them, Up from either to the last entry, Down finds
// nothing under either, Right from the bug button enters the page. The same in Settings.
TEST(MoveFocus, TheSidebarsAccountButtonAndBugButtonShareARow) {
    // In Settings, right from a chrome entry normally hands the focus to the screen. These two
    // inputs show that the step between the two buttons is decided before that, so the bug button
    // stays reachable there.
    MoveInput in_settings = in_nav(4);
    in_settings.view = "settings";
    MoveInput bug_in_settings = in_nav(5);
    bug_in_settings.view = "settings";
    check({
        {"right from the account button: the bug button", in_nav(4), "right", nav(5)},
        {"left from the bug button: the account button", in_nav(5), "left", nav(4)},
        {"down from the account button stays", in_nav(4), "down", nav(4)},
        {"down from the bug button stays", in_nav(5), "down", nav(5)},
        {"up from the account button: the last entry", in_nav(4), "up", nav(3)},
        {"up from the bug button: the last entry too", in_nav(5), "up", nav(3)},
        {"left from the account button leaves nothing to go to", in_nav(4), "left", kStay},
        {"right from the bug button enters the page", in_nav(5), "right", content(0, 0, 0)},
        {"down from the last entry: the account button", in_nav(3), "down", nav(4)},
        {"in Settings: right from the account button", in_settings, "right", nav(5)},
        {"in Settings: left from the bug button", bug_in_settings, "left", nav(4)},
        {"top bar: right from the account button is the next place as before", in_nav(4, SkinLayout::TopBar),
         "right", nav(5)},
        {"top bar: down from the account button enters the page", in_nav(4, SkinLayout::TopBar), "down",
         content(0, 0, 0)},
    });
}

TEST(MoveFocus, CustomisableRowsAndGrids) {
    // In region 1 of both pages row 0 is the three buttons and row 1 the cards. The second page
    // has a single card, which is first and last at once, so up from it goes to the buttons.
    const std::vector<RegionShape> page{region(RegionKind::Hero), cards_row(5, true)};
    const std::vector<RegionShape> short_row{region(RegionKind::Hero), cards_row(1, true)};
    const int wide = cards::row_button_column(cards::RowButton::Wide);
    // An ASSERT, because the cases below write button columns as plain numbers around this one:
    // {1, 0, 1} to the left is expected at 0. With another order they would fail for a reason that
    // has nothing to do with the moves.
    ASSERT_EQ(wide, 1); // "Move up" stands left of it, "Hide" right
    // Only the last card leads up to the buttons; from column 3 up goes to the hero, where the
    // column is limited to 1. In the grid, row 2 column 3 is card 7, counted from 0; a row down
    // would be 11, past the last card 9, so the focus takes card 9 at row 2, column 1.
    check({
        {"down from the hero lands on the cards, same column", on_page(page, {0, 0, 1}), "down", content(1, 1, 1)},
        {"down onto fewer cards limits the column", on_page(short_row, {0, 0, 1}), "down", content(1, 1, 0)},
        {"up from the cards skips the buttons", on_page(page, {1, 1, 3}), "up", content(0, 0, 1)},
        {"right on the last card stays", on_page(page, {1, 1, 4}), "right", kStay},
        {"up from the last card: the buttons, on the harmless Wide cards", on_page(page, {1, 1, 4}), "up",
         content(1, 0, wide)},
        {"up from a row's only card: its buttons", on_page(short_row, {1, 1, 0}), "up", content(1, 0, wide)},
        {"along the buttons to Move up", on_page(page, {1, 0, 1}), "left", content(1, 0, 0)},
        {"left from the first button returns to the last card", on_page(page, {1, 0, 0}), "left", content(1, 1, 4)},
        {"down from any button returns to the last card", on_page(page, {1, 0, 2}), "down", content(1, 1, 4)},
        {"up from the buttons leaves the row", on_page(page, {1, 0, 1}), "up", content(0, 0, 1)},
        {"grid of 10 in 4 columns: down from column 3 of row 2 to the last card",
         on_page({cards_grid(10)}, {0, 1, 3}), "down", content(0, 2, 1)},
    });
}

TEST(MoveFocus, Calendar) {
    // Moving right from row 2 column 3 reaches cell 11, which is day 11 - 6 = 5 counted from 0. Up
    // from cell 7 would reach cell 0, a blank, so the focus goes to cell 6, the first day. The
    // month's last day has no cell to its right and so behaves like a week's end. With no entries
    // there is nothing to jump to and the focus stays.
    check({
        {"right from a Sunday cell jumps into the day's entries", on_page({month(2)}, {0, 2, 6}), "right", content(0, 7, 0)},
        {"right from the month's last day jumps into the entries", on_page({month(2)}, {0, 6, 0}), "right",
         content(0, 7, 0)},
        {"without entries right from a Sunday stays", on_page({month(0)}, {0, 2, 6}), "right", kStay},
        {"right within a week selects the day moved onto", on_page({month(2)}, {0, 2, 3}), "right", day(0, 2, 4, 5)},
        {"left from an entry returns to the selected day", on_page({month(2)}, {0, 8, 0}), "left", content(0, 2, 2)},
        {"down from the month buttons lands on the chosen day, still chosen", on_page({month(2)}, {0, 0, 0}), "down",
         content(0, 2, 2)},
        {"up onto a blank lands on day 1 and selects it", on_page({month(2)}, {0, 2, 0}), "up", day(0, 1, 6, 0)},
        {"left onto a blank stays on day 1", on_page({month(2)}, {0, 1, 6}), "left", day(0, 1, 6, 0)},
        {"down from the last week into the entries", on_page({month(2)}, {0, 6, 0}), "down", content(0, 7, 0)},
    });
}

TEST(MoveFocus, SearchKeysAndResults) {
    // The search region's rows: 0 (3), 1-6 (keys), 7-8 (two recent searches).
    const std::vector<RegionShape> page{search_keys(2), cards_row(5, false)};
    // A key row has six keys, so column 5 is its end and the only column from which right leaves
    // the keyboard. Coming back from the results always lands on row 1's last key, whichever row
    // was left. Up from the results' top row goes to the chrome even in the sidebar layout, where
    // up from the first row of other pages does nothing.
    check({
        {"right at the end of a key row jumps to the results", on_page(page, {0, 2, 5}), "right", content(1, 0, 0)},
        {"right inside a key row moves on", on_page(page, {0, 2, 4}), "right", content(0, 2, 5)},
        {"left from a result's first column goes to a key row's last key", on_page(page, {1, 0, 0}), "left",
         content(0, 1, 5)},
        {"down on the last list row stays", on_page(page, {0, 8, 0}), "down", content(0, 8, 0)},
        {"up from the results' top row goes to the chrome", on_page(page, {1, 0, 2}), "up", nav(2)},
        {"right at a row's end without results stays", on_page({search_keys(0)}, {0, 3, 5}), "right", content(0, 3, 5)},
        {"left at column 0 of the keys goes to the chrome", on_page(page, {0, 3, 0}), "left", nav(2)},
    });
}

TEST(MoveFocus, SearchFieldAboveTheKeys) {
    // Region 0: the field (row -1), the key rows 0-6, two recent searches (rows 7-8); then results.
    const std::vector<RegionShape> page{search_keys(2), cards_row(5, false)};
    const std::vector<RegionShape> alone{search_keys(0)};
    // A shape whose list has shrunk under the focus: row 8 no longer exists. The position is
    // brought back to row 6 before the step, so down has nowhere further to go and ends on 6,
    // while up ends on 5.
    RegionShape typed = search_keys(2);
    typed.query_empty = false; // no suggestions yet: rows 7 and 8 went
    const SkinLayout top = SkinLayout::TopBar;
    // The field is row -1, which leaves the numbers of the key rows as they are. It has a single
    // column: coming up from column 2 arrives at column 0, and down from it goes to the first
    // action key, not back to the one left.
    check({
        {"up from an action key reaches the field", on_page(page, {0, 0, 2}), "up", content(0, -1, 0)},
        {"up from the first action key too", on_page(page, {0, 0, 0}, top), "up", content(0, -1, 0)},
        {"down from the field: the first action key", on_page(page, {0, -1, 0}), "down", content(0, 0, 0)},
        {"right from the field: the results", on_page(page, {0, -1, 0}), "right", content(1, 0, 0)},
        {"right from the field without results stays", on_page(alone, {0, -1, 0}), "right", content(0, -1, 0)},
        {"sidebar: left from the field goes to the chrome", on_page(page, {0, -1, 0}), "left", nav(2)},
        {"top bar: left from the field does nothing", on_page(page, {0, -1, 0}, top), "left", kStay},
        {"top bar: up from the field goes to the chrome", on_page(page, {0, -1, 0}, top), "up", nav(2)},
        {"sidebar: up from the field does nothing", on_page(page, {0, -1, 0}), "up", kStay},
        {"down from a list row that went starts on the keyboard's last row", on_page({typed}, {0, 8, 0}), "down",
         content(0, 6, 0)},
        {"up from a list row that went: the row above the keyboard's last", on_page({typed}, {0, 8, 0}), "up",
         content(0, 5, 0)},
        {"left from a result still goes to a key row's last key", on_page(page, {1, 0, 0}), "left", content(0, 1, 5)},
    });
}

TEST(MoveFocus, Guide) {
    const std::vector<RegionShape> guide{tv_guide(true)};
    const std::vector<RegionShape> no_more{tv_guide(false)};
    const SkinLayout top = SkinLayout::TopBar;
    // Its position looks like a category, but the zone is not the page's, so the guide is entered
    // afresh. With no memory set, that is the programme on air on the first channel that has one,
    // column 1 of channel 0.
    MoveInput from_elsewhere = on_page(guide, {1, 1, 1});
    from_elsewhere.zone = "details";
    // The areas are 0 preview buttons, 1 categories, 2 time bar, 3 programmes, 4 More channels, 5
    // search field. Between channels the time is what carries over: channel 1's second programme
    // starts at 60, which falls in channel 0's 30-90, so up gives column 1 and keeps 60. Moves
    // along a channel, and entries from another area, keep no time. A stop that doesn't move is
    // kStay in some areas and the same position in others, and the table holds each to its own.
    check({
        {"entering the guide: the programme on air, remembered", from_elsewhere, "left", programme(0, 1)},
        {"up from the first channel goes to Now", on_page(guide, {3, 0, 1}), "up", content(2, 0, 1)},
        {"down from the last channel reaches More channels", on_page(guide, {3, 2, 0}), "down", content(4, 0, 0)},
        {"without more channels it stays", on_page(no_more, {3, 2, 0}), "down", kStay},
        {"left from a first programme goes to the chosen category", on_page(guide, {3, 1, 0}), "left", content(1, 1, 0)},
        {"between channels the programme at the same time, here on air", on_page(guide, {3, 1, 1}), "up",
         programme(0, 1, 60)},
        {"else the programme at the same time", on_page(guide, {3, 0, 2}), "down", programme(1, 1, 90)},
        {"a channel without programmes: its first cell", on_page(guide, {3, 1, 1}), "down", programme(2, 0, 60)},
        {"right along a channel", on_page(guide, {3, 0, 0}), "right", programme(0, 1)},
        {"right from a channel's last programme stays", on_page(guide, {3, 1, 1}), "right", kStay},
        {"a channel past the list goes to the entry", on_page(guide, {3, 7, 0}), "right", programme(0, 1)},
        {"time bar down: the programme on air", on_page(guide, {2, 0, 0}), "down", programme(0, 1)},
        {"time bar left from Earlier: the chosen category", on_page(guide, {2, 0, 0}), "left", content(1, 1, 0)},
        {"time bar right from Now: Later", on_page(guide, {2, 0, 1}), "right", content(2, 0, 2)},
        {"first category up: the search field", on_page(guide, {1, 0, 0}), "up", content(5, 0, 0)},
        {"last category down stays on it", on_page(guide, {1, 2, 0}), "down", content(1, 2, 0)},
        {"categories left: the chrome in the sidebar", on_page(guide, {1, 1, 0}), "left", nav(2)},
        {"categories left: nothing in the top bar", on_page(guide, {1, 1, 0}, top), "left", kStay},
        {"preview buttons up: the chrome in the top bar", on_page(guide, {0, 0, 0}, top), "up", nav(2)},
        {"preview buttons up: nothing in the sidebar", on_page(guide, {0, 0, 0}), "up", kStay},
        {"preview buttons right from the first", on_page(guide, {0, 0, 0}), "right", content(0, 0, 1)},
        {"More channels up: the last channel", on_page(guide, {4, 0, 0}), "up", programme(2, 0)},
        {"search field down: the first category", on_page(guide, {5, 0, 0}), "down", content(1, 0, 0)},
        {"an area past the last does nothing", on_page(guide, {6, 0, 0}), "up", kStay},
        {"preview buttons left from the first: the chrome", on_page(guide, {0, 0, 0}), "left", nav(2)},
        {"preview buttons left: the one before", on_page(guide, {0, 0, 2}), "left", content(0, 0, 1)},
        {"preview buttons right from the third stays", on_page(guide, {0, 0, 2}), "right", content(0, 0, 2)},
        {"preview buttons down: the guide's entry", on_page(guide, {0, 0, 1}), "down", programme(0, 1)},
        {"category up: the one before", on_page(guide, {1, 2, 0}), "up", content(1, 1, 0)},
        {"category right: the guide's entry", on_page(guide, {1, 0, 0}), "right", programme(0, 1)},
        {"time bar up: the primary preview button", on_page(guide, {2, 0, 2}), "up", content(0, 0, 0)},
        {"time bar right from Later stays", on_page(guide, {2, 0, 2}), "right", content(2, 0, 2)},
        {"down from the last channel without more stays", on_page(no_more, {3, 2, 0}), "down", kStay},
        {"More channels down stays", on_page(guide, {4, 0, 0}), "down", kStay},
        {"More channels right stays", on_page(guide, {4, 0, 0}), "right", kStay},
        {"search field up: the primary preview button", on_page(guide, {5, 0, 0}), "up", content(0, 0, 0)},
        {"search field left: the chrome", on_page(guide, {5, 0, 0}), "left", nav(2)},
        {"search field right: the guide's entry", on_page(guide, {5, 0, 0}), "right", programme(0, 1)},
    });
}

// The window starts at 18:00, now is 19:10 (70). Channel 0: 18:00-18:25, 18:25-19:05 and
// 19:05-19:30 (on air). Channel 1: 18:20-18:50, 18:50-19:00, 19:00-19:30 (on air). Channel 2:
// 18:30-19:00 (finished), 19:00-19:30 (on air), 19:30-20:30. Channel 3: only 19:00-19:30 (on
// air) and 19:30-20:00.
TEST(MoveFocus, GuideMovesBetweenChannelsKeepTheTimeOfTheFocus) {
    RegionShape shape = region(RegionKind::Guide);
    shape.guide.now_minutes = 70;
    shape.guide.channels = {{{false, 0, 25}, {false, 25, 40}, {true, 65, 25}},
                            {{false, 20, 30}, {false, 50, 10}, {true, 60, 30}},
                            {{false, 30, 30}, {true, 60, 30}, {false, 90, 60}},
                            {{true, 60, 30}, {false, 90, 30}}};
    const std::vector<RegionShape> guide{shape};
    // The memory is passed as the move before would have left it. It counts only when its channel
    // and column are those of the focused cell.
    const auto from = [&](int channel, int column, GuideMemory memory = {}) {
        MoveInput in = on_page(guide, {3, channel, column});
        in.content.guide_memory = memory;
        return in;
    };
    // From 2/0 the time is its start, 30, inside channel 1's 20-50. Going up again with 30 kept
    // gives channel 0's 25-65; the start of the cell, 20, would have given 0-25. From a programme
    // on air the time is now: 70 finds channel 0's 65-90, where the start, 60, would have found
    // 25-65. Channel 3 has nothing at 30, so its programme on air is taken, but 30 is still kept
    // for the next move.
    check({
        {"up from a finished 18:30: the programme at 18:30, not the one on air", from(2, 0), "up",
         programme(1, 0, 30)},
        {"again up: still 18:30, not the start of the cell it came to", from(1, 0, {1, 0, 30}), "up",
         programme(0, 1, 30)},
        {"a kept time of another cell does not count", from(1, 0, {2, 0, 30}), "up", programme(0, 0, 20)},
        {"from the programme on air the time is now: on air above too", from(2, 1), "up", programme(1, 2, 70)},
        {"from on air to a channel whose programme at now started earlier", from(1, 2), "up", programme(0, 2, 70)},
        {"a later programme keeps its time", from(2, 2), "down", programme(3, 1, 90)},
        {"nothing at that time: the programme on air", from(2, 0), "down", programme(3, 0, 30)},
    });
}

// A small page shows the window's first 60 minutes here: channel 0's programme at 90 lies out of
// sight and is no stop (Right onto it hid the ring and described a programme nobody could see);
// a remembered programme out of sight gives way to the last one in sight.
TEST(MoveFocus, GuideStopsAtTheProgrammesInSight) {
    RegionShape shape = tv_guide(false);
    // The start decides what is in sight. The programme of 30-90 begins before 60 and stays a stop
    // although it ends later; channel 1's second begins at exactly 60 and is none.
    shape.guide.shown_minutes = 60;
    const std::vector<RegionShape> small{shape};
    // Enters the guide from another zone with a given memory, so that the remembered cell, not the
    // position, picks the programme.
    const auto entering = [&](GuideMemory memory) {
        MoveInput in = on_page(small, {1, 1, 1});
        in.zone = "details";
        in.content.guide_memory = memory;
        return in;
    };
    // A column out of sight is brought back before the step: column 2 of channel 0 counts as 1, so
    // left gives 0. A remembered column 2 becomes 1 in the same way.
    check({
        {"right onto the programme in sight", on_page(small, {3, 0, 0}), "right", programme(0, 1)},
        {"right from the last one in sight stays", on_page(small, {3, 0, 1}), "right", kStay},
        {"a column past the sight counts as the last in sight", on_page(small, {3, 0, 2}), "left", programme(0, 0)},
        {"entering at a programme remembered out of sight: the last in sight", entering({0, 2, -1}), "left",
         programme(0, 1)},
        {"a programme starting where the sight ends is out of it", on_page(small, {3, 1, 0}), "right", kStay},
        {"down to the programme at the same time, in sight", on_page(small, {3, 0, 1}), "down", programme(1, 0, 30)},
    });
    RegionShape wide = tv_guide(false);
    // 0 means no limit, not an empty view, so the programme at 90 is a stop again.
    wide.guide.shown_minutes = 0;
    check({{"the whole window shown: right onto the later programme", on_page({wide}, {3, 0, 1}), "right", programme(0, 2)}});
}

TEST(MoveFocus, Details) {
    // Areas: 3 buttons, 2 seasons, 5 episodes, no related titles.
    check({
        {"up from an episode to the seasons, column limited", on_details({2, 0, 4}), "up", at("details", 1, 0, 1)},
        {"down from the episodes: nothing below", on_details({2, 0, 4}), "down", kStay},
        {"left from the first button: the chrome (sidebar)", on_details({0, 0, 0}), "left", nav(0)},
        {"focus elsewhere enters at the first button", [] {
             // The episode in the position is ignored because the zone is the content's, so
             // details are entered at the first button.
             MoveInput in = on_details({2, 0, 3});
             in.zone = "content";
             return in;
         }(), "down", at("details", 0, 0, 0)},
    });
}

TEST(MoveFocus, ScreensWithoutAMap) {
    // The page under this overlay has a map and the focus a valid position on it, but an open
    // overlay takes precedence: its controls are not in the map, so the keys walk the Tab chain
    // instead.
    MoveInput overlay = on_page({cards_row(5, false)}, {0, 0, 1});
    overlay.overlay_open = true;
    // The zone is still the chrome's. Without the overlay right would be HandToScreen; with it the
    // key is a plain Tab.
    MoveInput settings_nav_overlay = on_settings("nav");
    settings_nav_overlay.overlay_open = true;
    // Up and down become a walk through the chain, right a single Tab. Left is more careful, since
    // the element before may stand on another row: it asks for a check of the rectangles, except
    // when none was reported yet or a walk is holding them, where a plain Backtab is sent.
    check({
        {"settings, chrome focused: right hands the focus to the screen", on_settings("nav"), "right",
         only(Kind::HandToScreen)},
        {"settings, chrome focused: up along the chrome", on_settings("nav"), "up", nav(0)},
        {"settings, chrome focused: left does nothing", on_settings("nav"), "left", kStay},
        {"settings: up walks the chain backward", on_settings("other"), "up", only(Kind::NextFrame, false)},
        {"settings: down walks it forward", on_settings("other"), "down", only(Kind::NextFrame, true)},
        {"settings: right is a Tab", on_settings("other"), "right", later(Key::Tab)},
        {"settings: left checks a neighbour on the row", on_settings("other"), "left", only(Kind::LeftCheck)},
        {"settings: left before any rectangle is a Backtab", on_settings("other", 0), "left", later(Key::Backtab)},
        {"settings: left during a walk is a Backtab", on_settings("other", 3, true), "left", later(Key::Backtab)},
        {"an overlay over a page: up walks the chain", overlay, "up", only(Kind::NextFrame, false)},
        {"an overlay over the settings' chrome: right is a Tab", settings_nav_overlay, "right", later(Key::Tab)},
    });
}

} // namespace focus_moves_test
