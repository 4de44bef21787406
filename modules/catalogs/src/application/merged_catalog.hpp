// The merged catalogue: the catalogues of every CatalogSource provider, then the movie and
// series catalogues of the account's add-ons, each named by one opaque key; pages routed by
// that key; and how an add-on's catalogue item becomes a MediaRef.
#pragma once

#include "application/catalogs_state.hpp"
#include "nortavine/contracts/catalog.hpp"
#include "nortavine/contracts/media.hpp"
#include "nortavine/contracts/service.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::catalogs {

inline constexpr char kKeySeparator = '\x1f';
// An add-on page of this many items or more may have a next page.
inline constexpr std::size_t kAddonPageSize = 20;

inline constexpr std::string_view kNoCatalogText = "No catalog add-on could be reached. Check your connection.";
inline constexpr std::string_view kUnknownCatalogText = "Unknown catalog.";
inline constexpr std::string_view kProviderGoneText = "That catalog's integration is no longer available.";
inline constexpr std::string_view kUnknownProviderText = "Unknown catalog provider.";
inline constexpr std::string_view kNoYearText =
    "This catalog does not support year filtering. Choose All years or a TMDB catalog.";
inline constexpr std::string_view kKidsDefaultGenre = "Family";

// "src", the provider's capability text and its own key, separated by U+001F.
std::string provider_catalog_key(const CapabilityKey& provider, std::string_view inner_key);
// The manifest address, the type and the catalogue id, separated by U+001F.
std::string addon_catalog_key(std::string_view manifest_url, std::string_view type, std::string_view catalog_id);

struct AddonCatalogKey {
    std::string url;
    std::string type;
    std::string catalog_id;
    friend bool operator==(const AddonCatalogKey&, const AddonCatalogKey&) = default;
};
// The first three fields of an add-on key (further fields are ignored); none with fewer.
std::optional<AddonCatalogKey> split_catalog_key(std::string_view key);

// A media id text form, else a bare IMDb id; none otherwise.
std::optional<MediaId> media_id_from_addon_id(std::string_view id);
std::optional<std::string> preview_year_text(const MetaPreview& preview);
std::optional<MediaRef> preview_to_media_ref(const MetaPreview& preview, MediaKind default_kind);
// Series for the type "series", else movie.
MediaKind default_kind_for_type(std::string_view type);
// The usable items of an add-on page; has_more when the reply held a full page.
CatalogPage previews_to_page(const std::vector<MetaPreview>& previews, MediaKind default_kind);

// The browsable movie and series catalogues of the add-ons, in listing order; `sources`, when
// given, gets the name of the add-on offering each.
std::vector<CatalogInfo> addon_catalog_infos(const std::vector<InstalledAddon>& addons,
                                             std::vector<std::string>* sources = nullptr);
// Keeps the catalogues with a children's genre, and only their children's genres.
void keep_kids_catalogs(std::vector<CatalogInfo>& catalogs);

Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(std::shared_ptr<CatalogsState> state,
                                                            IdentityState identity);
// One page of a catalogue, limited to a release year when `year` is given.
Task<ServiceOutcome<CatalogPage>> catalog_page(std::shared_ptr<CatalogsState> state, IdentityState identity,
                                               CatalogPageRequest request, std::optional<std::uint16_t> year);

} // namespace nortavine::catalogs
