/*
 * Turns one snapshot of the account state into what the account page shows. The title and
 * description are each picked by a chain of early returns, so the order of the tests decides which
 * text wins. The pieces are then derived from the same snapshot, with the title shown only while
 * its text is not empty, and the move down from "Sign out" is judged from the finished pieces. The
 * size and sign-in functions stand apart and work on plain numbers.
 */
#include "screens/settings/core/account_page.hpp"

#include <algorithm>

namespace nortavine::desktop {

std::string account_title(const AccountPageInput& input) {
    if (!input.accounts_available) return std::string(kAccountGuestTitle);
    if (input.signed_in) {
        if (input.account_name.empty()) return {};
        std::string title = input.account_name;
        if (input.is_master) title += kAccountMasterSuffix;
        return title;
    }
    if (!input.master_exists) return std::string(kAccountSetUpTitle);
    return std::string(kAccountGuestTitle);
}

std::string_view account_description(const AccountPageInput& input) {
    if (!input.accounts_available) return kAccountModuleMissing;
    // Tested before the sign-in, unlike in the title: somebody signed in while no master exists
    // reads their own name above the request to create the master.
    if (!input.master_exists) return kAccountCreateMasterFirst;
    if (input.signed_in) return kAccountPrivate;
    return kAccountChoose;
}

AccountPagePieces account_page_pieces(const AccountPageInput& input) {
    const bool available = input.accounts_available;
    // An index left over from a longer list counts as no choice: with 2 accounts, 0 and 1 are
    // chosen, -1 and 2 are not. Without this test, the password flag of a vanished row could open
    // the sign-in.
    const bool chosen = input.chosen_index >= 0 && input.chosen_index < input.account_count;
    AccountPagePieces pieces;
    pieces.title = !account_title(input).empty();
    pieces.description = !account_description(input).empty();
    pieces.sign_out = available && input.signed_in;
    pieces.chooser = available && !input.signed_in && input.account_count > 0;
    pieces.sign_in = available && !input.signed_in && chosen && input.chosen_has_password;
    pieces.master_form = available && !input.master_exists;
    // A guest who chose the master signs in with its password, which unlocks the settings too:
    // one "Master password" field on the card, never a second one under "Settings are locked".
    pieces.lock_form = available && input.master_exists && !input.lock_open && !pieces.sign_in;
    pieces.accounts_on_device = available && input.master_exists && input.lock_open;
    return pieces;
}

bool account_sign_out_down_to_device_list(const AccountPagePieces& pieces) {
    return pieces.sign_out && pieces.accounts_on_device && !pieces.chooser && !pieces.sign_in && !pieces.master_form &&
           !pieces.lock_form;
}

double account_header_height(double text_height, bool sign_out) {
    // With the button shown, a text 30 high gives max(30, 42) + 28 = 70; without it, 30 + 28 = 58
    // is raised to 64.
    const double content = std::max(std::max(text_height, 0.0), sign_out ? 42.0 : 0.0);
    return std::max(64.0, content + 28.0);
}

double account_form_height(double header_height, double row_height) {
    return 16.0 + std::max(header_height, 0.0) + 12.0 + std::max(row_height, 42.0) + 16.0;
}

SignInRequest account_sign_in_request(int chosen_index, int account_count) {
    // The same bounds as in the pieces, tested again here because this function sees only the two
    // numbers; an empty list refuses every index.
    if (chosen_index < 0 || chosen_index >= account_count) return {};
    return {true, chosen_index};
}

} // namespace nortavine::desktop
