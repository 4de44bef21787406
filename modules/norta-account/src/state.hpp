// The module's shared state: what every operation, the event hook and every task of the module
// use, from registration to the end of the process. Nothing here is persisted: after a restart
// only the session entries in the credential store and the restore bookkeeping database remain.
#pragma once

#include "api/endpoint.hpp"
#include "api/records.hpp"
#include "link/permit.hpp"
#include "upload/progress_upload.hpp"

#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/event_bus.hpp"
#include "nortavine/host/module.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/host/sign_in.hpp"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace nortavine {
class CredentialStore;
}

namespace nortavine::norta_account {

struct WebsiteAccountState;
using State = std::shared_ptr<WebsiteAccountState>;

// One pending linking attempt of an account.
struct LinkAttempt {
    std::string link_id;      // a fresh random id per attempt
    std::string link_address; // the account page + "?code=" + code
    std::string code;         // the TV code in upper case, as the card shows it
    std::chrono::steady_clock::time_point deadline;
};

// One restore about to apply a downloaded snapshot: what the restore of the website data needs
// beyond the snapshot. `token` is the restore's registration; `restore_is_current(state,
// account, token)` tells whether the restore is still wanted.
struct RestoreRun {
    State state;
    AccountId account;
    std::string token;
    Session session;
    Snapshot snapshot;
    // The household pressed Restore website data or just linked the TV: records remembered as
    // not applied are tried again. Restores the module starts by itself (account changes, the
    // background rounds) leave them until the website changes them.
    bool household_asked = false;
};

// Applies a downloaded snapshot: the summary text, or the error whose message the card shows.
using RestoreSnapshot = std::function<Task<ServiceResult<std::string>>(RestoreRun run)>;
// Sends the account's collected watch progress (the background loop awaits it each round).
using UploadProgress = std::function<Task<void>(State state, AccountId account)>;
// The time of day as seconds since 1970 (UTC), for saying when a restore ended.
using WallClock = std::function<std::int64_t()>;

template <class Value>
struct GuardedMap {
    std::mutex mutex;
    std::unordered_map<AccountId, Value> map;
};

struct WebsiteAccountState {
    StorageLocation storage_location;
    std::weak_ptr<WebsiteAccountState> self;
    std::shared_ptr<std::atomic<bool>> running; // the module object's flag; cleared when it stops
    std::shared_ptr<CapabilityReader> capabilities;
    std::shared_ptr<Spawner> spawner;
    std::shared_ptr<EventBus> event_bus;
    std::shared_ptr<CredentialStore> credentials;
    RuntimeHandle runtime;
    WebsiteEndpoint endpoint;
    SignInClock link_clock; // the linking poller's waits
    SignInClock sync_clock; // the background loop's rounds

    GuardedMap<std::string> restore_registry; // account -> the registered restore's token
    AsyncPermit restore_lock;                  // one restore at a time in the whole module
    GuardedMap<LinkAttempt> link_attempts;
    GuardedMap<std::string> notices; // the last outcome message of each account
    // Accounts whose last call to the website with their session found it out of reach (no
    // answer, or an error of the website's own); the card then claims no connection.
    GuardedMap<bool> unreachable;
    // Accounts whose "Check connection" is under way (how many checks), for the card to say so.
    GuardedMap<int> checking;
    AsyncPermit session_lock;        // card actions, saving a linked session, a rejected session
    GuardedMap<std::string> merged_website_profile; // account -> the website profile in its default scope
    PendingProgressTable pending_progress;          // the newest playback position of each title, until sent

    RestoreSnapshot restore_snapshot; // empty: a downloaded snapshot cannot be applied
    UploadProgress upload_progress;   // empty: nothing is uploaded
    WallClock wall_clock;             // the system's time of day

    // A strong reference for a task about to start; none while the state is being dropped.
    State strong() const { return self.lock(); }
};

} // namespace nortavine::norta_account
