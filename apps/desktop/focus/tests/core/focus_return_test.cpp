/*
 * Checks how the focus is given back when overlays close, in two steps. focus_after_overlays
 * compares what was noted when the overlay opened with the state at closing and picks the kind of
 * return; position_after_overlays then fits a kept place to the page's present content. Both are
 * run over tables of plain values, with no window or focus involved.
 */
#include "focus/core/focus_return.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

namespace focus_return_test {

using Kind = FocusReturn::Kind;

// Lists are positional. An opener is zone, position, chrome index, view, page and whether keys
// were in use; the closing state is view, page, keys in use, opener still there and, where given,
// whether the screen has placed the focus itself.
struct ReturnCase {
    const char* name;
    OverlayOpener opener;
    OverlaysClosed now;
    FocusReturn expected;
};

TEST(FocusAfterOverlays, GoesBackToTheOpenerOrThePagesFirstControl) {
    const OverlayOpener card{"content", {1, 0, 3}, 0, "page", "for-you", true};
    const OverlayOpener account_button{"nav", {0, 0, 0}, 7, "page", "for-you", true};
    const OverlayOpener settings_control{"other", {0, 0, 0}, 0, "settings", "settings", true};
    const OverlayOpener chip{"details", {1, 0, 2}, 0, "details", "", false};
    // View and page must both match, otherwise the expected value is the empty FocusReturn and the
    // new screen keeps its own focus. For a control outside the page map the order is: the opener
    // if it is still there, then what the screen placed, then its first control. The last flag of
    // a return is true if keys were in use at opening or at closing; only the chip, with neither,
    // gets false.
    const ReturnCase cases[] = {
        {"a card: its place again", card, {"page", "for-you", true, false}, {Kind::Position, "content", {1, 0, 3}, 0, true}},
        {"a details chip, under the pointer", chip, {"details", "", false, false}, {Kind::Position, "details", {1, 0, 2}, 0, false}},
        {"the account button, the page reloaded meanwhile", account_button, {"page", "for-you", true, false},
         {Kind::NavEntry, "", {}, 7, true}},
        {"a settings control still there", settings_control, {"settings", "settings", true, true}, {Kind::Opener, "", {}, 0, true}},
        {"a settings control that is gone", settings_control, {"settings", "settings", true, false},
         {Kind::ScreenFirst, "", {}, 0, true}},
        {"gone, and the settings placed the focus themselves", settings_control, {"settings", "settings", true, false, true},
         {Kind::Kept, "", {}, 0, true}},
        {"the opener before what the settings placed", settings_control, {"settings", "settings", true, true, true},
         {Kind::Opener, "", {}, 0, true}},
        {"keys used only inside the overlay show the focus too", {"other", {}, 0, "settings", "settings", false},
         {"settings", "settings", true, true}, {Kind::Opener, "", {}, 0, true}},
        {"keys went out with the pointer while it was open", settings_control, {"settings", "settings", false, true},
         {Kind::Opener, "", {}, 0, true}},
        {"the choice opened the settings", account_button, {"settings", "settings", true, false}, {}},
        {"the choice opened another page", card, {"page", "library", true, false}, {}},
        {"the choice played a title", card, {"player", "for-you", true, false}, {}},
        {"no zone to go back to", {"", {}, 0, "page", "for-you", true}, {"page", "for-you", true, false}, {}},
    };
    for (const ReturnCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(focus_after_overlays(c.opener, c.now), c.expected);
    }
}

// The place a return names on the page as it is now. The guide has no page map: its controls
// keep their place while they are there (before, every guide place was lost and nothing took the
// keys back), else the guide is entered where it remembers.
TEST(FocusAfterOverlays, ThePlaceKeptOnThePageAsItIsNow) {
    RegionShape guide{RegionKind::Guide};
    guide.guide.category_ids = {"all", "news"};
    guide.guide.channels = {{{false, 0, 30}, {true, 30, 60}}, {{false, 0, 60}}};
    ShownContent on_guide;
    on_guide.regions = {guide};
    // Points at channel 1, while the programme on air is in channel 0. A fallback to {3, 1, 0}
    // therefore proves that the memory was used and not the ordinary entry.
    on_guide.guide_memory = GuideMemory{1, 0, -1};
    ShownContent with_more = on_guide;
    with_more.regions.front().guide.has_more = true;
    RegionShape row{RegionKind::Row};
    row.cards = 3;
    ShownContent on_page;
    on_page.regions = {row, row};
    ShownContent details;
    details.details.has_play_label = true;
    details.details.episodes = 4;

    const struct {
        const char* name;
        const char* zone;
        // A reference, so the contents above must outlive the table. The temporary in the last
        // case is fine as well: binding it in a braced aggregate extends its life to that of the
        // array.
        const ShownContent& content;
        FocusPosition position;
        // Empty means that the page has no place to focus, which differs from falling back to its
        // first one, {0, 0, 0}.
        std::optional<FocusPosition> expected;
    } cases[] = {
        {"a programme", "content", on_guide, {3, 0, 1}, FocusPosition{3, 0, 1}},
        {"a programme past the channel's last", "content", on_guide, {3, 1, 5}, FocusPosition{3, 1, 0}},
        {"a channel that is gone: the remembered programme", "content", on_guide, {3, 4, 0}, FocusPosition{3, 1, 0}},
        {"a category", "content", on_guide, {1, 1, 0}, FocusPosition{1, 1, 0}},
        {"a category that is gone", "content", on_guide, {1, 2, 0}, FocusPosition{3, 1, 0}},
        {"the time bar's Now", "content", on_guide, {2, 0, 1}, FocusPosition{2, 0, 1}},
        {"a preview button", "content", on_guide, {0, 0, 2}, FocusPosition{0, 0, 2}},
        {"the search field", "content", on_guide, {5, 0, 0}, FocusPosition{5, 0, 0}},
        {"More channels", "content", with_more, {4, 0, 0}, FocusPosition{4, 0, 0}},
        {"More channels, gone", "content", on_guide, {4, 0, 0}, FocusPosition{3, 1, 0}},
        {"a card", "content", on_page, {1, 0, 2}, FocusPosition{1, 0, 2}},
        {"a card past the row's last", "content", on_page, {1, 0, 7}, FocusPosition{1, 0, 2}},
        {"a row that is gone", "content", on_page, {4, 0, 0}, FocusPosition{0, 0, 0}},
        {"an episode", "details", details, {2, 0, 3}, FocusPosition{2, 0, 3}},
        {"a page with no place", "content", ShownContent{}, {0, 0, 0}, std::nullopt},
    };
    // Too large a column is limited within its row: 7 becomes 2 in a row of three cards. A missing
    // region or channel is not limited to the nearest one but sends the focus to the page's entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(position_after_overlays(c.zone, c.content, c.position), c.expected);
    }
}

} // namespace focus_return_test
