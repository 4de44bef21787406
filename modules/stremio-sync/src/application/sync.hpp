// The operations of AddonSync@1: link, status and unlink of the outside account, the one-way
// mirroring of its add-ons into the account's catalogue and source add-on lists, and the
// automatic sync started when an account is signed in.
#pragma once

#include "adapters/account_api.hpp"
#include "adapters/link_store.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/host/registry.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace nortavine::stremio_sync {

inline constexpr std::string_view kSignInFirstText = "Sign in to Nortavine before linking a Stremio account.";
inline constexpr std::string_view kEnterCredentialsText = "Enter your Stremio email and password.";
inline constexpr std::string_view kLinkFirstText = "Link a Stremio account first.";

inline constexpr std::string_view kSyncRunningText =
    "A Stremio sync for this account is already running. Try again when it has finished.";

// An account synced less than this long ago is not synced again on sign-in.
inline constexpr std::int64_t kAutomaticSyncInterval = 3600;

// The accounts whose sync is running: at most one sync of an account runs at a time, so one
// sync's record of installed add-ons never overwrites another's.
class BusyAccounts {
public:
    // False when the account is already being synced.
    bool claim(AccountId account);
    void release(AccountId account);

private:
    std::mutex mutex_;
    std::set<AccountId> busy_;
};

// Read-only after registration (the busy set guards itself); shared by the service, the identity hook and every running
// operation.
struct SyncState {
    LinkStore links;
    std::shared_ptr<CapabilityReader> capabilities;
    std::string api_base;                   // "<address>/api/"
    std::function<std::int64_t()> unix_now; // whole Unix seconds
    std::function<void()> automatic_sync_ended; // may be empty
    std::shared_ptr<BusyAccounts> busy = std::make_shared<BusyAccounts>();
};

using State = std::shared_ptr<const SyncState>;

enum class Target : std::uint8_t { Catalog, Source };

// Which lists an add-on belongs in, catalogue first; both when its manifest is missing or
// unreadable, none when it serves neither movies nor series by IMDb id.
std::vector<Target> addon_targets(const Descriptor& descriptor);

Task<ServiceOutcome<LinkStatus>> link_status(State state, IdentityState identity);
Task<ServiceResult<LinkStatus>> link_account(State state, IdentityState identity, std::string email,
                                             std::string password);
Task<ServiceResult<void>> unlink_account(State state, IdentityState identity);
// While a sync of the account runs, another manual one is refused at once with
// kSyncRunningText (a request error); it does not wait.
Task<ServiceResult<SyncReport>> sync_now(State state, IdentityState identity);

// Syncs a linked account whose last sync is an hour old or more (or that never synced), and does
// nothing while a sync of the account runs; a failure is logged as "[stremio-sync] automatic sync failed: " + the message.
Task<void> automatic_sync_task(State state, IdentityState identity);

} // namespace nortavine::stremio_sync
