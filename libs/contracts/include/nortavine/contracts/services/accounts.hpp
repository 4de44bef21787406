// Accounts@1: the household's local accounts on this device (one master account with a
// password, user accounts without one), signing in and out, and the settings lock.
//
// The operations take no IdentityState: the service reads and changes the identity itself
// through Identity@1.
#pragma once

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine {

struct AccountSummary {
    AccountId id;
    std::string name;
    std::string avatar; // the chosen picture, or the one derived from the name; never empty
    bool has_password = false;
    bool master = false;
    friend bool operator==(const AccountSummary&, const AccountSummary&) = default;
};

class AccountsService {
public:
    virtual ~AccountsService() = default;

    // The master first, then the others by name ignoring ASCII case. Items, Empty or Failed.
    virtual Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() = 0;
    // The first account becomes the master and needs a password; later ones are user accounts
    // without one, created only by the master or with the settings unlocked. An empty password
    // counts as none.
    virtual Task<ServiceResult<AccountSummary>> create_account(std::string name,
                                                               std::optional<std::string> password) = 0;
    // Deletes a user account (never the master); needs the master or unlocked settings.
    virtual Task<ServiceResult<void>> delete_account(AccountId id) = 0;
    // Signs the account in (its default scope); the master needs its password and unlocks the
    // settings, a user account signs in with any password or none and locks them.
    virtual Task<ServiceResult<void>> sign_in_account(AccountId id, std::optional<std::string> password) = 0;
    // Immediate: locks the settings, signs out and forgets the remembered sign-in in the background.
    virtual void sign_out_account() = 0;
    // Unlocks the settings with the master password, for whoever is using the application.
    virtual Task<ServiceResult<void>> unlock_settings(std::string password) = 0;
    // True when unlocked, or when there is no master account; false when it cannot be read.
    virtual Task<bool> settings_unlocked() = 0;
    // The 32 account pictures, in their fixed order.
    virtual std::vector<std::string> account_avatars() const = 0;
    // Renames the signed-in account and sets its picture (one of account_avatars()).
    virtual Task<ServiceResult<AccountSummary>> edit_account(AccountId id, std::string name, std::string avatar) = 0;
};

} // namespace nortavine
