// Library@1 and LibraryPage@1 in a real host, over a database in a temporary folder.
#include "nortavine/modules/library.hpp"
#include "credential_checks.hpp"

#include "fake_catalog.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/runtime/wait.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace nortavine {
namespace {

using testing_support::TempFolder;
using testing_support::database_bytes;

const AccountId kAnna{0xA, 1};
const ProfileId kKid{0xC, 3};
const ProfileId kTeen{0xD, 4};
// The account with no profile chosen is a scope of its own: its rows carry an empty profile
// column, while a profile's rows carry that profile's id as text.
const IdentityState kAccount = IdentityState::account(kAnna);
const IdentityState kInKid = IdentityState::profile(kAnna, kKid);

// The two builders give ids of different kinds: film("tt1") is formatted as "imdb:tt1" and
// show("2") as "tmdb:tv:2". A film has a year and a poster, a show has neither, so both filled and
// empty optional fields pass through the store.
MediaRef film(std::string id, std::string name = "Film") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(id)}, std::move(name), "1999", "https://img.test/p.jpg",
                    MediaKind::Movie};
}
MediaRef show(std::string id, std::string name = "Show") {
    return MediaRef{MediaId{MediaIdKind::TmdbTv, std::move(id)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Series};
}

// Runs the library module in a host of its own for each test, with its files in a temporary
// folder, and records each LibraryChanged event the host publishes. Tests call the services
// through run(), and reach around the module with exec() when they need rows or times it would not
// write itself.
class LibraryHost : public ::testing::Test {
protected:
    void SetUp() override {
        LinkedModules modules;
        modules.emplace_back("library", new_library_module());
        // A fatal failure here makes gtest skip the test body but still run TearDown, which copes
        // with pointers that were never set.
        auto started = ModuleHost::start(composition(), std::move(modules), folder_.path());
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(*started);
        library_ = *require_service(*host_->capabilities(), capability_library());
        page_ = *require_service(*host_->capabilities(), capability_library_page());
        // Subscribed before the test body makes its first call, so no change is missed. The
        // callback keeps `this`, and the lock lets it run on a thread other than the test's.
        host_->event_bus()->subscribe([this](const HostEvent& event) {
            if (auto* changed = std::get_if<LibraryChanged>(&event)) {
                std::lock_guard guard(lock_);
                changes_.push_back(*changed);
            }
        });
    }
    // The service pointers are let go before the host that provided them. A test may already have
    // reset all three itself; a second reset does nothing.
    void TearDown() override {
        library_.reset();
        page_.reset();
        host_.reset();
    }
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }
    // Keeps the order of the list. An answer that is not ready also gives an empty vector, so
    // tests that must tell an empty library from a failed or signed-out one look at the answer
    // itself.
    std::vector<std::string> listed(IdentityState who) {
        auto titles = run(library_->list_saved(who));
        std::vector<std::string> ids;
        if (titles.is_ready())
            for (const auto& title : titles.value()) ids.push_back(fmt_media_id(title.id));
        return ids;
    }
    // Works on Anna's database over a second connection, beside the module's own. The table must
    // already exist, so tests save something first. The ASSERT leaves only this helper: the
    // calling test goes on, marked as failed.
    void exec(const std::string& sql) {
        sqlite3* db = nullptr;
        auto file = folder_.path() / "accounts" / fmt_account_id(kAnna) / "library.sqlite";
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Gives back a copy made under the lock, so the caller can look through it while events may
    // still arrive.
    std::vector<LibraryChanged> changes() {
        std::lock_guard guard(lock_);
        return changes_;
    }

    // Declared first and so destroyed last: the folder outlives the host and the services that use
    // files in it.
    TempFolder folder_;
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<LibraryService> library_;
    std::shared_ptr<PageService> page_;
    // Guards changes_, which the event callback writes and changes() reads.
    std::mutex lock_;
    std::vector<LibraryChanged> changes_;
};

TEST_F(LibraryHost, SavingAgainMovesATitleToTheFrontOfItsOwnScope) {
    ASSERT_TRUE(run(library_->save(kAccount, film("tt1"))));
    ASSERT_TRUE(run(library_->save(kAccount, show("2"))));
    // Saves made in quick succession can get the same time, which would leave their order open.
    // Moving both rows back by 10 makes the next save clearly the newest.
    exec("UPDATE saved SET saved_unix = saved_unix - 10"); // both saved earlier
    // The same id under another name must replace the row, not add a second one: the list still
    // has two entries, now with tt1 first and carrying the new name.
    ASSERT_TRUE(run(library_->save(kAccount, film("tt1", "Renamed"))));
    EXPECT_EQ(listed(kAccount), (std::vector<std::string>{"imdb:tt1", "tmdb:tv:2"}));
    EXPECT_EQ(run(library_->list_saved(kAccount)).value().front().title, "Renamed");
    // Profiles and the default scope do not see each other's titles.
    EXPECT_TRUE(run(library_->list_saved(kInKid)).is_empty());
    EXPECT_FALSE(run(library_->is_saved(kInKid, film("tt1").id)).value());
    EXPECT_TRUE(run(library_->is_saved(kAccount, film("tt1").id)).value());
    ASSERT_TRUE(run(library_->save(kInKid, show("3"))));
    EXPECT_EQ(listed(kInKid), (std::vector<std::string>{"tmdb:tv:3"}));
    // Kid and teen belong to the same account, so this shows that profiles are kept apart from
    // each other and not just from the account's own scope.
    EXPECT_TRUE(run(library_->list_saved(IdentityState::profile(kAnna, kTeen))).is_empty());
}

TEST_F(LibraryHost, TitlesComeBackAsSaved) {
    // An empty title and missing year and poster must come back exactly so, with nothing filled
    // in.
    MediaRef bare{MediaId{MediaIdKind::TmdbMovie, "603"}, "", std::nullopt, std::nullopt, MediaKind::Movie};
    MediaRef channel{MediaId{MediaIdKind::Channel, "news"}, "News", std::nullopt, std::nullopt, MediaKind::Other};
    ASSERT_TRUE(run(library_->save(kAccount, bare)));
    ASSERT_TRUE(run(library_->save(kAccount, channel)));
    // There is no column list, so the values follow the table's order: profile, media_id, kind,
    // title, year, poster, saved_unix. The id "imdb:broken" cannot be read back as a title.
    exec("INSERT INTO saved VALUES ('', 'imdb:broken', 'movie', 'Broken', NULL, NULL, 0)");
    exec("INSERT INTO saved VALUES ('', 'imdb:tt7', 'Movie', 'Capital', NULL, NULL, 0)");
    auto titles = run(library_->list_saved(kAccount));
    ASSERT_TRUE(titles.is_ready());
    // Four rows are stored and three come back: the row with the unreadable id is left out and
    // does not make the whole list fail.
    ASSERT_EQ(titles.value().size(), 3u);
    auto find = [&](const std::string& id) {
        for (const auto& title : titles.value())
            if (fmt_media_id(title.id) == id) return title;
        // An id that is not in the list yields a default MediaRef, so a missing title shows up as
        // a failed comparison below.
        return MediaRef{};
    };
    EXPECT_EQ(find("tmdb:movie:603"), bare);
    // Kinds do not all survive the round trip: a title saved as Other is read back as Series.
    EXPECT_EQ(find("channel:news").kind, MediaKind::Series);
    // The stored kind is compared with its case: 'Movie' is not 'movie', so this row reads as
    // Series too.
    EXPECT_EQ(find("imdb:tt7").kind, MediaKind::Series);
    // The unreadable row stays removable by its id.
    ASSERT_TRUE(run(library_->remove(kAccount, MediaId{MediaIdKind::Imdb, "broken"})));
}

TEST_F(LibraryHost, ChangesAreAnnouncedAfterTheyAreStored) {
    ASSERT_TRUE(run(library_->save(kInKid, film("tt1"))));
    ASSERT_TRUE(run(library_->remove(kInKid, film("tt1").id)));
    ASSERT_TRUE(run(library_->remove(kInKid, film("tt9").id))); // not saved: still announced
    // Read without any waiting, so each event must have been delivered by the time the task of its
    // save or remove is done.
    auto heard = changes();
    ASSERT_EQ(heard.size(), 3u);
    // The events come in the order of the calls: 0 is the save, 1 the removal of tt1, 2 the
    // removal of tt9. Each names the scope it happened in, here the profile.
    EXPECT_EQ(heard[0].identity, kInKid);
    EXPECT_EQ(heard[0].title, film("tt1").id);
    EXPECT_EQ(heard[2].title, film("tt9").id);
}

TEST_F(LibraryHost, NobodySignedInHasNoLibrary) {
    const auto nobody = IdentityState::anonymous();
    // Reads and writes answer differently here: reads report the signed-out state, while save and
    // remove fail with an error that holds the sign-in text.
    EXPECT_TRUE(run(library_->list_saved(nobody)).is_signed_out());
    EXPECT_TRUE(run(library_->is_saved(nobody, film("tt1").id)).is_signed_out());
    const ServiceError sign_in{std::string(kLibrarySignIn), false, ServiceErrorKind::Invalid};
    EXPECT_EQ(run(library_->save(nobody, film("tt1"))).error(), sign_in);
    EXPECT_EQ(run(library_->remove(nobody, film("tt1").id)).error(), sign_in);
    EXPECT_TRUE(changes().empty());
    // Asking must leave no trace on disk either: no folder is made for the anonymous identity.
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "anonymous"));

    PageRequest request{nobody, {}, {{"kind", "movie"}}, 0};
    auto page = run(page_->page_content(request));
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(page.value().subtitle, "Not signed in");
    // The message stands alone, without the filter row that a signed-in user gets, even though the
    // request carries a kind filter.
    ASSERT_EQ(page.value().regions.size(), 1u);
    EXPECT_EQ(std::get<MessageRegion>(page.value().regions[0]),
              (MessageRegion{"Sign in to use your library",
                             "Your library is private to your account. Sign in or create an account from the account "
                             "menu."}));
}

TEST_F(LibraryHost, ThePageFiltersByKind) {
    ASSERT_TRUE(run(library_->save(kInKid, film("tt1"))));
    ASSERT_TRUE(run(library_->save(kInKid, show("2"))));
    struct Case {
        std::optional<std::string> kind;
        std::string selected;
        std::vector<std::string> ids; // empty: the notice
    };
    // Without a filter the page acts as "all". A value it does not know, such as "Movies", is
    // still reported as the selected one but matches no title, so the notice appears although two
    // titles are saved.
    const Case cases[] = {
        {std::nullopt, "all", {"imdb:tt1", "tmdb:tv:2"}},
        {"movie", "movie", {"imdb:tt1"}},
        {"series", "series", {"tmdb:tv:2"}},
        {"Movies", "Movies", {}},
    };
    for (const auto& c : cases) {
        PageRequest request{kInKid, {}, {}, 0};
        if (c.kind) request.filters["kind"] = *c.kind;
        auto page = run(page_->page_content(request));
        ASSERT_TRUE(page.is_ready());
        EXPECT_EQ(page.value().title, "Library");
        EXPECT_EQ(page.value().subtitle, "Saved to this profile");
        // The filter row comes first and stays when nothing matches, so the user can pick another
        // kind; the second region is the grid or the notice.
        ASSERT_EQ(page.value().regions.size(), 2u);
        const auto& filters = std::get<FiltersRegion>(page.value().regions[0]);
        ASSERT_EQ(filters.groups.size(), 1u);
        EXPECT_EQ(filters.groups[0].key, "kind");
        EXPECT_EQ(filters.groups[0].label, "Show");
        EXPECT_EQ(filters.groups[0].options,
                  (std::vector<FilterOption>{{"all", "All"}, {"movie", "Movies"}, {"series", "Series"}}));
        EXPECT_EQ(filters.groups[0].selected, c.selected);
        if (c.ids.empty()) {
            EXPECT_EQ(std::get<MessageRegion>(page.value().regions[1]),
                      (MessageRegion{"Nothing saved yet", "Open any title and choose Add to Library."}));
            continue;
        }
        const auto& grid = std::get<TitlesRegion>(page.value().regions[1]);
        EXPECT_FALSE(grid.has_more);
        // Compared as a set because the two saves may carry the same time, which leaves their
        // order open.
        std::set<std::string> ids;
        for (const auto& item : grid.items) {
            ids.insert(fmt_media_id(item.title.id));
            EXPECT_TRUE(item.actions.empty());
            EXPECT_FALSE(item.subtitle || item.wide_image || item.progress);
        }
        EXPECT_EQ(ids, std::set<std::string>(c.ids.begin(), c.ids.end()));
    }
    // Both titles were saved in the kid's profile, so the account's own scope is still empty, and
    // the subtitle names that scope.
    auto empty = run(page_->page_content(PageRequest{kAccount, {}, {}, 0}));
    EXPECT_EQ(empty.value().subtitle, "Saved to your account");
    EXPECT_EQ(std::get<MessageRegion>(empty.value().regions[1]).title, "Nothing saved yet");
    EXPECT_EQ(run(page_->page_action(PageRequest{kAccount, {}, {}, 0}, "anything")).error(),
              (ServiceError{"This page can't be customized.", false, ServiceErrorKind::Invalid}));
    EXPECT_FALSE(run(page_->hero_or_customisation(PageRequest{kAccount, {}, {}, 0})));
}

TEST_F(LibraryHost, StorageFailuresAnswerTheUserTextAndAnnounceNothing) {
    // A folder in the place of the database file makes SQLite fail to open it. This works because
    // no earlier call in this test has created the file.
    std::filesystem::create_directories(folder_.path() / "accounts" / fmt_account_id(kAnna) / "library.sqlite");
    // One error stands for each of the calls below, and the page passes the library's error on
    // instead of showing its "Nothing saved yet" notice.
    const ServiceError failed{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    EXPECT_EQ(run(library_->list_saved(kAccount)).error(), failed);
    EXPECT_EQ(run(library_->is_saved(kAccount, film("tt1").id)).error(), failed);
    EXPECT_EQ(run(library_->save(kAccount, film("tt1"))).error(), failed);
    EXPECT_EQ(run(page_->page_content(PageRequest{kAccount, {}, {}, 0})).error(), failed);
    EXPECT_TRUE(changes().empty());
}

TEST_F(LibraryHost, CredentialsLeaveStoredPostersAndNothingElseChanges) {
    // Three distinct texts that can be searched for in the raw bytes of the file. The rows below
    // carry them in query parameters, in a path segment and in the user part of an address.
    const std::string token = "PLEXTOKEN-0b7e";
    const std::string key = "JFKEY-64d1";
    const std::string password = "XTREAMPASS-f3c2";
    const auto file = folder_.path() / "accounts" / fmt_account_id(kAnna) / "library.sqlite";
    // SQLite creates a missing file but not the folders above it.
    std::filesystem::create_directories(file.parent_path());
    {
        // What a build before the cleaning wrote, leaving copies in freed space.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        // With secure_delete off, deleted rows keep their bytes in the file. The 60 filler rows of
        // over 300 bytes each come to more than 18,000 bytes, enough to fill several pages that
        // the delete then frees.
        const std::string sql =
            "PRAGMA secure_delete = OFF; PRAGMA journal_mode = WAL;"
            "CREATE TABLE saved (profile TEXT NOT NULL, media_id TEXT NOT NULL, kind TEXT NOT NULL, title TEXT NOT NULL,"
            " year TEXT, poster TEXT, saved_unix INTEGER NOT NULL, PRIMARY KEY (profile, media_id));"
            "CREATE INDEX saved_recent ON saved (profile, saved_unix DESC);"
            "INSERT INTO saved VALUES ('', 'imdb:tt1', 'movie', 'Plex film', '1999', "
            " 'http://plex.test/photo/:/transcode?width=300&X-Plex-Token=" + token + "&url=%2Fl', 50);"
            "INSERT INTO saved VALUES ('', 'tmdb:tv:2', 'series', 'Jellyfin show', NULL, "
            " 'https://jf.test/Items/2/Images/Primary?api_key=" + key + "', 40);"
            "INSERT INTO saved VALUES ('', 'imdb:tt3', 'movie', 'Xtream film', '2001', "
            " 'http://iptv.test/movie/alice/" + password + "/3.jpg', 30);"
            "INSERT INTO saved VALUES ('" + fmt_account_id(kKid) + "', 'imdb:tt4', 'movie', 'Kid film', NULL, "
            " 'http://alice:" + password + "@img.test/4.jpg', 20);"
            "INSERT INTO saved VALUES ('', 'imdb:tt5', 'series', 'Plain', '2005', 'https://img.test/5.jpg', 10);"
            "INSERT INTO saved VALUES ('', 'imdb:gone', 'movie', 'Gone', NULL, 'http://h/p?X-Plex-Token=" + token + "', 5);"
            "DELETE FROM saved WHERE media_id = 'imdb:gone';"
            // Enough rows, deleted again, to leave whole pages of them free.
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 60) "
            "INSERT INTO saved SELECT '', 'imdb:filler' || i, 'movie', 'F', NULL, "
            " 'http://h/p?api_key=" + key + "&pad=' || printf('%.300c', 'p'), 1 FROM n;"
            "DELETE FROM saved WHERE title = 'F';"
            "PRAGMA user_version = 1;";
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    }
    // Proves the starting point: if the texts were not in the file now, the search at the end
    // would pass without showing anything.
    ASSERT_NE(database_bytes(file).find(token), std::string::npos);
    // The "&pad" part occurs in the deleted filler rows alone, so a hit is a copy in freed space
    // and not the live Jellyfin row.
    ASSERT_NE(database_bytes(file).find(key + "&pad"), std::string::npos);
    // Another program has the file open all along (idle, after one read), so closing the module's
    // connections is not what writes the cleaned pages back into the file.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // The query is needed: sqlite3_open alone does not read the database, and only a connection
    // that has read it takes part in the write-ahead log.
    ASSERT_EQ(sqlite3_exec(other, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr), SQLITE_OK);

    // The first library call on this file, and it must already answer with cleaned posters.
    auto titles = run(library_->list_saved(kAccount));
    ASSERT_TRUE(titles.is_ready());
    std::vector<std::tuple<std::string, std::string, std::optional<std::string>, std::optional<std::string>, MediaKind>>
        read;
    for (const auto& title : titles.value())
        read.emplace_back(fmt_media_id(title.id), title.title, title.year, title.poster, title.kind);
    using Row = decltype(read)::value_type;
    // Newest first by the stored times 50, 40, 30 and 10; the row with time 20 belongs to the
    // kid's profile and is read separately.
    EXPECT_EQ(read, (decltype(read){
                        // A credential in the query is cut out alone: "width=300" and "url" stay,
                        // and where it was the sole parameter the "?" goes too. One in the path
                        // cannot be cut out that way, so the Xtream film loses its whole poster.
                        // The plain address is unchanged.
                        Row{"imdb:tt1", "Plex film", "1999", "http://plex.test/photo/:/transcode?width=300&url=%2Fl",
                            MediaKind::Movie},
                        Row{"tmdb:tv:2", "Jellyfin show", std::nullopt, "https://jf.test/Items/2/Images/Primary",
                            MediaKind::Series},
                        Row{"imdb:tt3", "Xtream film", "2001", std::nullopt, MediaKind::Movie},
                        Row{"imdb:tt5", "Plain", "2005", "https://img.test/5.jpg", MediaKind::Series},
                    }));
    auto kid = run(library_->list_saved(kInKid));
    ASSERT_TRUE(kid.is_ready());
    ASSERT_EQ(kid.value().size(), 1u);
    // The user name and password before the "@" go; host and path stay.
    EXPECT_EQ(kid.value()[0].poster, "http://img.test/4.jpg");

    // Once the module's connections are closed, no copy of a credential is left in the file.
    library_.reset();
    page_.reset();
    host_.reset();
    // Read while `other` is still open: closing the last connection can itself write the log back
    // into the file, which would hide whether the module had done so.
    const std::string after = database_bytes(file);
    for (const auto& secret : {token, key, password}) EXPECT_EQ(after.find(secret), std::string::npos) << secret;
    sqlite3_close(other);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // Reads the times of all five rows across both scopes, in the order they were inserted.
    // Cleaning a poster must not count as a new save, or the lists would change their order.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT group_concat(saved_unix, ',') FROM (SELECT saved_unix FROM saved ORDER BY rowid)",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "50,40,30,20,10");
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

} // namespace
} // namespace nortavine
