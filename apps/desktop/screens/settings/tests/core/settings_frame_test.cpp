#include "screens/settings/core/settings_frame.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop::settings_frame {
namespace {

TEST(SettingsFramePages, EachSectionIdShowsItsPageAndDescription) {
    struct Case {
        const char* id;
        bool signed_in;
        const char* page;
        const char* description;
    };
    const Case cases[] = {
        {"account", false, "account", "Who is using Nortavine, and who can change its settings."},
        {"profiles", true, "profiles", "Separate libraries and history inside this account."},
        // Signed out, edit-user shows its notice; the description stays the same.
        {"edit-user", false, "edit-user-notice", "Your account's name and picture."},
        {"edit-user", true, "edit-user", "Your account's name and picture."},
        {"playback", false, "playback", "What happens when you press Play."},
        {"subtitles", false, "subtitles", "How subtitles look in the player."},
        {"addons", false, "addons", "Where catalogs and streams come from."},
        {"services", false, "services", "Accounts and keys for connected services."},
        // The skin, the window mode and the card size are kept per profile; a guest keeps the skin.
        {"appearance", true, "appearance", "Look, layout and size. Saved for this profile."},
        {"appearance", false, "appearance",
         "Look, layout and size. The skin is kept on this computer; the window mode and the card size until "
         "Nortavine closes."},
        {"about", true, "about", "The modules in this build."},
        {"downloads", true, "downloads", "What this account saved to watch offline, and what is still on its way."},
        // Ids are compared exactly: a future id, another case or a stray space shows nothing.
        {"calendar", true, "", ""},
        {"Downloads", true, "", ""},
        {"Account", true, "", ""},
        {"about ", true, "", ""},
        {"", false, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(section_page(c.id, c.signed_in), c.page) << c.id << " " << c.signed_in;
        EXPECT_EQ(section_description(c.id, c.signed_in), c.description) << c.id;
    }
}

TEST(SettingsFrameAccountLine, NamesTheSignedInAccountElseGuest) {
    struct Case {
        bool signed_in;
        const char* name;
        bool master;
        const char* line;
    };
    const Case cases[] = {
        {false, "", false, "Guest"},
        {false, "Ada", true, "Guest"}, // stale name and flag while signed out
        {true, "Ada", true, "Ada \u00b7 Master"},
        {true, "Bea", false, "Bea"},
        {true, "", false, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(account_line(c.signed_in, c.name, c.master), c.line) << c.name;
}

TEST(SettingsFrameSelection, ClampsTheRequestedSectionIntoTheList) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        int requested;
        int count;
        int selected;
    };
    const Case cases[] = {
        {0, 9, 0}, {4, 9, 4}, {8, 9, 8}, {9, 9, 8}, {12, 3, 2}, // the list shrank
        {-1, 9, 0}, {kMin, 9, 0}, {kMax, 9, 8}, {3, 0, 0}, {-5, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(selected_section(c.requested, c.count), c.selected) << c.requested << " of " << c.count;
    EXPECT_EQ(moved_index(kMax, 1), kMax);
    EXPECT_EQ(moved_index(kMin, -1), kMin);
    EXPECT_EQ(moved_index(3, -1), 2);
}

TEST(SettingsFrameWidths, PanelKeeps272AndTheColumnAtMost900) {
    struct Case {
        double frame;
        double area;
        double column;
        bool compact;      // the panel of icons alone
        double content_x;  // where the content area starts
    };
    const Case cases[] = {
        {860, 460, 460, false, 352},   // a window without the sidebar at the minimum width
        {612, 468, 468, true, 120},    // the same window beside the sidebar: the page keeps a usable width
        {859, 715, 715, true, 120},    // a pixel less than the full panel needs
        {1920, 1520, 900, false, 352}, // wide: the column stops at 900
        {300, 156, 156, true, 120},    // very narrow
        {0, 50, 50, true, 120},        // the content area keeps 50
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(content_area_width(c.frame), c.area) << c.frame;
        EXPECT_DOUBLE_EQ(content_width(content_area_width(c.frame)), c.column) << c.frame;
        const FrameColumns columns = frame_columns(c.frame);
        EXPECT_EQ(columns.compact, c.compact) << c.frame;
        EXPECT_DOUBLE_EQ(columns.content_x, c.content_x) << c.frame;
        EXPECT_DOUBLE_EQ(columns.panel, c.compact ? 72 : 272) << c.frame;
        EXPECT_DOUBLE_EQ(columns.padding, c.compact ? 24 : 48) << c.frame;
    }
    EXPECT_DOUBLE_EQ(content_area_height(560), 496);
    EXPECT_DOUBLE_EQ(content_area_height(40), 0);
}

TEST(SettingsFrameScroll, KeepsTheFocusedControlInsideTheMargins) {
    // The area stands at (400, 100), 500 high, over 1500 of content.
    const ScrollArea top{400, 100, 0, 500, 1500};
    const ScrollArea scrolled{400, 100, -600, 500, 1500};
    struct Case {
        const char* what;
        FocusedRect rect;
        ScrollArea area;
        std::optional<double> offset;
    };
    const Case cases[] = {
        {"inside", {420, 300, 42}, top, std::nullopt},
        {"exactly at the top margin", {420, 124, 42}, top, std::nullopt},
        {"exactly at the bottom margin", {420, 534, 42}, top, std::nullopt},
        // 10 above the area's top: the control ends 24 below it.
        {"above", {420, 90, 42}, scrolled, -600 + 34.0},
        {"above, not past the top", {420, 90, 42}, {400, 100, -20, 500, 1500}, 0.0},
        // past the bottom: just enough to leave 24 below it.
        {"below", {420, 580, 42}, top, -(580 + 42 - 576.0)},
        {"below, never past the end", {420, 2000, 42}, scrolled, -1000.0},
        // content shorter than the area never scrolls down.
        {"short content", {420, 580, 42}, {400, 100, 0, 500, 300}, 0.0},
        // the section list lies left of the area: it never scrolls the page.
        {"in the section list", {60, 900, 48}, top, std::nullopt},
        // a card's heading 120 above the control shows with it, 24 below the area's top.
        {"above, with its card's heading", {420, 90, 42, 120}, scrolled, -600 + 154.0},
        {"inside, its heading above the area", {420, 130, 42, 120}, scrolled, -600 + 114.0},
        {"inside with its heading", {420, 300, 42, 120}, top, std::nullopt},
        // a heading too far above to show with the control: the control alone.
        {"a heading that does not fit", {420, 90, 42, 420}, scrolled, -600 + 34.0},
        {"below, its heading already in view", {420, 580, 42, 120}, top, -(580 + 42 - 576.0)},
        // The page's first control brings the page's top (its title) back with it, and its last
        // the page's end, when the control still shows whole there; otherwise as any control.
        {"the first control, the title above cut", {420, 130, 42, 0, true}, {400, 100, -100, 500, 1500}, 0.0},
        {"the first control, at the top already", {420, 300, 42, 0, true}, top, std::nullopt},
        {"the first control, too far down for the top", {420, 90, 42, 0, true}, scrolled, -600 + 34.0},
        {"the last control, the note under it cut", {420, 400, 42, 0, false, true}, {400, 100, -900, 500, 1500},
         -1000.0},
        {"the last control, at the end already", {420, 300, 42, 0, false, true}, {400, 100, -1000, 500, 1500},
         std::nullopt},
        {"the last control, too far up for the end", {420, 130, 42, 0, false, true}, {400, 100, -300, 500, 1500},
         std::nullopt},
        {"the last control of a short page", {420, 300, 42, 0, false, true}, {400, 100, 0, 500, 300}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(follow_focus(c.rect, c.area), c.offset) << c.what;
}

TEST(SettingsFrameRowKeys, DependOnTheLayoutAndTheRowsPlace) {
    using enum RowKey;
    const RowKeyAnswer move_up{true, RowAction::Move, -1};
    const RowKeyAnswer move_down{true, RowAction::Move, 1};
    const RowKeyAnswer enter{true, RowAction::Enter, 0};
    const RowKeyAnswer leave{true, RowAction::Leave, 0};
    const RowKeyAnswer taken{true, RowAction::None, 0};
    const RowKeyAnswer passed{false, RowAction::None, 0};
    struct Case {
        RowKey key;
        int index;
        bool top_bar;
        RowKeyAnswer answer;
    };
    // Five rows.
    const Case cases[] = {
        {Up, 2, false, move_up},    {Up, 2, true, move_up},
        {Up, 0, false, taken},      {Up, 0, true, leave},
        {Down, 2, false, move_down}, {Down, 4, false, taken}, {Down, 4, true, taken},
        {Left, 2, false, leave},    {Left, 0, true, taken},  {Left, 3, true, taken},
        {Right, 4, false, enter},   {Return, 0, true, enter}, {Space, 2, false, enter},
        {Other, 2, false, passed},  {Other, 0, true, passed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(section_row_key(c.key, c.index, 5, c.top_bar), c.answer)
            << static_cast<int>(c.key) << " on row " << c.index << (c.top_bar ? " (top bar)" : " (sidebar)");
}

// A page or card opens on its first control that undoes nothing: never on "Sign out" once the
// master account is made, never on "Disconnect" or "Unlink" once a service is linked.
TEST(SettingsFirstFocus, SkipsTheActionsThatUndoTheHouseholdsWork) {
    struct Case {
        const char* what;
        std::vector<std::string> actions;
        std::optional<std::size_t> first;
    };
    const Case cases[] = {
        {"the account page: Sign out, the name field, Add", {"sign-out", "", ""}, 1},
        {"the locked settings for a user: Sign out, the password field", {"sign-out", ""}, 1},
        {"accounts on the device: Delete, Delete, the name field", {"sign-out", "delete", "delete", ""}, 3},
        {"a service just connected: Disconnect, then the next card's field", {"disconnect", ""}, 1},
        {"the add-on sync just linked: Sync add-ons now, Unlink", {"", "unlink"}, 0},
        {"an add-on list: Remove, the address field", {"remove", ""}, 1},
        {"a page of choices", {"", "", ""}, 0},
        {"only actions that undo work: the section list keeps the keys", {"sign-out", "disconnect"}, std::nullopt},
        {"no control at all", {}, std::nullopt},
        {"an action named like one but not one", {"sign-out-all", "Disconnect"}, 0},
        // An action of one thing of a list names its verb first: a cancelled download's "Clear",
        // then a finished one's "Open" and "Delete".
        {"the downloads: Clear, Open, Delete", {"delete:4", "open:3", "delete:3"}, 1},
        {"only a download to clear", {"delete:4"}, std::nullopt},
        {"a verb named like one but not one", {"deleted:4", "remove-all:1"}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(first_harmless(c.actions), c.first) << c.what;
}

} // namespace
} // namespace nortavine::desktop::settings_frame
