// The catalogs module: catalogue add-ons, the merged catalogue, its search and title
// metadata, and the add-on collection resolver.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

// `builtin_addon_url` replaces the built-in catalogue add-on's manifest address; when absent
// the environment variable NORTAVINE_BUILTIN_CATALOG_ADDON (if set and not empty) does, else
// the public default is used.
std::unique_ptr<Module> new_catalogs_module(std::optional<std::string> builtin_addon_url = std::nullopt);

} // namespace nortavine
