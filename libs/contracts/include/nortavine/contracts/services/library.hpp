// Library@1: each profile's saved titles ("Add to Library"), newest save first.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <string_view>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kLibrarySignIn = "Sign in to save titles to your library.";

class LibraryService {
public:
    virtual ~LibraryService() = default;
    // The scope's saved titles, the newest save first; empty when there are none.
    virtual Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState identity) = 0;
    virtual Task<ServiceOutcome<bool>> is_saved(IdentityState identity, MediaId title) = 0;
    // Saves (or saves again, moving it to the front) and publishes LibraryChanged.
    virtual Task<ServiceResult<void>> save(IdentityState identity, MediaRef title) = 0;
    // Removes (also when it was not saved) and publishes LibraryChanged.
    virtual Task<ServiceResult<void>> remove(IdentityState identity, MediaId title) = 0;
};

} // namespace nortavine
