// The Edit User page's rules: the icon grid's keys over full and short last rows, what a save
// sends, the header's name and icon, and how the grid fits a narrow page.
#include "screens/settings/core/edit_user.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine::desktop::edit_user_test {
namespace {

using Key = IconGridKey;

const char* key_name(Key key) {
    switch (key) {
    case Key::Up: return "up";
    case Key::Down: return "down";
    case Key::Left: return "left";
    case Key::Right: return "right";
    case Key::Activate: return "activate";
    case Key::Other: return "other";
    }
    return "?";
}

} // namespace

// target -1 with consumed false: the key goes on to the frame (the focus may leave the grid);
// target -1 with consumed true: the focus stays on the cell.
TEST(IconGridKeys, ArrowsMoveWithinEightColumnsAndLeaveOnlyUpDownAndLeft) {
    struct Case {
        int count;
        int index;
        Key key;
        bool consumed;
        int target;
    };
    const Case cases[] = {
        // 32 icons: four full rows.
        {32, 23, Key::Down, true, 31},
        {32, 20, Key::Down, true, 28},
        {32, 24, Key::Down, false, -1},
        {32, 25, Key::Down, false, -1},
        {32, 31, Key::Down, false, -1},
        {32, 8, Key::Up, true, 0},
        {32, 31, Key::Up, true, 23},
        {32, 0, Key::Up, false, -1},
        {32, 7, Key::Up, false, -1},
        {32, 0, Key::Left, false, -1},
        {32, 8, Key::Left, false, -1},
        {32, 16, Key::Left, false, -1},
        {32, 9, Key::Left, true, 8},
        {32, 0, Key::Right, true, 1},
        {32, 7, Key::Right, true, -1},
        {32, 15, Key::Right, true, -1},
        {32, 31, Key::Right, true, -1},
        // 35 icons: a last row of three (32 to 34).
        {35, 26, Key::Down, true, 34},
        {35, 27, Key::Down, false, -1},
        {35, 31, Key::Down, false, -1},
        {35, 24, Key::Down, true, 32},
        {35, 33, Key::Right, true, 34},
        {35, 34, Key::Right, true, -1},
        {35, 34, Key::Up, true, 26},
        {35, 32, Key::Left, false, -1},
        {35, 34, Key::Left, true, 33},
        // One short row.
        {3, 2, Key::Right, true, -1},
        {3, 1, Key::Down, false, -1},
        {3, 1, Key::Up, false, -1},
    };
    for (const Case& c : cases) {
        const IconGridStep step = icon_grid_key(c.index, c.count, c.key, false);
        EXPECT_EQ(step.consumed, c.consumed) << c.count << " icons, " << key_name(c.key) << " from " << c.index;
        EXPECT_EQ(step.target, c.target) << c.count << " icons, " << key_name(c.key) << " from " << c.index;
        EXPECT_TRUE(step.keyboard_mode) << "an arrow shows the focus ring even when it leaves the grid";
        EXPECT_FALSE(step.pick);
    }
}

TEST(IconGridKeys, ReturnAndSpacePickOncePerPress) {
    EXPECT_EQ(icon_grid_key(5, 32, Key::Activate, false), (IconGridStep{true, -1, true, false}));
    // A held Return (perhaps still held from the control before) is taken and picks nothing.
    EXPECT_EQ(icon_grid_key(5, 32, Key::Activate, true), (IconGridStep{true, -1, false, false}));
    // Held arrows go on moving.
    EXPECT_EQ(icon_grid_key(5, 32, Key::Right, true), (IconGridStep{true, 6, false, true}));
    // Every other key (Tab, Escape, letters) goes on to the frame untouched.
    EXPECT_EQ(icon_grid_key(5, 32, Key::Other, false), IconGridStep{});
}

TEST(IconGridKeys, ACellTheRowsNoLongerHoldMovesNowhere) {
    for (Key key : {Key::Up, Key::Down, Key::Left, Key::Right, Key::Activate}) {
        const IconGridStep step = icon_grid_key(40, 35, key, false);
        EXPECT_EQ(step.target, -1) << key_name(key);
        EXPECT_FALSE(step.pick) << key_name(key);
    }
    EXPECT_EQ(icon_grid_key(0, 0, Key::Down, false).target, -1);
}

TEST(IconGridCount, LastRowsFirstIndexPlusItsSize) {
    EXPECT_EQ(icon_count(0, 0, 0), 0);
    EXPECT_EQ(icon_count(4, 24, 8), 32);
    EXPECT_EQ(icon_count(5, 32, 3), 35);
    EXPECT_EQ(icon_count(1, 0, 1), 1);
}

TEST(EditUserSave, SendsTheFieldAsTypedWithTheShownIcon) {
    struct Case {
        std::string field;
        std::string picked;
        std::string account_icon;
        EditUserSave sent;
    };
    const Case cases[] = {
        {"Ada", "", "🦊", {"Ada", "🦊"}},           // nothing picked: the account's icon again
        {"Ada", "🐼", "🦊", {"Ada", "🐼"}},         // the picked one
        {"", "", "🦊", {"", "🦊"}},                 // an empty name is the application's to refuse
        {"  Ada  ", "", "🦊", {"  Ada  ", "🦊"}},   // no trimming
        {std::string(41, 'a'), "", "🦊", {std::string(41, 'a'), "🦊"}},
        {"Ada", "", "", {"Ada", ""}},               // an account without an icon that picked none
    };
    for (const Case& c : cases) EXPECT_EQ(edit_user_save(c.field, c.picked, c.account_icon), c.sent) << c.field;
}

TEST(EditUserHeader, ShowsTheTypedNameAndThePickedIconFirst) {
    EXPECT_EQ(preview_name("Bea", "Ada"), "Bea");
    EXPECT_EQ(preview_name("", "Ada"), "Ada");
    EXPECT_EQ(shown_icon("🐼", "🦊"), "🐼");
    EXPECT_EQ(shown_icon("", "🦊"), "🦊");
    EXPECT_EQ(shown_icon("", ""), "");
}

TEST(EditUserHeader, TheStandInIsTheNamesFirstCharacter) {
    struct Case {
        const char* name;
        const char* stand_in;
    };
    const Case cases[] = {
        {"ada", "a"}, {"  Bea", "B"}, {"Émile", "É"}, {"", ""}, {"   ", ""}, {"😀x", "😀"},
    };
    for (const Case& c : cases) EXPECT_EQ(icon_stand_in(c.name), c.stand_in) << c.name;
}

TEST(IconGridMetrics, EightColumnsAlwaysFit) {
    EXPECT_EQ(icon_grid_metrics(888), IconGridMetrics{}) << "a 900-wide page keeps the 84-pixel cells";
    EXPECT_EQ(icon_grid_metrics(770), IconGridMetrics{});
    for (double width : {769.0, 448.0, 300.0}) {
        const IconGridMetrics m = icon_grid_metrics(width);
        EXPECT_NEAR(8 * m.cell + 7 * m.spacing, width, 1e-9) << width;
        EXPECT_NEAR(m.cell / m.spacing, 6.0, 1e-9) << width;
        EXPECT_NEAR(m.emoji_size / m.cell, 0.55, 1e-9) << width;
    }
    EXPECT_EQ(icon_grid_metrics(0).cell, 0);
    EXPECT_EQ(icon_grid_metrics(-5).cell, 0);
}

TEST(EditUserTexts, CellLabelNamesTheIcon) { EXPECT_EQ(icon_cell_label("🦊"), "Profile icon 🦊"); }

} // namespace nortavine::desktop::edit_user_test
