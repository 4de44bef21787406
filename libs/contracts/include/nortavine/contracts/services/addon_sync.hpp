// AddonSync@1: links a local account to an outside add-on account and mirrors that account's
// add-ons, one way, into the account's catalogue add-ons (CatalogAddons@1) and source add-ons
// (SourceAddons@1). The settings screen calls it from its add-on sync section; every operation
// but display_name takes the caller's identity first and uses only its account (the profile
// plays no part).
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace nortavine {

// What the add-on sync section shows about the account's link.
struct LinkStatus {
    std::optional<std::string> email;          // the linked account's email; none when not linked
    std::optional<std::int64_t> last_sync_unix; // when the last sync completed; none before the first
    std::uint64_t synced_count = 0;             // distinct add-on addresses the sync installed itself
    friend bool operator==(const LinkStatus&, const LinkStatus&) = default;
};

// What one sync did. Skipped counts add-ons left alone because the user installed them by
// hand, addresses that are no add-on address, and adds the list refused; `already_installed` is
// the part of them the list held already (installed by hand, or by the sync of a link since
// undone), so a sync that skipped only those found the account's add-ons up to date.
struct SyncReport {
    std::uint32_t catalog_added = 0;
    std::uint32_t source_added = 0;
    std::uint32_t removed = 0;
    std::uint32_t skipped = 0;
    std::uint32_t already_installed = 0;
    friend bool operator==(const SyncReport&, const SyncReport&) = default;
};

class AddonSyncService {
public:
    virtual ~AddonSyncService() = default;
    // The outside service's name as the settings show it ("Stremio"); immediate.
    virtual std::string display_name() const = 0;
    // The account's link; signed out when nobody is signed in (nothing is touched then).
    // Never contacts the outside service.
    virtual Task<ServiceOutcome<LinkStatus>> link_status(IdentityState identity) = 0;
    // Signs in with the email and password (the password is sent once and never kept), keeps
    // the session in the credential store and answers the new link status. Mirrors nothing.
    virtual Task<ServiceResult<LinkStatus>> link_account(IdentityState identity, std::string email,
                                                         std::string password) = 0;
    // Signs the session out (its outcome is not waited on for success), forgets the session
    // and the record of synced add-ons. The add-ons the sync installed stay installed.
    virtual Task<ServiceResult<void>> unlink_account(IdentityState identity) = 0;
    // Mirrors the linked account's add-ons now: installs the missing ones, removes those the
    // sync itself installed that the account no longer has, and never touches add-ons the
    // user installed by hand.
    virtual Task<ServiceResult<SyncReport>> sync_now(IdentityState identity) = 0;
};

} // namespace nortavine
