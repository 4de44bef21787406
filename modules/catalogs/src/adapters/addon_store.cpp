/*
 * Keeps an account's installed add-ons as rows of one SQLite table, keyed by address. Each
 * operation has two halves: a work function builds a closure that owns its inputs and does the
 * SQL, and the public function hands that closure to a ModuleStore together with the database file
 * the caller named. Failures of prepare, step and run travel back as StorageError values.
 */
#include "adapters/addon_store.hpp"

#include "nortavine/storage/module_store.hpp"

#include <array>
#include <utility>

namespace nortavine::catalogs {

namespace {

// The url is the primary key, so an account holds at most one row per address; the replacing
// insert below relies on that conflict.
constexpr std::string_view kMigration1 =
    "-- Catalog add-ons installed by this account (all its profiles share them).\n"
    "CREATE TABLE addons (\n"
    "    url TEXT PRIMARY KEY,\n"
    "    name TEXT NOT NULL,\n"
    "    description TEXT NOT NULL DEFAULT '',\n"
    "    added_unix INTEGER NOT NULL\n"
    ");\n";
// An edit that changes the length of the schema text stops the build here; one that keeps the
// length does not.
static_assert(kMigration1.size() == 225);

constexpr std::array<std::string_view, 1> kMigrations{kMigration1};

// Rows added within the same second keep their insertion order: a replaced row gets a new
// rowid, so a re-installed add-on still goes last.
constexpr std::string_view kLoad = "SELECT url, name, description FROM addons ORDER BY added_unix, rowid";
constexpr std::string_view kSave =
    "INSERT OR REPLACE INTO addons (url, name, description, added_unix) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kDelete = "DELETE FROM addons WHERE url = ?1";

// The database work of each operation. The store takes it as a named local: g++ 12 destroys
// closure temporaries of a co_await twice.
auto load_work() {
    return [](Database& db) -> std::expected<std::vector<StoredAddon>, StorageError> {
        auto statement = db.prepare(kLoad);
        if (!statement) return std::unexpected(std::move(statement.error()));
        std::vector<StoredAddon> rows;
        // A step gives an error, true for a row or false at the end, so an empty table yields an
        // empty list and not a failure.
        while (true) {
            auto row = statement->step();
            if (!row) return std::unexpected(std::move(row.error()));
            if (!*row) break;
            // Column text belongs to the statement, and SQLite may free it at the next step, hence
            // the copies.
            rows.push_back(StoredAddon{std::string(statement->column_text(0)),
                                       std::string(statement->column_text(1)),
                                       std::string(statement->column_text(2))});
        }
        return rows;
    };
}

auto save_work(StoredAddon addon) {
    // The closure owns the add-on, so the work does not depend on anything in the frame of
    // save_addon.
    return [addon = std::move(addon)](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kSave);
        if (!statement) return std::unexpected(std::move(statement.error()));
        // The time is read when the work runs, not when the closure is made.
        statement->bind(1, addon.url).bind(2, addon.name).bind(3, addon.description).bind(4, unix_now_seconds());
        return statement->run();
    };
}

auto delete_work(std::string url) {
    return [url = std::move(url)](Database& db) -> std::expected<void, StorageError> {
        auto statement = db.prepare(kDelete);
        if (!statement) return std::unexpected(std::move(statement.error()));
        // SQLite compares text byte for byte by default, so an address that differs only in letter
        // case deletes nothing and still succeeds.
        statement->bind(1, url);
        return statement->run();
    };
}

// The module's store; the callers name the account database file themselves.
ModuleStore store_at(RuntimeHandle runtime) { return ModuleStore(std::move(runtime), StorageLocation{}, kMigrations); }

} // namespace

std::span<const std::string_view> addon_store_migrations() { return kMigrations; }

Task<std::expected<std::vector<StoredAddon>, StorageError>> load_addons(RuntimeHandle runtime,
                                                                        std::filesystem::path database) {
    auto work = load_work();
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<void, StorageError>> save_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                   StoredAddon addon) {
    auto work = save_work(std::move(addon));
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

Task<std::expected<void, StorageError>> delete_addon(RuntimeHandle runtime, std::filesystem::path database,
                                                     std::string url) {
    auto work = delete_work(std::move(url));
    return store_at(std::move(runtime)).at(std::move(database), std::move(work));
}

} // namespace nortavine::catalogs
