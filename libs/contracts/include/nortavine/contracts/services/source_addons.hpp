// SourceAddons@1: the stream add-ons an account installed (all its profiles share them).
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/catalog.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace nortavine {

// One installed source add-on: the listing every add-on list shows, with the time it was
// (last) installed.
struct InstalledAddon : AddonListing {
    std::uint64_t added_unix = 0;
    friend bool operator==(const InstalledAddon&, const InstalledAddon&) = default;
};

class SourceAddonsService {
public:
    virtual ~SourceAddonsService() = default;
    // Oldest install first, every one removable. Ready, Empty, or Failed.
    virtual Task<ServiceOutcome<std::vector<InstalledAddon>>> list_source_addons(IdentityState identity) = 0;
    // Installs the add-on at the typed address once its manifest offers streams or subtitles
    // for movies or series; installing it again refreshes it and moves it last.
    virtual Task<ServiceResult<InstalledAddon>> add_source_addon(IdentityState identity, std::string address) = 0;
    // Removes the add-on stored under exactly `url`; an address that is not installed is no error.
    virtual Task<ServiceResult<void>> remove_source_addon(IdentityState identity, std::string url) = 0;
};

} // namespace nortavine
