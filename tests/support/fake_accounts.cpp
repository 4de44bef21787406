/*
 * Builds a fixed two-account household and puts it in a host as the accounts capability. The ids
 * come from the small functions at the top, so the identities a test acts as match the accounts
 * that list_accounts() reports. The one state that changes is the `unlocked` flag, which the test
 * sets through its own pointer.
 */
#include "fake_accounts.hpp"

#include "function_module.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/host/host.hpp"

namespace nortavine::testing_support {

AccountId master_account() { return AccountId{0x1111, 0x2222}; }
AccountId user_account() { return AccountId{0x3333, 0x4444}; }
IdentityState master() { return IdentityState::account(master_account()); }
IdentityState user() { return IdentityState::account(user_account()); }
// Carries the same account id as master(), but as a profile identity, so a test can tell whether a
// module distinguishes the two.
IdentityState master_profile() { return IdentityState::profile(master_account(), ProfileId{0x5, 0x6}); }

Task<ServiceOutcome<std::vector<AccountSummary>>> FakeAccounts::list_accounts() {
    co_return std::vector<AccountSummary>{
        AccountSummary{master_account(), "Parent", "a", true, true},
        AccountSummary{user_account(), "Child", "b", false, false},
    };
}
Task<ServiceResult<AccountSummary>> FakeAccounts::create_account(std::string, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::delete_account(AccountId) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::sign_in_account(AccountId, std::optional<std::string>) {
    co_return std::unexpected(make_request_error("not here"));
}
Task<ServiceResult<void>> FakeAccounts::unlock_settings(std::string) {
    // Refuses whatever is passed and leaves `unlocked` alone; only a direct write to the flag
    // changes what settings_unlocked() answers.
    co_return std::unexpected(make_request_error("not here"));
}
Task<bool> FakeAccounts::settings_unlocked() { co_return unlocked.load(); }
Task<ServiceResult<AccountSummary>> FakeAccounts::edit_account(AccountId, std::string, std::string) {
    co_return std::unexpected(make_request_error("not here"));
}

std::unique_ptr<Module> accounts_module(std::shared_ptr<FakeAccounts> accounts) {
    return std::make_unique<FunctionModule>([accounts = std::move(accounts)](ModuleContext& context) {
        // The cast to the interface matches the service type of the capability. The result of
        // provide() goes back to the host, so a failed registration is not lost.
        return context.provide(capability_accounts(), std::shared_ptr<AccountsService>(accounts));
    });
}

} // namespace nortavine::testing_support
