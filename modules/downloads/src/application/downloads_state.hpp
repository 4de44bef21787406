// What the three services of the downloads module share: where the files and databases
// lie, the one worker's queue of account databases, and the live progress and cancel
// requests of the downloads of this run.
#pragma once

#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/host/registry.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/storage/module_store.hpp"

#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>

namespace nortavine::downloads {

struct TransferProgress {
    std::uint64_t received = 0;          // bytes written so far
    std::optional<std::uint64_t> total;  // the length the server announced
    friend bool operator==(const TransferProgress&, const TransferProgress&) = default;
};

// One download of this run: ids are numbered per account database, so the account goes
// with the id.
struct DownloadKey {
    AccountId account;
    std::int64_t id = 0;
    friend bool operator==(const DownloadKey&, const DownloadKey&) = default;
    friend auto operator<=>(const DownloadKey&, const DownloadKey&) = default;
};

using Spawn = std::function<void(Task<void>)>;

// Statements run on an account's database; they hand their results out through references.
using DatabaseWork = std::function<std::expected<void, StorageError>(Database&)>;

class DownloadsState {
public:
    // `capabilities` finds the module that resolves a download's reference address; without
    // it only web addresses can be fetched.
    DownloadsState(StorageLocation location, RuntimeHandle runtime, Spawn spawn, DownloadsOptions options,
                   std::shared_ptr<CapabilityReader> capabilities = nullptr);

    const StorageLocation& location() const { return store.location(); }

    // The account's downloads database.
    std::filesystem::path database_path(const AccountId& account) const;
    // <data folder>/downloads/<account id>.
    std::filesystem::path downloads_folder(const AccountId& account) const;

    // Runs the work on the account's database (created when missing) on the blocking pool.
    // Before anything of this run touches an account's downloads, rows that an earlier run
    // left "downloading" are marked failed, once per account.
    Task<std::expected<void, StorageError>> with_database(AccountId account, DatabaseWork work);
    // The same without creating a missing database: answers false, having run nothing, then.
    Task<std::expected<bool, StorageError>> with_existing_database(AccountId account, DatabaseWork work);

    void record_progress(const DownloadKey& key, TransferProgress progress);
    void forget_progress(const DownloadKey& key);
    std::map<DownloadKey, TransferProgress> progress_snapshot() const;

    void request_cancel(DownloadKey key);
    bool cancel_requested(const DownloadKey& key) const;

    // The worker's queue: accounts whose databases may hold queued rows.
    void enqueue_account(const AccountId& account);
    std::optional<AccountId> take_account();
    bool has_waiting_account() const;

    ModuleStore store;
    Spawn spawn;
    const DownloadsOptions options;
    const std::shared_ptr<CapabilityReader> capabilities;
    // True while a worker task owns the queue; the exchange that sets it starts the only one.
    std::atomic<bool> worker_running{false};

private:
    mutable std::mutex progress_mutex_;
    std::map<DownloadKey, TransferProgress> transfer_progress_;
    mutable std::mutex cancel_mutex_;
    std::set<DownloadKey> cancel_requests_; // only grows; ids are never reused
    mutable std::mutex queue_mutex_;
    std::deque<AccountId> waiting_accounts_;
    void recover_interrupted(Database& db, const AccountId& account);
    void mark_recovered(const AccountId& account);

    std::mutex recovery_mutex_;
    std::set<AccountId> recovered_;
};

} // namespace nortavine::downloads
