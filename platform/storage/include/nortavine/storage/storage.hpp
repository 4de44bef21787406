// Module storage: where the data folder and each module's database files lie, opening a
// database and bringing it up to the module's schema, a thin RAII layer over SQLite
// connections and statements, and running database work on the runtime's blocking pool.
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
    friend std::expected<Database, StorageError> open_module_database(const std::filesystem::path&,
                                                                      std::span<const std::string_view>);
    explicit Database(sqlite3* db) : db_(db) {}
    sqlite3* db_ = nullptr;
};

// Creates missing folders, opens the file (read-write, create, URI names, no SQLite mutex),
// sets WAL, foreign keys and a 5000 ms busy timeout, and applies every migration past the
// file's user_version, each in its own transaction under the write lock so that concurrent
// first opens apply each migration once. A file with more migrations than given is refused
// and left untouched.
std::expected<Database, StorageError> open_module_database(const std::filesystem::path& path,
                                                           std::span<const std::string_view> migrations);

// ---------------------------------------------------------------- database work on the blocking pool

namespace detail {
template <class T>
struct StorageExpected : std::false_type {
    using value_type = T;
};
template <class T>
struct StorageExpected<std::expected<T, StorageError>> : std::true_type {
    using value_type = T;
};
} // namespace detail

template <class Work>
using DatabaseTaskValue = typename detail::StorageExpected<std::invoke_result_t<Work&, Database&>>::value_type;

// Opens the database, runs `work` on it and closes it, all on the runtime's blocking pool.
// `work` returns a value (or nothing) or std::expected<value, StorageError>. Work that does not
// finish (it threw, or the runtime stopped) gives "storage task failed: " + the reason. The
// migration texts must outlive the task (modules keep them in static arrays).
// With g++ 12, hand over a work lambda that captures values (strings, ids) as a named local,
// not as a temporary inside the co_await expression: the compiler destroys such temporaries twice.
template <class Work>
Task<std::expected<DatabaseTaskValue<Work>, StorageError>> run_database_task(
    RuntimeHandle runtime, std::filesystem::path path, std::span<const std::string_view> migrations, Work work) {
    using Value = DatabaseTaskValue<Work>;
    using Result = std::expected<Value, StorageError>;
    // The job holds only references into this frame, which waits here until the job is done;
    // the result comes back the same way. (g++ 12 destroys some closure temporaries of a
    // co_await expression twice, so nothing that owns memory travels inside one.)
    std::optional<Result> result;
    auto job = [&] {
        auto db = open_module_database(path, migrations);
        if (!db) {
            result.emplace(std::unexpect, std::move(db.error()));
        } else if constexpr (detail::StorageExpected<std::invoke_result_t<Work&, Database&>>::value) {
            result.emplace(work(*db));
        } else if constexpr (std::is_void_v<Value>) {
            work(*db);
            result.emplace();
        } else {
            result.emplace(std::in_place, work(*db));
        }
    }; // the connection closes here, on the blocking thread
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
    using Result = std::expected<std::optional<ExistingTaskValue<Work>>, StorageError>;
    auto exists = [&path] {
        std::error_code error;
        return std::filesystem::exists(path, error);
    };
    auto found = co_await runtime.run_blocking(exists);
    if (!found) co_return std::unexpected(StorageError{"storage task failed: " + found.error()});
    if (!*found) co_return Result(std::nullopt);
    auto ran = co_await run_database_task(std::move(runtime), std::move(path), migrations, std::move(work));
    if (!ran) co_return std::unexpected(std::move(ran.error()));
    if constexpr (std::is_void_v<Value>) co_return Result(std::optional<bool>(true));
    else co_return Result(std::optional<Value>(std::move(*ran)));
}

} // namespace nortavine
