// Module storage: where the data folder and each module's database files lie, opening a
// database and bringing it up to the module's schema, a thin RAII layer over SQLite
// connections and statements, and running database work on the runtime's blocking pool over
// connections that each pool thread keeps open per database file.
#pragma once

#include "nortavine/contracts/errors.hpp"
#include "nortavine/contracts/identity.hpp"
#include "nortavine/contracts/ids.hpp"
#include "nortavine/contracts/service.hpp"
#include "nortavine/contracts/storage_location.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

struct sqlite3;
struct sqlite3_stmt;

namespace nortavine {

// ---------------------------------------------------------------- errors

struct StorageError {
    std::string message;

    // "storage error: " + message, the form the log shows.
    std::string display() const;

    friend bool operator==(const StorageError&, const StorageError&) = default;
};

std::string storage_error_text(const StorageError& error);

// The connection's last error, with SQLite's own message and nothing added.
StorageError storage_error_from(sqlite3* db);

// Logs "[storage] storage error: <message>" as one line and returns the error the user sees:
// "Your data could not be read or saved.", transient, kind Failed.
ServiceError storage_error_for_user(StorageError error);

// ---------------------------------------------------------------- places

// NORTAVINE_DATA_DIR when present (even empty), else $XDG_DATA_HOME/Nortavine (when absolute),
// else $HOME/.local/share/Nortavine (when not empty), else the relative "nortavine-data".
// Checks and creates nothing.
std::filesystem::path data_folder();

// Makes `folder` the data folder: created when missing (with any missing folder above it)
// readable by its owner only (0700), and, when it exists and belongs to this user, closed to
// group and others. Refused with a message: a path that is not a folder, or one that cannot be
// created. The folders and database files storage creates below it are 0700 and 0600 whatever
// the umask; database files found readable by others are closed to them when opened.
std::expected<void, StorageError> prepare_data_folder(const std::filesystem::path& folder);

// <data folder>/global/<module id>.sqlite
std::filesystem::path global_database_path(const StorageLocation& location);
// <data folder>/accounts/<account id>/<module id>.sqlite, or <data folder>/anonymous/<module id>.sqlite
std::filesystem::path account_database_path(const StorageLocation& location, std::optional<AccountId> account);
// The same for the identity's account; the profile plays no part.
std::filesystem::path account_database_path(const StorageLocation& location, const IdentityState& identity);

// ---------------------------------------------------------------- time

// Whole seconds since 1970-01-01 UTC, the fraction dropped; 0 for earlier times.
std::uint64_t unix_seconds(std::chrono::system_clock::time_point time);
std::uint64_t unix_now_seconds();

// ---------------------------------------------------------------- connections and statements

class Database;

namespace detail {
// Opens the file like open_module_database; with `create` false a missing file is not created.
std::expected<Database, StorageError> open_database(const std::filesystem::path& path,
                                                   std::span<const std::string_view> migrations, bool create);
} // namespace detail

// A prepared statement. Parameters are positional, ?1 ?2 ... (index 1 is the first). A bind
// that fails is remembered and reported by the next step(); reset() forgets it.
class Statement {
public:
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    ~Statement();

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, double value);
    Statement& bind(int index, std::string_view text); // copied by SQLite
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, const std::string& text) { return bind(index, std::string_view(text)); }
    Statement& bind(int index, std::span<const std::byte> blob); // copied by SQLite
    Statement& bind(int index, std::nullptr_t);
    Statement& bind(int index, std::nullopt_t) { return bind(index, nullptr); }
    // Any integer, bool included, as a 64-bit signed integer.
    template <class I>
        requires std::is_integral_v<I>
    Statement& bind(int index, I value) {
        return bind(index, static_cast<std::int64_t>(value));
    }
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        return value ? bind(index, *value) : bind(index, nullptr);
    }
    Statement& clear_bindings();

    // true when a row is ready to read, false when the statement has run to its end.
    std::expected<bool, StorageError> step();
    // Steps to the end, skipping any rows, then resets so the statement can run again.
    std::expected<void, StorageError> run();
    // Makes the statement ready to run again; the bindings stay.
    void reset();

    // Column reads; index 0 is the first column. Texts and blobs stay valid until the next
    // step(), reset() or read of the same column in another type.
    bool column_is_null(int column) const;
    std::int64_t column_int64(int column) const;
    double column_double(int column) const;
    std::string_view column_text(int column) const;
    std::span<const std::byte> column_blob(int column) const;

    sqlite3_stmt* raw() const { return stmt_; }

private:
    friend class Database;
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    void fail_bind(int rc);

    sqlite3_stmt* stmt_ = nullptr;
    bool bind_failed_ = false;
    std::string bind_error_; // SQLite's message for the first failed bind
};

// Rolls its transaction back when dropped unless commit() succeeded.
class Transaction {
public:
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    Transaction(Transaction&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Transaction& operator=(Transaction&& other) noexcept;
    ~Transaction();

    std::expected<void, StorageError> commit();
    std::expected<void, StorageError> rollback();

private:
    friend class Database;
    explicit Transaction(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

enum class TransactionMode : std::uint8_t {
    Deferred,  // takes locks as statements need them
    Immediate, // takes the write lock at once: for work that reads and then writes
};

// An open connection, used by one thread at a time and closed when dropped.
class Database {
public:
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
    Database& operator=(Database&& other) noexcept;
    ~Database();

    // Runs one or more statements separated by semicolons; rows are discarded.
    std::expected<void, StorageError> exec(std::string_view sql);
    std::expected<Statement, StorageError> prepare(std::string_view sql);
    std::expected<Transaction, StorageError> transaction(TransactionMode mode = TransactionMode::Deferred);

    std::int64_t last_insert_rowid() const;
    // Rows changed by the last INSERT, UPDATE or DELETE.
    std::int64_t changes() const;

    sqlite3* raw() const { return db_; }

private:
    friend std::expected<Database, StorageError> detail::open_database(const std::filesystem::path&,
                                                                       std::span<const std::string_view>, bool);
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// The value under `key` in a key-value table (columns key and value), or none when the key is
// absent. `table` is one of the caller's own table names, never outside text.
std::expected<std::optional<std::string>, StorageError> read_key_value(Database& db, std::string_view table,
                                                                       std::string_view key);
// Sets the value under `key`, replacing an earlier one.
std::expected<void, StorageError> write_key_value(Database& db, std::string_view table, std::string_view key,
                                                  std::string_view value);

// Creates missing folders, opens the file (read-write, create, URI names, no SQLite mutex),
// sets WAL, foreign keys and a 5000 ms busy timeout, and applies every migration past the
// file's user_version, each in its own transaction under the write lock so that concurrent
// first opens apply each migration once. A file with more migrations than given is refused
// and left untouched.
std::expected<Database, StorageError> open_module_database(const std::filesystem::path& path,
                                                           std::span<const std::string_view> migrations);

// ---------------------------------------------------------------- database work on the blocking pool

// Closes the connections the runtime's threads keep open for the database file at `path`, or
// for every database file below `path` when it is a folder. Call it before deleting or
// replacing a database file (with its -wal and -shm files): a connection closed here writes
// its log back into the file and removes it, so nothing of the old file is left behind. A
// connection that a task is using at that moment is closed when the task ends.
void close_cached_connections(const std::filesystem::path& path);

namespace detail {
template <class T>
struct StorageExpected : std::false_type {
    using value_type = T;
};
template <class T>
struct StorageExpected<std::expected<T, StorageError>> : std::true_type {
    using value_type = T;
};

struct CachedConnection;

// The calling thread's connection to one database file, taken from the thread's cache for the
// time of one piece of work. Giving it back rolls back a transaction the work left open; a
// connection that met a connection-level error (corrupt file, not a database, I/O error ...)
// is closed instead of being kept.
class ConnectionLease {
public:
    ConnectionLease(CachedConnection* cached, std::optional<Database> owned);
    ConnectionLease(ConnectionLease&& other) noexcept;
    ConnectionLease& operator=(ConnectionLease&&) = delete;
    ~ConnectionLease();

    Database& database();

private:
    CachedConnection* cached_ = nullptr;
    std::optional<Database> owned_; // a connection of its own when the cached one is in use
};

enum class OpenMode : std::uint8_t {
    CreateMissing, // creates the folders and the file when they are missing
    ExistingOnly,  // answers an empty optional when there is no file, and creates nothing
};

// The calling thread's connection to `path` brought up to `migrations`: the cached one when it
// still refers to the file now at `path` at the schema version it was opened with, else a new
// one (opened, migrated and cached). An empty optional only with OpenMode::ExistingOnly.
std::expected<std::optional<ConnectionLease>, StorageError> lease_connection(const std::filesystem::path& path,
                                                                            std::span<const std::string_view> migrations,
                                                                            OpenMode mode);

template <class Work>
using WorkValue = typename StorageExpected<std::invoke_result_t<Work&, Database&>>::value_type;

// Runs the work and gives its answer as std::expected.
template <class Work>
std::expected<WorkValue<Work>, StorageError> run_work(Work& work, Database& db) {
    using Value = WorkValue<Work>;
    if constexpr (StorageExpected<std::invoke_result_t<Work&, Database&>>::value) {
        return work(db);
    } else if constexpr (std::is_void_v<Value>) {
        work(db);
        return {};
    } else {
        return std::expected<Value, StorageError>(std::in_place, work(db));
    }
}
} // namespace detail

template <class Work>
using DatabaseTaskValue = detail::WorkValue<Work>;

// Runs `work` on the database on the runtime's blocking pool, over the pool thread's open
// connection to the file (opened and brought up to `migrations` on first use, and again when
// the file was deleted or replaced). `work` returns a value (or nothing) or
// std::expected<value, StorageError>. Work that does not finish (it threw, or the runtime
// stopped) gives "storage task failed: " + the reason; a transaction it left open is rolled
// back. What the work sets on the connection itself (temporary tables, pragmas) stays for the
// thread's next task on the same file. The migration texts must outlive the task (modules keep
// them in static arrays).
// With g++ 12, hand over a work lambda that captures values (strings, ids) as a named local,
// not as a temporary inside the co_await expression: the compiler destroys such temporaries twice.
template <class Work>
Task<std::expected<DatabaseTaskValue<Work>, StorageError>> run_database_task(
    RuntimeHandle runtime, std::filesystem::path path, std::span<const std::string_view> migrations, Work work) {
    using Result = std::expected<DatabaseTaskValue<Work>, StorageError>;
    // The job holds only references into this frame, which waits here until the job is done;
    // the result comes back the same way. (g++ 12 destroys some closure temporaries of a
    // co_await expression twice, so nothing that owns memory travels inside one.)
    std::optional<Result> result;
    auto job = [&] {
        auto lease = detail::lease_connection(path, migrations, detail::OpenMode::CreateMissing);
        if (!lease) {
            result.emplace(std::unexpect, std::move(lease.error()));
            return;
        }
        result.emplace(detail::run_work(work, (*lease)->database()));
    }; // the connection goes back to the thread's cache here, on the blocking thread
    auto finished = co_await runtime.run_blocking(job);
    if (!finished) co_return std::unexpected(StorageError{"storage task failed: " + finished.error()});
    co_return std::move(*result);
}

// Like run_database_task, but when no file exists at `path` nothing is created: the answer is
// an empty optional. Work that returns nothing answers `true` when it ran.
template <class Work>
using ExistingTaskValue = std::conditional_t<std::is_void_v<DatabaseTaskValue<Work>>, bool, DatabaseTaskValue<Work>>;

template <class Work>
Task<std::expected<std::optional<ExistingTaskValue<Work>>, StorageError>> run_existing_database_task(
    RuntimeHandle runtime, std::filesystem::path path, std::span<const std::string_view> migrations, Work work) {
    using Value = DatabaseTaskValue<Work>;
    using Answer = std::optional<ExistingTaskValue<Work>>;
    using Result = std::expected<Answer, StorageError>;
    std::optional<Result> result;
    auto job = [&] {
        auto lease = detail::lease_connection(path, migrations, detail::OpenMode::ExistingOnly);
        if (!lease) {
            result.emplace(std::unexpect, std::move(lease.error()));
            return;
        }
        if (!*lease) {
            result.emplace(Answer());
            return;
        }
        auto ran = detail::run_work(work, (*lease)->database());
        if (!ran) {
            result.emplace(std::unexpect, std::move(ran.error()));
        } else if constexpr (std::is_void_v<Value>) {
            result.emplace(Answer(true));
        } else {
            result.emplace(Answer(std::move(*ran)));
        }
    };
    auto finished = co_await runtime.run_blocking(job);
    if (!finished) co_return std::unexpected(StorageError{"storage task failed: " + finished.error()});
    co_return std::move(*result);
}

} // namespace nortavine
