/*
 * Exercises the storage layer through its public calls: choosing paths, opening and migrating
 * databases, binding and reading values, transactions, and work sent to a runtime's blocking
 * threads. Most checks compare what the layer reports with what a plain SQLite connection, the
 * file system or a log of executed SQL shows independently. Fixtures own a temporary folder, and
 * the later ones also a runtime whose threads keep connections open between tasks, so members are
 * declared in an order that closes connections before the folder is deleted. The statement log,
 * the environment and the umask belong to the whole process: tests clear the log just before the
 * part they measure and restore the other two through scoped objects.
 */
#include "nortavine/storage/storage.hpp"

#include "nortavine/runtime/gather.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <latch>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nortavine {
namespace {

namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;

// ---------------------------------------------------------------- helpers

// A folder of its own under the system's temporary folder, removed afterwards.
class TempFolder {
public:
    TempFolder() {
        static std::atomic<int> counter{0};
        // The process id separates test programs running at the same time, and the counter
        // separates folders within one process. A process id can come round again, so anything
        // left under the same name is removed before use.
        path_ = fs::temp_directory_path() / fmt::format("nortavine-storage-{}-{}", ::getpid(), counter++);
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The overload taking an error code does not throw. A throwing remove_all would end the
        // process here, because destructors are noexcept by default.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// Records the text of every statement run on any connection opened in this process.
class StatementLog {
public:
    // Created on the first call, and its constructor registers the hook. Connections opened before
    // that call are not traced.
    static StatementLog& instance() {
        static StatementLog log;
        return log;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        lines_.clear();
    }
    // Returns a copy, so callers can loop over it without the lock while other threads go on
    // adding lines.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }
    // Compares the exact start of the text, case included. A statement that begins with an SQL
    // comment therefore does not match a keyword prefix.
    std::size_t count_starting(std::string_view prefix) {
        std::size_t n = 0;
        for (const auto& line : lines())
            if (line.starts_with(prefix)) ++n;
        return n;
    }

private:
    // SQLite declares the parameter as a function without arguments but calls it with the three
    // that install takes, hence the cast. From then on it runs for each connection opened in the
    // process, the plain ones included.
    StatementLog() { sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&install)); }
    // Any result other than SQLITE_OK would make the opening of the connection itself fail.
    static int install(sqlite3* db, const char**, const sqlite3_api_routines*) {
        sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &trace, nullptr);
        return SQLITE_OK;
    }
    // For SQLITE_TRACE_STMT the last argument is the statement's SQL with its placeholders
    // unexpanded, so the log holds ?1 and not the bound value. It runs on whichever thread steps
    // the statement, so the lock is needed.
    static int trace(unsigned, void*, void*, void* text) {
        auto& log = instance();
        std::lock_guard lock(log.mutex_);
        log.lines_.emplace_back(static_cast<const char*>(text));
        return 0;
    }
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A plain connection that bypasses the layer, to set up and inspect files.
struct RawDb {
    // sqlite3_open creates a missing file but not a missing folder. No busy timeout is set, so a
    // write through this connection fails at once when another connection holds the write lock;
    // some tests depend on that to detect a lock.
    explicit RawDb(const fs::path& path) { EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK); }
    ~RawDb() { sqlite3_close(db); }
    void exec(const std::string& sql) const {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        // The message is allocated by SQLite and must go back through sqlite3_free, which accepts
        // null when there was no error.
        sqlite3_free(error);
    }
    std::int64_t integer(const std::string& sql) const {
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        // Gives -999 when there is no row. After a failed prepare stmt is null, sqlite3_step
        // reports misuse, and the result is -999 as well, so a broken query shows up as a wrong
        // number.
        std::int64_t value = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -999;
        sqlite3_finalize(stmt);
        return value;
    }
    bool has_table(const std::string& name) const {
        return integer("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'") == 1;
    }
    sqlite3* db = nullptr;
};

std::string read_bytes(const fs::path& path) {
    // The size is taken first and the whole file read in one call. file_size throws when the file
    // does not exist, which fails the test.
    std::string bytes(fs::file_size(path), '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

// Migration i creates table t<i> and notes its run in the table runs.
std::vector<std::string> counted_migrations(int count) {
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i) {
        // Texts depend only on their position, so counted_migrations(5) starts with the same three
        // texts as counted_migrations(3). That is how a test plays a later build with a longer
        // list.
        std::string text = "-- t" + std::to_string(i) + ": one table per schema version\n";
        if (i == 1) text += "CREATE TABLE runs(n INTEGER NOT NULL);\n";
        // Running one of these twice fails on CREATE TABLE, and the rows in runs give the order of
        // execution. For i = 2 the text creates t2 and inserts 2; for i = 1 it creates runs first,
        // because the insert needs it.
        text += fmt::format("CREATE TABLE t{}(x TEXT);\nINSERT INTO runs VALUES ({});", i, i);
        texts.push_back(std::move(text));
    }
    return texts;
}

// The views point into the strings of `texts`, so that vector must outlive every use of the result
// and must not be changed meanwhile.
std::vector<std::string_view> views(const std::vector<std::string>& texts) { return {texts.begin(), texts.end()}; }

std::vector<std::int64_t> runs_of(const fs::path& path) {
    RawDb raw(path);
    sqlite3_stmt* stmt = nullptr;
    // Rows are only ever appended here, so rowid order is the order in which migrations ran. If
    // the table is missing, stmt stays null, the loop ends at once and the result is empty.
    sqlite3_prepare_v2(raw.db, "SELECT n FROM runs ORDER BY rowid", -1, &stmt, nullptr);
    std::vector<std::int64_t> runs;
    while (sqlite3_step(stmt) == SQLITE_ROW) runs.push_back(sqlite3_column_int64(stmt, 0));
    sqlite3_finalize(stmt);
    return runs;
}

AccountId account(std::string_view hex) { return parse_account_id(hex).value(); }

// ---------------------------------------------------------------- data folder and paths

class ScopedEnv {
public:
    explicit ScopedEnv(std::vector<std::string> names) : names_(std::move(names)) {
        for (const auto& name : names_) {
            const char* value = std::getenv(name.c_str());
            // An absent variable is kept as nullopt and an empty one as an empty string, so the
            // destructor can put back exactly what was there.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~ScopedEnv() {
        for (std::size_t i = 0; i < names_.size(); ++i) set(names_[i], saved_[i]);
    }
    static void set(const std::string& name, const std::optional<std::string>& value) {
        // Setting a variable to an empty string and removing it are different inputs; the data
        // folder cases use both.
        if (value)
            ::setenv(name.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

TEST(DataFolder, FollowsTheEnvironmentInOrder) {
    struct Case {
        std::optional<std::string> dir, xdg, home;
        fs::path expected;
    };
    // An explicit folder wins even when it is empty, and is used as given. Otherwise XDG_DATA_HOME
    // counts only if it is an absolute path, so "relative/data" falls through to the home folder.
    // With no usable home the result is a relative folder.
    const std::vector<Case> cases = {
        {"/srv/media", "/xdg", "/home/ana", "/srv/media"},
        {"", "/xdg", "/home/ana", ""},
        {std::nullopt, "/xdg", "/home/ana", "/xdg/Nortavine"},
        {std::nullopt, "", "/home/ana", "/home/ana/.local/share/Nortavine"},
        {std::nullopt, "relative/data", "/home/ana", "/home/ana/.local/share/Nortavine"},
        {std::nullopt, std::nullopt, "/home/ana", "/home/ana/.local/share/Nortavine"},
        {std::nullopt, std::nullopt, "", "nortavine-data"},
        {std::nullopt, std::nullopt, std::nullopt, "nortavine-data"},
    };
    ScopedEnv saved({"NORTAVINE_DATA_DIR", "XDG_DATA_HOME", "HOME"});
    // Each round sets or removes all three variables, so no case sees a value left by the one
    // before.
    for (const auto& c : cases) {
        ScopedEnv::set("NORTAVINE_DATA_DIR", c.dir);
        ScopedEnv::set("XDG_DATA_HOME", c.xdg);
        ScopedEnv::set("HOME", c.home);
        EXPECT_EQ(data_folder(), c.expected) << "dir=" << c.dir.value_or("<absent>") << " xdg="
                                             << c.xdg.value_or("<absent>") << " home=" << c.home.value_or("<absent>");
    }
}

TEST(DatabasePaths, PlaceEachScopeInItsOwnFile) {
    // The second field names the module and becomes the file name, so modules sharing a data
    // folder still get separate files.
    const StorageLocation location{"/data", "watch-progress"};
    const auto first = account("0123456789abcdef0123456789abcdef");
    const auto second = account("fedcba9876543210fedcba9876543210");
    const auto profile = parse_profile_id("00000000000000000000000000000001").value();

    EXPECT_EQ(global_database_path(location), fs::path("/data/global/watch-progress.sqlite"));
    EXPECT_EQ(account_database_path(location, std::nullopt), fs::path("/data/anonymous/watch-progress.sqlite"));
    EXPECT_EQ(account_database_path(location, first),
              fs::path("/data/accounts/0123456789abcdef0123456789abcdef/watch-progress.sqlite"));
    EXPECT_NE(account_database_path(location, first), account_database_path(location, second));

    // An identity maps to the same path as its account id, or as no account when anonymous. A
    // profile adds nothing to the path: profiles of one account share the account's file.
    EXPECT_EQ(account_database_path(location, IdentityState::anonymous()), account_database_path(location, std::nullopt));
    EXPECT_EQ(account_database_path(location, IdentityState::account(first)), account_database_path(location, first));
    EXPECT_EQ(account_database_path(location, IdentityState::profile(first, profile)),
              account_database_path(location, first));

    // An empty data folder leaves the paths relative to the working folder.
    EXPECT_EQ(global_database_path(StorageLocation{"", "search"}), fs::path("global/search.sqlite"));
}

// ---------------------------------------------------------------- opening and migrations

class OpenTest : public testing::Test {
protected:
    // The log outlives each test, so statements from earlier tests would otherwise be counted
    // here.
    void SetUp() override { StatementLog::instance().clear(); }
    // A database path whose folder exists, so that plain connections can prepare the file.
    fs::path file(std::string_view name = "global/test.sqlite") const {
        fs::create_directories((temp_.path() / name).parent_path());
        return temp_.path() / name;
    }
    TempFolder temp_;
};

TEST_F(OpenTest, KeyValueTablesReadAbsentKeysAsNothingAndReplaceValues) {
    const std::string_view migration = "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)";
    auto db = open_module_database(file(), std::span<const std::string_view>(&migration, 1));
    ASSERT_TRUE(db) << db.error().message;
    // An absent key is a success that holds nullopt.
    EXPECT_EQ(read_key_value(*db, "settings", "countries").value(), std::nullopt);
    ASSERT_TRUE(write_key_value(*db, "settings", "countries", "US, CA"));
    ASSERT_TRUE(write_key_value(*db, "settings", "countries", "GB"));
    EXPECT_EQ(read_key_value(*db, "settings", "countries").value(), "GB");
    // A missing table, unlike a missing key, is an error, so callers can tell "not set" from
    // "could not be read".
    EXPECT_FALSE(read_key_value(*db, "missing_table", "countries"));
}

TEST_F(OpenTest, FirstOpenCreatesFoldersAndAppliesEveryMigrationOnce) {
    const auto texts = counted_migrations(3);
    // Built without file(), which would create the folders; here the open has to create both
    // levels itself.
    const auto path = temp_.path() / "accounts" / "0123456789abcdef0123456789abcdef" / "test.sqlite";
    {
        auto db = open_module_database(path, views(texts));
        ASSERT_TRUE(db) << db.error().message;
        auto mode = db->prepare("PRAGMA journal_mode");
        ASSERT_TRUE(mode && mode->step().value_or(false));
        EXPECT_EQ(mode->column_text(0), "wal");
        // SQLite keeps foreign key enforcement per connection and not in the file, so it has to be
        // read through the connection that the layer returned.
        auto keys = db->prepare("PRAGMA foreign_keys");
        ASSERT_TRUE(keys && keys->step().value_or(false));
        EXPECT_EQ(keys->column_int64(0), 1);
        EXPECT_EQ(sqlite3_busy_timeout(db->raw(), 5000), SQLITE_OK);
    }
    // One immediate transaction per migration. The count is taken before the second open below,
    // which adds transactions of its own.
    EXPECT_EQ(StatementLog::instance().count_starting("BEGIN IMMEDIATE"), 3u);
    EXPECT_EQ(RawDb(path).integer("PRAGMA user_version"), 3);
    EXPECT_THAT(runs_of(path), ElementsAre(1, 2, 3));

    // A later build with two more migrations applies only those.
    const auto more = counted_migrations(5);
    ASSERT_TRUE(open_module_database(path, views(more)));
    EXPECT_EQ(RawDb(path).integer("PRAGMA user_version"), 5);
    EXPECT_THAT(runs_of(path), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(OpenTest, UpToDateOpenRunsNoTransactionAndDoesNotWaitForAWriter) {
    const auto texts = counted_migrations(2);
    ASSERT_TRUE(open_module_database(file(), views(texts)));

    // This connection holds the write lock during the second open. In write-ahead mode readers are
    // not blocked by it, so an open that only reads can finish, while one that asked for the write
    // lock would have to wait.
    RawDb writer(file());
    writer.exec("BEGIN IMMEDIATE");
    // The writer's own BEGIN IMMEDIATE is traced too. Clearing the log before that statement
    // instead of after it would make the search for BEGIN below fail.
    StatementLog::instance().clear();
    const auto started = std::chrono::steady_clock::now();
    auto db = open_module_database(file(), views(texts));
    ASSERT_TRUE(db) << db.error().message;
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    for (const auto& line : StatementLog::instance().lines()) {
        EXPECT_THAT(line, testing::Not(HasSubstr("BEGIN")));
        EXPECT_THAT(line, testing::Not(HasSubstr("user_version =")));
    }
    writer.exec("ROLLBACK");
}

TEST_F(OpenTest, NewerDatabaseIsRefusedAndLeftUntouched) {
    {
        RawDb raw(file());
        // The scope closes this connection before the bytes are read, so the snapshot is of a file
        // nobody is writing.
        raw.exec("CREATE TABLE kept(x); INSERT INTO kept VALUES (1); PRAGMA user_version = 7;");
    }
    const std::string before = read_bytes(file());
    const auto texts = counted_migrations(5);

    auto db = open_module_database(file(), views(texts));
    ASSERT_FALSE(db);
    EXPECT_EQ(db.error().message, "database schema version 7 is newer than this build supports (5)");
    // Switching a database to write-ahead logging changes its header, so equal bytes also show
    // that the version is checked before the journal mode is touched.
    EXPECT_EQ(read_bytes(file()), before);
    EXPECT_FALSE(fs::exists(file().string() + "-wal"));

    // The supported version is the length of the migration list, so an empty list supports 0 and
    // refuses any positive version.
    auto none = open_module_database(file(), {});
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().message, "database schema version 7 is newer than this build supports (0)");
}

TEST_F(OpenTest, NegativeVersionCountsAsZero) {
    // The temporary connection lives until the end of this statement, so it is closed before the
    // layer opens the file.
    RawDb(file()).exec("PRAGMA user_version = -3");
    ASSERT_TRUE(open_module_database(file(), {})); // nothing to apply, and not newer

    // From version -3 the two migrations start at the first one, just as from 0. Using the stored
    // number directly as a position in the list would go out of range.
    const auto texts = counted_migrations(2);
    ASSERT_TRUE(open_module_database(file(), views(texts)));
    EXPECT_EQ(RawDb(file()).integer("PRAGMA user_version"), 2);
    EXPECT_THAT(runs_of(file()), ElementsAre(1, 2));
}

TEST_F(OpenTest, FailingMigrationIsRolledBackAndTriedAgainOnTheNextOpen) {
    auto texts = counted_migrations(5);
    const std::string good_third = texts[2];
    // The first two statements succeed and the third fails. Without a rollback of the whole text,
    // t3 and the row 3 would stay behind.
    texts[2] = "CREATE TABLE t3(x TEXT); INSERT INTO runs VALUES (3); INSERT INTO missing VALUES (1);";

    auto failed = open_module_database(file(), views(texts));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "no such table: missing");
    {
        RawDb raw(file());
        // Each migration commits together with its version number, so the first two survive. The
        // fourth is not attempted after the third fails.
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 2);
        EXPECT_TRUE(raw.has_table("t1"));
        EXPECT_TRUE(raw.has_table("t2"));
        EXPECT_FALSE(raw.has_table("t3"));
        EXPECT_FALSE(raw.has_table("t4"));
    }
    EXPECT_THAT(runs_of(file()), ElementsAre(1, 2));

    // The repaired text creates t3 again, which works only because the failed attempt left no such
    // table. The open continues with 3, 4 and 5 and does not repeat 1 and 2.
    texts[2] = good_third;
    ASSERT_TRUE(open_module_database(file(), views(texts)));
    EXPECT_EQ(RawDb(file()).integer("PRAGMA user_version"), 5);
    EXPECT_THAT(runs_of(file()), ElementsAre(1, 2, 3, 4, 5));
}

TEST_F(OpenTest, BlockedParentFolderIsReportedWithTheFolder) {
    // A regular file stands where a folder is needed, so creating anything below it fails for
    // every user, root included.
    std::ofstream(temp_.path() / "blocker") << "not a folder";
    const auto path = temp_.path() / "blocker" / "global" / "test.sqlite";
    auto db = open_module_database(path, {});
    ASSERT_FALSE(db);
    EXPECT_TRUE(db.error().message.starts_with("creating " + path.parent_path().string() + ": ")) << db.error().message;
    // The message must be longer than its prefix, meaning that a reason follows the folder's name.
    EXPECT_GT(db.error().message.size(), ("creating " + path.parent_path().string() + ": ").size());
}

// ---------------------------------------------------------------- file modes

// Sets the process's umask for the scope.
class ScopedUmask {
public:
    // umask sets the new mask and returns the old one in a single call. The mask is process-wide,
    // so while this object lives it also affects files created by other threads.
    explicit ScopedUmask(mode_t mask) : saved_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(saved_); }
    // A copy would restore the saved mask a second time, possibly after some other code had set
    // its own.
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t saved_;
};

// The permission bits of what is at `path` (not following a link), or -1.
int mode_of(const fs::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return -1;
    // The mask keeps the set-user-id, set-group-id and sticky bits next to the usual nine, so a
    // comparison with 0700 also requires those three to be clear.
    return static_cast<int>(info.st_mode & 07777);
}

TEST_F(OpenTest, NewFoldersAndDatabaseFilesAreTheOwnersOnlyWhateverTheUmask) {
    // The mask 0 takes nothing away, so access must be narrow from the start. The mask 0277 also
    // takes write permission from the owner: a folder requested as 0700 would come out as 0500 and
    // a file requested as 0600 as 0400, so passing the right mode at creation is not enough.
    for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{0277}}) {
        ScopedUmask umask(mask);
        const auto data = temp_.path() / fmt::format("data-{:o}", mask);
        const auto path = data / "accounts" / "0123456789abcdef0123456789abcdef" / "test.sqlite";
        const auto texts = counted_migrations(2);
        auto db = open_module_database(path, views(texts));
        ASSERT_TRUE(db) << db.error().message;
        // The write makes sure the -wal and -shm files exist for the check below. They are there
        // only while db is open, since closing the last connection removes them.
        ASSERT_TRUE(db->exec("INSERT INTO t1 VALUES ('written through the log')"));
        // These are the folders that the open had to create, from the data folder down to the
        // account's own.
        for (const auto& folder : {data, data / "accounts", path.parent_path()})
            EXPECT_EQ(mode_of(folder), 0700) << folder << " under umask " << fmt::format("{:o}", mask);
        for (const char* suffix : {"", "-wal", "-shm"})
            EXPECT_EQ(mode_of(path.string() + suffix), 0600) << suffix << " under umask " << fmt::format("{:o}", mask);
    }
}

TEST_F(OpenTest, FilesAnEarlierBuildLeftReadableAreClosedToOthersWhenOpened) {
    ScopedUmask umask(022);
    const auto path = file("global/old.sqlite");
    RawDb earlier(path); // still open: its write-ahead log and shared memory stay
    // Version 1 matches the single migration used below, so the open has nothing to apply. Running
    // it would fail, because the table kept already exists.
    earlier.exec("PRAGMA journal_mode=WAL; CREATE TABLE kept(x TEXT); INSERT INTO kept VALUES ('row'); PRAGMA user_version=1");
    // Confirms the starting point: SQLite creates the database as 0644 under this umask and gives
    // the two side files the database's mode.
    for (const char* suffix : {"", "-wal", "-shm"}) ASSERT_EQ(mode_of(path.string() + suffix), 0644) << suffix;
    const std::string_view migration = "CREATE TABLE kept(x TEXT)";
    auto db = open_module_database(path, std::span<const std::string_view>(&migration, 1));
    ASSERT_TRUE(db) << db.error().message;
    for (const char* suffix : {"", "-wal", "-shm"}) EXPECT_EQ(mode_of(path.string() + suffix), 0600) << suffix;
    // The older connection still reads its row: changing the mode of a file does not affect
    // descriptors that are already open.
    EXPECT_EQ(earlier.integer("SELECT count(*) FROM kept"), 1);
}

TEST(DataFolderPreparation, CreatesTheFolderOrClosesItToOthers) {
    ScopedUmask umask(022);
    TempFolder temp;
    // Two levels are missing, and both must end up as 0700, not just the last one.
    const auto fresh = temp.path() / "share" / "Nortavine";
    ASSERT_TRUE(prepare_data_folder(fresh));
    EXPECT_EQ(mode_of(fresh.parent_path()), 0700);
    EXPECT_EQ(mode_of(fresh), 0700);

    // The modes cover access for group and others, for the group alone, for others with a single
    // bit, and a folder that needs no change.
    for (const mode_t mode : {mode_t{0755}, mode_t{0770}, mode_t{0701}, mode_t{0700}}) {
        const auto existing = temp.path() / fmt::format("existing-{:o}", mode);
        // The mode given at creation is cut by the umask: 0770 under 022 becomes 0750. The chmod
        // that follows sets the exact starting mode.
        fs::create_directory(existing);
        ::chmod(existing.c_str(), mode);
        std::ofstream(existing / "kept") << "data";
        ASSERT_TRUE(prepare_data_folder(existing)) << fmt::format("{:o}", mode);
        EXPECT_EQ(mode_of(existing), 0700) << fmt::format("{:o}", mode);
        EXPECT_EQ(read_bytes(existing / "kept"), "data");
    }

    std::ofstream(temp.path() / "a-file") << "not a folder";
    // Three paths that cannot become a folder: an existing file, something below that file, and
    // the empty path.
    for (const auto& refused : {temp.path() / "a-file", temp.path() / "a-file" / "below", fs::path()}) {
        auto prepared = prepare_data_folder(refused);
        ASSERT_FALSE(prepared) << refused;
        EXPECT_FALSE(prepared.error().message.empty());
    }
    // A refusal must leave the file in the way as it was, neither replaced nor emptied.
    EXPECT_EQ(read_bytes(temp.path() / "a-file"), "not a folder");
}

TEST_F(OpenTest, ConcurrentFirstOpensApplyEachMigrationOnce) {
    const auto texts = counted_migrations(4);
    constexpr int kThreads = 8;
    for (int round = 0; round < 3; ++round) {
        // A new file for each round, so that every round is a race between first opens.
        const auto path = file(fmt::format("race-{}/test.sqlite", round));
        std::latch start(kThreads);
        // One slot per thread, sized before the threads start. Each thread writes to its own slot,
        // so no lock is needed, and the slots are read after the joins.
        std::vector<std::string> errors(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                // Nobody goes on until all eight threads have arrived, so that the opens overlap.
                start.arrive_and_wait();
                auto db = open_module_database(path, views(texts));
                if (!db) errors[t] = db.error().message;
            });
        }
        for (auto& thread : threads) thread.join();
        // Threads that lose the race must succeed too, by waiting for the winner and then finding
        // the migrations applied.
        for (const auto& error : errors) EXPECT_EQ(error, "");
        EXPECT_EQ(RawDb(path).integer("PRAGMA user_version"), 4);
        EXPECT_THAT(runs_of(path), ElementsAre(1, 2, 3, 4));
    }
}

// ---------------------------------------------------------------- connections and statements

class DatabaseTest : public testing::Test {
protected:
    void SetUp() override {
        // The id column is an alias of the rowid, so last_insert_rowid returns it and ORDER BY id
        // gives insertion order. UNIQUE(t) admits several NULLs but not two equal texts.
        static constexpr std::array<std::string_view, 1> kSchema = {
            "-- items: one row per value kind under test\n"
            "CREATE TABLE items(id INTEGER PRIMARY KEY, i INTEGER, r REAL, t TEXT, b BLOB, UNIQUE(t));"};
        auto opened = open_module_database(temp_.path() / "db.sqlite", kSchema);
        ASSERT_TRUE(opened) << opened.error().message;
        db_.emplace(std::move(*opened));
    }
    // Members are destroyed in reverse order, so the connection in db_ closes before its folder is
    // deleted.
    TempFolder temp_;
    std::optional<Database> db_;
};

TEST_F(DatabaseTest, ValuesRoundTripThroughBindAndColumns) {
    const std::array<std::byte, 3> blob = {std::byte{0}, std::byte{0xff}, std::byte{7}};
    // The length is passed explicitly; built from the literal alone, the string would end at the
    // zero byte and hold just "a".
    const std::string with_nul("a\0b", 3);
    auto insert = db_->prepare("INSERT INTO items(i, r, t, b) VALUES (?1, ?2, ?3, ?4)");
    ASSERT_TRUE(insert) << insert.error().message;

    ASSERT_TRUE(insert->bind(1, std::numeric_limits<std::int64_t>::min()).bind(2, 2.5).bind(3, with_nul).bind(4, blob).run());
    const auto first = db_->last_insert_rowid();
    // A default string_view and an empty span carry null data pointers, which SQLite's own bind
    // functions would store as NULL. The layer has to store an empty text and an empty blob, as
    // the second row confirms.
    ASSERT_TRUE(insert->bind(1, true).bind(2, std::nullopt).bind(3, std::string_view()).bind(4, std::span<const std::byte>()).run());
    // Covers the optional types: an empty optional becomes NULL, a filled one binds its value. The
    // statement runs three times without an explicit reset because run() leaves it ready for new
    // values.
    ASSERT_TRUE(insert->bind(1, std::optional<int>()).bind(2, 1.0f).bind(3, std::optional<std::string>("x")).bind(4, nullptr).run());
    EXPECT_EQ(db_->last_insert_rowid(), first + 2);

    auto select = db_->prepare("SELECT i, r, t, b FROM items ORDER BY id");
    ASSERT_TRUE(select);
    ASSERT_TRUE(select->step().value());
    EXPECT_EQ(select->column_int64(0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(select->column_double(1), 2.5);
    EXPECT_EQ(select->column_text(2), with_nul);
    auto read = select->column_blob(3);
    // The form of std::equal with both end iterators also compares lengths, so a blob cut at its
    // leading zero byte would not pass.
    EXPECT_TRUE(std::equal(read.begin(), read.end(), blob.begin(), blob.end()));

    ASSERT_TRUE(select->step().value());
    EXPECT_EQ(select->column_int64(0), 1);
    EXPECT_TRUE(select->column_is_null(1));
    EXPECT_FALSE(select->column_is_null(2)); // an empty text is not NULL
    EXPECT_EQ(select->column_text(2), "");
    EXPECT_FALSE(select->column_is_null(3));
    EXPECT_TRUE(select->column_blob(3).empty());

    ASSERT_TRUE(select->step().value());
    EXPECT_TRUE(select->column_is_null(0));
    EXPECT_EQ(select->column_double(1), 1.0);
    EXPECT_EQ(select->column_text(2), "x");
    EXPECT_TRUE(select->column_is_null(3));
    // A NULL text reads as an empty string, so column_is_null is the way to tell it from a stored
    // empty text.
    EXPECT_EQ(select->column_text(3), "");

    // False means that the rows are exhausted; a failure would come back as an error, on which
    // value() throws.
    EXPECT_FALSE(select->step().value());
    select->reset();
    EXPECT_TRUE(select->step().value()); // runs again after reset
}

TEST_F(DatabaseTest, FailuresCarrySqliteMessages) {
    auto missing = db_->prepare("SELECT * FROM nope");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "no such table: nope");

    EXPECT_EQ(db_->exec("INSERT INTO nope VALUES (1)").error().message, "no such table: nope");
    // SQLite accepts text that holds nothing but a comment and returns no statement for it. The
    // layer reports that as an error, so a successful prepare has a statement behind it.
    EXPECT_FALSE(db_->prepare("  -- nothing here\n"));

    auto insert = db_->prepare("INSERT INTO items(t) VALUES (?1)");
    ASSERT_TRUE(insert);
    // A bad bind is reported by the next step, which then does not run.
    auto bad = insert->bind(2, "x").step();
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "column index out of range");
    insert->reset();
    // The parameter was left unbound, so running the insert anyway would have added a row with a
    // NULL text. Zero rows, counted through another connection, show that it did not run.
    EXPECT_EQ(RawDb(temp_.path() / "db.sqlite").integer("SELECT count(*) FROM items"), 0);

    ASSERT_TRUE(insert->bind(1, "same").run());
    EXPECT_EQ(db_->changes(), 1);
    // The same text breaks UNIQUE(t). The statement must be usable after this failure too, which
    // the insert of "other" checks.
    auto duplicate = insert->bind(1, "same").run();
    ASSERT_FALSE(duplicate);
    EXPECT_EQ(duplicate.error().message, "UNIQUE constraint failed: items.t");
    ASSERT_TRUE(insert->bind(1, "other").run()); // run() left it ready again
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted) {
    auto count = [&] {
        auto stmt = db_->prepare("SELECT count(*) FROM items");
        // Returns -1 when the query fails, a value that no real count can match.
        return stmt && stmt->step().value_or(false) ? stmt->column_int64(0) : -1;
    };
    {
        // Leaving the scope without commit() ends the transaction, so the insert is undone.
        auto tx = db_->transaction();
        ASSERT_TRUE(tx);
        ASSERT_TRUE(db_->exec("INSERT INTO items(t) VALUES ('dropped')"));
    }
    EXPECT_EQ(count(), 0);
    // SQLite reports autocommit as on outside a transaction. A count of 0 alone would not prove
    // that the transaction had ended.
    EXPECT_TRUE(sqlite3_get_autocommit(db_->raw()));
    {
        auto tx = db_->transaction(TransactionMode::Immediate);
        ASSERT_TRUE(tx);
        ASSERT_TRUE(db_->exec("INSERT INTO items(t) VALUES ('kept')"));
        ASSERT_TRUE(tx->commit());
    }
    EXPECT_EQ(count(), 1);
    auto tx = db_->transaction();
    ASSERT_TRUE(tx);
    // SQLite does not nest BEGIN, and the layer passes its message on. The outer transaction
    // remains open and is rolled back when the test ends, before the fixture closes the
    // connection.
    auto nested = db_->transaction();
    ASSERT_FALSE(nested);
    EXPECT_EQ(nested.error().message, "cannot start a transaction within a transaction");
}

// ---------------------------------------------------------------- errors and time

TEST(StorageErrors, UserSeesOneSentenceAndTheLogGetsOneLine) {
    const StorageError error{"disk I/O error"};
    EXPECT_EQ(error.display(), "storage error: disk I/O error");
    EXPECT_EQ(storage_error_text(error), "storage error: disk I/O error");

    // The capture surrounds the one call that is expected to log, so the comparison also catches
    // additional lines.
    testing::internal::CaptureStderr();
    const ServiceError shown = storage_error_for_user(error);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[storage] storage error: disk I/O error\n");
    // The returned sentence is fixed and carries nothing of SQLite's message, whose detail goes to
    // the log line alone.
    EXPECT_EQ(shown, (ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed}));
}

TEST(UnixSeconds, CountsWholeSecondsAndNeverGoesBelowZero) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    // The result is unsigned, so an instant before the epoch must give 0; converting -86400
    // directly would wrap to a huge number.
    EXPECT_EQ(unix_seconds(epoch - seconds(86400)), 0u);
    EXPECT_EQ(unix_seconds(epoch - milliseconds(500)), 0u);
    // The fraction is dropped and not rounded: 1999 milliseconds are 1 second.
    EXPECT_EQ(unix_seconds(epoch + milliseconds(1999)), 1u);
    // From 1970 to 2024 there are 54 years with 13 leap days, so 54 * 365 + 13 = 19723 days, times
    // 86400 gives 1704067200.
    EXPECT_EQ(unix_seconds(sys_days(year(2024) / January / 1)), 1704067200u);

    const auto before = unix_seconds(system_clock::now());
    const auto now = unix_now_seconds();
    EXPECT_GE(now, before);
    // The clock may pass into the next second between the two readings, so a difference of one is
    // allowed.
    EXPECT_LE(now, before + 1);
}

// ---------------------------------------------------------------- database work on the runtime

class DatabaseTaskTest : public testing::Test {
protected:
    void SetUp() override {
        auto started = Runtime::start(RuntimeOptions{2, 2});
        ASSERT_TRUE(started) << started.error();
        runtime_ = std::move(*started);
    }

    template <class T>
    T run(Task<T> task) {
        // Blocks the test's thread until the task has finished. That is why work may capture the
        // test's local variables by reference.
        return wait_for_task(runtime_->handle(), std::move(task));
    }

    static constexpr std::array<std::string_view, 1> kSchema = {
        "-- notes: free text kept by the test\nCREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"};
    // path_ is computed from temp_, and runtime_ must be destroyed first so that its threads and
    // their connections are gone before the folder is deleted. Changing the order of these members
    // breaks one or the other.
    TempFolder temp_;
    fs::path path_ = temp_.path() / "anonymous" / "notes.sqlite";
    std::unique_ptr<Runtime> runtime_;
};

TEST_F(DatabaseTaskTest, RunsWorkOnTheBlockingPoolAndKeepsTheConnectionUntilClosed) {
    // Atomic because the work writes it on a pool thread while the test reads it on its own.
    std::atomic<std::thread::id> work_thread;
    // The text is moved into the lambda, so it travels with the work when that is moved into the
    // task.
    auto insert = [&work_thread, text = std::string(64, 'n')](Database& db) {
        work_thread = std::this_thread::get_id();
        auto stmt = db.prepare("INSERT INTO notes(text) VALUES (?1)");
        if (!stmt) return std::int64_t{-1};
        (void)stmt->bind(1, text).run();
        return db.last_insert_rowid();
    };
    auto inserted = run(run_database_task(runtime_->handle(), path_, kSchema, std::move(insert)));
    ASSERT_TRUE(inserted) << inserted.error().message;
    // Work that returns a plain value has it wrapped in an expected; the first row of a new table
    // has id 1.
    EXPECT_EQ(*inserted, 1);
    EXPECT_NE(work_thread.load(), std::this_thread::get_id());
    // The pool thread keeps its connection, so the write-ahead log stays until it is closed;
    // the last connection's close writes the log back and removes it.
    EXPECT_TRUE(fs::exists(path_.string() + "-wal"));
    close_cached_connections(path_);
    EXPECT_FALSE(fs::exists(path_.string() + "-wal"));

    // Work that returns std::expected passes its own error through.
    auto read = run(run_database_task(runtime_->handle(), path_, kSchema,
                                      [](Database& db) -> std::expected<std::string, StorageError> {
                                          auto stmt = db.prepare("SELECT text FROM notes WHERE id = ?1");
                                          if (!stmt) return std::unexpected(stmt.error());
                                          auto row = stmt->bind(1, 1).step();
                                          if (!row) return std::unexpected(row.error());
                                          return std::string(stmt->column_text(0));
                                      }));
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, std::string(64, 'n'));

    // The error of exec arrives directly as the task's error and not as an expected inside another
    // one.
    auto failed = run(run_database_task(runtime_->handle(), path_, kSchema,
                                        [](Database& db) { return db.exec("INSERT INTO notes(text) VALUES (NULL)"); }));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, "NOT NULL constraint failed: notes.text");
}

TEST_F(DatabaseTaskTest, OpenFailuresAndThrowingWorkBecomeStorageErrors) {
    // The plain connection does not create folders, so the parent must exist before the version
    // can be written.
    fs::create_directories(path_.parent_path());
    RawDb(path_).exec("PRAGMA user_version = 9");
    bool ran = false;
    auto refused = run(run_database_task(runtime_->handle(), path_, kSchema, [&](Database&) { ran = true; }));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "database schema version 9 is newer than this build supports (1)");
    // The work must not be called at all when the database is refused.
    EXPECT_FALSE(ran);

    // A different file is needed because the first one stays at version 9 and would be refused
    // before the work could throw.
    const auto fresh = temp_.path() / "global" / "notes.sqlite";
    auto thrown = run(run_database_task(runtime_->handle(), fresh, kSchema,
                                        [](Database&) -> int { throw std::runtime_error("disk vanished"); }));
    ASSERT_FALSE(thrown);
    // The exception does not leave the pool thread; its text follows a fixed prefix in the error.
    EXPECT_EQ(thrown.error().message, "storage task failed: disk vanished");
}

// ---------------------------------------------------------------- connections kept per thread and file

// One blocking thread, so that consecutive tasks run on the same thread and its cached
// connection.
class ConnectionReuseTest : public testing::Test {
protected:
    void SetUp() override {
        StatementLog::instance().clear();
        start(1);
    }
    void start(unsigned blocking_threads) {
        // The old runtime goes first, which ends its threads and closes the connections they kept.
        // SetUp already started one, so tests that call start() again begin with an empty cache.
        runtime_.reset();
        auto started = Runtime::start(RuntimeOptions{2, blocking_threads});
        ASSERT_TRUE(started) << started.error();
        runtime_ = std::move(*started);
    }

    template <class T>
    T run(Task<T> task) {
        return wait_for_task(runtime_->handle(), std::move(task));
    }

    // Runs `work` on `path` through the layer and gives its answer, failing the test on a
    // storage error.
    template <class Work>
    auto on(const fs::path& path, Work work) {
        auto done = run(run_database_task(runtime_->handle(), path, kSchema, std::move(work)));
        EXPECT_TRUE(done) << done.error().message;
        // A failed expectation does not stop the function, so it still has to return something: a
        // default value of the type that the work yields.
        return done.value_or(DatabaseTaskValue<Work>{});
    }

    // Marks the connection: a temporary table lives only as long as its connection.
    void mark(const fs::path& path) {
        // IF NOT EXISTS lets a test mark a file again just to use its connection, as the test of
        // the connection limit does.
        on(path, [](Database& db) { return db.exec("CREATE TEMP TABLE IF NOT EXISTS marker(x)").has_value(); });
    }
    bool marked(const fs::path& path) {
        return on(path, [](Database& db) {
            // This table lists temporary objects of the current connection only. A false answer
            // therefore means another connection served the task, and asking opens one if none was
            // kept.
            auto stmt = db.prepare("SELECT count(*) FROM sqlite_temp_master WHERE name = 'marker'");
            return stmt && stmt->step().value_or(false) && stmt->column_int64(0) == 1;
        });
    }
    std::vector<std::string> notes(const fs::path& path) {
        return on(path, [](Database& db) {
            std::vector<std::string> texts;
            auto stmt = db.prepare("SELECT text FROM notes ORDER BY id");
            while (stmt && stmt->step().value_or(false)) texts.emplace_back(stmt->column_text(0));
            return texts;
        });
    }
    void add_note(const fs::path& path, std::string text) {
        auto insert = [text = std::move(text)](Database& db) {
            auto stmt = db.prepare("INSERT INTO notes(text) VALUES (?1)");
            return stmt && stmt->bind(1, text).run().has_value();
        };
        EXPECT_TRUE(on(path, std::move(insert)));
    }
    static bool wal_exists(const fs::path& path) { return fs::exists(path.string() + "-wal"); }
    // How many descriptors of this process have the file open.
    static int open_handles(const fs::path& path) {
        // Counts entries under /proc/self/fd, as Linux provides them, whose link equals the path.
        // The link of a deleted file gets a suffix there, so descriptors to a removed file do not
        // count.
        int count = 0;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator("/proc/self/fd", ec))
            if (fs::read_symlink(entry.path(), ec) == path) ++count;
        return count;
    }

    static constexpr std::array<std::string_view, 1> kSchema = {
        "-- notes: free text kept by the test\nCREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"};
    TempFolder temp_;
    fs::path path_ = temp_.path() / "anonymous" / "notes.sqlite";
    std::unique_ptr<Runtime> runtime_;
};

TEST_F(ConnectionReuseTest, TheNextTaskOnTheThreadUsesTheSameConnectionWithoutOpeningAgain) {
    mark(path_);
    // Drops the statements of the first open, which do set the journal mode and create the table,
    // so that the loop below sees only what reuse runs.
    StatementLog::instance().clear();
    EXPECT_TRUE(marked(path_));
    add_note(path_, "kept");
    for (const auto& line : StatementLog::instance().lines()) {
        EXPECT_THAT(line, testing::Not(HasSubstr("journal_mode")));
        EXPECT_THAT(line, testing::Not(HasSubstr("CREATE TABLE")));
    }

    // Another file, or the same file with other migrations, has a connection of its own.
    const auto other = temp_.path() / "global" / "notes.sqlite";
    // The question itself opens the other file, and the new connection has no marker.
    EXPECT_FALSE(marked(other));
    // Starts with the same first migration, so the file at version 1 needs only the second one to
    // reach 2.
    static constexpr std::array<std::string_view, 2> kLonger = {
        kSchema[0], "-- tags: one per note\nCREATE TABLE tags(note INTEGER NOT NULL, tag TEXT NOT NULL);"};
    auto longer = run(run_database_task(runtime_->handle(), path_, kLonger, [](Database& db) {
        auto stmt = db.prepare("SELECT count(*) FROM sqlite_temp_master WHERE name = 'marker'");
        return stmt && stmt->step().value_or(false) && stmt->column_int64(0) == 1;
    }));
    ASSERT_TRUE(longer) << longer.error().message;
    // No marker although the file is the same, so the kept connection is chosen by the list of
    // migrations as well as by the path.
    EXPECT_FALSE(*longer);
    EXPECT_EQ(RawDb(path_).integer("PRAGMA user_version"), 2);
    EXPECT_EQ(RawDb(path_).integer("SELECT count(*) FROM notes WHERE text = 'kept'"), 1);
    // The connection kept for the shorter list notices that the file has moved past it.
    auto older = run(run_database_task(runtime_->handle(), path_, kSchema, [](Database&) {}));
    ASSERT_FALSE(older);
    EXPECT_EQ(older.error().message, "database schema version 2 is newer than this build supports (1)");
}

TEST_F(ConnectionReuseTest, ADeletedOrReplacedFileIsOpenedAgainAndMigrated) {
    const auto remove_with_logs = [](const fs::path& path) {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path.string() + suffix);
    };
    // A database written beside the file, then moved over it.
    const auto replace_with = [&](const fs::path& path, const std::string& sql) {
        // Written in the same folder, so the rename stays on one file system and replaces the file
        // in a single step. The plain connection closes at the end of its statement, before the
        // rename.
        const auto fresh = path.parent_path() / "fresh.sqlite";
        RawDb(fresh).exec(sql);
        remove_with_logs(path);
        fs::rename(fresh, path);
    };
    struct Case {
        std::string name;
        std::function<void(const fs::path&)> change;
        std::vector<std::string> expected_notes;
        bool kept_table = false;
    };
    const std::vector<Case> cases = {
        {"deleted with its log", remove_with_logs, {}},
        // The old connection's log must not be written into the new file.
        {"deleted, log left behind", [](const fs::path& path) { fs::remove(path); }, {}},
        {"replaced by a database at this version",
         [&](const fs::path& path) {
             // Version 1 with the table present means that no migration is due; the restored row
             // must be served as it is.
             replace_with(path, "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
                                "INSERT INTO notes(text) VALUES ('restored'); PRAGMA user_version = 1;");
         },
         {"restored"}},
        {"replaced by an older database",
         [&](const fs::path& path) { replace_with(path, "CREATE TABLE kept(x); PRAGMA user_version = 0;"); },
         {},
         true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.name);
        // Each case works in its own folder, so the connection kept for one case cannot influence
        // the next.
        const auto path = temp_.path() / fmt::format("case-{}", i) / "notes.sqlite";
        mark(path);
        add_note(path, "before");
        ASSERT_TRUE(marked(path));

        c.change(path);
        // This first use after the change has to notice that the path leads to another file. Until
        // then the thread's old connection is still open on the removed one.
        EXPECT_FALSE(marked(path)); // a new connection
        EXPECT_EQ(notes(path), c.expected_notes);
        add_note(path, "after");
        RawDb raw(path);
        EXPECT_EQ(raw.integer("PRAGMA user_version"), 1);
        EXPECT_EQ(raw.has_table("kept"), c.kept_table);
        EXPECT_EQ(raw.integer("SELECT count(*) FROM notes WHERE text = 'after'"), 1);
        // The row written before the change must not come back, for instance out of a log that was
        // left beside the new file.
        EXPECT_EQ(raw.integer("SELECT count(*) FROM notes WHERE text = 'before'"), 0);
    }
}

TEST_F(ConnectionReuseTest, ClosingTheConnectionToADeletedFileLeavesTheNewFilesLogAlone) {
    mark(path_);
    add_note(path_, "old");
    // The pool thread still has the removed database open. On Linux its descriptors stay valid, so
    // nothing fails at this point.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_.string() + suffix);
    // Another program creates the file again; its rows are still only in its log.
    RawDb other(path_);
    // With automatic checkpoints off the row stays in the -wal file. SQLite finds that file by the
    // database's path, so if closing the old connection removed it by name, the row would be lost.
    other.exec("PRAGMA journal_mode=WAL; PRAGMA wal_autocheckpoint=0;"
               "CREATE TABLE notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"
               "INSERT INTO notes(text) VALUES ('new'); PRAGMA user_version = 1;");
    ASSERT_TRUE(wal_exists(path_));

    EXPECT_FALSE(marked(path_)); // the old connection is closed here, the new file opened
    EXPECT_TRUE(wal_exists(path_));
    EXPECT_THAT(notes(path_), ElementsAre("new"));
    EXPECT_EQ(other.integer("SELECT count(*) FROM notes"), 1);
}

TEST_F(ConnectionReuseTest, ASchemaChangedByAnotherProgramIsCheckedAgain) {
    add_note(path_, "one");
    // Changes the version behind the kept connection, which had already been checked when it was
    // opened.
    RawDb(path_).exec("PRAGMA user_version = 4");
    auto refused = run(run_database_task(runtime_->handle(), path_, kSchema, [](Database&) {}));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "database schema version 4 is newer than this build supports (1)");
    // A refusal is not remembered: once the version fits again the next task works, and the row is
    // still there.
    RawDb(path_).exec("PRAGMA user_version = 1");
    EXPECT_THAT(notes(path_), ElementsAre("one"));
}

TEST_F(ConnectionReuseTest, OnlyAConnectionLevelErrorClosesTheConnection) {
    // A function that fails its statement with the code it is given.
    static constexpr auto fail_with = [](sqlite3_context* context, int, sqlite3_value** args) {
        sqlite3_result_error_code(context, sqlite3_value_int(args[0]));
    };
    struct Case {
        int code;
        bool closed;
    };
    // The first five codes mean that the connection or its file can no longer be relied on; the
    // others concern one statement or a passing lock. SQLITE_IOERR_READ is an extended code with
    // the basic one in its low byte: 266 & 0xff = 10, which is SQLITE_IOERR.
    const std::vector<Case> cases = {
        {SQLITE_CORRUPT, true},     {SQLITE_NOTADB, true},   {SQLITE_IOERR, true},
        {SQLITE_IOERR_READ, true},  {SQLITE_READONLY, true}, {SQLITE_CONSTRAINT, false},
        {SQLITE_ERROR, false},      {SQLITE_BUSY, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(sqlite3_errstr(c.code));
        const auto path = temp_.path() / fmt::format("code-{}", c.code) / "notes.sqlite";
        mark(path);
        auto failing = [code = c.code](Database& db) -> std::expected<void, StorageError> {
            // Functions are registered per connection, so this has to happen inside the work, on
            // the connection that will run the statement.
            sqlite3_create_function_v2(db.raw(), "fail_with", 1, SQLITE_UTF8, nullptr, fail_with, nullptr, nullptr,
                                       nullptr);
            // Declared outside the block so that the result outlives the statement, which is
            // finalized before the later one runs.
            std::expected<bool, StorageError> row;
            {
                auto stmt = db.prepare("SELECT fail_with(?1)");
                if (!stmt) return std::unexpected(stmt.error());
                row = stmt->bind(1, code).step();
            }
            if (row) return {};
            // A later statement that fails for another reason: the first error still counts.
            (void)db.exec("SELECT * FROM missing");
            return std::unexpected(row.error());
        };
        auto failed = run(run_database_task(runtime_->handle(), path, kSchema, std::move(failing)));
        EXPECT_FALSE(failed);
        // The marker survives exactly when the connection was kept, so its presence is the
        // opposite of closed.
        EXPECT_EQ(marked(path), !c.closed);
        add_note(path, "still works");
        EXPECT_THAT(notes(path), ElementsAre("still works"));
    }
}

TEST_F(ConnectionReuseTest, ATransactionLeftOpenIsRolledBackBeforeTheConnectionIsUsedAgain) {
    struct Case {
        std::string name;
        std::function<void(Database&)> work;
    };
    // One case returns normally and the other by exception, and neither ends its transaction. Both
    // hold the write lock: the first through BEGIN IMMEDIATE, the second from its insert onwards.
    const std::vector<Case> cases = {
        {"returned early",
         [](Database& db) { (void)db.exec("BEGIN IMMEDIATE; INSERT INTO notes(text) VALUES ('lost')"); }},
        {"threw",
         [](Database& db) {
             (void)db.exec("BEGIN; INSERT INTO notes(text) VALUES ('lost')");
             throw std::runtime_error("gave up");
         }},
    };
    mark(path_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)run(run_database_task(runtime_->handle(), path_, kSchema, c.work));
        // Another connection can write at once: no lock is held any more.
        RawDb raw(path_);
        // Without a busy timeout this insert would fail at once if the transaction were still
        // open.
        raw.exec("INSERT INTO notes(text) VALUES ('outside')");
        raw.exec("DELETE FROM notes");
        // BEGIN fails inside an open transaction, so success here shows that the kept connection
        // starts the next task outside one.
        auto next = run(run_database_task(runtime_->handle(), path_, kSchema, [](Database& db) {
            auto tx = db.transaction(TransactionMode::Immediate);
            return tx.has_value() && tx->commit().has_value();
        }));
        ASSERT_TRUE(next);
        EXPECT_TRUE(*next);
        EXPECT_TRUE(notes(path_).empty());
        EXPECT_TRUE(marked(path_)); // the connection itself was kept
    }
}

TEST_F(ConnectionReuseTest, TasksFromManyThreadsOnOneFileEachSeeTheOthersWrites) {
    start(8);
    constexpr int kTasks = 96;
    std::vector<Task<std::expected<std::int64_t, StorageError>>> tasks;
    for (int i = 0; i < kTasks; ++i) {
        // Every task reads the count and writes from it in one transaction: a lost write or a
        // stale read would repeat a number.
        auto work = [](Database& db) -> std::expected<std::int64_t, StorageError> {
            // Takes the write lock before the count is read, so the tasks run this part one after
            // another and wait for their turn.
            auto tx = db.transaction(TransactionMode::Immediate);
            if (!tx) return std::unexpected(tx.error());
            // The first task reads 0 and writes n0, the last reads 95 and writes n95. Two tasks
            // that saw the same count would write the same text.
            auto stmt = db.prepare("INSERT INTO notes(text) SELECT 'n' || count(*) FROM notes");
            if (!stmt) return std::unexpected(stmt.error());
            if (auto done = stmt->run(); !done) return std::unexpected(done.error());
            if (auto done = tx->commit(); !done) return std::unexpected(done.error());
            return db.last_insert_rowid();
        };
        tasks.push_back(run_database_task(runtime_->handle(), path_, kSchema, std::move(work)));
    }
    auto results = run(gather(std::move(tasks)));
    for (const auto& result : results) EXPECT_TRUE(result) << result.error().message;
    RawDb raw(path_);
    // 96 different texts mean that no count was read twice, and the single n95 below shows that
    // every earlier insert was visible to the last one.
    EXPECT_EQ(raw.integer("SELECT count(DISTINCT text) FROM notes"), kTasks);
    EXPECT_EQ(raw.integer("SELECT count(*) FROM notes WHERE text = 'n" + std::to_string(kTasks - 1) + "'"), 1);
}

TEST_F(ConnectionReuseTest, ClosingAFileOrAFolderClosesTheConnectionsOfEveryThread) {
    start(4);
    const auto first = temp_.path() / "accounts" / "a" / "notes.sqlite";
    const auto second = temp_.path() / "accounts" / "a" / "other.sqlite";
    const auto elsewhere = temp_.path() / "accounts" / "b" / "notes.sqlite";
    // Enough tasks at once that several threads open the file.
    std::vector<Task<std::expected<void, StorageError>>> tasks;
    // 16 tasks for each of the three files; the short sleep keeps threads occupied so that the
    // others take up waiting tasks.
    for (int i = 0; i < 16; ++i)
        for (const auto& path : {first, second, elsewhere})
            tasks.push_back(run_database_task(runtime_->handle(), path, kSchema, [](Database& db) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                (void)db.exec("INSERT INTO notes(text) VALUES ('x')");
            }));
    for (const auto& result : run(gather(std::move(tasks)))) EXPECT_TRUE(result);
    ASSERT_TRUE(wal_exists(first) && wal_exists(second) && wal_exists(elsewhere));
    // How many of the four threads opened the file depends on scheduling, so the check asks only
    // for at least one.
    EXPECT_GT(open_handles(first), 0);

    // Another spelling of the same file; the last close removes the log.
    close_cached_connections(temp_.path() / "accounts" / "a" / ".." / "a" / "notes.sqlite");
    EXPECT_FALSE(wal_exists(first));
    EXPECT_EQ(open_handles(first), 0);
    EXPECT_TRUE(wal_exists(second));
    // Given a folder, the call closes the connections to files below it. The neighbouring folder b
    // must keep its own.
    close_cached_connections(temp_.path() / "accounts" / "a");
    EXPECT_FALSE(wal_exists(second));
    EXPECT_EQ(open_handles(second), 0);
    EXPECT_TRUE(wal_exists(elsewhere));
    EXPECT_GT(open_handles(elsewhere), 0);
    // All 16 rows are in the database file although the log is gone, so closing wrote them back
    // first.
    EXPECT_EQ(RawDb(first).integer("SELECT count(*) FROM notes"), 16);

    // The folder can go now, and the next task starts over.
    fs::remove_all(temp_.path() / "accounts" / "a");
    // The next use creates the folder and the file again and finds no notes, not those of the
    // deleted file.
    EXPECT_TRUE(notes(first).empty());

    // The runtime's threads close theirs when they end (threads closing at the same moment
    // may each leave the log to the other, so only the descriptors tell).
    runtime_.reset();
    EXPECT_EQ(open_handles(elsewhere), 0);
    EXPECT_EQ(RawDb(elsewhere).integer("SELECT count(*) FROM notes"), 16);
}

TEST_F(ConnectionReuseTest, AThreadKeepsAtMost64ConnectionsAndClosesTheLeastRecentlyUsed) {
    std::vector<fs::path> files;
    // One file more than a thread keeps connections for.
    for (int i = 0; i < 65; ++i) files.push_back(temp_.path() / "many" / fmt::format("{}.sqlite", i));
    for (int i = 0; i < 64; ++i) mark(files[i]);
    // Without this use files[0] would be the oldest and be closed next; now files[1] is.
    mark(files[0]); // now the most recently used
    mark(files[64]);
    // Looking for the log does not use a connection, so the order in the cache stays as it is.
    // These checks must come before marked(), which opens files[1] again and has to close another
    // connection for it.
    EXPECT_TRUE(wal_exists(files[0]));
    EXPECT_FALSE(wal_exists(files[1])); // closed to make room
    EXPECT_TRUE(wal_exists(files[2]));
    EXPECT_TRUE(marked(files[0]));
    EXPECT_FALSE(marked(files[1]));
}

TEST_F(ConnectionReuseTest, WorkOnAnExistingDatabaseNeverCreatesOne) {
    auto count = [](Database& db) {
        auto stmt = db.prepare("SELECT count(*) FROM notes");
        // Returns -1 when the query fails, so a failure cannot pass for an empty table.
        return stmt && stmt->step().value_or(false) ? stmt->column_int64(0) : std::int64_t{-1};
    };
    auto missing = run(run_existing_database_task(runtime_->handle(), path_, kSchema, count));
    ASSERT_TRUE(missing) << missing.error().message;
    // A missing database is a success holding nullopt, separate both from an error and from a
    // count of 0.
    EXPECT_EQ(*missing, std::nullopt);
    // Not even the parent folder may appear, unlike with run_database_task.
    EXPECT_FALSE(fs::exists(path_.parent_path()));

    add_note(path_, "one");
    auto found = run(run_existing_database_task(runtime_->handle(), path_, kSchema, count));
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, std::optional<std::int64_t>(1));
    auto ran = run(run_existing_database_task(runtime_->handle(), path_, kSchema, [](Database&) {}));
    ASSERT_TRUE(ran);
    // Work without a result yields true when it ran, so the caller can still tell that from a
    // missing database.
    EXPECT_EQ(*ran, std::optional<bool>(true));

    // Deleted while the thread holds a connection to it: still not created again.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(path_.string() + suffix);
    // A connection to a deleted file can still read its old rows, so the answer must come from
    // looking at the path and not from the connection that was kept.
    auto gone = run(run_existing_database_task(runtime_->handle(), path_, kSchema, count));
    ASSERT_TRUE(gone) << gone.error().message;
    EXPECT_EQ(*gone, std::nullopt);
    EXPECT_FALSE(fs::exists(path_));
}

} // namespace
} // namespace nortavine
