// The module's restore, upload and playback handling: a restore's downloaded snapshot goes to
// the local modules through the restore bookkeeping, and the playback positions the event hook
// collects go to the website at each background round and when a title finishes.
#include "module.hpp"

#include "api/calls.hpp"
#include "link/linking.hpp"
#include "restore/restore.hpp"
#include "store/bookkeeping.hpp"
#include "upload/progress_upload.hpp"

#include <utility>
#include <variant>

namespace nortavine::norta_account {

namespace {

Task<bool> send_progress_changes(WebsiteEndpoint endpoint, std::string token, std::vector<Change> changes) {
    auto sent = co_await upload_website_changes(std::move(endpoint), std::move(token), std::move(changes));
    co_return sent.has_value();
}

} // namespace

Task<ServiceResult<std::string>> restore_into_local_modules(RestoreRun run) {
    State state = std::move(run.state);
    RestoreEnvironment environment{state->capabilities, state->runtime, state->storage_location, state->event_bus};
    RestoreRequest request;
    request.account = run.account;
    request.website_user = run.session.user.id;
    request.retry_unapplied = run.household_asked;
    request.still_wanted = [state, account = run.account, token = run.token] {
        return restore_is_current(*state, account, token).has_value();
    };
    request.main_profile_chosen = [state, account = run.account](const std::string& remote) {
        set_merged_website_profile(*state, account, remote);
    };
    auto restored = co_await restore_downloaded_snapshot(std::move(environment), std::move(request),
                                                         std::move(run.snapshot));
    co_return restored;
}

Task<void> upload_website_progress(State state, AccountId account) {
    // Nothing collected for the account: the round asks the credential store for nothing.
    if (state->pending_progress.entries_of(account).empty()) co_return;
    auto stored = co_await load_website_session(state, account);
    if (!stored || !*stored) co_return; // not linked, or the session cannot be read: the entries wait
    Session session = std::move(**stored);
    RestoreBookkeeping bookkeeping(state->runtime, bookkeeping_path(state->storage_location, account));
    SendProgressChanges send = [endpoint = state->endpoint, token = session.token](std::vector<Change> changes) {
        return send_progress_changes(endpoint, token, std::move(changes));
    };
    std::optional<std::string> main_remote = merged_website_profile_of(*state, account);
    co_await upload_pending_progress(state->pending_progress, std::move(bookkeeping), account,
                                     std::move(session.user.id), std::move(main_remote), std::move(send));
}

void note_playback_event(const State& state, const HostEvent& event) {
    if (const auto* progress = std::get_if<PlaybackProgress>(&event)) {
        state->pending_progress.note_progress(*progress, unix_now_milliseconds());
        return;
    }
    if (const auto* finished = std::get_if<PlaybackFinished>(&event)) {
        // A title played to its end goes up at once with its position at the full length.
        if (auto account = state->pending_progress.note_finished(*finished, unix_now_milliseconds()))
            state->spawner->spawn(upload_website_progress(state, *account));
    }
}

ModuleParts website_module_parts() {
    ModuleParts parts;
    parts.restore_snapshot = [](RestoreRun run) { return restore_into_local_modules(std::move(run)); };
    parts.upload_progress = [](State state, AccountId account) {
        return upload_website_progress(std::move(state), account);
    };
    parts.playback_events = [](const State& state, const HostEvent& event) { note_playback_event(state, event); };
    return parts;
}

} // namespace nortavine::norta_account
