// Profiles@1: the household profiles of one account, and ProfileImport@1, which brings
// profiles kept on the account website back into the local account.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>
#include <vector>

namespace nortavine {

struct ProfileSummary {
    ProfileId id;
    std::string name;
    std::string avatar; // one emoji chosen from the name
    bool has_pin = false;
    bool kids = false;
    friend bool operator==(const ProfileSummary&, const ProfileSummary&) = default;
};

class ProfilesService {
public:
    virtual ~ProfilesService() = default;
    virtual Task<ServiceOutcome<std::vector<ProfileSummary>>> list_profiles(AccountId account) = 0;
    virtual Task<ServiceResult<ProfileSummary>> create_profile(AccountId account, std::string name, bool kids) = 0;
    // True only for an active profile marked as kids. A profile whose flag cannot be read
    // is an error, never "not kids".
    virtual Task<ServiceResult<bool>> profile_is_kids(IdentityState identity) = 0;
    // Enters a profile (or the account's default scope when target is absent).
    virtual Task<ServiceResult<void>> enter_profile(AccountId account, std::optional<ProfileId> target,
                                                    std::optional<std::string> pin) = 0;
    // Sets or, with no PIN, removes the PIN of the active profile.
    virtual Task<ServiceResult<void>> set_profile_pin(AccountId account, ProfileId profile,
                                                      std::optional<std::string> pin) = 0;
};

// A profile restored from the account website.
struct RestoredProfile {
    ProfileId id;                   // the local id the caller keeps; an existing profile is updated
    std::string name;
    std::optional<std::string> pin; // the PIN itself, not a hash
    bool kids = false;
    friend bool operator==(const RestoredProfile&, const RestoredProfile&) = default;
};

class ProfileImportService {
public:
    virtual ~ProfileImportService() = default;
    // Creates or updates the profile in one transaction; a name taken by another profile gets
    // a " (website n)" suffix.
    virtual Task<ServiceResult<ProfileSummary>> import_profile(AccountId account, RestoredProfile profile) = 0;
};

inline Capability<ProfileImportService> capability_profile_import() {
    return Capability<ProfileImportService>{CapabilityKey{"ProfileImport", 1}};
}

} // namespace nortavine
