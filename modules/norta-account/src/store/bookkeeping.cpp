/*
 * Keeps the restore's two SQLite tables, profile_map and restored. Each RestoreBookkeeping method
 * packs its SQL into a closure over a Database and awaits it as a database task, handing the
 * migrations along; profile_mappings alone uses the variant for a database that already exists.
 * The object holds just a runtime and a path, so what calls share lives in the database, where
 * immediate transactions and upserts settle overlapping writes. A failed statement ends the
 * closure and becomes the method's error.
 */
#include "store/bookkeeping.hpp"

#include "nortavine/passwords/random.hpp"

#include <algorithm>
#include <utility>

namespace nortavine::norta_account {

namespace {

// The composite primary keys carry weight beyond lookup: both upserts below name exactly these
// columns in ON CONFLICT, which SQLite accepts only with a matching unique index. The tables are
// created without IF NOT EXISTS, so running this entry twice on one database would fail.
constexpr std::string_view kBookkeepingMigrations[] = {
    "-- This module owns only restore bookkeeping; credentials remain in the OS store.\n"
    "CREATE TABLE profile_map (\n"
    "    website_user TEXT NOT NULL,\n"
    "    remote_profile TEXT NOT NULL,\n"
    "    local_profile TEXT NOT NULL,\n"
    "    PRIMARY KEY (website_user, remote_profile)\n"
    ");\n"
    "CREATE TABLE restored (\n"
    "    website_user TEXT NOT NULL,\n"
    "    record_key TEXT NOT NULL,\n"
    "    modified INTEGER NOT NULL,\n"
    "    PRIMARY KEY (website_user, record_key)\n"
    ");\n",
};

constexpr std::string_view kSelectRestored = "SELECT record_key,modified FROM restored WHERE website_user=?1";
constexpr std::string_view kSelectMapping =
    "SELECT local_profile FROM profile_map WHERE website_user=?1 AND remote_profile=?2";
// Overwriting on conflict lets local_profile_for replace a row whose stored id no longer parses.
constexpr std::string_view kUpsertMapping =
    "INSERT INTO profile_map (website_user,remote_profile,local_profile) VALUES (?1,?2,?3) "
    "ON CONFLICT(website_user,remote_profile) DO UPDATE SET local_profile=excluded.local_profile";
// The two-argument max keeps a stamp from moving backwards: with 120 stored, marking 100 leaves
// 120 and marking 150 stores 150. Marks may therefore arrive in any order or be repeated.
constexpr std::string_view kUpsertRestored =
    "INSERT INTO restored (website_user,record_key,modified) VALUES (?1,?2,?3) "
    "ON CONFLICT(website_user,record_key) DO UPDATE SET modified=max(restored.modified,excluded.modified)";
constexpr std::string_view kSelectMappings =
    "SELECT remote_profile,local_profile FROM profile_map WHERE website_user=?1";

} // namespace

std::span<const std::string_view> bookkeeping_migrations() { return kBookkeepingMigrations; }

std::filesystem::path bookkeeping_path(const StorageLocation& location, AccountId account) {
    return account_database_path(location, std::optional<AccountId>(account));
}

ProfileId new_local_profile_id() {
    // The text form cannot fail (it falls back to the standard random device), and its 32 hex
    // digits are exactly a profile id's.
    std::string text = random_uuid_v4_text();
    std::erase(text, '-');
    return *parse_profile_id(text);
}

Task<std::expected<RestoredStamps, StorageError>> RestoreBookkeeping::restored_versions(std::string website_user) const {
    // Capturing by reference works because website_user is a by-value coroutine parameter: it
    // lives in the coroutine's frame, which stays until the awaited task has finished. The other
    // methods rely on the same.
    auto work = [&website_user](Database& db) -> std::expected<RestoredStamps, StorageError> {
        auto select = db.prepare(kSelectRestored);
        if (!select) return std::unexpected(select.error());
        select->bind(1, website_user);
        RestoredStamps stamps;
        while (true) {
            auto row = select->step();
            // A step has three outcomes: an error, false for no more rows, and true for a row
            // whose columns can be read.
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            // The key is copied into its own string because SQLite's column text does not outlive
            // the next step.
            stamps.insert_or_assign(std::string(select->column_text(0)), select->column_int64(1));
        }
        return stamps;
    };
    co_return co_await run_database_task(runtime_, database_, bookkeeping_migrations(), std::move(work));
}

Task<std::expected<ProfileId, StorageError>> RestoreBookkeeping::local_profile_for(std::string website_user,
                                                                                 std::string remote_profile) const {
    auto work = [&website_user, &remote_profile](Database& db) -> std::expected<ProfileId, StorageError> {
        // The read and the write of a first mapping share the write lock: two restores asking
        // at once then agree on one id instead of one of them failing on a stale read.
        auto transaction = db.transaction(TransactionMode::Immediate);
        if (!transaction) return std::unexpected(transaction.error());
        auto select = db.prepare(kSelectMapping);
        if (!select) return std::unexpected(select.error());
        select->bind(1, website_user).bind(2, remote_profile);
        auto row = select->step();
        if (!row) return std::unexpected(row.error());
        // A stored id that does not parse falls through to the code for a missing mapping, so the
        // caller gets a usable id in both cases.
        if (*row) {
            if (auto stored = parse_profile_id(select->column_text(0))) return *stored; // rolled back unwritten
        }
        // Ends the read before the same table is written; the column text must not be used after
        // this.
        select->reset();
        const ProfileId fresh = new_local_profile_id();
        auto insert = db.prepare(kUpsertMapping);
        if (!insert) return std::unexpected(insert.error());
        insert->bind(1, website_user).bind(2, remote_profile).bind(3, fmt_account_id(fresh));
        if (auto written = insert->run(); !written) return std::unexpected(written.error());
        // The fresh id is handed out only once it is committed. Returned after a failed commit, it
        // could label a local profile that the next call, finding no row, would map to another id.
        if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
        return fresh;
    };
    co_return co_await run_database_task(runtime_, database_, bookkeeping_migrations(), std::move(work));
}

Task<std::expected<void, StorageError>> RestoreBookkeeping::mark_restored(std::string website_user,
                                                                         std::string record_key,
                                                                         std::int64_t modified) const {
    // One statement is atomic by itself in SQLite, so no explicit transaction is opened here.
    auto work = [&website_user, &record_key, modified](Database& db) -> std::expected<void, StorageError> {
        auto insert = db.prepare(kUpsertRestored);
        if (!insert) return std::unexpected(insert.error());
        insert->bind(1, website_user).bind(2, record_key).bind(3, modified);
        return insert->run();
    };
    co_return co_await run_database_task(runtime_, database_, bookkeeping_migrations(), std::move(work));
}

Task<std::expected<void, StorageError>> RestoreBookkeeping::mark_all_restored(
    std::string website_user, std::vector<std::pair<std::string, std::int64_t>> stamps) const {
    // With nothing to mark, the call succeeds without starting a database task or taking the write
    // lock.
    if (stamps.empty()) co_return std::expected<void, StorageError>{};
    auto work = [&website_user, &stamps](Database& db) -> std::expected<void, StorageError> {
        auto transaction = db.transaction(TransactionMode::Immediate);
        if (!transaction) return std::unexpected(transaction.error());
        // Prepared once and bound anew for each pair. A key repeated in the list ends with its
        // largest stamp: 5 and then 3 leaves 5.
        auto insert = db.prepare(kUpsertRestored);
        if (!insert) return std::unexpected(insert.error());
        for (const auto& [key, modified] : stamps) {
            insert->bind(1, website_user).bind(2, key).bind(3, modified);
            if (auto ran = insert->run(); !ran) return ran; // rolled back when dropped
        }
        return transaction->commit();
    };
    co_return co_await run_database_task(runtime_, database_, bookkeeping_migrations(), std::move(work));
}

Task<std::expected<std::map<std::string, ProfileId>, StorageError>> RestoreBookkeeping::profile_mappings(
    std::string website_user) const {
    using Mappings = std::map<std::string, ProfileId>;
    auto work = [&website_user](Database& db) -> std::expected<Mappings, StorageError> {
        auto select = db.prepare(kSelectMappings);
        if (!select) return std::unexpected(select.error());
        select->bind(1, website_user);
        Mappings mappings;
        while (true) {
            auto row = select->step();
            if (!row) return std::unexpected(row.error());
            if (!*row) break;
            // A row with an unreadable local id is left out rather than failing the whole read; it
            // stays in the table until local_profile_for replaces it.
            if (auto local = parse_profile_id(select->column_text(1)))
                mappings.insert_or_assign(std::string(select->column_text(0)), *local);
        }
        return mappings;
    };
    // The result is nested: the outer layer tells failure from success, and the inner one is empty
    // when there is no database, which becomes an empty map. The two must stay apart, because
    // prepare_progress_upload holds profile entries back only on a failure.
    auto read = co_await run_existing_database_task(runtime_, database_, bookkeeping_migrations(), std::move(work));
    if (!read) co_return std::unexpected(std::move(read.error()));
    if (!*read) co_return Mappings{};
    co_return std::move(**read);
}

} // namespace nortavine::norta_account
