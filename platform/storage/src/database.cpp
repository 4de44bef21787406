// The RAII layer over SQLite connections, statements and transactions.
#include "nortavine/storage/storage.hpp"

#include "connection_cache.hpp"

#include <sqlite3.h>

namespace nortavine {

namespace {

// sqlite3_exec with the message SQLite reports for the failing statement.
std::expected<void, StorageError> exec_text(sqlite3* db, const char* sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) return {};
    detail::note_statement_failure(db, rc);
    // The text is copied before SQLite's buffer is freed; with no message, the result code's
    // generic text is used.
    StorageError error{message ? std::string(message) : std::string(sqlite3_errstr(rc))};
    sqlite3_free(message);
    return std::unexpected(std::move(error));
}

// A non-null pointer for empty texts and blobs: SQLite binds NULL for a null pointer.
const char kEmpty[1] = {};

} // namespace

// The null case is the one sqlite3_open_v2 leaves when it cannot allocate a connection, so there
// is no handle to ask for a message.
StorageError storage_error_from(sqlite3* db) {
    return StorageError{db ? std::string(sqlite3_errmsg(db)) : std::string(sqlite3_errstr(SQLITE_NOMEM))};
}

// ---------------------------------------------------------------- Statement

Statement::Statement(Statement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)), bind_failed_(std::exchange(other.bind_failed_, false)),
      bind_error_(std::move(other.bind_error_)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // Finalizing a null statement is a no-op, so a moved-from target can be assigned to.
        sqlite3_finalize(stmt_);
        stmt_ = std::exchange(other.stmt_, nullptr);
        bind_failed_ = std::exchange(other.bind_failed_, false);
        bind_error_ = std::move(other.bind_error_);
    }
    return *this;
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// Keeps a bind error for later, so that bind calls can be chained without checks; step() returns
// it and reset() forgets it.
void Statement::fail_bind(int rc) {
    if (bind_failed_) return; // the first failure is the one to report
    sqlite3* db = sqlite3_db_handle(stmt_);
    bind_failed_ = true;
    // Copied now, because a later call on the connection can replace its message.
    bind_error_ = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

Statement& Statement::bind(int index, std::int64_t value) {
    if (int rc = sqlite3_bind_int64(stmt_, index, value); rc != SQLITE_OK) fail_bind(rc);
    return *this;
}

Statement& Statement::bind(int index, double value) {
    if (int rc = sqlite3_bind_double(stmt_, index, value); rc != SQLITE_OK) fail_bind(rc);
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    const char* data = text.data() ? text.data() : kEmpty;
    // SQLITE_TRANSIENT makes SQLite take its own copy, so the caller's text need only live until
    // this call returns.
    if (int rc = sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8); rc != SQLITE_OK)
        fail_bind(rc);
    return *this;
}

Statement& Statement::bind(int index, std::span<const std::byte> blob) {
    const void* data = blob.data() ? static_cast<const void*>(blob.data()) : kEmpty;
    if (int rc = sqlite3_bind_blob64(stmt_, index, data, blob.size(), SQLITE_TRANSIENT); rc != SQLITE_OK)
        fail_bind(rc);
    return *this;
}

Statement& Statement::bind(int index, std::nullptr_t) {
    if (int rc = sqlite3_bind_null(stmt_, index); rc != SQLITE_OK) fail_bind(rc);
    return *this;
}

// Sets the parameters back to NULL, which reset() does not do; a recorded bind failure stays until
// reset().
Statement& Statement::clear_bindings() {
    sqlite3_clear_bindings(stmt_);
    return *this;
}

// Returns true when a row is ready to read and false when the statement is done. After a failed
// bind it is not executed at all, so it cannot run with a parameter missing.
std::expected<bool, StorageError> Statement::step() {
    if (bind_failed_) [[unlikely]]
        return std::unexpected(StorageError{bind_error_});
    int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    sqlite3* db = sqlite3_db_handle(stmt_);
    detail::note_statement_failure(db, rc);
    return std::unexpected(storage_error_from(db));
}

// Runs the statement to its end, discarding rows, and resets it on success and failure alike.
// Bindings survive, so a caller may rebind only what changes and run it again.
std::expected<void, StorageError> Statement::run() {
    for (;;) {
        auto row = step();
        if (!row) {
            reset();
            return std::unexpected(std::move(row.error()));
        }
        if (!*row) break;
    }
    reset();
    return {};
}

void Statement::reset() {
    // The result is ignored because it repeats the error of the last step, which step() has
    // already returned.
    sqlite3_reset(stmt_);
    bind_failed_ = false;
}

// Ask this before reading the column in another type: a conversion leaves the reported type
// undefined.
bool Statement::column_is_null(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

std::int64_t Statement::column_int64(int column) const { return sqlite3_column_int64(stmt_, column); }

double Statement::column_double(int column) const { return sqlite3_column_double(stmt_, column); }

// The view points into SQLite's memory and ends with the next step, reset or finalize, so copy the
// text to keep it. NULL reads as empty text; column_is_null() tells them apart.
std::string_view Statement::column_text(int column) const {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    if (!text) return {};
    // The size is asked for after the text, since fetching the text may convert the value and
    // change its byte count.
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// Valid as briefly as column_text(); a zero-length blob and NULL both give an empty span.
std::span<const std::byte> Statement::column_blob(int column) const {
    const void* blob = sqlite3_column_blob(stmt_, column);
    if (!blob) return {};
    return {static_cast<const std::byte*>(blob), static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))};
}

// ---------------------------------------------------------------- Transaction

Transaction& Transaction::operator=(Transaction&& other) noexcept {
    // The transaction held so far is rolled back before the other is taken over; without this
    // check a self-move would undo its own work.
    if (this != &other) {
        (void)rollback();
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

Transaction::~Transaction() { (void)rollback(); }

// Does nothing and succeeds once the transaction is finished or moved away. Autocommit being on
// again after a failure means SQLite has ended the transaction, so nothing is left to roll back.
std::expected<void, StorageError> Transaction::commit() {
    if (!db_) return {};
    auto done = exec_text(db_, "COMMIT");
    // A commit that failed but left the transaction open (busy) is rolled back when dropped.
    if (done || sqlite3_get_autocommit(db_)) db_ = nullptr;
    return done;
}

std::expected<void, StorageError> Transaction::rollback() {
    // Cleared first, so a later call or the destructor does not try again, even if ROLLBACK fails.
    sqlite3* db = std::exchange(db_, nullptr);
    if (!db || sqlite3_get_autocommit(db)) return {}; // SQLite already ended it (some errors do)
    return exec_text(db, "ROLLBACK");
}

// ---------------------------------------------------------------- Database

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
    }
    return *this;
}

// close_v2: a statement still alive keeps the connection until it is finalized.
Database::~Database() { sqlite3_close_v2(db_); }

// The copy supplies the terminating zero sqlite3_exec needs, which a view may lack.
std::expected<void, StorageError> Database::exec(std::string_view sql) { return exec_text(db_, std::string(sql).c_str()); }

// Compiles only the first statement in the text; what follows it is ignored, unlike in exec().
std::expected<Statement, StorageError> Database::prepare(std::string_view sql) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), 0, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        detail::note_statement_failure(db_, rc);
        return std::unexpected(storage_error_from(db_));
    }
    if (!stmt) return std::unexpected(StorageError{sqlite3_errstr(SQLITE_MISUSE)}); // only blanks or comments
    return Statement(stmt);
}

// Immediate takes the write lock now, Deferred waits until a statement needs a lock. The result
// keeps the bare connection pointer, so the connection must stay open until it is finished.
std::expected<Transaction, StorageError> Database::transaction(TransactionMode mode) {
    auto begun = exec_text(db_, mode == TransactionMode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
    if (!begun) return std::unexpected(std::move(begun.error()));
    return Transaction(db_);
}

std::int64_t Database::last_insert_rowid() const { return sqlite3_last_insert_rowid(db_); }

// Counts the rows of the latest completed INSERT, UPDATE or DELETE; other statements leave the
// number as it was.
std::int64_t Database::changes() const { return sqlite3_changes64(db_); }

} // namespace nortavine
