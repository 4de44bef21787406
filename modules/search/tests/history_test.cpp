/*
 * Tests the search history from two sides: through the page service's "remember" action and empty
 * page, and directly on the store class. The fixture tests seed and inspect the database through
 * connections of their own, so they check stored rows as well as what the page shows. Seeded times
 * are tiny numbers, which makes anything recorded during a test the newest row. Call start before
 * using the service.
 */
#include "search_fixture.hpp"

#include "history.hpp"

#include <gmock/gmock.h>

#include <fstream>
#include <tuple>

using namespace nortavine;
using namespace nortavine::testing_support;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct Row {
    std::string profile;
    std::string query;
    std::int64_t used_unix = 0;
    // Lets whole lists of rows be compared with EXPECT_EQ, times included.
    friend bool operator==(const Row&, const Row&) = default;
};

// Shares its name with the class under test, which is therefore written search::SearchHistory
// further down.
class SearchHistory : public SearchFixture {
protected:
    // Applies the migrations as well, so a test can seed rows before the service has touched the
    // database. It throws because the fatal gtest assertions cannot be used in a function that
    // returns a value.
    Database open(const IdentityState& identity) {
        auto db = open_module_database(database_path(identity), search::history_migrations());
        if (!db) throw std::runtime_error(db.error().display());
        return std::move(*db);
    }

    // The identity only selects the database file; the profile written is the one in the row, so
    // one call can seed several scopes. A plain INSERT makes a duplicate key in the test data fail
    // instead of replacing a row.
    void insert(const IdentityState& identity, const std::vector<Row>& rows) {
        auto db = open(identity);
        for (const auto& row : rows) {
            auto statement = db.prepare("INSERT INTO history (profile, query, used_unix) VALUES (?1, ?2, ?3)");
            ASSERT_TRUE(statement);
            statement->bind(1, row.profile).bind(2, row.query).bind(3, row.used_unix);
            ASSERT_TRUE(statement->run());
        }
    }

    // Every row, oldest first.
    std::vector<Row> rows(const IdentityState& identity) {
        auto db = open(identity);
        // The query is the second sort key, which gives rows with equal times a fixed order.
        auto statement = db.prepare("SELECT profile, query, used_unix FROM history ORDER BY used_unix, query");
        if (!statement) throw std::runtime_error(statement.error().display());
        std::vector<Row> found;
        while (*statement->step())
            found.push_back(Row{std::string(statement->column_text(0)), std::string(statement->column_text(1)),
                                statement->column_int64(2)});
        return found;
    }

    // Folders are not counted, so an empty result means that no file was written, not that no
    // folder was made.
    std::vector<std::filesystem::path> files_in_data_folder() const {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data_.path()))
            if (entry.is_regular_file()) files.push_back(entry.path());
        return files;
    }

    std::string profile_text() const { return kProfile.profile_column(); }
};

} // namespace

TEST_F(SearchHistory, RememberStoresTheTrimmedTextAndTheNewestComeBackFirst) {
    start();
    // Taken before the action, so the stored time must lie between this moment and five seconds
    // later.
    auto before = static_cast<std::int64_t>(unix_now_seconds());
    EXPECT_TRUE(act(kProfile, "  The Matrix \t"));
    auto stored = rows(kProfile);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].profile, profile_text());
    EXPECT_EQ(stored[0].query, "The Matrix");
    EXPECT_GE(stored[0].used_unix, before);
    EXPECT_LE(stored[0].used_unix, before + 5);
    EXPECT_THAT(recent(kProfile), ElementsAre("The Matrix"));
    // The default scope of the same account is another history.
    EXPECT_TRUE(recent(kAccount).empty());
}

TEST_F(SearchHistory, ASpellingThatDiffersOnlyInAsciiCaseReplacesTheRow) {
    start();
    // Four spellings end as three rows: "MATRIX" replaces "matrix" at 100, "été" stays at 101, and
    // "ÉTÉ" is added beside it.
    insert(kProfile, {{profile_text(), "matrix", 100}, {profile_text(), "\u00E9t\u00E9", 101}});
    EXPECT_TRUE(act(kProfile, "MATRIX"));
    EXPECT_TRUE(act(kProfile, "\u00C9T\u00C9")); // not an ASCII case variant: a row of its own
    auto stored = rows(kProfile);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0].query, "\u00E9t\u00E9");
    EXPECT_EQ(stored[0].used_unix, 101);
    // Both rows carry the current time, so the test does not depend on their order.
    EXPECT_THAT((std::vector<std::string>{stored[1].query, stored[2].query}),
                ::testing::UnorderedElementsAre("MATRIX", "\u00C9T\u00C9"));
    EXPECT_GT(stored[1].used_unix, 101);
}

TEST_F(SearchHistory, RecentShowsTheThreeNewestOfTheCallersScopeOnly) {
    start();
    const std::string p = profile_text();
    const std::string q = kOtherProfile.profile_column();
    // For profile p the times sort as d 40, b 30, c 20, a 10, and the limit of three cuts off "a".
    // "default" and "other" are newer than all of these, so they would come first if the profile
    // were not filtered.
    insert(kAccount, {{p, "a", 10}, {p, "b", 30}, {p, "c", 20}, {p, "d", 40}, {"", "default", 50}, {q, "other", 60}});
    // A database in the signed-out folder is never read.
    auto anonymous = open_module_database(database_path(kSignedOut), search::history_migrations());
    ASSERT_TRUE(anonymous);
    // With a row present here, an empty answer for the signed-out identity shows that this history
    // was not read, rather than that it was empty.
    ASSERT_TRUE(anonymous->exec("INSERT INTO history VALUES ('', 'anonymous', 70)"));

    EXPECT_THAT(recent(kProfile), ElementsAre("d", "b", "c"));
    EXPECT_THAT(recent(kAccount), ElementsAre("default"));
    EXPECT_THAT(recent(kOtherProfile), ElementsAre("other"));
    EXPECT_TRUE(recent(kSignedOut).empty());
}

TEST_F(SearchHistory, RememberKeepsTheFiftyNewestOfTheProfileAndLeavesOtherScopesAlone) {
    start();
    const std::string p = profile_text();
    std::vector<Row> seeded;
    // Fills the profile exactly to its limit with q1 to q50 at times 1 to 50. The next search
    // makes 51 rows, and the trim then removes q1.
    for (int i = 1; i <= 50; ++i) {
        std::string query = "q"; // appended, not "q" + ...: g++ 12 sees a false overlap there at -O3
        query += std::to_string(i);
        seeded.push_back({p, query, i});
    }
    // These times are among the oldest in the file, so a trim that ignored the profile would
    // delete them.
    std::vector<Row> default_scope{{"", "x", 1}, {"", "y", 2}, {"", "z", 3}};
    insert(kProfile, seeded);
    insert(kProfile, default_scope);

    EXPECT_TRUE(act(kProfile, "new"));

    std::vector<Row> mine, others;
    // rows gives the oldest first, and splitting keeps that order, so front is the oldest kept row
    // and back the newest.
    for (auto& row : rows(kProfile)) (row.profile == p ? mine : others).push_back(row);
    ASSERT_EQ(mine.size(), 50u);
    EXPECT_EQ(mine.front().query, "q2"); // the oldest is gone
    EXPECT_EQ(mine.back().query, "new");
    EXPECT_EQ(others, default_scope);
}

// The cases cover the early returns of page_action: a different id, a missing query, a query that
// trims to nothing and a signed-out caller. U+3000 is a space outside ASCII, so the blank case
// also needs Unicode trimming.
TEST_F(SearchHistory, ActionsThatRecordNothingSucceedWithoutTouchingStorage) {
    struct Case {
        std::string name;
        IdentityState identity;
        std::optional<std::string> query;
        std::string action;
    };
    const std::vector<Case> cases{
        {"action id differs in case", kAccount, "matrix", "Remember"},
        {"another action id", kAccount, "matrix", "customize"},
        {"no query", kAccount, std::nullopt, "remember"},
        {"blank query", kAccount, " \t\u3000", "remember"},
        {"signed out", kSignedOut, "matrix", "remember"},
    };
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(act(c.identity, c.query, c.action));
        // Nothing is seeded in this test, so a file here would mean that an action had opened a
        // database.
        EXPECT_TRUE(files_in_data_folder().empty());
    }
}

TEST_F(SearchHistory, AStorageFailureIsLoggedOnceAndTheActionStillSucceeds) {
    start();
    // A plain file where the account's folder should be: nothing can be opened below it.
    auto account_folder = database_path(kAccount).parent_path();
    // Creates just the parent, leaving the account folder's own name free for the plain file.
    std::filesystem::create_directories(account_folder.parent_path());
    // The temporary stream closes at the end of this statement, so the file is in place before the
    // action runs.
    std::ofstream(account_folder) << "not a folder";

    ::testing::internal::CaptureStderr();
    auto result = act(kAccount, "matrix");
    std::string remember_log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(result);
    EXPECT_THAT(remember_log, StartsWith("[search] storage error: "));
    // One newline in total, and that one at the end, means exactly one log line.
    EXPECT_EQ(std::count(remember_log.begin(), remember_log.end(), '\n'), 1);
    EXPECT_EQ(remember_log.back(), '\n');

    // Reading the history fails silently: the page just has no recent searches.
    ::testing::internal::CaptureStderr();
    auto page = content(std::nullopt, kAccount);
    std::string read_log = ::testing::internal::GetCapturedStderr();
    // A lone default region means empty query text, no recent searches and no browse row.
    EXPECT_EQ(page.regions, (std::vector<PageRegion>{SearchRegion{}}));
    EXPECT_THAT(read_log, ::testing::Not(HasSubstr("[search]")));
}

// Drives the store without the page service, on a runtime and folder of its own.
TEST(SearchHistoryStore, RecentGivesAtMostThreeNewestOfTheScopeFirst) {
    TempFolder folder;
    auto runtime = Runtime::start(RuntimeOptions{1, 1});
    ASSERT_TRUE(runtime) << runtime.error();
    const search::SearchHistory history((*runtime)->handle(), StorageLocation{folder.path(), "search"});
    // Each call is waited for, so both rows exist before their times are rewritten below.
    for (const char* query : {"one", "two"}) ASSERT_TRUE(wait_for_task((*runtime)->handle(), history.remember(kAccount, query)));

    auto path = account_database_path(StorageLocation{folder.path(), "search"}, kAccount);
    auto db = open_module_database(path, search::history_migrations());
    ASSERT_TRUE(db);
    // The account scope now holds three at 1, one at 5, four at 9 and two at the current time. The
    // newest three are two, four and one; "elsewhere" at 99 belongs to another profile and must
    // not appear.
    ASSERT_TRUE(db->exec("UPDATE history SET used_unix = 5 WHERE query = 'one';"
                         "INSERT INTO history VALUES ('', 'three', 1), ('', 'four', 9), ('p', 'elsewhere', 99)"));
    auto loaded = wait_for_task((*runtime)->handle(), history.recent(kAccount));
    ASSERT_TRUE(loaded) << loaded.error().message;
    // "two" was stored now, far later than the seeded times.
    EXPECT_THAT(*loaded, ElementsAre("two", "four", "one"));

    // The profile has a history of its own in the same file.
    ASSERT_TRUE(wait_for_task((*runtime)->handle(), history.remember(kProfile, "mine")));
    auto mine = wait_for_task((*runtime)->handle(), history.recent(kProfile));
    ASSERT_TRUE(mine);
    EXPECT_THAT(*mine, ElementsAre("mine"));
    // Both identities resolve to the same file, so it is the profile column that keeps their
    // searches apart.
    EXPECT_EQ(account_database_path(StorageLocation{folder.path(), "search"}, kProfile), path);
}
