/*
 * Keeps what the download services share during one run: where an account's database and folder
 * lie, the queue of accounts awaiting the worker, live transfer progress and cancel requests.
 * Database work passes through two wrappers that settle the rows an earlier run left unfinished,
 * then run the caller's statements in the same job. The worker takes accounts from the queue,
 * while its transfer callback records progress and polls for cancels on the client's thread.
 * Progress, cancels, queue and recovery have a mutex each, and no method here takes two of them
 * itself.
 */
#include "application/downloads_state.hpp"

#include "adapters/download_store.hpp"
#include "nortavine/log/log.hpp"

#include <algorithm>

namespace nortavine::downloads {

namespace {
constexpr log::Logger kLog("downloads");
} // namespace

DownloadsState::DownloadsState(StorageLocation location, RuntimeHandle runtime, Spawn spawn_task,
                               DownloadsOptions settings, std::shared_ptr<CapabilityReader> reader)
    : store(std::move(runtime), std::move(location), download_migrations()), spawn(std::move(spawn_task)),
      options(std::move(settings)), capabilities(std::move(reader)) {}

std::filesystem::path DownloadsState::database_path(const AccountId& account) const {
    return store.account_path(account);
}

std::filesystem::path DownloadsState::downloads_folder(const AccountId& account) const {
    return location().data_folder / "downloads" / fmt_account_id(account);
}

Task<std::expected<void, StorageError>> DownloadsState::with_database(AccountId account, DatabaseWork work) {
    // `work` is captured by reference: it lives in this coroutine's frame, which the co_await
    // below keeps until the job has run. `this` is a bare pointer, so the caller must keep the
    // state alive meanwhile.
    auto job = [this, account, &work](Database& db) {
        recover_interrupted(db, account);
        return work(db);
    };
    auto path = database_path(account);
    co_return co_await store.at(std::move(path), std::move(job));
}

Task<std::expected<bool, StorageError>> DownloadsState::with_existing_database(AccountId account, DatabaseWork work) {
    auto job = [this, account, &work](Database& db) {
        recover_interrupted(db, account);
        return work(db);
    };
    auto path = database_path(account);
    auto ran = co_await store.existing(std::move(path), std::move(job));
    if (!ran) co_return std::unexpected(std::move(ran.error()));
    // No database yet: nothing was left by another run, and this run creates what comes.
    if (!*ran) mark_recovered(account);
    co_return ran->has_value();
}

void DownloadsState::recover_interrupted(Database& db, const AccountId& account) {
    // Held through the update: no worker of this run can have picked a row of this database
    // before its first task here, so whatever is "downloading" now was left by another run.
    std::lock_guard lock(recovery_mutex_);
    if (recovered_.contains(account)) return;
    // On failure the account stays out of `recovered_`, so its next job tries again; the caller's
    // work runs either way.
    if (auto failed = fail_interrupted_downloads(db); !failed) {
        kLog.warning("could not mark interrupted downloads: {}", failed.error().display());
        return;
    }
    recovered_.insert(account);
}

void DownloadsState::mark_recovered(const AccountId& account) {
    std::lock_guard lock(recovery_mutex_);
    recovered_.insert(account);
}

void DownloadsState::record_progress(const DownloadKey& key, TransferProgress progress) {
    std::lock_guard lock(progress_mutex_);
    transfer_progress_.insert_or_assign(key, progress);
}

void DownloadsState::forget_progress(const DownloadKey& key) {
    std::lock_guard lock(progress_mutex_);
    transfer_progress_.erase(key);
}

std::map<DownloadKey, TransferProgress> DownloadsState::progress_snapshot() const {
    // The map is copied under the lock, so a caller can walk the result without holding up a
    // running transfer.
    std::lock_guard lock(progress_mutex_);
    return transfer_progress_;
}

void DownloadsState::request_cancel(DownloadKey key) {
    std::lock_guard lock(cancel_mutex_);
    // The request outlives the transfer, which lets the worker recognise a cancel even when the
    // transfer ended by itself first.
    cancel_requests_.insert(std::move(key));
}

bool DownloadsState::cancel_requested(const DownloadKey& key) const {
    std::lock_guard lock(cancel_mutex_);
    return cancel_requests_.contains(key);
}

void DownloadsState::enqueue_account(const AccountId& account) {
    std::lock_guard lock(queue_mutex_);
    // One entry per account is enough, since the worker serves its queued rows until none is left.
    // An account being served has already left the queue, so a start made meanwhile adds it again
    // and its row isn't missed.
    if (std::ranges::find(waiting_accounts_, account) == waiting_accounts_.end()) waiting_accounts_.push_back(account);
}

std::optional<AccountId> DownloadsState::take_account() {
    std::lock_guard lock(queue_mutex_);
    if (waiting_accounts_.empty()) return std::nullopt;
    const AccountId account = waiting_accounts_.front();
    waiting_accounts_.pop_front();
    return account;
}

bool DownloadsState::has_waiting_account() const {
    std::lock_guard lock(queue_mutex_);
    // The worker asks this after clearing `worker_running`; asked before, an account queued
    // between the two steps could be left with no worker.
    return !waiting_accounts_.empty();
}

} // namespace nortavine::downloads
