// Table `addons` of the catalogs module's account database: the catalogue add-ons an
// account installed, in installation order.
#pragma once

#include "nortavine/runtime/runtime.hpp"
#include "nortavine/storage/storage.hpp"

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nortavine::catalogs {

struct StoredAddon {
    std::string url; // the normalised manifest address
    std::string name;
    std::string description;
    friend bool operator==(const StoredAddon&, const StoredAddon&) = default;
};

// The module database's migrations, oldest first.
std::span<const std::string_view> addon_store_migrations();

// Every stored add-on, oldest installation first.
Task<std::expected<std::vector<StoredAddon>, StorageError>> load_addons(RuntimeHandle runtime,
                                                                        std::filesystem::path database);
// Inserts or replaces the row of `addon.url`, stamped with the current time (so it goes last).
Task<std::expected<void, StorageError>> save_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                   StoredAddon addon);
// Deletes the row whose url is exactly `url`; a missing row is not an error.
Task<std::expected<void, StorageError>> delete_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                     std::string url);

} // namespace nortavine::catalogs
