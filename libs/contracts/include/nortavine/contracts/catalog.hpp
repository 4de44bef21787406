// Catalogue records shared by the catalogue service, its sources and collection resolvers.
#pragma once

#include "nortavine/contracts/media.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nortavine {

struct CatalogInfo {
    std::string key;
    std::string name;
    std::vector<std::string> genres;
    MediaKind kind = MediaKind::Movie;
    friend bool operator==(const CatalogInfo&, const CatalogInfo&) = default;
};

struct CatalogPageRequest {
    std::string key;
    std::optional<std::string> genre;
    std::uint32_t skip = 0; // items the caller already has
    friend bool operator==(const CatalogPageRequest&, const CatalogPageRequest&) = default;
};

struct CatalogPage {
    std::vector<MediaRef> items;
    bool has_more = false;
    friend bool operator==(const CatalogPage&, const CatalogPage&) = default;
};

// An imported collection entry handed to a resolver: the provider and its settings.
struct CollectionSource {
    std::string provider;
    std::map<std::string, std::string> fields;
    friend bool operator==(const CollectionSource&, const CollectionSource&) = default;
};

// The value under key when present and not empty.
std::optional<std::string> string_map_get(const std::map<std::string, std::string>& map, const std::string& key);

} // namespace nortavine
