// The connections each thread keeps open, one per database file and set of migrations: opened
// and migrated once, checked on every reuse (still the same file, still the same schema
// version), and closed when they met a connection-level error, when their file went away, when
// the thread has too many, when asked to (close_cached_connections) and when the thread ends.
//
// Connections are opened without SQLite's own mutex: a connection is used by the thread whose
// cache holds it, or closed by close_cached_connections while no task uses it, under the
// cache's lock.
#include "connection_cache.hpp"

#include "nortavine/log/log.hpp"
#include "nortavine/storage/storage.hpp"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

namespace nortavine {
namespace detail {

namespace fs = std::filesystem;

namespace {

constexpr log::Logger kLog("storage");

// Per thread; the least recently used idle connection is closed to make room.
constexpr std::size_t kMaxCachedConnections = 64;

struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const FileId&, const FileId&) = default;
};

std::optional<FileId> file_id(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return FileId{info.st_dev, info.st_ino};
}

// The key of a path: absolute, so that a later change of the working folder cannot make a
// relative path name another file.
std::string absolute_key(const fs::path& path) {
    if (path.is_absolute()) return path.native();
    std::error_code ec;
    auto full = fs::absolute(path, ec);
    return ec ? path.native() : full.native();
}

} // namespace

struct CachedConnection {
    CachedConnection(std::string key_, std::span<const std::string_view> migrations_, Database db_)
        : key(std::move(key_)), migrations(migrations_.begin(), migrations_.end()), db(std::move(db_)) {}

    std::string key;                     // the absolute path it was opened at
    std::vector<std::string> migrations; // the migrations it was brought up to
    fs::path canonical;                  // the file's canonical path, for close_cached_connections
    FileId file;                         // the file it has open
    std::int64_t version = 0;            // user_version once opened and migrated
    Database db;
    std::optional<Statement> version_check; // PRAGMA user_version, prepared once
    std::uint64_t last_used = 0;
    bool in_use = false;          // leased to a task of the owning thread
    bool broken = false;          // met a connection-level error: closed when given back
    bool close_requested = false; // close_cached_connections asked while it was in use
};

namespace {

using Owned = std::unique_ptr<CachedConnection>;

// The last connection to a file writes its log back and removes it when it closes. SQLite
// skips that for a file that was deleted or replaced since it was opened, so that the log of
// the file now at that path is left alone.
void close_connection(Owned entry) noexcept {
    if (!entry) return;
    entry->version_check.reset();
    entry.reset();
}

class ThreadCache;

// Every thread's cache, for close_cached_connections. Never destroyed: threads may end after
// static objects are gone.
struct Registry {
    std::mutex lock;
    std::vector<ThreadCache*> caches;
};

Registry& registry() {
    static auto* everything = new Registry;
    return *everything;
}

thread_local ThreadCache* t_cache = nullptr;

class ThreadCache {
public:
    ThreadCache() {
        std::lock_guard hold(registry().lock);
        registry().caches.push_back(this);
        t_cache = this;
    }
    ThreadCache(const ThreadCache&) = delete;
    ThreadCache& operator=(const ThreadCache&) = delete;
    ~ThreadCache() {
        t_cache = nullptr;
        {
            std::lock_guard hold(registry().lock);
            std::erase(registry().caches, this);
        }
        std::vector<Owned> closing;
        {
            std::lock_guard hold(lock);
            closing.swap(entries);
        }
        for (auto& entry : closing) close_connection(std::move(entry));
    }

    // Removes the entry; the caller holds `lock`.
    Owned take(const CachedConnection* entry) {
        auto found = std::ranges::find_if(entries, [entry](const Owned& held) { return held.get() == entry; });
        if (found == entries.end()) return nullptr;
        Owned out = std::move(*found);
        entries.erase(found);
        return out;
    }

    std::mutex lock; // guards `entries` and the flags of each entry
    std::vector<Owned> entries;
    std::uint64_t clock = 0; // the owning thread's use counter
};

ThreadCache& this_thread_cache() {
    thread_local ThreadCache cache;
    return cache;
}

// Still at the schema version it was opened with: another program may have changed the file.
bool schema_unchanged(CachedConnection& entry) {
    if (!entry.version_check) return false;
    auto row = entry.version_check->step();
    const bool same = row && *row && entry.version_check->column_int64(0) == entry.version;
    entry.version_check->reset();
    return same;
}

// What a newly opened connection needs for reuse; false when it cannot be reused (its file
// already went away, or the version cannot be read), and it is then used once and closed.
bool prepare_for_reuse(CachedConnection& entry, const fs::path& path) {
    auto check = entry.db.prepare("PRAGMA user_version");
    if (!check) return false;
    entry.version_check.emplace(std::move(*check));
    auto row = entry.version_check->step();
    if (!row || !*row) return false;
    entry.version = entry.version_check->column_int64(0);
    entry.version_check->reset();

    auto id = file_id(entry.key);
    int moved = 0;
    if (!id || sqlite3_file_control(entry.db.raw(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved)
        return false;
    entry.file = *id;
    std::error_code ec;
    entry.canonical = fs::weakly_canonical(path, ec);
    if (ec) entry.canonical = fs::path(entry.key).lexically_normal();
    return true;
}

// Everything a task may have left on the connection is undone; false when the connection
// must not be reused.
bool clean_after_work(CachedConnection& entry) {
    sqlite3* db = entry.db.raw();
    if (db == nullptr || entry.broken || is_connection_error(sqlite3_extended_errcode(db))) return false;
    if (!sqlite3_get_autocommit(db)) {
        kLog.debug("database work left a transaction open; it is rolled back");
        if (sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK || !sqlite3_get_autocommit(db))
            return false;
    }
    // A statement still alive belongs to someone else now; the connection goes with it.
    const sqlite3_stmt* own = entry.version_check ? entry.version_check->raw() : nullptr;
    for (sqlite3_stmt* stmt = sqlite3_next_stmt(db, nullptr); stmt; stmt = sqlite3_next_stmt(db, stmt))
        if (stmt != own) return false;
    // The settings every task starts with.
    int foreign_keys = 0;
    return sqlite3_db_config(db, SQLITE_DBCONFIG_ENABLE_FKEY, 1, &foreign_keys) == SQLITE_OK && foreign_keys == 1 &&
           sqlite3_busy_timeout(db, kBusyTimeoutMs) == SQLITE_OK;
}

// Whether `file` is `target` or lies below it.
bool is_within(const fs::path& file, const fs::path& target) {
    auto [in_file, in_target] = std::mismatch(file.begin(), file.end(), target.begin(), target.end());
    if (in_target == target.end()) return true;
    return std::next(in_target) == target.end() && in_target->empty(); // a trailing separator
}

} // namespace

bool is_connection_error(int rc) {
    switch (rc & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PROTOCOL:
    case SQLITE_NOMEM:
    case SQLITE_READONLY: // among others: the file was moved or deleted underneath
        return true;
    default:
        return false;
    }
}

void note_statement_failure(sqlite3* db, int rc) {
    if (db == nullptr || !is_connection_error(rc)) return;
    ThreadCache* cache = t_cache;
    if (cache == nullptr) return;
    std::lock_guard hold(cache->lock);
    for (auto& entry : cache->entries)
        if (entry->db.raw() == db) entry->broken = true;
}

// ---------------------------------------------------------------- leases

ConnectionLease::ConnectionLease(CachedConnection* cached, std::optional<Database> owned)
    : cached_(cached), owned_(std::move(owned)) {}

ConnectionLease::ConnectionLease(ConnectionLease&& other) noexcept
    : cached_(std::exchange(other.cached_, nullptr)), owned_(std::move(other.owned_)) {
    other.owned_.reset();
}

ConnectionLease::~ConnectionLease() {
    if (cached_ == nullptr) return; // a connection of its own closes with the lease
    const bool keep = clean_after_work(*cached_);
    ThreadCache& cache = this_thread_cache();
    Owned closing;
    {
        std::lock_guard hold(cache.lock);
        cached_->in_use = false;
        if (!keep || cached_->close_requested) closing = cache.take(cached_);
    }
    if (closing && !keep) kLog.debug("a database connection is closed after a connection-level error");
    close_connection(std::move(closing));
}

Database& ConnectionLease::database() { return cached_ ? cached_->db : *owned_; }

std::expected<std::optional<ConnectionLease>, StorageError> lease_connection(const fs::path& path,
                                                                            std::span<const std::string_view> migrations,
                                                                            OpenMode mode) {
    ThreadCache& cache = this_thread_cache();
    const std::string key = absolute_key(path);
    CachedConnection* found = nullptr;
    bool busy = false; // this thread's connection is in use by work that is running now
    Owned closing;
    {
        std::lock_guard hold(cache.lock);
        auto held = std::ranges::find_if(cache.entries, [&](const Owned& entry) {
            return entry->key == key && std::ranges::equal(entry->migrations, migrations);
        });
        if (held != cache.entries.end()) {
            CachedConnection& entry = **held;
            if (entry.in_use) {
                busy = true;
            } else if (entry.broken || entry.close_requested) {
                closing = cache.take(&entry);
            } else {
                entry.in_use = true;
                found = &entry;
            }
        }
    }
    close_connection(std::move(closing));

    const auto now = file_id(key);
    if (found != nullptr) {
        if (now && *now == found->file && schema_unchanged(*found)) {
            found->last_used = ++cache.clock;
            return ConnectionLease(found, std::nullopt);
        }
        // Deleted, replaced or changed by someone else: opened again below.
        {
            std::lock_guard hold(cache.lock);
            closing = cache.take(found);
        }
        close_connection(std::move(closing));
    }

    const bool create = mode == OpenMode::CreateMissing;
    if (!create && !now) return std::optional<ConnectionLease>();
    auto opened = open_database(path, migrations, create);
    if (!opened) {
        if (!create && !file_id(key)) return std::optional<ConnectionLease>(); // gone meanwhile
        return std::unexpected(std::move(opened.error()));
    }
    if (busy) return ConnectionLease(nullptr, std::move(*opened));

    auto entry = std::make_unique<CachedConnection>(key, migrations, std::move(*opened));
    if (!prepare_for_reuse(*entry, path)) {
        entry->version_check.reset();
        return ConnectionLease(nullptr, std::move(entry->db));
    }
    CachedConnection* leased = entry.get();
    {
        std::lock_guard hold(cache.lock);
        if (cache.entries.size() >= kMaxCachedConnections) {
            auto idle = cache.entries.end();
            for (auto it = cache.entries.begin(); it != cache.entries.end(); ++it)
                if (!(*it)->in_use && (idle == cache.entries.end() || (*it)->last_used < (*idle)->last_used))
                    idle = it;
            if (idle != cache.entries.end()) {
                closing = std::move(*idle);
                cache.entries.erase(idle);
            }
        }
        entry->in_use = true;
        entry->last_used = ++cache.clock;
        cache.entries.push_back(std::move(entry));
    }
    close_connection(std::move(closing));
    return ConnectionLease(leased, std::nullopt);
}

} // namespace detail

void close_cached_connections(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    if (path.empty()) return;
    std::error_code ec;
    fs::path target = fs::weakly_canonical(path, ec);
    if (ec) target = fs::absolute(path, ec).lexically_normal();
    if (ec || target.empty()) return;
    const auto id = detail::file_id(target.native());
    std::vector<detail::Owned> closing;
    {
        std::lock_guard all(detail::registry().lock);
        for (detail::ThreadCache* cache : detail::registry().caches) {
            std::lock_guard hold(cache->lock);
            for (auto it = cache->entries.begin(); it != cache->entries.end();) {
                detail::CachedConnection& entry = **it;
                if (!(id == entry.file || detail::is_within(entry.canonical, target))) {
                    ++it;
                } else if (entry.in_use) {
                    entry.close_requested = true;
                    ++it;
                } else {
                    closing.push_back(std::move(*it));
                    it = cache->entries.erase(it);
                }
            }
        }
    }
    for (auto& entry : closing) detail::close_connection(std::move(entry));
}

} // namespace nortavine
