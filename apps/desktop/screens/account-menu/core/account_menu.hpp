// The account and power menu: which parts it shows, where its keyboard cursor may go, what a key
// or an activation does, the row labels, the power questions and where the panel stands.
//
// The menu is one list of rows, top to bottom: one per account, the password sign-in under the
// accounts while it is asked for, "Add user", the name form while it is open, the power row (or
// its confirmation) and "Settings". The cursor is a row and a column within the row; it stops at
// the ends and never wraps. Everything here is pure: the QML menu hands its state in and shows
// the state it gets back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

struct MenuCursor {
    int row = 0;
    int column = 0;
    friend bool operator==(const MenuCursor&, const MenuCursor&) = default;
};

struct AccountMenuState {
    int users = 0;             // account rows shown
    int current = -1;          // row of the signed-in account; -1 = nobody
    bool can_add = false;      // "Add user" opens the name form (else it opens the settings)
    int sign_in_index = -1;    // account whose password the sign-in asks for; -1 = hidden
    bool adding_user = false;  // the name form is open
    std::string pending_power; // power action waiting for its confirmation; "" = none
    MenuCursor cursor;
    friend bool operator==(const AccountMenuState&, const AccountMenuState&) = default;
};

// The row numbers of the parts below the accounts; -1 for a part that is not shown.
struct AccountMenuRows {
    int sign_in = -1;
    int add_user = 0;
    int new_user = -1;
    int power = 1;
    int settings = 2; // the last row
    friend bool operator==(const AccountMenuRows&, const AccountMenuRows&) = default;
};
AccountMenuRows account_menu_rows(const AccountMenuState& state);
// Columns of `row`: 2 for the two forms (field, button), 3 for the power row, 2 for its
// confirmation (Yes, Cancel), 1 for the rest.
int account_menu_columns(const AccountMenuState& state, int row);
// The cursor where a menu opens: the signed-in account's row, else the first.
MenuCursor account_menu_start(int current);

enum class AccountMenuPart : std::uint8_t {
    None,
    UserRow,       // index: the account's row
    SignInField,
    SignInButton,
    AddUser,
    NewUserField,
    NewUserButton,
    PowerButton,   // index: 0 "Restart", 1 "Shut down", 2 "Close"
    ConfirmYes,
    ConfirmCancel,
    Settings,
};
struct AccountMenuTarget {
    AccountMenuPart part = AccountMenuPart::None;
    int index = 0;
    friend bool operator==(const AccountMenuTarget&, const AccountMenuTarget&) = default;
};
// The part under the cursor.
AccountMenuTarget account_menu_target(const AccountMenuState& state);

// `Type` is a character typed on a keyboard, `Erase` its Backspace.
enum class AccountMenuKey : std::uint8_t { Up, Down, Left, Right, Activate, Close, Swallow, Type, Erase, Other };

// What the menu must do after a key or an activation, besides showing the new state.
enum class AccountMenuEffect : std::uint8_t {
    None,
    Close,          // close the menu; nothing else happens
    SwitchUser,     // sign in to row `index` with no password
    EditPassword,   // open the text entry for the password field
    SubmitPassword, // sign in to row `index` with the password typed
    EditName,       // open the text entry for the name field
    SubmitName,     // add a user with the name typed
    OpenSettings,
    ConfirmPower,   // carry out `power_action`
    TypePassword,   // the key typed goes into the password field, which takes the keys for typing
    TypeName,       // ... into the name field
};
struct AccountMenuStep {
    AccountMenuState state;
    bool accepted = true;
    AccountMenuEffect effect = AccountMenuEffect::None;
    int index = -1;
    std::string power_action;
};

// A key reaching the menu. `row_has_password` tells whether the account under the cursor has a
// password (it matters only on an account's row). A key typed with the cursor on one of the two
// fields is that field's text, never a key for the window; elsewhere it goes on.
AccountMenuStep account_menu_key(const AccountMenuState& state, AccountMenuKey key, bool row_has_password);
// An activation of `target` (a click, Return or Space, or the accessible action).
AccountMenuStep account_menu_activate(const AccountMenuState& state, AccountMenuTarget target, bool row_has_password);

// ---- texts
// "✓  " before the signed-in account, "  🔒" after an account with a password.
std::string account_row_label(std::string_view avatar, std::string_view name, bool current, bool has_password);
// The ids of the power row's buttons, left to right.
inline constexpr std::string_view kPowerActionIds[] = {"restart", "shutdown", "close"};
// The confirmation's question for a power action id.
std::string_view power_question(std::string_view action);

// What a power action id asks of the system; none for an id the menu never sends.
enum class PowerRequest : std::uint8_t { Restart, PowerOff, Close };
std::optional<PowerRequest> power_request(std::string_view action);

// ---- geometry
struct PanelPlace {
    double x = 0;
    double y = 0;
    friend bool operator==(const PanelPlace&, const PanelPlace&) = default;
};
inline constexpr double kAccountMenuWidth = 320;
// Under the top bar at the right (48 from the window's right edge, 68 from the top), or at the
// bottom left, 16 from both edges, growing upwards. A panel too tall for its place moves up, so
// that its bottom stays 16 above the window's, but never above 16 from the top.
PanelPlace account_menu_place(bool top_bar_layout, double window_width, double window_height, double panel_height);

// The account list (the account rows with the password sign-in under them) scrolls inside the
// panel so that the whole panel fits the window, 16 from its top and bottom; the rest of the
// panel ("Add user" and its form, "POWER", "Settings") always shows. `accounts` is the list's
// full height, `rest` the panel's height without it. The list never gets less than one account
// row's room, even where that makes the panel taller than the window.
inline constexpr double kAccountListMinimum = 42;
struct AccountListFit {
    double view = 0;  // the list's visible height
    double panel = 0; // the panel's height
    friend bool operator==(const AccountListFit&, const AccountListFit&) = default;
};
AccountListFit account_list_fit(double window_height, double accounts, double rest);
// The row of the cursor when it is in the account list (an account's row or the sign-in's),
// else -1: the list keeps that row in view.
int account_list_row(const AccountMenuState& state);
// The list's scroll (0 = its top) that shows [top, bottom) of its `content` in a view `view`
// high, moving as little as possible from `scroll`; always within the content.
double account_list_scroll(double scroll, double view, double content, double top, double bottom);

} // namespace nortavine::desktop
