// The restore bookkeeping store over real database files.
#include "restore_fakes.hpp"
#include "store/bookkeeping.hpp"

#include "nortavine/runtime/gather.hpp"

#include <gtest/gtest.h>

namespace nortavine::norta_account::bookkeeping_tests {
namespace {

using restore_testing::kHousehold;
using restore_testing::RestoreWorld;

// Runs the store's operations as tasks on the test world's runtime and checks them through their
// results and through the SQLite file itself. The members are built in order, since the location
// needs the world's folder and the store needs both. What the tests share with the store is that
// one file: open_directly() looks at its rows or alters them behind the store's back. The file is
// absent until an operation creates it, which is why several tests begin with restored_versions.
class BookkeepingTest : public ::testing::Test {
protected:
    RestoreWorld world;
    StorageLocation location{world.folder(), "norta-account"};
    RestoreBookkeeping store{world.runtime(), bookkeeping_path(location, kHousehold)};

    Database open_directly() {
        auto db = open_module_database(store.database(), bookkeeping_migrations());
        // Throws because GoogleTest's ASSERT macros work only in functions that return void.
        if (!db) throw std::runtime_error(db.error().message);
        return std::move(*db);
    }
    std::int64_t count(Database& db, std::string_view sql) {
        auto statement = db.prepare(sql);
        EXPECT_TRUE(statement.has_value());
        // A failed step and a query without a row both become false here, so either one fails the
        // test.
        EXPECT_TRUE(statement->step().value_or(false));
        return statement->column_int64(0);
    }
};

TEST_F(BookkeepingTest, FreshFileHasBothTablesAtVersionOneAndNoRows) {
    EXPECT_EQ(store.database(), world.folder() / "accounts" / fmt_account_id(kHousehold) / "norta-account.sqlite");
    // This first operation creates the file. For a user without rows it answers with an empty map
    // and not with an error.
    auto stamps = world.run(store.restored_versions("user-1"));
    ASSERT_TRUE(stamps.has_value());
    EXPECT_TRUE(stamps->empty());
    Database db = open_directly();
    EXPECT_EQ(count(db, "PRAGMA user_version"), 1);
    EXPECT_EQ(count(db, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name IN ('profile_map','restored')"), 2);
}

TEST_F(BookkeepingTest, MarkKeepsTheLargestStampPerUserAndKey) {
    struct Case {
        std::vector<std::int64_t> marks;
        std::int64_t kept;
    };
    // A later, smaller stamp does not lower the one kept: 9 then 1 stays 9. The lone -4 shows that
    // a first stamp is stored as it is and not measured against 0.
    const std::vector<Case> cases{{{5, 3, 8}, 8}, {{5, 5}, 5}, {{-4}, -4}, {{9, 1}, 9}};
    int n = 0;
    for (const auto& c : cases) {
        // Each case gets its own key, so the stamps of an earlier case cannot count in a later
        // one.
        const std::string key = "settings/volume-" + std::to_string(n++);
        for (auto stamp : c.marks) ASSERT_TRUE(world.run(store.mark_restored("user-1", key, stamp)).has_value());
        auto stamps = world.run(store.restored_versions("user-1"));
        ASSERT_TRUE(stamps.has_value());
        EXPECT_EQ(stamps->at(key), c.kept) << key;
    }
    // Another website user of the same local account sees none of it.
    EXPECT_TRUE(world.run(store.restored_versions("user-2"))->empty());
}

TEST_F(BookkeepingTest, ProfileMappingIsStablePerWebsiteUserAndProfile) {
    auto first = world.run(store.local_profile_for("user-1", "p1"));
    auto again = world.run(store.local_profile_for("user-1", "p1"));
    auto other_user = world.run(store.local_profile_for("user-2", "p1"));
    auto other_profile = world.run(store.local_profile_for("user-1", "p2"));
    ASSERT_TRUE(first && again && other_user && other_profile);
    EXPECT_EQ(*first, *again);
    EXPECT_NE(*first, *other_user);
    EXPECT_NE(*first, *other_profile);
    // Version-4 bits, written as a profile id.
    const std::string text = fmt_account_id(*first);
    // The id's text is 32 hexadecimal digits without dashes. Digit 12 holds the UUID version, and
    // digit 16 the variant, whose leading bits 10 allow just 8, 9, a or b.
    EXPECT_EQ(text[12], '4');
    EXPECT_NE(std::string_view("89ab").find(text[16]), std::string_view::npos);
    Database db = open_directly();
    // Four requests but three rows: the repeated one found its row and added none.
    EXPECT_EQ(count(db, "SELECT count(*) FROM profile_map"), 3);

    auto mappings = world.run(store.profile_mappings("user-1"));
    ASSERT_TRUE(mappings.has_value());
    EXPECT_EQ(mappings->size(), 2u);
    EXPECT_EQ(mappings->at("p1"), *first);
}

TEST_F(BookkeepingTest, ConcurrentFirstMappingsAgreeOnOneId) {
    ASSERT_TRUE(world.run(store.restored_versions("user-1")).has_value()); // the file exists
    for (int round = 0; round < 5; ++round) {
        // A new website profile in each round, so the eight requests start again without a stored
        // row and compete to create it.
        const std::string remote = "p" + std::to_string(round);
        std::vector<Task<std::expected<ProfileId, StorageError>>> asks;
        for (int i = 0; i < 8; ++i) asks.push_back(store.local_profile_for("user-1", remote));
        auto ids = world.run(gather(std::move(asks)));
        for (const auto& id : ids) {
            ASSERT_TRUE(id.has_value()) << id.error().message;
            EXPECT_EQ(*id, *ids.front()) << remote;
        }
    }
}

TEST_F(BookkeepingTest, UnusableStoredMappingIsReplacedByAFreshId) {
    ASSERT_TRUE(world.run(store.restored_versions("user-1")).has_value()); // creates the file
    // Has the right length and hexadecimal digits, but in capitals; a stored id is accepted in its
    // lower-case form alone.
    const std::string upper = "ABCDEF0123456789ABCDEF0123456789";
    for (const std::string& stored : {std::string("abc"), upper}) {
        {
            // The inner block closes this connection before the store is asked again.
            Database db = open_directly();
            // The second pass meets the row that the store wrote in the first, so a plain INSERT
            // would fail on the existing key.
            auto insert = db.prepare("INSERT OR REPLACE INTO profile_map VALUES ('user-1','p9',?1)");
            ASSERT_TRUE(insert.has_value());
            insert->bind(1, stored);
            ASSERT_TRUE(insert->run().has_value());
        }
        auto fresh = world.run(store.local_profile_for("user-1", "p9"));
        ASSERT_TRUE(fresh.has_value());
        EXPECT_NE(fmt_account_id(*fresh), stored);
        auto again = world.run(store.local_profile_for("user-1", "p9"));
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(*again, *fresh) << "the fresh id was stored";
    }
}

TEST_F(BookkeepingTest, NewerSchemaIsRefusedByEveryOperation) {
    ASSERT_TRUE(world.run(store.restored_versions("user-1")).has_value());
    {
        Database db = open_directly();
        ASSERT_TRUE(db.exec("PRAGMA user_version = 2").has_value());
    }
    // Without this the store could go on using a connection opened while the version was still 1,
    // and the check made on opening would not run again.
    close_cached_connections(store.database());
    EXPECT_FALSE(world.run(store.restored_versions("user-1")).has_value());
    EXPECT_FALSE(world.run(store.local_profile_for("user-1", "p1")).has_value());
    EXPECT_FALSE(world.run(store.mark_restored("user-1", "k", 1)).has_value());
    EXPECT_FALSE(world.run(store.profile_mappings("user-1")).has_value());
}

TEST_F(BookkeepingTest, ReadingMappingsOfANeverRestoredAccountCreatesNothing) {
    auto mappings = world.run(store.profile_mappings("user-1"));
    ASSERT_TRUE(mappings.has_value());
    EXPECT_TRUE(mappings->empty());
    // Uploads read these mappings too, so a mere read must not leave a database behind for an
    // account that has never restored anything.
    EXPECT_FALSE(std::filesystem::exists(store.database()));
}

} // namespace
} // namespace nortavine::norta_account::bookkeeping_tests
