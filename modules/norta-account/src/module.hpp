// The module object, for the module's own tests: the same module as new_norta_account_module with
// the pieces a test replaces, and a look at the state it builds.
#pragma once

#include "state.hpp"

#include "nortavine/modules/norta_account.hpp"

#include <functional>

namespace nortavine::norta_account {

// Playback events reach this after the module's own handling of identity changes.
using PlaybackEvents = std::function<void(const State& state, const HostEvent& event)>;

struct ModuleParts {
    RestoreSnapshot restore_snapshot;
    UploadProgress upload_progress;
    PlaybackEvents playback_events;
    std::function<void(const State&)> registered; // told the state once it is built; may be empty
};

std::unique_ptr<Module> make_norta_account_module(std::shared_ptr<CredentialStore> credentials,
                                                  NortaAccountOptions options, ModuleParts parts);

// The hook on the event bus: drops the link attempts and restore registrations of every account
// but the new one on an identity change and starts a restore of that account when it is linked;
// hands playback events on. Runs on the publisher's thread and never waits.
void website_event_hook(const std::weak_ptr<WebsiteAccountState>& weak, const PlaybackEvents& playback,
                        const HostEvent& event);

// The background rounds: every 30 seconds the signed-in account's progress is uploaded, and every
// fourth round a restore is started when the account is linked. Ends at the first wake after the
// module stopped.
Task<void> website_sync_loop(State state);

} // namespace nortavine::norta_account
