// The media-server module: one Jellyfin or Emby server per local account, connected by address,
// user name and password. Its movie and series libraries become catalogues, its files become
// sources of a title, and titles watched here are marked played on the server.
#pragma once

#include "nortavine/host/module.hpp"

#include <memory>

namespace nortavine {

class CredentialStore;

// The server address is whatever the user types on the card, so there is no address to set
// here and no default host. Nothing needs configuring today; the struct keeps the factory's
// shape like the other service modules.
struct MediaServerOptions {};

// The installation's device id and each account's session live in `credentials`; without a
// store nothing can be connected (the card shows the sign-in form and saving fails with the
// store's user-facing text).
std::unique_ptr<Module> new_media_server_module(std::shared_ptr<CredentialStore> credentials,
                                                MediaServerOptions options = {});

} // namespace nortavine
