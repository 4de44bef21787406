// Catalog@1, CatalogYear@1 and CatalogAddons@1: the merged catalogue of add-ons and
// catalogue sources, its search and title metadata, and the account's catalogue add-ons.
#pragma once

#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/services/families.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {

struct EpisodeInfo {
    MediaId title;
    std::uint32_t season = 0;
    std::uint32_t episode = 0;
    std::string name;
    std::optional<std::string> released; // at most 10 characters (a date)
    std::optional<std::string> thumbnail;
    std::optional<std::string> overview;
    friend bool operator==(const EpisodeInfo&, const EpisodeInfo&) = default;
};

// A title's details as catalogue add-ons give them.
struct TitleDetail {
    MediaId id;
    std::string title;
    MediaKind kind = MediaKind::Movie;
    std::optional<std::string> release;
    std::optional<std::string> poster;
    std::optional<std::string> background;
    std::optional<std::string> description;
    std::optional<std::string> runtime;
    std::optional<std::string> imdb_rating;
    std::vector<std::string> genres;
    std::vector<std::string> cast;
    std::vector<std::string> director;
    std::vector<EpisodeInfo> episodes;
    friend bool operator==(const TitleDetail&, const TitleDetail&) = default;
};

// One installed add-on as the add-on settings list it.
struct AddonListing {
    std::string url;
    std::string name;
    std::string description;
    bool removable = true;
    friend bool operator==(const AddonListing&, const AddonListing&) = default;
};

class CatalogService {
public:
    virtual ~CatalogService() = default;
    virtual Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState identity) = 0;
    virtual Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState identity, CatalogPageRequest request) = 0;
    // Titles of every searchable add-on catalogue; empty for no results. Served by nobody
    // (MissingCapability) when no installed add-on has a catalogue that can search; a ServiceError
    // naming the add-ons, in the household's words, when every one that can search failed.
    virtual Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState identity, std::string query) = 0;
    // The details of one title from the first add-on that has them; empty when none has.
    virtual Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState identity, MediaId id, MediaKind kind) = 0;
    // The household asks again (OK on a notice, Retry): add-ons whose failure is remembered are
    // asked again by the next calls, not answered from that memory. Immediate; nothing is fetched.
    virtual void ask_failed_addons_again() {}
};

// CatalogYear@1 answers catalogue pages limited to one year (the shape of YearCatalogSource).
inline Capability<YearCatalogSourceService> capability_catalog_year() {
    return Capability<YearCatalogSourceService>{CapabilityKey{"CatalogYear", 1}};
}

// CatalogAddons@1: the account's catalogue add-ons, after the built-in one.
class CatalogAddonsService {
public:
    virtual ~CatalogAddonsService() = default;
    virtual Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(IdentityState identity) = 0;
    virtual Task<ServiceResult<AddonListing>> add_catalog_addon(IdentityState identity, std::string address) = 0;
    virtual Task<ServiceResult<void>> remove_catalog_addon(IdentityState identity, std::string manifest_address) = 0;
};

} // namespace nortavine
