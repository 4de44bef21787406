#include "adapters/link_store.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/system/credential_store.hpp"

#include <utility>

namespace nortavine::stremio_sync {

namespace {

constexpr log::Logger kLog("stremio-sync");

constexpr std::string_view kMigrations[] = {
    "-- Link between this Nortavine account and a Stremio account. The session token\n"
    "-- itself is kept in the OS credential store, never in this file.\n"
    "CREATE TABLE link (\n"
    "    id INTEGER PRIMARY KEY CHECK (id = 1),\n"
    "    email TEXT NOT NULL,\n"
    "    last_sync_unix INTEGER\n"
    ");\n"
    "\n"
    "-- Add-ons installed by sync, so a later sync can remove the ones dropped in Stremio\n"
    "-- without touching add-ons the user installed by hand.\n"
    "CREATE TABLE synced (\n"
    "    url TEXT NOT NULL,\n"
    "    target TEXT NOT NULL CHECK (target IN ('catalog', 'source')),\n"
    "    PRIMARY KEY (url, target)\n"
    ");\n",
};

constexpr std::string_view kSessionPrefix = "stremio-session:";

CredentialFailure store_failure(const CredentialError& error) { return CredentialFailure{false, error.message}; }
CredentialFailure task_failure(std::string reason) { return CredentialFailure{true, std::move(reason)}; }
CredentialFailure no_store() { return CredentialFailure{false, "no credential store"}; }

} // namespace

bool synced_contains(const SyncedSet& set, std::string_view url, std::string_view target) {
    return set.contains(SyncedPair{std::string(url), std::string(target)});
}

std::span<const std::string_view> link_migrations() { return kMigrations; }

std::string session_entry_name(AccountId account) { return std::string(kSessionPrefix) + fmt_account_id(account); }

ServiceError credential_failure_for_user(const CredentialFailure& failure) {
    if (failure.task_failed)
        return make_service_error(ServiceErrorKind::Failed, "credential task failed: " + failure.text);
    kLog.error(failure.text);
    return make_service_error(ServiceErrorKind::Failed, std::string(credential_store_unavailable_text));
}

Task<ServiceResult<LinkStatus>> LinkStore::read_link_status(std::filesystem::path path) const {
    auto work = [](Database& db) -> std::expected<LinkStatus, StorageError> {
        LinkStatus status;
        auto link = db.prepare("SELECT email, last_sync_unix FROM link WHERE id = 1");
        if (!link) return std::unexpected(link.error());
        auto row = link->step();
        if (!row) return std::unexpected(row.error());
        if (*row) {
            status.email = std::string(link->column_text(0));
            if (!link->column_is_null(1)) status.last_sync_unix = link->column_int64(1);
        }
        auto count = db.prepare("SELECT COUNT(DISTINCT url) FROM synced");
        if (!count) return std::unexpected(count.error());
        auto counted = count->step();
        if (!counted) return std::unexpected(counted.error());
        if (*counted) status.synced_count = static_cast<std::uint64_t>(count->column_int64(0));
        return status;
    };
    // Reading never creates the database: an account with none was never linked.
    auto status = co_await store_.existing(std::move(path), std::move(work));
    if (!status) co_return std::unexpected(storage_error_for_user(std::move(status.error())));
    if (!*status) co_return LinkStatus{};
    co_return std::move(**status);
}

Task<std::expected<SyncedSet, StorageError>> LinkStore::read_synced_addons(std::filesystem::path path) const {
    auto work = [](Database& db) -> std::expected<SyncedSet, StorageError> {
        auto select = db.prepare("SELECT url, target FROM synced");
        if (!select) return std::unexpected(select.error());
        SyncedSet set;
        for (;;) {
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            set.insert(SyncedPair{std::string(select->column_text(0)), std::string(select->column_text(1))});
        }
        return set;
    };
    auto read = co_await store_.existing(std::move(path), std::move(work));
    if (!read) co_return std::unexpected(std::move(read.error()));
    if (!*read) co_return SyncedSet{};
    co_return std::move(**read);
}

Task<std::expected<void, StorageError>> LinkStore::save_link(std::filesystem::path path, std::string email) const {
    auto work = [&email](Database& db) -> std::expected<void, StorageError> {
        auto insert = db.prepare("INSERT OR REPLACE INTO link (id, email, last_sync_unix) VALUES (1, ?1, NULL)");
        if (!insert) return std::unexpected(insert.error());
        insert->bind(1, email);
        return insert->run();
    };
    co_return co_await store_.at(std::move(path), std::move(work));
}

Task<std::expected<void, StorageError>> LinkStore::record_sync(std::filesystem::path path, std::vector<SyncedPair> pairs,
                                                              std::int64_t now) const {
    auto work = [&pairs, now](Database& db) -> std::expected<void, StorageError> {
        // Dropped without a commit, the transaction rolls back: `synced` and the time change
        // together or not at all.
        auto transaction = db.transaction(TransactionMode::Deferred);
        if (!transaction) return std::unexpected(transaction.error());
        if (auto cleared = db.exec("DELETE FROM synced"); !cleared) return cleared;
        auto insert = db.prepare("INSERT INTO synced (url, target) VALUES (?1, ?2)");
        if (!insert) return std::unexpected(insert.error());
        for (const auto& pair : pairs) {
            insert->bind(1, pair.url).bind(2, pair.target);
            if (auto inserted = insert->run(); !inserted) return inserted;
        }
        auto stamp = db.prepare("UPDATE link SET last_sync_unix = ?1 WHERE id = 1");
        if (!stamp) return std::unexpected(stamp.error());
        stamp->bind(1, now);
        if (auto stamped = stamp->run(); !stamped) return stamped;
        return transaction->commit();
    };
    co_return co_await store_.at(std::move(path), std::move(work));
}

Task<ServiceResult<void>> LinkStore::forget_link(std::filesystem::path path, AccountId account) const {
    const std::string entry = session_entry_name(account);
    auto erase = [this, &entry]() -> std::expected<void, CredentialFailure> {
        if (!credentials_) return std::unexpected(no_store());
        if (auto removed = credentials_->remove(entry); !removed) return std::unexpected(store_failure(removed.error()));
        return {};
    };
    auto removed = co_await runtime().run_blocking(std::move(erase));
    if (!removed) co_return std::unexpected(credential_failure_for_user(task_failure(std::move(removed.error()))));
    if (!*removed) co_return std::unexpected(credential_failure_for_user(removed->error()));

    auto clear = [](Database& db) { return db.exec("DELETE FROM link; DELETE FROM synced;"); };
    auto cleared = co_await store_.at(std::move(path), std::move(clear));
    if (!cleared) co_return std::unexpected(storage_error_for_user(std::move(cleared.error())));
    co_return ServiceResult<void>{};
}

Task<std::expected<std::optional<std::string>, CredentialFailure>> LinkStore::read_session(AccountId account) const {
    using Read = std::expected<std::optional<std::string>, CredentialFailure>;
    const std::string entry = session_entry_name(account);
    auto work = [this, &entry]() -> Read {
        if (!credentials_) return std::unexpected(no_store());
        auto session = credentials_->read(entry);
        if (!session) return std::unexpected(store_failure(session.error()));
        return std::move(*session);
    };
    auto read = co_await runtime().run_blocking(std::move(work));
    if (!read) co_return std::unexpected(task_failure(std::move(read.error())));
    co_return std::move(*read);
}

Task<std::expected<void, CredentialFailure>> LinkStore::write_session(AccountId account, std::string session) const {
    const std::string entry = session_entry_name(account);
    auto work = [this, &entry, &session]() -> std::expected<void, CredentialFailure> {
        if (!credentials_) return std::unexpected(no_store());
        if (auto written = credentials_->write(entry, session); !written)
            return std::unexpected(store_failure(written.error()));
        return {};
    };
    auto written = co_await runtime().run_blocking(std::move(work));
    if (!written) co_return std::unexpected(task_failure(std::move(written.error())));
    co_return std::move(*written);
}

} // namespace nortavine::stremio_sync
