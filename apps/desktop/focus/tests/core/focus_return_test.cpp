#include "focus/core/focus_return.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

namespace focus_return_test {

using Kind = FocusReturn::Kind;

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

} // namespace focus_return_test
