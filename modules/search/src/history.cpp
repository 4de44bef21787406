/*
 * Stores and reads a profile's recent searches in one SQLite table, going through the module
 * store. The two methods copy the identity's profile column into a closure and hand that to the
 * store, which supplies the open database. The SQL itself sits in read_recent and write_recent,
 * and their failures travel back as StorageError values for the caller to judge.
 */
#include "history.hpp"

#include <array>
#include <utility>

namespace nortavine::search {
namespace {

// NOCASE on query also governs the primary key, so "matrix" and "MATRIX" are one row of a profile,
// while "é" and "É" are two.
constexpr std::array<std::string_view, 1> kMigrations{
    "-- Recent searches. profile is '' for the account's default scope.\n"
    "CREATE TABLE history (\n"
    "    profile TEXT NOT NULL,\n"
    "    query TEXT NOT NULL COLLATE NOCASE,\n"
    "    used_unix INTEGER NOT NULL,\n"
    "    PRIMARY KEY (profile, query)\n"
    ");\n",
};

constexpr std::string_view kSelectRecent =
    "SELECT query FROM history WHERE profile = ?1 ORDER BY used_unix DESC LIMIT ?2";
// On a key conflict the old row is removed and the new one inserted, which renews both the
// spelling and the time.
constexpr std::string_view kInsert = "INSERT OR REPLACE INTO history (profile, query, used_unix) VALUES (?1, ?2, ?3)";
// The outer profile test is needed as well as the inner one: without it, rows of other profiles
// would count as not kept and be deleted.
constexpr std::string_view kTrim = "DELETE FROM history WHERE profile = ?1 AND query NOT IN\n"
                                   "                 (SELECT query FROM history WHERE profile = ?1 "
                                   "ORDER BY used_unix DESC LIMIT 50)";
static_assert(kSearchesKept == 50, "the trim statement keeps 50 rows");

// An error partway discards the rows read so far, so the caller gets a complete list or an error.
std::expected<std::vector<std::string>, StorageError> read_recent(Database& db, const std::string& profile) {
    auto select = db.prepare(kSelectRecent);
    if (!select) return std::unexpected(std::move(select.error()));
    select->bind(1, profile).bind(2, kRecentSearchesShown);
    std::vector<std::string> recent;
    for (;;) {
        auto row = select->step();
        if (!row) return std::unexpected(std::move(row.error()));
        if (!*row) break;
        recent.emplace_back(select->column_text(0));
    }
    return recent;
}

std::expected<void, StorageError> write_recent(Database& db, const std::string& profile, const std::string& query) {
    // Each statement commits on its own: a failed trim leaves the new row in place.
    auto insert = db.prepare(kInsert);
    if (!insert) return std::unexpected(std::move(insert.error()));
    insert->bind(1, profile).bind(2, query).bind(3, unix_now_seconds());
    if (auto done = insert->run(); !done) return done;
    auto trim = db.prepare(kTrim);
    if (!trim) return std::unexpected(std::move(trim.error()));
    trim->bind(1, profile);
    return trim->run();
}

} // namespace

std::span<const std::string_view> history_migrations() { return kMigrations; }

SearchHistory::SearchHistory(RuntimeHandle runtime, StorageLocation location)
    : store_(std::move(runtime), std::move(location), kMigrations) {}

Task<std::expected<std::vector<std::string>, StorageError>> SearchHistory::recent(const IdentityState& identity) const {
    auto work = [profile = identity.profile_column()](Database& db) { return read_recent(db, profile); };
    return store_.for_identity(identity, std::move(work));
}

Task<std::expected<void, StorageError>> SearchHistory::remember(const IdentityState& identity, std::string query) const {
    // Profile and query are owned by the closure, since the work runs after this method has
    // returned.
    auto work = [profile = identity.profile_column(), query = std::move(query)](Database& db) {
        return write_recent(db, profile, query);
    };
    return store_.for_identity(identity, std::move(work));
}

} // namespace nortavine::search
