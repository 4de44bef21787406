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
#include <string>
#include <vector>

namespace nortavine::stremio_sync {

inline constexpr std::string_view kSignInFirstText = "Sign in to Nortavine before linking a Stremio account.";
inline constexpr std::string_view kEnterCredentialsText = "Enter your Stremio email and password.";
inline constexpr std::string_view kLinkFirstText = "Link a Stremio account first.";

// An account synced less than this long ago is not synced again on sign-in.
inline constexpr std::int64_t kAutomaticSyncInterval = 3600;

// Read-only after registration; shared by the service, the identity hook and every running
// operation.
struct SyncState {
    LinkStore links;
    std::shared_ptr<CapabilityReader> capabilities;
    std::string api_base;                   // "<address>/api/"
    std::function<std::int64_t()> unix_now; // whole Unix seconds
    std::function<void()> automatic_sync_ended; // may be empty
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
Task<ServiceResult<SyncReport>> sync_now(State state, IdentityState identity);

// Syncs a linked account whose last sync is an hour old or more (or that never synced); a
// failure is logged as "[stremio-sync] automatic sync failed: " + the message.
Task<void> automatic_sync_task(State state, IdentityState identity);

} // namespace nortavine::stremio_sync
