// A household for modules that ask Accounts@1 who the master is: a master account ("Parent")
// and a user account ("Child"). Signing in, creating and editing are refused; the settings are
// unlocked while `unlocked` is set. accounts_module() puts it beside the module under test.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/services/accounts.hpp"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {
class Module;
}

namespace nortavine::testing_support {

AccountId master_account();
AccountId user_account();
IdentityState master();
IdentityState user();
// The master account in one of its profiles.
IdentityState master_profile();

class FakeAccounts final : public AccountsService {
public:
    std::atomic<bool> unlocked{false};
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override;
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override;
    Task<ServiceResult<void>> delete_account(AccountId) override;
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override;
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override;
    Task<bool> settings_unlocked() override;
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override;
};

// A module that provides `accounts` as Accounts@1.
std::unique_ptr<Module> accounts_module(std::shared_ptr<FakeAccounts> accounts);

} // namespace nortavine::testing_support
