// The tmdb module: title enrichment, episode ids, TMDB catalogues, discovery, collection
// sources and the TMDB connection card, all once the user has stored a TMDB key.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where TMDB is reached. Each address is a scheme and host ("https://api.themoviedb.org"),
// optionally with a port; a bare host name means https. When absent, the environment variable
// (NORTAVINE_TMDB_API, NORTAVINE_TMDB_IMAGES), if set and not empty, decides; else the public
// default.
struct TmdbOptions {
    std::optional<std::string> api_address;   // requests go to <api_address>/3/...
    std::optional<std::string> image_address; // images are <image_address>/t/p/<size>/<file>
};

// The key lives in `credentials` (one entry per account and a shared one); without a store
// every key read, save and removal fails with the store's user-facing text.
std::unique_ptr<Module> new_tmdb_module(std::shared_ptr<CredentialStore> credentials, TmdbOptions options = {});

} // namespace nortavine
