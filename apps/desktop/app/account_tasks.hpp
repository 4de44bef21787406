// Signing in to a local account and adding one: the account menu and the settings both call
// these. Each runs its service call in the background and ends with a notice; a missing accounts
// module is said at once.
#pragma once

#include "nortavine/contracts/services/accounts.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace nortavine::desktop {

class Controller;

inline constexpr const char* kAccountsMissingText = "The Accounts module isn't installed.";

// Signs in to `account` (as it was listed when the user chose it) with `password`; an empty text
// means none. "Signed in as <name>" or the service's refusal, which is a form error of
// `notice_owner` when one is named (it ends as that screen closes).
void sign_in_task(Controller& app, AccountSummary account, std::string password, std::string_view notice_owner = {});

// Adds an account called `name`; the very first becomes the master account and is signed in with
// the same password. "Welcome, <name>! This is the master account." for it, "Added the user
// account <name>." for a later one (then `added` runs), or the service's refusal. A master whose
// automatic sign-in failed shows that failure, and `added` runs too: the account exists. `ended`
// runs last, once, whatever came of it (a missing accounts module too): `refused` is true when the
// service made no account of what it was given (the notice says why: a form error of
// `notice_owner`, which ends as that screen or menu closes).
void create_account_task(Controller& app, std::string name, std::optional<std::string> password,
                         std::function<void()> added = {}, std::function<void(bool refused)> ended = {},
                         std::string_view notice_owner = {});

} // namespace nortavine::desktop
