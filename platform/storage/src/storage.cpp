// Data folder, database paths, opening with migrations, storage errors and the clock.
#include "nortavine/storage/storage.hpp"

#include "nortavine/contracts/address_credentials.hpp"

#include "connection_cache.hpp"
#include "nortavine/storage/folders.hpp"
#include "nortavine/log/log.hpp"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fmt/format.h>
#include <system_error>
#include <thread>

namespace nortavine {

namespace {

constexpr log::Logger kLog("storage");

constexpr mode_t kPrivateFolderMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

std::string system_text(int error) { return std::generic_category().message(error); }

// create_private_folders, with a message that names `folder`.
std::expected<void, StorageError> create_folders(const std::filesystem::path& folder) {
    if (auto made = create_private_folders(folder); !made)
        return std::unexpected(StorageError{fmt::format("creating {}: {}", folder.string(), made.error().message())});
    return {};
}

// Creates an empty database file 0600 whatever the umask, unless something is already there.
// SQLite gives the write-ahead log and shared-memory files it makes beside it the same mode.
std::expected<void, StorageError> create_private_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kPrivateFileMode);
    if (fd < 0) {
        const int error = errno;
        if (error == EEXIST) return {};
        return std::unexpected(StorageError{fmt::format("creating {}: {}", path.string(), system_text(error))});
    }
    const bool tightened = ::fchmod(fd, kPrivateFileMode) == 0;
    const int error = errno;
    ::close(fd);
    if (!tightened) return std::unexpected(StorageError{fmt::format("creating {}: {}", path.string(), system_text(error))});
    return {};
}

// A file or folder of ours that group or others may use is closed to them; anything else
// (another user's, a link) is left alone.
void close_to_others(const std::filesystem::path& path, mode_t mode) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & 077) == 0) return;
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) return;
    if (::chmod(path.c_str(), (info.st_mode & 0700) | (mode & 0700)) != 0)
        kLog.warning("could not close a data file to other users: {}", system_text(errno));
}

} // namespace

// ---------------------------------------------------------------- errors

std::string StorageError::display() const { return "storage error: " + message; }

std::string storage_error_text(const StorageError& error) { return error.display(); }

ServiceError storage_error_for_user(StorageError error) {
    kLog.error(error.display());
    return ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
}

// ---------------------------------------------------------------- places

std::filesystem::path data_folder() {
    if (const char* dir = std::getenv("NORTAVINE_DATA_DIR")) return std::filesystem::path(dir);
    // The XDG rules: an empty or relative XDG_DATA_HOME is ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / "Nortavine";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "Nortavine";
    return std::filesystem::path("nortavine-data");
}

std::expected<void, StorageError> prepare_data_folder(const std::filesystem::path& folder) {
    if (folder.empty()) return std::unexpected(StorageError{"the data folder has no name"});
    if (auto made = create_folders(folder); !made) return made;
    close_to_others(folder, kPrivateFolderMode);
    return {};
}

std::filesystem::path global_database_path(const StorageLocation& location) {
    return location.data_folder / "global" / (location.module_id + ".sqlite");
}

std::filesystem::path account_database_path(const StorageLocation& location, std::optional<AccountId> account) {
    if (!account) return location.data_folder / "anonymous" / (location.module_id + ".sqlite");
    return location.data_folder / "accounts" / fmt_account_id(*account) / (location.module_id + ".sqlite");
}

std::filesystem::path account_database_path(const StorageLocation& location, const IdentityState& identity) {
    return account_database_path(location, identity.account_id());
}

// ---------------------------------------------------------------- time

std::uint64_t unix_seconds(std::chrono::system_clock::time_point time) {
    auto since = time.time_since_epoch();
    if (since.count() < 0) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::seconds>(since).count());
}

std::uint64_t unix_now_seconds() { return unix_seconds(std::chrono::system_clock::now()); }

// ---------------------------------------------------------------- opening

namespace {

constexpr int kOpenFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
static_assert(kOpenFlags == 0x8046);
constexpr int kOpenExistingFlags = kOpenFlags & ~SQLITE_OPEN_CREATE;
using detail::kBusyTimeoutMs;

std::expected<std::int64_t, StorageError> read_user_version(Database& db) {
    auto stmt = db.prepare("PRAGMA user_version");
    if (!stmt) return std::unexpected(std::move(stmt.error()));
    auto row = stmt->step();
    if (!row) return std::unexpected(std::move(row.error()));
    return *row ? stmt->column_int64(0) : 0;
}

// Switching a new file to WAL needs the exclusive lock, and SQLite answers "database is
// locked" at once, without its busy handler, when another connection is switching the same
// file at that moment. The switch is retried within the busy timeout.
std::expected<void, StorageError> use_write_ahead_log(Database& db) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMs);
    for (;;) {
        auto done = db.exec("PRAGMA journal_mode=WAL");
        if (done || (sqlite3_errcode(db.raw()) & 0xff) != SQLITE_BUSY || std::chrono::steady_clock::now() >= deadline)
            return done;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The SQL function address_without_credentials(text) every connection knows, for migrations
// that clean addresses stored before credentials were kept out of them: the address without its
// credentials, NULL for one that cannot do without them, and any value that is no text as it is.
void sql_address_without_credentials(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) != SQLITE_TEXT) {
        sqlite3_result_value(context, values[0]);
        return;
    }
    const auto* text = sqlite3_value_text(values[0]);
    const std::string_view address(reinterpret_cast<const char*>(text),
                                   static_cast<std::size_t>(sqlite3_value_bytes(values[0])));
    const auto cleaned = address_without_credentials(address);
    if (!cleaned) {
        sqlite3_result_null(context);
        return;
    }
    sqlite3_result_text64(context, cleaned->data(), cleaned->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

StorageError newer_schema(std::int64_t found, std::size_t known) {
    return StorageError{
        fmt::format("database schema version {} is newer than this build supports ({})", found, known)};
}

} // namespace

std::expected<std::optional<std::string>, StorageError> read_key_value(Database& db, std::string_view table,
                                                                       std::string_view key) {
    auto select = db.prepare(fmt::format("SELECT value FROM {} WHERE key = ?1", table));
    if (!select) return std::unexpected(select.error());
    select->bind(1, key);
    auto row = select->step();
    if (!row) return std::unexpected(row.error());
    if (!*row) return std::optional<std::string>();
    return std::optional<std::string>(std::string(select->column_text(0)));
}

std::expected<void, StorageError> write_key_value(Database& db, std::string_view table, std::string_view key,
                                                  std::string_view value) {
    auto upsert = db.prepare(fmt::format("INSERT OR REPLACE INTO {} (key, value) VALUES (?1, ?2)", table));
    if (!upsert) return std::unexpected(upsert.error());
    upsert->bind(1, key).bind(2, value);
    return upsert->run();
}

std::expected<Database, StorageError> open_module_database(const std::filesystem::path& path,
                                                           std::span<const std::string_view> migrations) {
    return detail::open_database(path, migrations, true);
}

std::expected<Database, StorageError> detail::open_database(const std::filesystem::path& path,
                                                            std::span<const std::string_view> migrations, bool create) {
    if (create) {
        if (auto parent = path.parent_path(); !parent.empty()) {
            if (auto made = create_folders(parent); !made) return std::unexpected(std::move(made.error()));
        }
        if (auto made = create_private_file(path); !made) return std::unexpected(std::move(made.error()));
    }
    // Files an earlier build left readable by others are closed to them before anything more is
    // written.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
        auto companion = path;
        companion += suffix;
        close_to_others(companion, kPrivateFileMode);
    }

    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, create ? kOpenFlags : kOpenExistingFlags, nullptr);
    Database db(handle); // closes the connection on every early return
    if (rc != SQLITE_OK) return std::unexpected(storage_error_from(handle));

    // The busy timeout comes first so that concurrent first opens wait for each other's
    // journal switch, and the version check before the journal switch so that a file from a
    // newer build is refused without being changed.
    if (sqlite3_busy_timeout(handle, kBusyTimeoutMs) != SQLITE_OK) return std::unexpected(storage_error_from(handle));
    if (sqlite3_create_function_v2(handle, "address_without_credentials", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                   nullptr, sql_address_without_credentials, nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::unexpected(storage_error_from(handle));
    auto version = read_user_version(db);
    if (!version) return std::unexpected(std::move(version.error()));
    const std::size_t count = migrations.size();
    if (*version > static_cast<std::int64_t>(count)) return std::unexpected(newer_schema(*version, count));
    if (auto done = use_write_ahead_log(db); !done) return std::unexpected(std::move(done.error()));
    if (auto done = db.exec("PRAGMA foreign_keys=ON"); !done) return std::unexpected(std::move(done.error()));

    if (static_cast<std::uint64_t>(std::max<std::int64_t>(*version, 0)) == count) return db; // up to date

    // Each migration under the write lock, the version read again inside: another connection
    // may have applied some of them since the first read.
    bool migrated = false;
    for (;;) {
        auto tx = db.transaction(TransactionMode::Immediate);
        if (!tx) return std::unexpected(std::move(tx.error()));
        auto current = read_user_version(db);
        if (!current) return std::unexpected(std::move(current.error()));
        if (*current > static_cast<std::int64_t>(count)) return std::unexpected(newer_schema(*current, count));
        auto applied = static_cast<std::size_t>(std::max<std::int64_t>(*current, 0));
        if (applied == count) break; // the other connection finished the work
        if (auto done = db.exec(migrations[applied]); !done) return std::unexpected(std::move(done.error()));
        if (auto done = db.exec(fmt::format("PRAGMA user_version = {}", applied + 1)); !done)
            return std::unexpected(std::move(done.error()));
        if (auto done = tx->commit(); !done) return std::unexpected(std::move(done.error()));
        migrated = true;
        if (applied + 1 == count) break;
    }
    // A migration may rewrite rows to take something out of them (credentials). Until the log is
    // written back, the database file itself still holds the old pages; the last connection to
    // close writes it back, but not while another one has the file open (another program, or
    // two of ours closing at once). Write it back now, so the file holds only migrated pages.
    if (migrated) {
        if (auto done = db.exec("PRAGMA wal_checkpoint(TRUNCATE)"); !done)
            kLog.warning("could not write the log of {} back after migrating: {}", path.filename().string(),
                         done.error().message);
    }
    return db;
}

} // namespace nortavine
