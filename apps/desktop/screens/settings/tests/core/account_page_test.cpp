// The account page's rules: the title and description of each account state, which pieces exist
// in which state, the header and form heights, and what the password sign-in hands on.
#include "screens/settings/core/account_page.hpp"

#include <gtest/gtest.h>

#include <string>

namespace nortavine::desktop::account_page_test {
namespace {

struct State {
    bool available;
    bool master;
    bool signed_in;
    bool unlocked;
};

AccountPageInput input_of(State s, int accounts = 2, int chosen = -1, bool chosen_has_password = false) {
    AccountPageInput input;
    input.accounts_available = s.available;
    input.master_exists = s.master;
    input.signed_in = s.signed_in;
    input.lock_open = s.unlocked;
    input.account_count = accounts;
    input.chosen_index = chosen;
    input.chosen_has_password = chosen_has_password;
    input.account_name = s.signed_in ? "Ada" : "";
    return input;
}

// title, description, sign_out, chooser, sign_in, master_form, lock_form, accounts_on_device
constexpr AccountPagePieces pieces(bool sign_out, bool chooser, bool sign_in, bool master_form, bool lock_form,
                                   bool on_device) {
    return {true, true, sign_out, chooser, sign_in, master_form, lock_form, on_device};
}

} // namespace

TEST(AccountPageState, PiecesOfEachAccountState) {
    struct Case {
        const char* what;
        AccountPageInput input;
        AccountPagePieces expected;
    };
    const Case cases[] = {
        // Without the module only the two lines, whatever the rest of the state says.
        {"no module", input_of({false, true, true, true}, 3, 0, true), pieces(false, false, false, false, false, false)},
        {"no module, nothing listed", input_of({false, false, false, false}, 0), pieces(false, false, false, false, false, false)},
        // No master yet: the set-up form; the chooser only when user accounts are listed.
        {"fresh device", input_of({true, false, false, false}, 0), pieces(false, false, false, true, false, false)},
        {"users without a master", input_of({true, false, false, false}, 2), pieces(false, true, false, true, false, false)},
        // Locked, nobody signed in: chooser and lock; once a row with a password is chosen, its
        // sign-in instead of the lock (signing in as the master unlocks the settings as well).
        {"locked", input_of({true, true, false, false}), pieces(false, true, false, false, true, false)},
        {"locked, master chosen", input_of({true, true, false, false}, 2, 0, true), pieces(false, true, true, false, false, false)},
        {"locked, user chosen", input_of({true, true, false, false}, 2, 1, false), pieces(false, true, false, false, true, false)},
        {"chosen past the end", input_of({true, true, false, false}, 2, 2, true), pieces(false, true, false, false, true, false)},
        {"chosen negative", input_of({true, true, false, false}, 2, -3, true), pieces(false, true, false, false, true, false)},
        {"unlocked, nobody signed in", input_of({true, true, false, true}, 2, 0, true), pieces(false, true, true, false, false, true)},
        // Signed in: "Sign out" replaces the chooser and the sign-in in the same state.
        {"user signed in, locked", input_of({true, true, true, false}, 2, 0, true), pieces(true, false, false, false, true, false)},
        {"master signed in, unlocked", input_of({true, true, true, true}, 2, 0, true), pieces(true, false, false, false, false, true)},
    };
    for (const Case& c : cases) EXPECT_EQ(account_page_pieces(c.input), c.expected) << c.what;
}

TEST(AccountPageState, LockAndAccountsOnDeviceNeverTogetherNorBeforeAMasterNorBesideTheSignIn) {
    for (int bits = 0; bits < 16; ++bits) {
        const State s{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
        const AccountPagePieces p = account_page_pieces(input_of(s, 2, 0, true));
        EXPECT_FALSE(p.lock_form && p.accounts_on_device) << bits;
        if (!s.master) {
            EXPECT_FALSE(p.lock_form || p.accounts_on_device) << bits;
        }
        EXPECT_FALSE(p.master_form && (p.lock_form || p.accounts_on_device)) << bits;
        EXPECT_FALSE(p.sign_out && (p.chooser || p.sign_in)) << bits;
        // Never two "Master password" fields on the card.
        EXPECT_FALSE(p.sign_in && p.lock_form) << bits;
    }
}

// Down from "Sign out" with only the accounts on this device below: their name field, not the
// "Delete" under "Sign out"; with a form of the card below it, the key goes on to the form.
TEST(AccountPageKeys, DownFromSignOutEntersTheDeviceListAtItsNameField) {
    EXPECT_TRUE(account_sign_out_down_to_device_list(pieces(true, false, false, false, false, true)));
    EXPECT_FALSE(account_sign_out_down_to_device_list(pieces(true, false, false, false, true, false))); // the lock form
    EXPECT_FALSE(account_sign_out_down_to_device_list(pieces(false, true, true, false, false, true)));  // nobody signed in
    EXPECT_FALSE(account_sign_out_down_to_device_list(pieces(true, false, false, false, false, false)));
}

TEST(AccountPageTexts, TitleAndDescriptionPerState) {
    struct Case {
        const char* what;
        AccountPageInput input;
        std::string title;
        std::string description;
    };
    AccountPageInput master = input_of({true, true, true, true});
    master.is_master = true;
    AccountPageInput unlisted = input_of({true, true, true, false});
    unlisted.account_name = "";
    AccountPageInput no_module_signed_in = input_of({false, true, true, true});
    no_module_signed_in.is_master = true;
    const Case cases[] = {
        {"no module", input_of({false, false, false, false}), "Guest", std::string(kAccountModuleMissing)},
        {"no module, signed in", no_module_signed_in, "Guest", std::string(kAccountModuleMissing)},
        {"fresh device", input_of({true, false, false, false}), "Set up Nortavine",
         "Create the master account first. It is the only account with a password, and the only one that can "
         "add or delete accounts and change settings."},
        {"locked guest", input_of({true, true, false, false}), "Guest",
         "Choose an account to keep a library and watch history."},
        {"user", input_of({true, true, true, false}), "Ada",
         "Your library, history and settings are private to this account."},
        {"master", master, "Ada (master account)", std::string(kAccountPrivate)},
        {"signed in but not listed", unlisted, "", std::string(kAccountPrivate)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(account_title(c.input), c.title) << c.what;
        EXPECT_EQ(account_description(c.input), c.description) << c.what;
    }
    // An unlisted name drops the title line only; the description stays.
    const AccountPagePieces p = account_page_pieces(unlisted);
    EXPECT_FALSE(p.title);
    EXPECT_TRUE(p.description);
}

TEST(AccountPageSizes, HeaderAndFormHeights) {
    struct Case {
        double text;
        bool sign_out;
        double header;
    };
    const Case cases[] = {
        {20, false, 64},    // short texts: never lower than 64
        {20, true, 70},     // "Sign out" (42) sets the height
        {50, true, 78},     // a wrapped text column beats the button
        {-5, false, 64},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(account_header_height(c.text, c.sign_out), c.header) << c.text;
    EXPECT_DOUBLE_EQ(account_form_height(19, 42), 105);
    EXPECT_DOUBLE_EQ(account_form_height(0, 0), 86);  // the row is never lower than its 42-high cells
    EXPECT_DOUBLE_EQ(account_form_height(19, 92), 155); // a wrapped row of two lines
}

TEST(AccountPageForms, SignInGoesOnlyToAChosenRow) {
    struct Case {
        int chosen;
        int count;
        SignInRequest expected;
    };
    const Case cases[] = {
        {0, 2, {true, 0}},
        {1, 2, {true, 1}},
        {-1, 2, {}},
        {-7, 2, {}},
        {2, 2, {}},
        {0, 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(account_sign_in_request(c.chosen, c.count), c.expected) << c.chosen;
}

} // namespace nortavine::desktop::account_page_test
