// The account page's lists: texts, the pills' wrapping, the arrow keys between pills and between
// the rows' stops, and a fresh account list laid over the shown one without remaking kept rows.
#include "screens/settings/core/account_list.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace nortavine::desktop::account_list_test {
namespace {

AccountEntry user(std::string name) { return {std::move(name), false, false}; }
AccountEntry master(std::string name) { return {std::move(name), true, true}; }

// A shown row as a list view holds it: the record and the delegate made for it (its number).
struct ShownRow {
    AccountEntry entry;
    int delegate = 0;
};

// Carries the edits out the way the QML list model does, remembering which delegate each row
// has: a removed or inserted row loses or gets a delegate, a moved or changed one keeps its own.
std::vector<ShownRow> apply(const std::vector<AccountEntry>& shown, const std::vector<ListEdit>& edits, int& next_delegate) {
    std::vector<ShownRow> rows;
    for (const AccountEntry& entry : shown) rows.push_back({entry, next_delegate++});
    for (const ListEdit& edit : edits) {
        switch (edit.kind) {
        case ListEditKind::Remove:
            rows.erase(rows.begin() + edit.at);
            break;
        case ListEditKind::Move: {
            const ShownRow moved = rows[static_cast<std::size_t>(edit.from)];
            rows.erase(rows.begin() + edit.from);
            rows.insert(rows.begin() + edit.at, moved);
            break;
        }
        case ListEditKind::Insert:
            rows.insert(rows.begin() + edit.at, ShownRow{edit.row, next_delegate++});
            break;
        case ListEditKind::Change:
            rows[static_cast<std::size_t>(edit.at)].entry = edit.row;
            break;
        }
    }
    return rows;
}

} // namespace

TEST(AccountListTexts, PillsMarkOnlyTheMasterAndRowsSayTheirKind) {
    EXPECT_EQ(chooser_pill_label("Ada", true), "Ada \U0001F512");
    EXPECT_EQ(chooser_pill_label("Bea", false), "Bea");
    EXPECT_EQ(chooser_pill_label("", false), "");
    EXPECT_EQ(account_kind_text(true), "Master account");
    EXPECT_EQ(account_kind_text(false), "User account");
    EXPECT_FALSE(account_row_deletable(true));
    EXPECT_TRUE(account_row_deletable(false));
}

TEST(ChooserPillLayout, PillsWrapOntoFurtherLinesInsteadOfRunningOut) {
    struct Case {
        const char* what;
        std::vector<double> names;
        double row;
        std::vector<PillPlace> places;
        int lines;
        double height;
    };
    const Case cases[] = {
        {"no pills", {}, 420, {}, 0, 0},
        {"one pill", {30}, 420, {{0, 0, 70, 0}}, 1, 42},
        {"side by side, 8 apart", {30, 60}, 420, {{0, 0, 70, 0}, {78, 0, 100, 0}}, 1, 42},
        // 100 + 8 + 100 = 208 fits exactly; the third starts a line of its own.
        {"exact fit, then a new line", {60, 60, 60}, 208, {{0, 0, 100, 0}, {108, 0, 100, 0}, {0, 50, 100, 1}}, 2, 92},
        {"one over", {60, 61}, 208, {{0, 0, 100, 0}, {0, 50, 101, 1}}, 2, 92},
        // Wider than the row: cut to it, alone on its line; the next one starts below.
        {"too wide for the row", {10, 500, 10}, 420, {{0, 0, 50, 0}, {0, 50, 420, 1}, {0, 100, 50, 2}}, 3, 142},
        {"bad widths count as 0", {std::nan(""), -5}, 420, {{0, 0, 40, 0}, {48, 0, 40, 0}}, 1, 42},
        // No room at all: one pill per line, at its own width.
        {"no row width", {10, 10}, 0, {{0, 0, 50, 0}, {0, 50, 50, 1}}, 2, 92},
    };
    for (const Case& c : cases) {
        const PillLayout layout = chooser_pill_layout(c.names, c.row);
        EXPECT_EQ(layout.places, c.places) << c.what;
        EXPECT_EQ(layout.lines, c.lines) << c.what;
        EXPECT_DOUBLE_EQ(layout.height, c.height) << c.what;
    }
}

TEST(ChooserPillLayout, NinePillsAtTheSmallWindowStayInsideTheRow) {
    // The content column of an 860 x 560 window is 460 wide; the pills' row 420.
    const std::vector<double> names(9, 70);
    const PillLayout layout = chooser_pill_layout(names, 420);
    for (const PillPlace& place : layout.places) EXPECT_LE(place.x + place.width, 420);
    EXPECT_EQ(layout.lines, 3); // 110 + 8 + 110 + 8 + 110 = 346: three a line
    EXPECT_DOUBLE_EQ(chooser_height(20, layout.height), 16 + 20 + 12 + 3 * 42 + 2 * 8 + 16);
}

TEST(DeviceRowHeight, AtLeast64AndTheDeleteButtonCounts) {
    struct Case {
        double column;
        bool deletable;
        double height;
    };
    const Case cases[] = {
        {20, false, 64}, {20, true, 64}, {36, false, 64}, {37, false, 65}, {60, true, 88}, {0, true, 64},
        {std::numeric_limits<double>::quiet_NaN(), false, 64},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(device_row_height(c.column, c.deletable), c.height) << c.column;
}

TEST(ChooserKeys, ArrowsMoveBetweenPillsAndLinesAndStopAtTheEdges) {
    // Line 0: pills 0 (0..100), 1 (108..148); line 1: pills 2 (0..60), 3 (68..200); line 2: 4.
    const PillLayout layout = chooser_pill_layout({60, 0, 20, 92, 10}, 200);
    ASSERT_EQ(layout.lines, 3);
    struct Case {
        int from;
        ListKey key;
        int to;
    };
    const Case cases[] = {
        {0, ListKey::Right, 1}, {1, ListKey::Right, 2}, {4, ListKey::Right, -1}, // reading order
        {2, ListKey::Left, 1}, {0, ListKey::Left, -1},
        {1, ListKey::Down, 3},  // centre 128: pill 3's centre (134) is nearer than pill 2's (30)
        {0, ListKey::Down, 2},  // centre 50
        {3, ListKey::Up, 1}, {2, ListKey::Up, 0},
        {3, ListKey::Down, 4}, {4, ListKey::Down, -1}, {0, ListKey::Up, -1},
        {0, ListKey::Other, -1}, {7, ListKey::Right, -1}, {-1, ListKey::Down, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(chooser_key_target(layout, c.from, c.key), c.to) << c.from << " " << int(c.key);
}

TEST(ChooserKeys, UpAndDownTakeTheLeftPillOnATie) {
    // Line 0: one pill 0..100 (centre 50); line 1: 0..46 and 54..100, centres 23 and 77.
    const PillLayout layout = chooser_pill_layout({60, 6, 6}, 100);
    EXPECT_EQ(chooser_key_target(layout, 0, ListKey::Down), 1);
}

TEST(DeviceKeys, ArrowsWalkTheDeleteButtonsTheFieldAndAdd) {
    using P = DevicePart;
    const std::vector<bool> masters = {true, false, false};
    struct Case {
        DeviceStop from;
        ListKey key;
        DeviceStop to;
    };
    const Case cases[] = {
        {{P::Delete, 1}, ListKey::Down, {P::Delete, 2}},
        {{P::Delete, 2}, ListKey::Down, {P::Field}},
        {{P::Delete, 2}, ListKey::Up, {P::Delete, 1}},
        {{P::Delete, 1}, ListKey::Up, {}},             // the master's row has no stop: on to the frame
        {{P::Delete, 1}, ListKey::Right, {}},
        {{P::Field}, ListKey::Up, {P::Delete, 2}},
        {{P::Field}, ListKey::Right, {P::Add}},
        {{P::Field}, ListKey::Down, {}},
        {{P::Field}, ListKey::Left, {}},
        {{P::Add}, ListKey::Left, {P::Field}},
        {{P::Add}, ListKey::Up, {P::Delete, 2}},
        {{P::Add}, ListKey::Down, {}},
        {{P::Add}, ListKey::Right, {}},
        {{P::Delete, 0}, ListKey::Down, {}},           // the master's row: no such stop
        {{P::Delete, 9}, ListKey::Up, {}},
        {{P::None}, ListKey::Down, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(device_key_target(masters, c.from, c.key), c.to) << int(c.from.part) << " " << c.from.row << " " << int(c.key);

    // Only the master on the device: Up from the form goes on to the frame.
    EXPECT_EQ(device_key_target({true}, {P::Field}, ListKey::Up), DeviceStop{});
    EXPECT_EQ(device_key_target({true}, {P::Add}, ListKey::Up), DeviceStop{});
}

TEST(DeviceKeys, AfterADeleteTheFocusGoesToTheNameFieldNeverToAnotherDelete) {
    using P = DevicePart;
    struct Case {
        std::vector<bool> after;
        int removed;
        DeviceStop to;
    };
    // A "Delete" that moved under the focus (the signed-in account's among them) would delete
    // another account with the next press.
    const Case cases[] = {
        {{true, false, false}, 1, {P::Field}}, // the row below moved up into its place
        {{true, false}, 2, {P::Field}},        // it was the last, with a "Delete" above
        {{true}, 1, {P::Field}},               // no user account left
        {{}, 0, {P::Field}},
        {{true, false}, -1, {P::Field}},
    };
    for (const Case& c : cases) EXPECT_EQ(device_focus_after_removal(c.after, c.removed), c.to) << c.removed;
}

TEST(DeviceDelete, OnlyTheSignedInAccountAsksFirstNamingWhatGoesWithIt) {
    EXPECT_TRUE(account_delete_asks_first(true));
    EXPECT_FALSE(account_delete_asks_first(false));
    EXPECT_EQ(account_delete_question("Family Home"), "Delete Family Home and its library, history and profiles?");
    EXPECT_EQ(kAccountDeleteConfirmLabel, "Delete");
    EXPECT_EQ(kAccountDeleteCancelLabel, "Cancel");
}

// The question before the signed-in account is deleted holds the keys until it is answered:
// Escape and Back close it, Left and Right go to its "Delete" and its "Cancel", Up and Down
// stay, anything else goes on to the buttons.
TEST(DeviceDelete, TheQuestionKeepsTheKeysUntilItIsAnswered) {
    struct Case {
        QuestionKey key;
        QuestionMove move;
    };
    const Case cases[] = {
        {QuestionKey::Escape, QuestionMove::Close},    {QuestionKey::Back, QuestionMove::Close},
        {QuestionKey::Left, QuestionMove::ToConfirm},  {QuestionKey::Right, QuestionMove::ToCancel},
        {QuestionKey::Up, QuestionMove::Stay},         {QuestionKey::Down, QuestionMove::Stay},
        {QuestionKey::Other, QuestionMove::PassOn},
    };
    for (const Case& c : cases) EXPECT_EQ(delete_question_key(c.key), c.move) << static_cast<int>(c.key);
}

TEST(AccountListEdits, KeptRowsKeepTheirDelegates) {
    struct Case {
        const char* what;
        std::vector<AccountEntry> shown;
        std::vector<AccountEntry> fresh;
        std::vector<int> delegates; // of the rows after the edits; new delegates count on from the shown
        std::size_t edits;
    };
    const Case cases[] = {
        {"unchanged", {master("Ada"), user("Bea"), user("Cy")}, {master("Ada"), user("Bea"), user("Cy")}, {0, 1, 2}, 0},
        {"first fill", {}, {master("Ada"), user("Bea")}, {0, 1}, 2},
        {"one deleted in the middle", {master("Ada"), user("Bea"), user("Cy")}, {master("Ada"), user("Cy")}, {0, 2}, 1},
        {"one added in name order", {master("Ada"), user("Cy")}, {master("Ada"), user("Bea"), user("Cy")}, {0, 2, 1}, 1},
        {"a flag changes in place", {user("Ada"), user("Bea")}, {master("Ada"), user("Bea")}, {0, 1}, 1},
        {"a rename is a new row", {master("Ada"), user("Bea")}, {master("Ada"), user("Bella")}, {0, 2}, 2},
        {"reordered", {user("A"), user("B"), user("C")}, {user("C"), user("A"), user("B")}, {2, 0, 1}, 1},
        {"emptied", {master("Ada"), user("Bea")}, {}, {}, 2},
        {"same name twice keeps order", {user("X"), user("X"), user("Y")}, {user("X"), user("Y"), user("X")}, {0, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        const std::vector<ListEdit> edits = account_list_edits(c.shown, c.fresh);
        int next = 0;
        const std::vector<ShownRow> rows = apply(c.shown, edits, next);
        ASSERT_EQ(rows.size(), c.fresh.size()) << c.what;
        std::vector<int> delegates;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].entry, c.fresh[i]) << c.what << " row " << i;
            delegates.push_back(rows[i].delegate);
        }
        EXPECT_EQ(delegates, c.delegates) << c.what;
        EXPECT_EQ(edits.size(), c.edits) << c.what;
    }
}

} // namespace nortavine::desktop::account_list_test
