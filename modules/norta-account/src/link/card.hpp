// ConnectionNortaAccount@1: the website account card of the settings page, its form (there is
// none to submit) and its actions.
#pragma once

#include "state.hpp"

#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/identity.hpp"

#include <string>
#include <string_view>

namespace nortavine::norta_account {

inline constexpr std::string_view kCardTitle = "Nortavine website account";
inline constexpr std::string_view kRestoringText = "Restoring website data\u2026";
// The card's line while "Check connection" waits for the website (" <host>…" follows).
inline constexpr std::string_view kCheckingText = "Checking the connection to";
inline constexpr std::string_view kRestoreStartedText = "Restoring saved website data\u2026";
inline constexpr std::string_view kNoAccountText = "Choose a local account before linking the website.";
inline constexpr std::string_view kInactiveAccountText = "Choose the active local account first.";
inline constexpr std::string_view kUseLinkTvText = "Use Link TV to sign in on the website.";

// The card of the caller's account. There is no card for a caller without a signed-in account,
// for an account that is not the active one, or once the module has stopped: the answer is then
// a NotFound error (kNoAccountText or kInactiveAccountText), which the settings page shows as no
// card at all.
Task<ServiceResult<ConnectionCard>> website_account_card(State state, IdentityState identity);
// Always kUseLinkTvText: the website's password is never typed on the TV.
ServiceResult<std::string> website_account_submit();
// `check`, `cancel`, `connect`, `restore` or `disconnect`, one at a time in the whole module.
Task<ServiceResult<std::string>> website_account_action(State state, IdentityState identity, std::string action_id);

} // namespace nortavine::norta_account
