// Add-on addresses: how an address a user typed becomes a manifest address, how the request
// address of one resource is built from it, and which resources an add-on serves.
// Pure functions; an unusable address gives none.
#pragma once

#include "nortavine/addons/records.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine {

// One catalogue extra of a request ("genre" = "Drama", "skip" = "100", ...).
struct AddonExtra {
    std::string name;
    std::string value;
    friend bool operator==(const AddonExtra&, const AddonExtra&) = default;
};

// The manifest address for an address as entered, or none when it cannot be one.
std::optional<std::string> normalize_addon_url(std::string_view entered);

// The request address of one resource: path of the manifest address without its
// "/manifest.json", then /resource/type/id, the extras as "/name=value&..." and ".json",
// then the manifest address's query, if it had one.
std::string addon_resource_url(std::string_view manifest_url, std::string_view resource, std::string_view type,
                               std::string_view id, const std::vector<AddonExtra>& extras = {});

// Every byte except A-Z a-z 0-9 - . _ ~ : as %XX (upper-case hex).
std::string percent_escape(std::string_view text);

// Whether some resource entry serves `resource` for `type` and `id`.
bool manifest_supports(const Manifest& manifest, std::string_view resource, std::string_view type,
                       std::string_view id);

// The options of the first "genre" extra when it has any, else the catalogue's genres.
std::vector<std::string> catalog_genre_options(const ManifestCatalog& catalog);
// Whether any extra of the catalogue is required.
bool catalog_requires_extra(const ManifestCatalog& catalog);
// Whether the catalogue has an extra of exactly that name.
bool catalog_has_extra(const ManifestCatalog& catalog, std::string_view name);

// What a log line may show of an add-on address: its scheme and host ("https://example.org"),
// without user information, port, path or query; "(invalid address)" when it has no host.
std::string addon_url_for_log(std::string_view url);

} // namespace nortavine
