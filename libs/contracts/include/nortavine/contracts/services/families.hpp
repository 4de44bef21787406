// Service shapes shared by capability families: every capability whose name starts with
// CatalogSource, YearCatalogSource, CollectionResolver, Connection or SourceProvider.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/connection.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace nortavine {

inline constexpr std::string_view kFamilyCatalogSource = "CatalogSource";
inline constexpr std::string_view kFamilyYearCatalogSource = "YearCatalogSource";
inline constexpr std::string_view kFamilySourceProvider = "SourceProvider";
inline constexpr std::string_view kFamilyCollectionResolver = "CollectionResolver";
inline constexpr std::string_view kFamilyConnection = "Connection";
inline constexpr std::string_view kFamilyRatings = "Ratings";
inline constexpr std::string_view kFamilyEpisodeRatings = "EpisodeRatings";
inline constexpr std::string_view kFamilyGameLauncher = "GameLauncher";

class CatalogSourceService {
public:
    virtual ~CatalogSourceService() = default;
    virtual Task<ServiceOutcome<std::vector<CatalogInfo>>> list(IdentityState identity) = 0;
    virtual Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request) = 0;
};

class YearCatalogSourceService {
public:
    virtual ~YearCatalogSourceService() = default;
    virtual Task<ServiceOutcome<CatalogPage>> page(IdentityState identity, CatalogPageRequest request,
                                                   std::uint16_t year) = 0;
};

class CollectionResolverService {
public:
    virtual ~CollectionResolverService() = default;
    // The text naming the source kind this resolver serves.
    virtual std::string kind() const = 0;
    virtual Task<ServiceOutcome<CatalogPage>> resolve(IdentityState identity, CollectionSource source,
                                                      std::uint32_t skip) = 0;
};

using FieldValues = std::vector<std::pair<std::string, std::string>>;

class ConnectionService {
public:
    virtual ~ConnectionService() = default;
    virtual Task<ServiceResult<ConnectionCard>> card(IdentityState identity) = 0;
    // Submits the form with the values as the user left them; answers a notice text.
    virtual Task<ServiceResult<std::string>> submit(IdentityState identity, FieldValues values);
    // Runs an action by its id; answers a notice text, possibly empty.
    virtual Task<ServiceResult<std::string>> action(IdentityState identity, std::string action_id) = 0;
};

class SourceProviderService {
public:
    virtual ~SourceProviderService() = default;
    virtual Task<ServiceOutcome<std::vector<SourceEntry>>> sources(IdentityState identity, MediaRef title,
                                                                   std::optional<EpisodeRef> episode) = 0;
};

} // namespace nortavine
