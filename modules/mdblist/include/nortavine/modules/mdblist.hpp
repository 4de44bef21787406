// The mdblist module: the user's MDBList lists as catalogue rows (CatalogSourceMdblist@1),
// public MDBList lists as imported collections (CollectionResolverMdblist@1), the MDBList card
// of the settings page (ConnectionMdblist@1) and the ratings MDBList gathers for a title
// (RatingsMdblist@1).
#pragma once

#include "nortavine/host/module.hpp"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where MDBList is reached: each a scheme and host, optionally a port and a path prefix; a bare
// host name means https. Each one not given here comes from its environment variable when that
// is set and not empty (NORTAVINE_MDBLIST_API_URL, NORTAVINE_MDBLIST_URL,
// NORTAVINE_POSTER_IMAGES), else from the public default.
struct MdblistOptions {
    std::optional<std::string> api_url;     // default https://api.mdblist.com
    std::optional<std::string> website_url; // default https://mdblist.com (list exports, ratings)
    std::optional<std::string> poster_url;  // default https://images.metahub.space
    // The clock the collection cache ages by; the monotonic clock when absent.
    std::function<std::chrono::steady_clock::time_point()> clock;
};

// The one MDBList key of the installation lives in `credentials`; without a store no key is
// read (the module shows nothing) and saving or removing one fails with the store's text.
std::unique_ptr<Module> new_mdblist_module(std::shared_ptr<CredentialStore> credentials, MdblistOptions options = {});

} // namespace nortavine
