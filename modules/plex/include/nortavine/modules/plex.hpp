// The plex module: links a local account to its Plex account by a PIN, then offers the first
// reachable Plex server's movie and series libraries as catalogues, its files as sources, and
// marks titles watched there.
#pragma once

#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

struct PlexOptions {
    // The Plex account service's origin ("https://plex.tv"), where the PIN sign-in and the
    // resource list go; a bare host name means https. When absent, NORTAVINE_PLEX_ACCOUNT_API,
    // if set and not empty, decides; else the public default. The media servers themselves come
    // from the account's resource list.
    std::optional<std::string> account_address;
    // The clock and pause of the PIN poller; the system clock when absent.
    std::optional<SignInClock> clock;
};

// The client identifier and each account's session live in `credentials`; without a store
// nobody can connect.
std::unique_ptr<Module> new_plex_module(std::shared_ptr<CredentialStore> credentials, PlexOptions options = {});

} // namespace nortavine
