// The stremio-sync module: links a local account to a Stremio account and mirrors that
// account's add-ons into the account's catalogue and source add-on lists (AddonSync@1), at
// once on request and by itself when the account signs in and its last sync is an hour old.
#pragma once

#include "nortavine/host/module.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

// Where the Stremio account API is reached: a scheme and host ("https://api.strem.io"),
// optionally with a port; a bare host name means https; requests go to <address>/api/<method>.
// When absent, NORTAVINE_STREMIO_API, if set and not empty, decides; else the public service.
struct StremioSyncOptions {
    std::optional<std::string> api_address;
    // Whole Unix seconds, for the last sync time and the automatic sync's hour; the system
    // clock when empty. Tests pass their own.
    std::function<std::int64_t()> unix_clock;
    // Called when an automatic sync started by a sign-in has ended, whatever it did; tests
    // wait on it. May be empty.
    std::function<void()> automatic_sync_ended;
};

// The session lives in `credentials` under "stremio-session:<account id>"; without a store
// every link, sync and unlink fails with the store's user-facing text.
std::unique_ptr<Module> new_stremio_sync_module(std::shared_ptr<CredentialStore> credentials,
                                                StremioSyncOptions options = {});

} // namespace nortavine
