// The account page of the settings, without Qt: its title and description, which of its pieces
// exist in which account state, the sizes of its header row and forms, and what each form's
// submit hands on.
//
// The page is a card (the header row with the title, the description and "Sign out", then the
// chooser, the password sign-in, the master account form and the settings lock, each only in its
// state) and, below the card, the accounts on this device. Nothing here checks a name or a
// password: the application's tasks and the accounts service do.
#pragma once

#include <string>
#include <string_view>

namespace nortavine::desktop {

inline constexpr std::string_view kAccountGuestTitle = "Guest";
inline constexpr std::string_view kAccountSetUpTitle = "Set up Nortavine";
inline constexpr std::string_view kAccountMasterSuffix = " (master account)";
inline constexpr std::string_view kAccountModuleMissing =
    "The Accounts module isn't installed. Private data is unavailable.";
inline constexpr std::string_view kAccountCreateMasterFirst =
    "Create the master account first. It is the only account with a password, and the only one that can add "
    "or delete accounts and change settings.";
inline constexpr std::string_view kAccountPrivate = "Your library, history and settings are private to this account.";
inline constexpr std::string_view kAccountChoose = "Choose an account to keep a library and watch history.";

// What the page reads of the settings state and the frame.
struct AccountPageInput {
    bool accounts_available = false;
    bool signed_in = false;
    bool master_exists = false;
    bool is_master = false;     // the signed-in account is the master
    bool lock_open = false;     // the settings are unlocked
    std::string account_name;   // the signed-in account's name; "" when it is not listed
    int account_count = 0;      // rows of the accounts list
    int chosen_index = -1;      // the frame's chosen account; out of range = none
    bool chosen_has_password = false; // the chosen row's password flag (when the row exists)
};

// The signed-in name with " (master account)" for the master; "Set up Nortavine" before a master
// exists; else "Guest". "" only for a signed-in account whose name is not listed.
std::string account_title(const AccountPageInput& input);
// The first rule that applies: module missing, no master yet, signed in, else choose.
std::string_view account_description(const AccountPageInput& input);

// The pieces of the page that exist; each is created when it turns true and dropped, with what
// was typed into it, when it turns false.
struct AccountPagePieces {
    bool title = false;
    bool description = false;
    bool sign_out = false;
    bool chooser = false;
    bool sign_in = false;          // the master password sign-in for the chosen account
    bool master_form = false;      // creating the master account
    bool lock_form = false;        // unlocking the settings (not beside the sign-in, which unlocks too)
    bool accounts_on_device = false;
    friend bool operator==(const AccountPagePieces&, const AccountPagePieces&) = default;
};
AccountPagePieces account_page_pieces(const AccountPageInput& input);

// ---- keys

// Down from "Sign out" when no form of the card stands under it: into the accounts on this device
// at their name field, never onto the "Delete" that stands under "Sign out" (true then; otherwise
// the key goes on as any other).
bool account_sign_out_down_to_device_list(const AccountPagePieces& pieces);

// ---- sizes

// The header row: max(64, the taller of the text column and the 42-high "Sign out" when shown,
// plus 14 above and below).
double account_header_height(double text_height, bool sign_out);
// A form of the card (sign-in, master account, lock): 16 + its header + 12 + its row + 16. The row
// is 42 high while its fields and buttons fit on one line; on a narrow page they wrap, and the row
// is as high as its lines.
double account_form_height(double header_height, double row_height);

// ---- what a submit hands on

// The password sign-in: the chosen row with the password as typed. Nothing is sent while no row
// is chosen (a negative or out-of-range index signs nobody in); the field is emptied either way.
struct SignInRequest {
    bool send = false;
    int row = -1;
    friend bool operator==(const SignInRequest&, const SignInRequest&) = default;
};
SignInRequest account_sign_in_request(int chosen_index, int account_count);

} // namespace nortavine::desktop
