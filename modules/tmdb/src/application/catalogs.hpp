// CatalogSourceTmdb@1, YearCatalogSourceTmdb@1, TmdbDiscover@1 and CollectionResolverTmdb@1:
// TMDB's trending, popular and top-rated lists, discovery, keyword ids and the titles of
// imported TMDB collection sources.
#pragma once

#include "application/tmdb_state.hpp"
#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/services/tmdb_discover.hpp"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace nortavine::tmdb {

inline constexpr std::string_view kResolverKind = "tmdb";
inline constexpr std::string_view kUnknownCatalog = "Unknown TMDB catalog.";
inline constexpr std::string_view kDiscoverNeedsKey = "Add a TMDB API key in Settings to see this list.";
inline constexpr std::string_view kKeywordNeedsKey = "No TMDB API key.";

Task<ServiceOutcome<std::vector<CatalogInfo>>> list_tmdb_catalogs(State state, IdentityState identity);
Task<ServiceOutcome<CatalogPage>> tmdb_catalog_page(State state, IdentityState identity, CatalogPageRequest request,
                                                    std::optional<std::uint16_t> year);
Task<ServiceOutcome<std::vector<MediaRef>>> tmdb_discover_page(State state, IdentityState identity, MediaKind kind,
                                                               DiscoverFilters filters, std::uint32_t page);
Task<ServiceOutcome<std::optional<std::uint64_t>>> tmdb_keyword_id(State state, IdentityState identity,
                                                                   std::string query);
Task<ServiceOutcome<CatalogPage>> resolve_tmdb_collection(State state, IdentityState identity,
                                                          CollectionSource source, std::uint32_t skip);

// The TMDB page that holds the title after `skip` others: skip / 20 + 1.
std::uint64_t page_for_skip(std::uint32_t skip);

} // namespace nortavine::tmdb
