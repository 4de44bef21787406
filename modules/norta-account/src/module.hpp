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
    WallClock wall_clock; // empty: the system's
    std::function<void(const State&)> registered; // told the state once it is built; may be empty
};

// The module's own parts, as new_norta_account_module passes them: the restore into the local
// modules, the progress upload and the playback branches of the event hook.
ModuleParts website_module_parts();

// Applies a downloaded snapshot to the local modules: the session's website user keys the
// bookkeeping, the restore stops once its registration is gone, and the website profile merged
// into the account default scope is remembered for the upload.
Task<ServiceResult<std::string>> restore_into_local_modules(RestoreRun run);
// Sends the account's collected progress when a session is stored, each title under the
// website profile its local profile stands for; what the website took and no newer event
// changed meanwhile is forgotten. Failures are dropped: the entries wait for the next round.
Task<void> upload_website_progress(State state, AccountId account);
// The playback branches of the event hook: keeps the newest position of each title and starts
// the upload of a title that finished. Runs on the publisher's thread and never waits.
void note_playback_event(const State& state, const HostEvent& event);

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
