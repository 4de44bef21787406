// The account's catalogue add-ons as the settings screen manages them: list, add, remove.
#pragma once

#include "application/catalogs_state.hpp"
#include "nortavine/contracts/services/catalog.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace nortavine::catalogs {

inline constexpr std::string_view kNotAnAddressText = "That doesn't look like an add-on address.";
inline constexpr std::string_view kNoCatalogsText =
    "This add-on has no movie or series catalogs. Stream add-ons go under Sources.";
inline constexpr std::string_view kBuiltinNotRemovableText = "The built-in catalog can't be removed.";

// Whether a manifest offers something to browse or to describe: a movie or series catalogue,
// or meta for IMDb ids of movies or series.
bool serves_catalogs(const Manifest& manifest);

Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(std::shared_ptr<CatalogsState> state,
                                                                   IdentityState identity);
Task<ServiceResult<AddonListing>> add_catalog_addon(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                                    std::string address);
Task<ServiceResult<void>> remove_catalog_addon(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                               std::string manifest_address);

} // namespace nortavine::catalogs
