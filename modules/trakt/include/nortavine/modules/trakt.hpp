// The trakt module: links each account and profile to the user's own Trakt account through an
// API app whose keys the user saves on the Trakt card, reports playback there, imports the
// watched history, and offers Trakt lists as catalogue rows and collection sources.
#pragma once

#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where Trakt and the poster images are reached. Each address is a scheme and host, optionally
// with a port; a bare host name means https. When absent, the environment variable
// (NORTAVINE_TRAKT_API, NORTAVINE_POSTER_IMAGES), if set and not empty, decides; else the
// public default ("https://api.trakt.tv", "https://images.metahub.space").
struct TraktOptions {
    std::optional<std::string> api_address;    // requests go to <api_address>/oauth/..., /sync/...
    std::optional<std::string> poster_address; // posters are <poster_address>/poster/small/<imdb id>/img
    // The device sign-in poller's and the scrobbler's clock; the system clock when absent.
    std::optional<SignInClock> clock;
};

// The app keys and the tokens live in `credentials`; without a store nothing can be saved and
// every read counts as absent.
std::unique_ptr<Module> new_trakt_module(std::shared_ptr<CredentialStore> credentials, TraktOptions options = {});

} // namespace nortavine
