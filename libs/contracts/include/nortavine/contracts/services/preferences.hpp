// Preferences@1: short texts under a key, kept per account and per profile (the anonymous
// scope when nobody is signed in). The store gives values no meaning and applies no defaults.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstddef>
#include <optional>
#include <string>

namespace nortavine {

// Longest value set_preference accepts, in UTF-8 bytes.
inline constexpr std::size_t max_preference_value_bytes = 4096;

class PreferencesService {
public:
    virtual ~PreferencesService() = default;
    // The value of the identity's profile, else of the account's default scope, else none.
    // Ready (with the optional text) or Failed.
    virtual Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState identity,
                                                                            std::string key) = 0;
    // Stores the value for the identity's scope (its active profile, or the default scope).
    virtual Task<ServiceResult<void>> set_preference(IdentityState identity, std::string key, std::string value) = 0;
};

} // namespace nortavine
