// What the account button and the account menu's rows show of an account. No Qt in here.
#pragma once

#include <string>
#include <string_view>

namespace nortavine::desktop {

// Its picture (an emoji the household chose, or the one given from its name), a space and its
// name; the name alone should an account have no picture.
inline std::string account_label(std::string_view avatar, std::string_view name) {
    std::string label;
    if (!avatar.empty()) {
        label += avatar;
        label += ' ';
    }
    label += name;
    return label;
}

// What the account button shows: the account's picture in place of the generic person icon
// ("" for none: a guest, or an account not found), and beside it the name.
struct AccountButtonLabel {
    std::string picture;
    std::string name;
};

// The button's text while someone is signed in but no account of the list is theirs (the list
// failed, or the accounts service is missing).
inline constexpr std::string_view kUnknownAccountLabel = "Account";

} // namespace nortavine::desktop
