// The watch-progress module: builds the shared state, subscribes it to the bus and provides
// its two services.
#include "nortavine/modules/watch_progress.hpp"

#include "application/operations.hpp"
#include "application/progress_state.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "module_hooks.hpp"

#include <utility>

namespace nortavine {

namespace {

using watch_progress::State;

// Holds no logic of its own: each method returns the task of the watch_progress function with the
// same name. state_ is passed as it stands, not moved, because the object serves many calls, while
// the caller's arguments are moved on since they arrive by value.
class Progress final : public ProgressService {
public:
    explicit Progress(State state) : state_(std::move(state)) {}
    Task<ServiceOutcome<ProgressEntry>> resume_entry(IdentityState identity, MediaId title,
                                                     std::optional<EpisodeRef> episode) override {
        return watch_progress::resume_entry(state_, std::move(identity), std::move(title), std::move(episode));
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(IdentityState identity) override {
        return watch_progress::recent_entries(state_, std::move(identity));
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(IdentityState identity, MediaId series) override {
        return watch_progress::episode_entries(state_, std::move(identity), std::move(series));
    }
    Task<ServiceResult<void>> mark_watched(IdentityState identity, MediaRef title,
                                           std::optional<EpisodeRef> episode) override {
        return watch_progress::mark_watched(state_, std::move(identity), std::move(title), std::move(episode));
    }
    Task<ServiceResult<void>> remove_unfinished(IdentityState identity, MediaId title) override {
        return watch_progress::remove_unfinished(state_, std::move(identity), std::move(title));
    }
    Task<ServiceOutcome<bool>> is_movie_finished(IdentityState identity, MediaId title) override {
        return watch_progress::is_movie_finished(state_, std::move(identity), std::move(title));
    }
    Task<ServiceResult<void>> forget_movie(IdentityState identity, MediaId title) override {
        return watch_progress::forget_movie(state_, std::move(identity), std::move(title));
    }

private:
    State state_;
};

// The write-side counterpart for records that come from elsewhere. It is built from the same state
// as Progress, so imported rows and played ones end up in one store.
class ProgressImport final : public ProgressImportService {
public:
    explicit ProgressImport(State state) : state_(std::move(state)) {}
    Task<ServiceResult<void>> import_entry(IdentityState identity, ProgressEntry entry) override {
        return watch_progress::import_entry(state_, std::move(identity), std::move(entry));
    }
    Task<ServiceResult<std::vector<bool>>> import_entries(IdentityState identity,
                                                          std::vector<ProgressEntry> entries) override {
        return watch_progress::import_entries(state_, std::move(identity), std::move(entries));
    }
    // Takes two ids instead of an identity because two scopes of one account are involved: rows
    // are read from the profile and written to the account.
    Task<ServiceResult<std::uint64_t>> merge_profile_into_account(AccountId account, ProfileId profile) override {
        return watch_progress::merge_profile_into_account(state_, account, profile);
    }

private:
    State state_;
};

class WatchProgressModule final : public Module {
public:
    explicit WatchProgressModule(std::function<void()> after_event) : after_event_(std::move(after_event)) {}

    std::expected<void, std::string> register_module(ModuleContext& context) override {
        // The migrations travel with the store, which is moved into the state below and must not
        // be used here afterwards.
        ModuleStore store(context.spawner()->runtime(), context.storage_location(),
                          watch_progress::progress_migrations());
        auto state = std::make_shared<watch_progress::ProgressState>(std::move(store), context.event_bus(),
                                                                     context.spawner());
        // Set before the subscription exists, because the setter takes no lock and an event could
        // start the worker at once. The hook is copied, so the module keeps its own.
        if (after_event_) state->set_after_event(after_event_);
        // The bus keeps the subscriber for the life of the host; it must not keep the state.
        std::weak_ptr<watch_progress::ProgressState> weak = state;
        // Locking gives a strong reference for the length of on_event, so the state cannot be
        // destroyed halfway through. Once its last owner is gone, lock returns null and the event
        // is dropped.
        context.event_bus()->subscribe([weak](const HostEvent& event) {
            if (auto live = weak.lock()) live->on_event(event);
        });
        // A failed provide ends the registration with its own error, so the import service is not
        // offered when this one could not be.
        if (auto provided = context.provide(capability_progress(), std::make_shared<Progress>(state)); !provided)
            return provided;
        return context.provide(capability_progress_import(), std::make_shared<ProgressImport>(state));
    }

private:
    // Empty in the module built without a hook; register_module tests for that before handing it
    // on.
    std::function<void()> after_event_;
};

} // namespace

// The nullptr becomes an empty std::function, which reads as false in register_module.
std::unique_ptr<Module> new_watch_progress_module() { return std::make_unique<WatchProgressModule>(nullptr); }

// The qualified name defines the function declared in module_hooks.hpp, so both signatures must
// stay alike.
std::unique_ptr<Module> watch_progress::new_module_with_hook(std::function<void()> after_event) {
    return std::make_unique<WatchProgressModule>(std::move(after_event));
}

} // namespace nortavine
