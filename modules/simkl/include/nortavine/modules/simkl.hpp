// The simkl module: links each account and profile to the user's own Simkl account by PIN,
// marks what the user finishes as watched there and lists the plan-to-watch and watching lists
// as catalogue rows.
#pragma once

#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where Simkl is reached. Each address is a scheme and host ("https://api.simkl.com"),
// optionally with a port; a bare host name means https. When absent or empty, the environment
// variable (NORTAVINE_SIMKL_API, NORTAVINE_POSTER_IMAGES), if set and not empty, decides; else
// the public default.
struct SimklOptions {
    std::optional<std::string> api_address;    // requests go to <api_address>/oauth/..., /sync/...
    std::optional<std::string> poster_address; // posters are <poster_address>/poster/small/<imdb id>/img
    // The PIN poller's clock and pause; the system's when absent.
    std::optional<SignInClock> clock;
};

// The client ID and the access tokens live in `credentials`; without a store nothing can be
// saved and the module reads as not set up.
std::unique_ptr<Module> new_simkl_module(std::shared_ptr<CredentialStore> credentials, SimklOptions options = {});

} // namespace nortavine
