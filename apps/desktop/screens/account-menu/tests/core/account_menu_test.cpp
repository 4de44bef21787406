// The account menu's rules: the rows it shows, where the cursor goes, what an activation does,
// the labels, the power ids and where the panel stands.
#include "screens/account-menu/core/account_menu.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace nortavine::desktop::account_menu_test {
namespace {

using Key = AccountMenuKey;
using Part = AccountMenuPart;
using Effect = AccountMenuEffect;

// Sets the account count and the cursor and leaves the rest at its defaults, which the tests below
// read as no account signed in, no form open, no power question pending and adding users not
// allowed.
AccountMenuState menu(int users, MenuCursor cursor = {}) {
    AccountMenuState state;
    state.users = users;
    state.cursor = cursor;
    return state;
}

} // namespace

TEST(AccountMenuRows, PartsBelowTheAccountsMoveDownAsFormsOpen) {
    struct Case {
        int users;
        int sign_in_index;
        bool adding;
        // The expected rows stand in the order sign-in, Add user, name form, power, Settings, with
        // -1 for a part that is closed. With 3 accounts on rows 0 to 2 and both forms open that
        // gives 3, 4, 5, 6, 7.
        AccountMenuRows rows;
    };
    // The sign-in row comes after the whole account list, not under the account it belongs to:
    // with 3 accounts, sign_in_index 1 and sign_in_index 0 both put it on row 3.
    const Case cases[] = {
        {0, -1, false, {-1, 0, -1, 1, 2}},
        {3, -1, false, {-1, 3, -1, 4, 5}},
        {3, 1, false, {3, 4, -1, 5, 6}},
        {3, -1, true, {-1, 3, 4, 5, 6}},
        {3, 0, true, {3, 4, 5, 6, 7}},
    };
    for (const Case& c : cases) {
        AccountMenuState state = menu(c.users);
        state.sign_in_index = c.sign_in_index;
        state.adding_user = c.adding;
        EXPECT_EQ(account_menu_rows(state), c.rows) << c.users << " " << c.sign_in_index << " " << c.adding;
    }
}

TEST(AccountMenuRows, ColumnsPerRow) {
    AccountMenuState state = menu(2);
    state.sign_in_index = 0;
    state.adding_user = true;
    // rows: 0-1 accounts, 2 sign-in, 3 add user, 4 name form, 5 power, 6 settings
    const std::vector<int> columns = {1, 1, 2, 1, 2, 3, 1};
    for (int row = 0; row < 7; ++row) EXPECT_EQ(account_menu_columns(state, row), columns[row]) << row;
    // A pending power action swaps the three power buttons for Yes and Cancel on the same row, so
    // the column count drops from 3 to 2 and no row moves.
    state.pending_power = "close";
    EXPECT_EQ(account_menu_columns(state, 5), 2);
    // A row outside the menu still answers one column, not zero.
    EXPECT_EQ(account_menu_columns(state, 99), 1);
}

TEST(AccountMenuKeys, CursorMovesAndStopsAtTheEnds) {
    struct Case {
        const char* what;
        AccountMenuState state;
        Key key;
        MenuCursor cursor;
        bool accepted;
    };
    // With two accounts and no form open, the rows are 0 and 1 for the accounts, 2 for Add user, 3
    // for power and 4 for Settings. This state therefore stands on the power row, at column 1,
    // which is Cancel while a question is pending.
    AccountMenuState confirming = menu(2, {3, 1});
    confirming.pending_power = "shutdown";
    // The open sign-in takes row 2 and pushes Add user to row 3. Going down from its button at
    // column 1 lands on a one-column row, hence the expected {3, 0}.
    AccountMenuState signing = menu(2, {2, 1});
    signing.sign_in_index = 1;
    const Case cases[] = {
        {"up at the top stays", menu(2, {0, 0}), Key::Up, {0, 0}, true},
        {"down at the bottom stays", menu(2, {4, 0}), Key::Down, {4, 0}, true},
        {"down walks", menu(2, {1, 0}), Key::Down, {2, 0}, true},
        {"onto the power row keeps the column", menu(2, {2, 0}), Key::Down, {3, 0}, true},
        {"off the power row clamps the column", menu(2, {3, 2}), Key::Down, {4, 0}, true},
        {"up from the power row clamps", menu(2, {3, 2}), Key::Up, {2, 0}, true},
        {"right walks the power row", menu(2, {3, 0}), Key::Right, {3, 1}, true},
        {"right stops at Close", menu(2, {3, 2}), Key::Right, {3, 2}, true},
        {"left stops at the first", menu(2, {3, 0}), Key::Left, {3, 0}, true},
        {"right on a one-column row stays", menu(2, {1, 0}), Key::Right, {1, 0}, true},
        {"right in the confirmation stops at Cancel", confirming, Key::Right, {3, 1}, true},
        {"left in the confirmation goes to Yes", confirming, Key::Left, {3, 0}, true},
        {"down from the sign-in button clamps", signing, Key::Down, {3, 0}, true},
        {"an out-of-range cursor comes back", menu(2, {40, 5}), Key::Up, {4, 0}, true},
        {"tab is kept", menu(2, {1, 0}), Key::Swallow, {1, 0}, true},
        {"another key goes on", menu(2, {1, 0}), Key::Other, {1, 0}, false},
    };
    // The stray cursor {40, 5} with Up must give row 4. Bringing it back to the last row first and
    // then moving up would give row 3, so the limit has to hold for the result of the move. A key
    // that stops at an edge still counts as accepted; in this table only Key::Other is passed on.
    for (const Case& c : cases) {
        const AccountMenuStep step = account_menu_key(c.state, c.key, false);
        EXPECT_EQ(step.state.cursor, c.cursor) << c.what;
        EXPECT_EQ(step.accepted, c.accepted) << c.what;
        EXPECT_EQ(step.effect, Effect::None) << c.what;
    }
    // Kept out of the table because the loop expects Effect::None from each of its cases.
    EXPECT_EQ(account_menu_key(menu(2), Key::Close, false).effect, Effect::Close);
}

TEST(AccountMenuKeys, TargetUnderTheCursor) {
    // Both forms are open here, so the rows are 0 and 1 for the accounts, 2 sign-in, 3 Add user, 4
    // name form, 5 power and 6 Settings.
    AccountMenuState state = menu(2);
    state.sign_in_index = 0;
    state.adding_user = true;
    struct Case {
        MenuCursor cursor;
        AccountMenuTarget target;
    };
    // The index carries the account for a UserRow and the column for a PowerButton; the other
    // parts leave it at 0. Unlike a key press, looking up the target does not pull a stray cursor
    // back: {6, 1} is beside the single Settings column and answers None, as do rows 7 and -1.
    const Case cases[] = {
        {{1, 0}, {Part::UserRow, 1}},   {{2, 0}, {Part::SignInField, 0}}, {{2, 1}, {Part::SignInButton, 0}},
        {{3, 0}, {Part::AddUser, 0}},   {{4, 0}, {Part::NewUserField, 0}}, {{4, 1}, {Part::NewUserButton, 0}},
        {{5, 2}, {Part::PowerButton, 2}}, {{6, 0}, {Part::Settings, 0}},  {{6, 1}, {Part::None, 0}},
        {{7, 0}, {Part::None, 0}},      {{-1, 0}, {Part::None, 0}},
    };
    for (const Case& c : cases) {
        state.cursor = c.cursor;
        EXPECT_EQ(account_menu_target(state), c.target) << c.cursor.row << "," << c.cursor.column;
    }
    // The cells that held the first two power buttons now mean Yes and Cancel, so the same cursor
    // gives another target once a question is pending.
    state.pending_power = "restart";
    state.cursor = {5, 0};
    EXPECT_EQ(account_menu_target(state).part, Part::ConfirmYes);
    state.cursor = {5, 1};
    EXPECT_EQ(account_menu_target(state).part, Part::ConfirmCancel);
}

TEST(AccountMenuActivation, AccountRows) {
    // The accounts fill rows 0 to 2, so a sign-in opened from here lands on row 3. The last
    // argument of account_menu_activate says whether the chosen account has a password.
    AccountMenuState state = menu(3, {1, 0});
    state.current = 0;
    // The signed-in account only closes the menu, whatever its password.
    EXPECT_EQ(account_menu_activate(state, {Part::UserRow, 0}, true).effect, Effect::Close);
    // Without a password: switch at once.
    const AccountMenuStep now = account_menu_activate(state, {Part::UserRow, 2}, false);
    EXPECT_EQ(now.effect, Effect::SwitchUser);
    EXPECT_EQ(now.index, 2);
    // With one: the sign-in opens under the accounts with the cursor on its field.
    const AccountMenuStep asked = account_menu_activate(state, {Part::UserRow, 1}, true);
    // Opening the sign-in changes only the returned state; the caller is asked for nothing until
    // the form's field or button is activated.
    EXPECT_EQ(asked.effect, Effect::None);
    EXPECT_EQ(asked.state.sign_in_index, 1);
    EXPECT_EQ(asked.state.cursor, (MenuCursor{3, 0}));
    EXPECT_EQ(account_menu_target(asked.state).part, Part::SignInField);
    // Its button signs in to that row; its field asks for the text entry.
    AccountMenuState signing = asked.state;
    signing.cursor = {3, 1};
    // This goes through the key instead of naming the part, so it also checks that Activate finds
    // the button under the cursor at {3, 1}.
    const AccountMenuStep submit = account_menu_key(signing, Key::Activate, false);
    EXPECT_EQ(submit.effect, Effect::SubmitPassword);
    // The index is the account the form was opened for, taken from sign_in_index, and not the
    // cursor's row, which is 3.
    EXPECT_EQ(submit.index, 1);
    EXPECT_EQ(account_menu_activate(signing, {Part::SignInField, 0}, false).effect, Effect::EditPassword);
    // Nobody signed in: no row just closes.
    state.current = -1;
    // With current at -1 even row 0 is a switch, so the close rule must compare with a real
    // account.
    EXPECT_EQ(account_menu_activate(state, {Part::UserRow, 0}, false).effect, Effect::SwitchUser);
    // Three accounts have the indices 0 to 2, so 3 is one past the end and must start no switch.
    EXPECT_EQ(account_menu_activate(state, {Part::UserRow, 3}, false).effect, Effect::None);
}

TEST(AccountMenuActivation, AddUserAndItsForm) {
    AccountMenuState state = menu(2, {2, 0});
    // While can_add is false, Add user leads to the settings and opens no form.
    EXPECT_EQ(account_menu_activate(state, {Part::AddUser, 0}, false).effect, Effect::OpenSettings);
    state.can_add = true;
    const AccountMenuStep opened = account_menu_activate(state, {Part::AddUser, 0}, false);
    EXPECT_TRUE(opened.state.adding_user);
    // Add user is on row 2 with two accounts, and its form opens directly below, on row 3.
    EXPECT_EQ(opened.state.cursor, (MenuCursor{3, 0}));
    EXPECT_EQ(account_menu_target(opened.state).part, Part::NewUserField);
    EXPECT_EQ(account_menu_activate(opened.state, {Part::NewUserField, 0}, false).effect, Effect::EditName);
    const AccountMenuStep added = account_menu_activate(opened.state, {Part::NewUserButton, 0}, false);
    EXPECT_EQ(added.effect, Effect::SubmitName);
    EXPECT_TRUE(added.state.adding_user) << "the form keeps the name until the application answers";
    EXPECT_EQ(added.state.cursor, opened.state.cursor);
    // A second "Add user" closes the form again; a cursor left below the last row comes back.
    AccountMenuState below = opened.state;
    // With the name form open, row 5 is Settings, the last row. Closing the form takes row 3 away
    // and leaves 4 as the last, so the cursor has to come back from 5 to 4.
    below.cursor = {5, 0};
    const AccountMenuStep closed = account_menu_activate(below, {Part::AddUser, 0}, false);
    EXPECT_FALSE(closed.state.adding_user);
    EXPECT_EQ(closed.state.cursor, (MenuCursor{4, 0}));
}

TEST(AccountMenuActivation, PowerRowAndItsConfirmation) {
    // One account puts Add user on row 1 and the power buttons on row 2, where the question then
    // appears too.
    for (int button = 0; button < 3; ++button) {
        const AccountMenuStep chosen = account_menu_activate(menu(1, {2, button}), {Part::PowerButton, button}, false);
        EXPECT_EQ(chosen.state.pending_power, kPowerActionIds[button]);
        // The cursor goes to column 1 whichever button was chosen, even from column 0. A second
        // press of the same key therefore cancels and does not shut the computer down.
        EXPECT_EQ(chosen.state.cursor, (MenuCursor{2, 1})) << "the confirmation starts on Cancel";
        EXPECT_EQ(account_menu_target(chosen.state).part, Part::ConfirmCancel);
        const AccountMenuStep yes = account_menu_activate(chosen.state, {Part::ConfirmYes, 0}, false);
        EXPECT_EQ(yes.effect, Effect::ConfirmPower);
        // The step itself carries the id of the confirmed action, so the caller need not read it
        // from the state.
        EXPECT_EQ(yes.power_action, kPowerActionIds[button]);
        const AccountMenuStep cancel = account_menu_activate(chosen.state, {Part::ConfirmCancel, 0}, false);
        EXPECT_EQ(cancel.state.pending_power, "");
        // Cancel puts the cursor on the first power button, not back on the one that was pressed.
        EXPECT_EQ(cancel.state.cursor, (MenuCursor{2, 0}));
    }
    EXPECT_EQ(account_menu_activate(menu(1), {Part::Settings, 0}, false).effect, Effect::OpenSettings);
    // A Yes without a pending action must do nothing, since there is no action to confirm.
    EXPECT_EQ(account_menu_activate(menu(1), {Part::ConfirmYes, 0}, false).effect, Effect::None);
}

TEST(AccountMenuTexts, LabelsQuestionsAndPowerIds) {
    // The arguments are picture, name, signed in and has a password. The tick is followed by two
    // spaces and the lock is preceded by two, while the picture and the name are one space apart.
    // An empty picture adds no space of its own.
    EXPECT_EQ(account_row_label("", "Ada", false, false), "Ada");
    EXPECT_EQ(account_row_label("", "Ada", true, false), "\u2713  Ada");
    EXPECT_EQ(account_row_label("", "Ada", true, true), "\u2713  Ada  \U0001F512");
    // The two spaces before the lock stay even when the name is empty.
    EXPECT_EQ(account_row_label("", "", false, true), "  \U0001F512");
    // The account's picture, a space and its name, as on the account button.
    EXPECT_EQ(account_row_label("\U0001F98A", "Ada", true, true), "\u2713  \U0001F98A Ada  \U0001F512");
    EXPECT_EQ(account_row_label("\U0001F43C", "Bo", false, false), "\U0001F43C Bo");

    struct Case {
        const char* id;
        std::optional<PowerRequest> request;
        const char* question;
    };
    // Ids match exactly, including case, so "Restart" and "reboot" give no request. The question
    // still falls back to the one for closing, which means its text cannot tell a known id from an
    // unknown one; only power_request can.
    const Case cases[] = {
        {"restart", PowerRequest::Restart, "Restart the computer?"},
        {"shutdown", PowerRequest::PowerOff, "Shut down the computer?"},
        {"close", PowerRequest::Close, "Close Nortavine?"},
        {"Restart", std::nullopt, "Close Nortavine?"},
        {"reboot", std::nullopt, "Close Nortavine?"},
        {"", std::nullopt, "Close Nortavine?"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(power_request(c.id), c.request) << c.id;
        EXPECT_EQ(power_question(c.id), c.question) << c.id;
    }
}

TEST(AccountMenuPlace, TopBarOrBottomLeft) {
    // The arguments are top bar or not, window width, window height and panel height. Under the
    // top bar x is the width less 368, here 1280 - 368 = 912, and y is 68 when there is room. In
    // the other layout the panel stands 16 above the bottom: 800 - 400 - 16 = 384.
    EXPECT_EQ(account_menu_place(true, 1280, 800, 400), (PanelPlace{912, 68}));
    EXPECT_EQ(account_menu_place(false, 1280, 800, 400), (PanelPlace{16, 384}));
    // In a small window a tall panel moves up instead of running off the bottom.
    EXPECT_EQ(account_menu_place(true, 860, 560, 520), (PanelPlace{492, 24}));
    // A height of 520 leaves 560 - 520 - 16 = 24 for y. A height of 700 would give -156, so y
    // stops at 16 and the top of the panel stays visible.
    EXPECT_EQ(account_menu_place(true, 860, 560, 700), (PanelPlace{492, 16}));
    EXPECT_EQ(account_menu_place(false, 860, 560, 700), (PanelPlace{16, 16}));
    // The cursor starts on the signed-in account's row, or on the first row when nobody is signed
    // in.
    EXPECT_EQ(account_menu_start(-1), (MenuCursor{0, 0}));
    EXPECT_EQ(account_menu_start(2), (MenuCursor{2, 0}));
}

// The account list gives way so that the panel fits the window (16 above and below); the rest
// of the panel always shows, and the list keeps at least one row's room.
TEST(AccountListFit, TheListScrollsSoThatThePanelFitsTheWindow) {
    // The list gets the window height less 32 and less the rest, but no more than its content: 560
    // - 32 - 254 = 274, so 302 shrinks to 274 and the panel is 528. At a height of 300 only 14
    // would remain, so the minimum of 42 applies and the panel is 296. An empty list takes 0, not
    // the minimum.
    const struct {
        const char* what;
        double window_height, accounts, rest;
        AccountListFit fit;
    } cases[] = {
        {"room for all", 800, 302, 254, {302, 556}},
        {"six accounts at 560", 560, 302, 254, {274, 528}},
        {"ten accounts at 560", 560, 510, 254, {274, 528}},
        {"exactly the room", 560, 274, 254, {274, 528}},
        {"a form and a question open", 560, 510, 328, {200, 528}},
        {"no room left: one row still shows", 300, 510, 254, {42, 296}},
        {"no accounts", 560, 0, 254, {0, 254}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(account_list_fit(c.window_height, c.accounts, c.rest), c.fit);
        // The one-row minimum can make the panel taller than the room, as with 296 against 300 -
        // 32 = 268. The margins cannot hold then, so the placement is checked only for panels that
        // fit.
        if (c.fit.panel <= c.window_height - 32) {
            const PanelPlace sidebar = account_menu_place(false, 860, c.window_height, c.fit.panel);
            const PanelPlace top_bar = account_menu_place(true, 860, c.window_height, c.fit.panel);
            EXPECT_GE(sidebar.y, 16);
            EXPECT_GE(top_bar.y, 16);
            EXPECT_LE(top_bar.y + c.fit.panel, c.window_height - 16);
        }
    }
}

// The list keeps the cursor's row in view, moving as little as it can, and never scrolls past
// its content; the cursor outside the list leaves it be.
TEST(AccountListFit, TheCursorsRowStaysInView) {
    // Top and bottom are the row's edges measured in the content, not in the view. A row below the
    // view scrolls until its bottom shows, 310 - 274 = 36, and a row above it until its top shows.
    // The furthest scroll is 510 - 274 = 236. For a row of 60 in a view of 40 the bottom rule
    // would give 120 and hide its start, so its top, 100, wins.
    const struct {
        const char* what;
        double scroll, view, content, top, bottom, expected;
    } cases[] = {
        {"in view already", 52, 274, 510, 104, 154, 52},
        {"below the view", 0, 274, 510, 260, 310, 36},
        {"above the view", 200, 274, 510, 52, 102, 52},
        {"the last row", 0, 274, 510, 460, 510, 236},
        {"the first row", 236, 274, 510, 0, 50, 0},
        {"a scroll past the end comes back", 400, 274, 510, 300, 350, 236},
        {"a list that fits never scrolls", 30, 302, 302, 0, 50, 0},
        {"a row taller than the view shows its top", 0, 40, 510, 100, 160, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(account_list_scroll(c.scroll, c.view, c.content, c.top, c.bottom), c.expected);
    }

    // Row 6 follows six accounts and means two things: the sign-in when it is open, which scrolls
    // with the list, and otherwise Add user, which is outside it. The expected 6 and -1 below
    // differ only through sign_in_index.
    AccountMenuState signing_in = menu(6, {6, 0});
    signing_in.sign_in_index = 2;
    // Here Add user is on row 6 and the name form on row 7. The form is below the list, so it must
    // not scroll it, although the sign-in form does.
    AccountMenuState adding = menu(6, {7, 0});
    adding.can_add = true;
    adding.adding_user = true;
    const struct {
        const char* what;
        AccountMenuState state;
        int row;
    } rows[] = {
        {"an account", menu(6, {5, 0}), 5},
        {"the first account", menu(6, {0, 0}), 0},
        {"the sign-in under the accounts", signing_in, 6},
        {"Add user", menu(6, {6, 0}), -1},
        {"the name form", adding, -1},
        {"Settings", menu(6, {8, 0}), -1},
        {"no accounts", menu(0, {0, 0}), -1},
    };
    for (const auto& c : rows) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(account_list_row(c.state), c.row);
    }
}

} // namespace nortavine::desktop::account_menu_test

namespace nortavine::desktop::account_menu_test {

// A key typed on a keyboard (or its Backspace) with the cursor on one of the two fields is that
// field's text; anywhere else it goes on to the window, as before.
TEST(AccountMenuKeys, TypedKeysGoIntoTheFieldUnderTheCursor) {
    AccountMenuState signing_in = menu(2, {2, 0});
    signing_in.sign_in_index = 0;
    AccountMenuState adding = menu(2, {3, 0});
    adding.can_add = true;
    adding.adding_user = true;
    // Takes the state by value, so signing_in and adding stay on their fields for the other cases.
    // Column 1 is the button in both forms.
    const auto on_button = [](AccountMenuState state) {
        state.cursor.column = 1;
        return state;
    };
    const struct {
        const char* what;
        AccountMenuState state;
        Key key;
        bool accepted;
        Effect effect;
    } cases[] = {
        {"a letter on the password field", signing_in, Key::Type, true, Effect::TypePassword},
        {"Backspace there", signing_in, Key::Erase, true, Effect::TypePassword},
        {"a letter on the name field", adding, Key::Type, true, Effect::TypeName},
        {"Backspace there", adding, Key::Erase, true, Effect::TypeName},
        {"a letter on the Sign in button", on_button(signing_in), Key::Type, false, Effect::None},
        {"a letter on the Add button", on_button(adding), Key::Type, false, Effect::None},
        {"a letter on an account's row", menu(2, {0, 0}), Key::Type, false, Effect::None},
        {"a letter on Add user", menu(2, {2, 0}), Key::Type, false, Effect::None},
        {"Backspace on Settings", menu(2, {4, 0}), Key::Erase, false, Effect::None},
    };
    for (const auto& c : cases) {
        const AccountMenuStep step = account_menu_key(c.state, c.key, false);
        EXPECT_EQ(step.accepted, c.accepted) << c.what;
        EXPECT_EQ(step.effect, c.effect) << c.what;
        // The step only names the field to change through its effect; the typed text is not part
        // of this state, so even an accepted key returns the state as it came.
        EXPECT_EQ(step.state, c.state) << c.what << ": the cursor and the forms stay";
    }
}

} // namespace nortavine::desktop::account_menu_test
