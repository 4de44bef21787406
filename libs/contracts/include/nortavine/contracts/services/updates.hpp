// Updates@1: whether the update site offers a newer release of the app, and its installation.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"

#include <optional>
#include <string>

namespace nortavine {

// A newer release the update site offers: its version and download address, both exactly as
// the site's feed wrote them.
struct UpdateOffer {
    std::string version;
    std::string url;
    friend bool operator==(const UpdateOffer&, const UpdateOffer&) = default;
};

class UpdatesService {
public:
    virtual ~UpdatesService() = default;
    // Asks the update site. An offer when it has a newer release for this platform, none when it
    // has not (or while an installation runs), an error when the site could not be read.
    virtual Task<ServiceResult<std::optional<UpdateOffer>>> check_for_update(IdentityState identity) = 0;
    // Downloads the offered release (it must be the one the last check found), verifies its size
    // and digest, waits until nothing plays, and hands the package to the desktop's package
    // installer, which asks the household before it installs anything. Call it only when the
    // household asked for the installation. Success once the package installer was started.
    virtual Task<ServiceResult<void>> install_update(IdentityState identity, UpdateOffer offer) = 0;
};

} // namespace nortavine
