// The website account module: links a local household account to the household's account on
// the Nortavine website by a TV code (ConnectionNortaAccount@1), brings the website's profiles,
// settings, add-ons, library and progress back into the local modules, and sends watch progress
// to the website as it is made.
#pragma once

#include "nortavine/host/module.hpp"
#include "nortavine/host/sign_in.hpp"

#include <memory>
#include <optional>
#include <string>

namespace nortavine {

class CredentialStore;

struct NortaAccountOptions {
    // The website's origin: a scheme and host, optionally a port; a bare host name means https.
    // When absent, NORTAVINE_WEBSITE_URL decides when it is set and not empty, else the public
    // website (https://nortavine.app, the site that also offers the updates). The session token goes only to an https origin, or
    // to plain http on 127.0.0.1 or [::1] for local testing; any other origin is refused.
    std::optional<std::string> website_url;
    // The clocks of the TV-code poller and of the background rounds; the system's when absent.
    // Tests pass their own.
    std::optional<SignInClock> link_clock;
    std::optional<SignInClock> sync_clock;
};

// The website session of each local account lives in `credentials` under
// "norta-account:<account id>"; without a store nothing can be linked.
std::unique_ptr<Module> new_norta_account_module(std::shared_ptr<CredentialStore> credentials,
                                                 NortaAccountOptions options = {});

} // namespace nortavine
