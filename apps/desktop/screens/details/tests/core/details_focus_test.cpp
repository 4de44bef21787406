// The details view's focus: which action buttons are stops, how the arrow keys move through the
// action row, the season chips, the episode cards and the related titles, where the focus leaves
// for the chrome, and where it lands when a title's details arrive or Back brings them again.
#include "focus/core/focus.hpp"
#include "focus/core/focus_moves.hpp"
#include "screens/details/core/details_layout.hpp"
#include "testing/core/focus_move_text.hpp"

#include <gtest/gtest.h>


using namespace nortavine::desktop;

namespace details_focus_test {

using Kind = FocusMove::Kind;

// Builds the record side of a DetailsShape and leaves error_buttons at its default; the
// error-state test sets that field itself. The three counts have the same type, so two swapped
// arguments still compile and only show up as wrong expected positions.
DetailsShape shape(bool play, std::size_t trailers, std::string word, std::size_t seasons, std::size_t episodes,
                   std::size_t related) {
    // The braces fill the members by position, so the order here has to follow the order in which
    // DetailsShape declares them.
    return DetailsShape{play, trailers, std::move(word), seasons, episodes, related};
}

// A movie: Play, the library button, two trailers (four buttons); five related titles.
const DetailsShape kMovie = shape(true, 2, "saved", 0, 0, 5);
// A series: Play, the library button (four seasons, six episodes), three related titles.
const DetailsShape kSeries = shape(true, 0, "not-saved", 4, 6, 3);

// The expected count is one for Play, one for the library button if it is a stop, and one for each
// trailer. With Play, "saved" and three trailers that is 1 + 1 + 3 = 5; with "signed-out" and two
// trailers it is 1 + 0 + 2 = 3.
TEST(DetailsFocus, TheActionRowCountsPlayALibraryStopAndEachTrailer) {
    struct Case {
        const char* name;
        DetailsShape details;
        // Counts the stops of group 0, not the buttons drawn: a library button shown to someone
        // signed out is left out.
        std::uint32_t buttons;
    };
    const Case cases[] = {
        {"Play, a library that saves, three trailers", shape(true, 3, "saved", 0, 0, 0), 5},
        {"Play and a library that saves, no trailer", shape(true, 0, "not-saved", 0, 0, 0), 2},
        {"signed out: the library button is no stop", shape(true, 2, "signed-out", 0, 0, 0), 3},
        {"signed out without Play: the trailer is the only stop", shape(false, 1, "signed-out", 0, 0, 0), 1},
        {"no Play, no library, no trailer", shape(false, 0, "unavailable", 2, 3, 0), 0},
        {"without Play the library button is the first stop", shape(false, 0, "saved", 0, 0, 0), 1},
        {"a library word the page does not know is an enabled button: a stop", shape(true, 1, "", 0, 0, 0), 3},
    };
    for (const auto& c : cases) {
        const FocusMap map = details_focus_map(c.details);
        // An assertion that ends the test, because the next lines index the map. The four groups
        // are there even when they are empty, which keeps the group numbers fixed: 0 the actions,
        // 1 the seasons, 2 the episodes, 3 the related titles.
        ASSERT_EQ(map.size(), 4u) << c.name;
        // A group is a list of row lengths, and this one has a single row. A row without stops is
        // expected as {0}, not as an empty list.
        EXPECT_EQ(map[0], std::vector<std::uint32_t>{c.buttons}) << c.name;
        EXPECT_EQ(map[1], std::vector<std::uint32_t>{static_cast<std::uint32_t>(c.details.seasons)}) << c.name;
        // The last trailer's number is the last stop of the row, as the page numbers its buttons.
        if (c.details.trailers > 0) {
            // Checks that the map and the button numbering agree, as they come from two functions.
            // With Play, "saved" and three trailers the base is 2, so the last trailer is 2 + 3 -
            // 1 = 4, the last of 5 stops. Signed out with two trailers the base is 1, and 1 + 2 -
            // 1 = 2 is the last of 3. If they drifted apart, the focus could stand on a number
            // that no button has.
            const ActionColumns columns = details_action_columns(c.details.has_play_label, c.details.library_word);
            EXPECT_EQ(columns.trailer_base + static_cast<int>(c.details.trailers) - 1, static_cast<int>(c.buttons) - 1)
                << c.name;
        }
    }
}

// Describes one key press with the focus inside the details view. Cases that depend on where the
// chrome lies pass the layout; the others run with the sidebar.
MoveInput on_details(DetailsShape details, FocusPosition at, SkinLayout layout = SkinLayout::Sidebar) {
    MoveInput in;
    in.view = "details";
    in.layout = layout;
    in.zone = "details";
    in.position = at;
    in.nav_entries = 4;
    // Neither the first nor the last of the four entries, so an exit that lands on the current
    // entry can be told from one that lands on an end. Every expected exit to the chrome is
    // therefore nav(1).
    in.current_nav_entry = 1;
    in.content.details = std::move(details);
    return in;
}

// Changes only the zone and keeps the position. A case can thus name the chrome while an old
// details position such as {3, 0, 4} is still set, and show that entering the page ignores it.
MoveInput with_zone(MoveInput in, std::string zone) {
    in.zone = std::move(zone);
    return in;
}

// The expected move to a stop of this view. The middle 0 is the row: each group here has one row,
// so a group and an item are enough to name a stop.
FocusMove at(int group, int item) {
    FocusMove m;
    m.kind = Kind::SetFocus;
    m.zone = "details";
    m.to = {group, 0, item};
    return m;
}

// The expected move out to the chrome. Only the kind and the entry are set; the zone and the
// target position keep their defaults.
FocusMove nav(int index) {
    FocusMove m;
    m.kind = Kind::FocusNav;
    m.nav_index = index;
    return m;
}

using focus_move_text::describe;
using focus_move_text::kStay;

// Up and down change the group, left and right the item within it. Empty groups are passed over,
// and the item is limited to the group reached. The way out depends on the layout: with the
// sidebar it is left from the first item of a group, with the top bar it is up when no stop lies
// above.
TEST(DetailsFocus, ArrowKeys) {
    const SkinLayout top = SkinLayout::TopBar;
    // No Play, signed out: the two trailers are items 0 and 1.
    const DetailsShape signed_out = shape(false, 2, "signed-out", 0, 0, 2);
    // Nothing in the action row: the seasons are the first group.
    const DetailsShape no_actions = shape(false, 0, "unavailable", 2, 3, 0);
    // A saved series with Play (seasons, episodes, related titles), and one whose action row has
    // only its library button, which removes (every episode watched, no trailer).
    const DetailsShape kSavedSeries = shape(true, 0, "saved", 4, 6, 3);
    // The row does have one stop here, unlike in no_actions, yet up must not land on it, since the
    // next press would remove the title. With the sidebar the focus then stays on the chips; with
    // the top bar it goes on to the chrome.
    const DetailsShape only_removes = shape(false, 0, "saved", 2, 3, 0);
    struct Case {
        const char* name;
        // Carries the whole state of the key press, so no case depends on the one before it and
        // their order is free.
        MoveInput in;
        const char* direction;
        FocusMove expected;
    };
    // Some targets follow from two steps. Down from episode 5 to three related titles limits the
    // item to 2. Episode 40 of six is first limited to 5, and left then gives 4. Item -3 counts as
    // 0, and right gives 1. For the movie, group 2 is empty, so the move starts from {0, 0, 0} and
    // right gives item 1. Without Play but with a saved title, the library button is item 0, so up
    // lands on the first trailer, item 1.
    const Case cases[] = {
        // Down and up between groups, the item kept within the group reached.
        {"movie: down from a button to the related card of the same index", on_details(kMovie, {0, 0, 2}), "down", at(3, 2)},
        {"movie: down with fewer related cards lands on the last", on_details(shape(true, 2, "saved", 0, 0, 2), {0, 0, 3}),
         "down", at(3, 1)},
        {"movie: up from a related card enters the buttons on Play", on_details(kMovie, {3, 0, 4}), "up", at(0, 0)},
        {"series: down from the actions to the seasons", on_details(kSeries, {0, 0, 1}), "down", at(1, 1)},
        {"series: down from a chip to the episodes", on_details(kSeries, {1, 0, 3}), "down", at(2, 3)},
        {"series: down from an episode to the related, item limited", on_details(kSeries, {2, 0, 5}), "down", at(3, 2)},
        {"series: up from a related card to the episodes", on_details(kSeries, {3, 0, 2}), "up", at(2, 2)},
        {"an empty seasons group is skipped", on_details(shape(true, 0, "saved", 0, 4, 0), {0, 0, 1}), "down", at(2, 1)},
        {"down from the last group stays", on_details(kSeries, {3, 0, 0}), "down", kStay},
        {"an empty related group is not reached", on_details(no_actions, {2, 0, 2}), "down", kStay},
        // Up into the action row lands on its harmless stop, never on the library button that
        // removes a saved title at once.
        {"a saved series: up from a chip lands on Play", on_details(kSavedSeries, {1, 0, 1}), "up", at(0, 0)},
        {"a saved movie: up from the related title under the library button: Play",
         on_details(kMovie, {3, 0, 1}), "up", at(0, 0)},
        {"up from an episode still reaches the chips", on_details(kSavedSeries, {2, 0, 1}), "up", at(1, 1)},
        {"without Play: up enters on the first trailer", on_details(shape(false, 2, "saved", 2, 3, 0), {1, 0, 1}), "up",
         at(0, 1)},
        {"without Play: a library button that saves is harmless", on_details(shape(false, 0, "not-saved", 2, 3, 0), {1, 0, 1}),
         "up", at(0, 0)},
        {"sidebar: a lone library button that removes is passed over", on_details(only_removes, {1, 0, 1}), "up", kStay},
        {"top bar: past a lone library button that removes, the chrome", on_details(only_removes, {1, 0, 1}, top), "up",
         nav(1)},
        {"along the action row the library button is reached", on_details(kSavedSeries, {0, 0, 0}), "right", at(0, 1)},
        {"from the chrome: not onto a library button that removes", with_zone(on_details(only_removes, {0, 0, 0}), "nav"),
         "right", at(1, 0)},
        // Along a group.
        {"right along the buttons", on_details(kMovie, {0, 0, 1}), "right", at(0, 2)},
        {"right on the last trailer stays", on_details(kMovie, {0, 0, 3}), "right", kStay},
        {"left along the episodes", on_details(kSeries, {2, 0, 4}), "left", at(2, 3)},
        {"signed out: right from the first trailer to the second", on_details(signed_out, {0, 0, 0}), "right", at(0, 1)},
        {"signed out: nothing after the second trailer", on_details(signed_out, {0, 0, 1}), "right", kStay},
        // The edges.
        {"sidebar: left on a first button goes to the chrome", on_details(kMovie, {0, 0, 0}), "left", nav(1)},
        {"sidebar: left on a first episode goes to the chrome", on_details(kSeries, {2, 0, 0}), "left", nav(1)},
        {"sidebar: up from the actions stays", on_details(kMovie, {0, 0, 1}), "up", kStay},
        {"top bar: up from the actions goes to the chrome", on_details(kMovie, {0, 0, 1}, top), "up", nav(1)},
        {"top bar: left on a first button stays", on_details(kMovie, {0, 0, 0}, top), "left", kStay},
        {"top bar: up from the seasons when no button is a stop", on_details(no_actions, {1, 0, 1}, top), "up", nav(1)},
        {"sidebar: up from the seasons when no button is a stop", on_details(no_actions, {1, 0, 1}), "up", kStay},
        // Normalising before the move.
        {"an item past its group is limited first", on_details(kSeries, {2, 0, 40}), "left", at(2, 4)},
        {"a negative item counts as the first", on_details(kSeries, {2, 0, -3}), "right", at(2, 1)},
        {"a group that is empty starts from the first group with items", on_details(kMovie, {2, 0, 3}), "right", at(0, 1)},
        {"a group past the last starts from the first group with items", on_details(no_actions, {7, 0, 0}), "down",
         at(2, 0)},
        // Into the page.
        {"sidebar: right from the chrome enters at the first button", with_zone(on_details(kMovie, {3, 0, 4}), "nav"),
         "right", at(0, 0)},
        {"top bar: down from the chrome enters at the first button",
         with_zone(on_details(kMovie, {3, 0, 4}, top), "nav"), "down", at(0, 0)},
        {"entering without buttons: the first season", with_zone(on_details(no_actions, {0, 0, 0}), "nav"), "right",
         at(1, 0)},
        {"a key while another zone is named enters at the first button",
         with_zone(on_details(kMovie, {3, 0, 4}), "content"), "up", at(0, 0)},
        {"sidebar: left in the chrome stays", with_zone(on_details(kMovie, {0, 0, 0}), "nav"), "left", kStay},
    };
    for (const auto& c : cases) {
        const FocusMove got = move_focus(c.direction, c.in);
        // The message spells out both moves, so a failing case shows the kind and the target
        // without a debugger.
        EXPECT_EQ(got, c.expected) << c.name << "\n  got:      " << describe(got) << "\n  expected: " << describe(c.expected);
    }
}

// A title that cannot be shown: the error state's buttons ("Open Add-ons" and "Back", or "Back"
// alone) are the view's one row, entered on the first, walked along and left for the chrome like
// the action row; none of them removes anything.
TEST(DetailsFocus, TheErrorButtonsAreTheViewsOneRow) {
    const SkinLayout top = SkinLayout::TopBar;
    DetailsShape two;
    // Nothing else is set, as for a title that has no record to show.
    two.error_buttons = 2;
    DetailsShape one;
    one.error_buttons = 1;
    // What the record still names underneath counts for nothing while the error shows.
    DetailsShape over_a_record = shape(true, 2, "saved", 2, 3, 4);
    // Set on top of a full record, to show that the error buttons replace its groups and are not
    // added to them.
    over_a_record.error_buttons = 2;
    // One group with one row, not the usual four groups. A position in groups 1 to 3 is therefore
    // outside the map while the error shows.
    EXPECT_EQ(details_focus_map(two), (FocusMap{{2}}));
    EXPECT_EQ(details_focus_map(one), (FocusMap{{1}}));
    EXPECT_EQ(details_focus_map(over_a_record), (FocusMap{{2}}));
    EXPECT_EQ(details_entry(two), (FocusPosition{0, 0, 0}));
    // In the record underneath, item 1 is the library button of a saved title: Play is 0, the
    // library 1. While the error shows, item 1 is "Back", so the same position must not count as
    // one that removes.
    EXPECT_FALSE(details_removes_at(over_a_record, {0, 0, 1}));
    struct Case {
        const char* name;
        MoveInput in;
        const char* direction;
        FocusMove expected;
    };
    // The last case starts from {3, 0, 3}, a related title of the record. Group 3 does not exist
    // in this map, so the move starts from {0, 0, 0} and right gives item 1.
    const Case cases[] = {
        {"right from the way on to Back", on_details(two, {0, 0, 0}), "right", at(0, 1)},
        {"left from Back to the way on", on_details(two, {0, 0, 1}), "left", at(0, 0)},
        {"right on Back stays", on_details(two, {0, 0, 1}), "right", kStay},
        {"down stays", on_details(two, {0, 0, 0}), "down", kStay},
        {"sidebar: left on the first button goes to the chrome", on_details(two, {0, 0, 0}), "left", nav(1)},
        {"top bar: up goes to the chrome", on_details(two, {0, 0, 1}, top), "up", nav(1)},
        {"from the chrome: onto the first button", with_zone(on_details(two, {3, 0, 2}), "nav"), "right", at(0, 0)},
        {"top bar, from the chrome: onto the first button", with_zone(on_details(one, {0, 0, 0}, top), "nav"), "down",
         at(0, 0)},
        {"a key while the page's zone is named enters on the first button",
         with_zone(on_details(two, {2, 1, 4}), "content"), "right", at(0, 0)},
        {"a position of the record underneath starts from the first button", on_details(over_a_record, {3, 0, 3}),
         "right", at(0, 1)},
    };
    for (const auto& c : cases) {
        const FocusMove got = move_focus(c.direction, c.in);
        EXPECT_EQ(got, c.expected) << c.name << "\n  got:      " << describe(got) << "\n  expected: " << describe(c.expected);
    }
}

// Checks where focus_in_region puts the focus once the content is there. No key is pressed here:
// the result depends on who holds the focus, whether it is visible, and whether an earlier
// position is to be kept.
TEST(DetailsFocus, PlacementWhenTheDetailsArrive) {
    // The plain arrival of a title, with the keys in use. The current position is one left over
    // from before, so it should not decide the target.
    const auto placed = [](DetailsShape details, std::string focus_zone, FocusPosition current) {
        PlacementInput in;
        in.zone = "details";
        in.focus_zone = std::move(focus_zone);
        in.current = current;
        in.focus_visible = true;
        in.content.details = std::move(details);
        return in;
    };
    // The same arrival for a page that is shown again. The focus zone is already "details",
    // because the saved position has been put back by then.
    const auto back = [&](DetailsShape details, FocusPosition current) {
        PlacementInput in = placed(std::move(details), "details", current);
        // This flag makes the current position count. Without it {3, 0, 4} in the details zone
        // gives the first button, as for a related title opened from here; with it {2, 0, 4} stays
        // on that episode.
        in.page_refresh_pending = true;
        return in;
    };
    // Changes a copy and returns it, so a case that differs in one field still fits into a single
    // table entry. The type of the change is left open so that a lambda can be passed directly.
    const auto with = [](PlacementInput in, auto change) {
        change(in);
        return in;
    };
    const DetailsShape no_actions = shape(false, 0, "signed-out", 2, 3, 0);
    struct Case {
        const char* name;
        PlacementInput in;
        // Two empty targets mean different things. {true, nullopt} says the arrival was dealt with
        // but there is no stop to focus; {false, nullopt} says the page did not take it, as under
        // an overlay or while the chrome keeps the focus.
        Placement expected;
    };
    // A kept position is still fitted to the new content. Item 9 of three related titles becomes
    // 2. Signed out, with Play and one trailer, the row has two stops, so the saved item 2 becomes
    // 1. A position that would now rest on a removing library button is given up for another stop,
    // if there is one.
    const Case cases[] = {
        {"from a card of a page: the first button", placed(kSeries, "content", {2, 1, 4}), {true, FocusPosition{0, 0, 0}}},
        {"a related title opened from the details: its first button", placed(kMovie, "details", {3, 0, 4}),
         {true, FocusPosition{0, 0, 0}}},
        {"no button is a stop: the first season", placed(no_actions, "content", {0, 0, 0}), {true, FocusPosition{1, 0, 0}}},
        {"the chrome holds the focus with keys in use: it keeps it", placed(kMovie, "nav", {}), {false, std::nullopt}},
        {"the chrome named but the pointer in use: the page takes it",
         with(placed(kMovie, "nav", {}), [](PlacementInput& in) { in.focus_visible = false; }),
         {true, FocusPosition{0, 0, 0}}},
        {"the pointer in use: the page takes it unseen",
         with(placed(kMovie, "content", {1, 0, 2}), [](PlacementInput& in) { in.focus_visible = false; }),
         {true, FocusPosition{0, 0, 0}}},
        {"under an overlay: nothing", with(placed(kMovie, "content", {}), [](PlacementInput& in) { in.overlay_open = true; }),
         {false, std::nullopt}},
        {"nothing takes focus", placed(shape(false, 0, "unavailable", 0, 0, 0), "content", {}), {true, std::nullopt}},
        {"a saved title without Play: its first trailer, not its library button",
         placed(shape(false, 1, "saved", 0, 0, 2), "content", {}), {true, FocusPosition{0, 0, 1}}},
        {"a saved series with only its library button: the first season",
         placed(shape(false, 0, "saved", 2, 3, 0), "content", {}), {true, FocusPosition{1, 0, 0}}},
        {"nothing but a library button that removes: it, the one control",
         placed(shape(false, 0, "saved", 0, 0, 0), "content", {}), {true, FocusPosition{0, 0, 0}}},
        {"built again with the removing library button now under the focus (Play gone): a harmless stop",
         back(shape(false, 0, "saved", 2, 3, 0), {0, 0, 0}), {true, FocusPosition{1, 0, 0}}},
        {"built again, the focus kept on the library button that saves", back(shape(true, 0, "not-saved", 2, 3, 0), {0, 0, 1}),
         {true, FocusPosition{0, 0, 1}}},
        // Back restores the saved position before the details arrive again.
        {"Back: the saved episode", back(kSeries, {2, 0, 4}), {true, FocusPosition{2, 0, 4}}},
        {"Back: an item past its group is limited", back(kSeries, {3, 0, 9}), {true, FocusPosition{3, 0, 2}}},
        {"Back: a group now empty gives the first stop", back(kMovie, {2, 0, 1}), {true, FocusPosition{0, 0, 0}}},
        {"Back: a saved trailer past a button that stopped being a stop",
         back(shape(true, 1, "signed-out", 0, 0, 0), {0, 0, 2}), {true, FocusPosition{0, 0, 1}}},
        {"Back without a details position: the first button", with(back(kMovie, {1, 2, 3}), [](PlacementInput& in) {
             // The refresh is still pending, but {1, 2, 3} now belongs to another zone. Its
             // numbers would otherwise be read as a group and an item of the details.
             in.focus_zone = "content";
         }),
         {true, FocusPosition{0, 0, 0}}},
    };
    for (const auto& c : cases) {
        const Placement got = focus_in_region(c.in);
        // Compared apart from the target, so a failure tells whether the arrival was handled
        // wrongly or only the stop was wrong.
        EXPECT_EQ(got.refresh_taken, c.expected.refresh_taken) << c.name;
        EXPECT_EQ(got.target, c.expected.target) << c.name;
    }
}

} // namespace details_focus_test
