// The collection resolver of kind "addon": a page of one catalogue of an installed add-on,
// named by the add-on's manifest id, the catalogue's type and id, and an optional genre.
#pragma once

#include "application/catalogs_state.hpp"
#include "nortavine/contracts/catalog.hpp"

#include <cstdint>

namespace nortavine::catalogs {

inline constexpr std::string_view kAddonResolverKind = "addon";

Task<ServiceOutcome<CatalogPage>> resolve_addon_collection_source(std::shared_ptr<CatalogsState> state,
                                                                  IdentityState identity, CollectionSource source,
                                                                  std::uint32_t skip);

} // namespace nortavine::catalogs
