/*
 * Works out the menu's next state, row numbers, labels and geometry from the arguments alone,
 * keeping nothing between calls. account_menu_rows() is the base: the column counts, the part
 * under the cursor and the cursor moves all derive from it, so a change to the row order starts
 * there. A key turns into a cursor move, an effect or, for Activate, a call to
 * account_menu_activate() with the part under the cursor. Effects are only named in the returned
 * step; carrying them out is left to the caller.
 */
#include "screens/account-menu/core/account_menu.hpp"

#include "frame/core/account_label.hpp"

#include <algorithm>

namespace nortavine::desktop {

// With 3 accounts and both forms hidden, "Add user" is row 3, power 4 and settings 5. With both
// forms open, the sign-in is 3, "Add user" 4, the name form 5, power 6 and settings 7.
AccountMenuRows account_menu_rows(const AccountMenuState& state) {
    AccountMenuRows rows;
    const int users = std::max(state.users, 0);
    const bool signing_in = state.sign_in_index >= 0;
    rows.sign_in = signing_in ? users : -1;
    rows.add_user = users + (signing_in ? 1 : 0);
    rows.new_user = state.adding_user ? rows.add_user + 1 : -1;
    rows.power = rows.add_user + 1 + (state.adding_user ? 1 : 0);
    rows.settings = rows.power + 1;
    return rows;
}

// Expects a row of 0 or more, since -1 marks a hidden part and is not a row. The result is at
// least 1, so the last column, count - 1, is never negative.
int account_menu_columns(const AccountMenuState& state, int row) {
    const AccountMenuRows rows = account_menu_rows(state);
    if (row == rows.sign_in || row == rows.new_user) return 2;
    // The confirmation takes the place of the three buttons on the same row, so the row numbers
    // stay as they are while it shows.
    if (row == rows.power) return state.pending_power.empty() ? 3 : 2;
    return 1;
}

MenuCursor account_menu_start(int current) { return {std::max(0, current), 0}; }

AccountMenuTarget account_menu_target(const AccountMenuState& state) {
    const AccountMenuRows rows = account_menu_rows(state);
    const MenuCursor at = state.cursor;
    // A column the row doesn't have gives None, which account_menu_activate() answers with no
    // change.
    if (at.column < 0 || at.column >= account_menu_columns(state, at.row)) return {};
    if (at.row >= 0 && at.row < state.users) return {AccountMenuPart::UserRow, at.row};
    if (at.row == rows.sign_in) return {at.column == 0 ? AccountMenuPart::SignInField : AccountMenuPart::SignInButton, 0};
    if (at.row == rows.add_user) return {AccountMenuPart::AddUser, 0};
    if (at.row == rows.new_user) return {at.column == 0 ? AccountMenuPart::NewUserField : AccountMenuPart::NewUserButton, 0};
    if (at.row == rows.power) {
        // The column serves directly as the index into kPowerActionIds.
        if (state.pending_power.empty()) return {AccountMenuPart::PowerButton, at.column};
        return {at.column == 0 ? AccountMenuPart::ConfirmYes : AccountMenuPart::ConfirmCancel, 0};
    }
    if (at.row == rows.settings) return {AccountMenuPart::Settings, 0};
    return {};
}

namespace {

// The cursor moved to `row`, its column kept where the row has it.
MenuCursor moved_to(const AccountMenuState& state, int row) {
    const int last = account_menu_rows(state).settings;
    MenuCursor cursor;
    // The row is settled first because the column's limit depends on it. Going up from the third
    // power button (column 2) to "Add user" gives column 0, and coming back down stays at 0: the
    // earlier column is not remembered.
    cursor.row = std::max(0, std::min(row, last));
    cursor.column = std::max(0, std::min(state.cursor.column, account_menu_columns(state, cursor.row) - 1));
    return cursor;
}

// The starting point of each step: state unchanged, accepted, no effect. A case that merely breaks
// therefore consumes the key and does nothing.
AccountMenuStep stay(const AccountMenuState& state) {
    AccountMenuStep step;
    step.state = state;
    return step;
}

} // namespace

AccountMenuStep account_menu_key(const AccountMenuState& state, AccountMenuKey key, bool row_has_password) {
    AccountMenuStep step = stay(state);
    switch (key) {
    case AccountMenuKey::Up: step.state.cursor = moved_to(state, state.cursor.row - 1); break;
    case AccountMenuKey::Down: step.state.cursor = moved_to(state, state.cursor.row + 1); break;
    case AccountMenuKey::Left: step.state.cursor.column = std::max(0, state.cursor.column - 1); break;
    case AccountMenuKey::Right:
        // On the third power button, column 2, this is min(3, 2) = 2, so the cursor stays at the
        // end.
        step.state.cursor.column =
            std::max(0, std::min(state.cursor.column + 1, account_menu_columns(state, state.cursor.row) - 1));
        break;
    // Goes through the same function as a click, so keyboard and pointer get the same result for a
    // part.
    case AccountMenuKey::Activate: return account_menu_activate(state, account_menu_target(state), row_has_password);
    case AccountMenuKey::Close: step.effect = AccountMenuEffect::Close; break;
    // Accepted without any change, whereas Other is refused so that the key can go on to the
    // window.
    case AccountMenuKey::Swallow: break;
    case AccountMenuKey::Type:
    case AccountMenuKey::Erase:
        switch (account_menu_target(state).part) {
        case AccountMenuPart::SignInField: step.effect = AccountMenuEffect::TypePassword; break;
        case AccountMenuPart::NewUserField: step.effect = AccountMenuEffect::TypeName; break;
        default: step.accepted = false; break;
        }
        break;
    case AccountMenuKey::Other: step.accepted = false; break;
    }
    return step;
}

// The target comes from the caller and need not match the state, so cases that use an index or a
// form's state check it again before acting.
AccountMenuStep account_menu_activate(const AccountMenuState& state, AccountMenuTarget target, bool row_has_password) {
    AccountMenuStep step = stay(state);
    AccountMenuState& next = step.state;
    switch (target.part) {
    case AccountMenuPart::None: break;
    case AccountMenuPart::UserRow:
        if (target.index < 0 || target.index >= state.users) break;
        // Tested before the password, so choosing the account already signed in just closes the
        // menu and never asks for one.
        if (target.index == state.current) {
            step.effect = AccountMenuEffect::Close;
        } else if (row_has_password) {
            // The sign-in shows under the accounts and takes the cursor.
            next.sign_in_index = target.index;
            // The sign-in row comes right after the accounts: with 3 of them it is row 3. If the
            // sign-in was already open for another account, only the account it asks for changes.
            next.cursor = {state.users, 0};
        } else {
            step.effect = AccountMenuEffect::SwitchUser;
            step.index = target.index;
        }
        break;
    case AccountMenuPart::SignInField: step.effect = AccountMenuEffect::EditPassword; break;
    case AccountMenuPart::SignInButton:
        if (state.sign_in_index < 0) break;
        step.effect = AccountMenuEffect::SubmitPassword;
        step.index = state.sign_in_index;
        break;
    case AccountMenuPart::AddUser:
        if (!state.can_add) {
            step.effect = AccountMenuEffect::OpenSettings;
            break;
        }
        next.adding_user = !state.adding_user;
        // The row is taken from `next`, where the form is open; computed from `state` it would be
        // -1. With 2 accounts and no sign-in the cursor goes to row 3.
        if (next.adding_user) next.cursor = {account_menu_rows(next).new_user, 0};
        else next.cursor = moved_to(next, next.cursor.row);
        break;
    case AccountMenuPart::NewUserField: step.effect = AccountMenuEffect::EditName; break;
    case AccountMenuPart::NewUserButton:
        if (!state.adding_user) break;
        // The form stays with its name until the application says what it made of it: a refused
        // name is mended there.
        step.effect = AccountMenuEffect::SubmitName;
        break;
    case AccountMenuPart::PowerButton:
        // While a confirmation is pending another power choice is ignored, so the question on show
        // and the action it stands for cannot drift apart.
        if (!state.pending_power.empty() || target.index < 0 || target.index >= 3) break;
        next.pending_power = std::string(kPowerActionIds[target.index]);
        // The confirmation opens with the cursor on Cancel.
        next.cursor.column = 1;
        break;
    case AccountMenuPart::ConfirmYes:
        if (state.pending_power.empty()) break;
        // pending_power stays set in the returned state; the caller acts on the copy in
        // power_action.
        step.effect = AccountMenuEffect::ConfirmPower;
        step.power_action = state.pending_power;
        break;
    case AccountMenuPart::ConfirmCancel:
        next.pending_power.clear();
        // Column 0 is "Restart" once the buttons are back, whichever action was pending.
        next.cursor.column = 0;
        break;
    case AccountMenuPart::Settings: step.effect = AccountMenuEffect::OpenSettings; break;
    }
    return step;
}

std::string account_row_label(std::string_view avatar, std::string_view name, bool current, bool has_password) {
    std::string label;
    if (current) label += "\u2713  ";
    label += account_label(avatar, name);
    if (has_password) label += "  \U0001F512";
    return label;
}

// Any id other than the first two gets the closing question, while power_request() returns nothing
// for an id it doesn't know.
std::string_view power_question(std::string_view action) {
    if (action == "restart") return "Restart the computer?";
    if (action == "shutdown") return "Shut down the computer?";
    return "Close Nortavine?";
}

// These texts must stay equal to kPowerActionIds, which supplies the ids the menu puts in
// pending_power.
std::optional<PowerRequest> power_request(std::string_view action) {
    if (action == "restart") return PowerRequest::Restart;
    if (action == "shutdown") return PowerRequest::PowerOff;
    if (action == "close") return PowerRequest::Close;
    return std::nullopt;
}

PanelPlace account_menu_place(bool top_bar_layout, double window_width, double window_height, double panel_height) {
    // A panel taller than the room below the top bar moves up over it, never above 16 from the top.
    const double lowest = std::max(16.0, window_height - panel_height - 16);
    if (top_bar_layout) return {window_width - kAccountMenuWidth - 48, std::min(68.0, lowest)};
    return {16, lowest};
}

AccountListFit account_list_fit(double window_height, double accounts, double rest) {
    const double accounts_height = std::max(0.0, accounts);
    // With a window of 600, a rest of 300 and accounts of 420, the room is 268 and the panel 568,
    // leaving 16 above and below. With a window of 320 the difference is -12, so the minimum of 42
    // applies and the panel is 342. A list shorter than 42 lowers the minimum to its own height.
    const double room = std::max(window_height - 32 - rest, std::min(accounts_height, kAccountListMinimum));
    const double view = std::min(accounts_height, room);
    return {view, view + rest};
}

int account_list_row(const AccountMenuState& state) {
    const int row = state.cursor.row;
    if (row >= 0 && row < state.users) return row;
    const AccountMenuRows rows = account_menu_rows(state);
    // With 3 accounts, row 3 is in the list only while the sign-in shows; otherwise that number
    // belongs to "Add user" and the answer is -1.
    return rows.sign_in >= 0 && row == rows.sign_in ? row : -1;
}

double account_list_scroll(double scroll, double view, double content, double top, double bottom) {
    // Content shorter than the view gives 0, so it never scrolls; this also keeps the upper bound
    // from falling below the lower one, which std::clamp requires.
    const double furthest = std::max(0.0, content - view);
    double at = std::clamp(scroll, 0.0, furthest);
    // A row taller than the view shows its top.
    if (bottom > at + view) at = bottom - view;
    // Comes after the bottom test so that the top wins when both apply. With a view of 100 and
    // content of 300, a row at [120, 160) moves scroll 0 to 60, and a row at [84, 126) moves
    // scroll 150 to 84.
    if (top < at) at = top;
    return std::clamp(at, 0.0, furthest);
}

} // namespace nortavine::desktop
