// File naming and the downloads table, without the network.
#include "adapters/download_store.hpp"
#include "credential_checks.hpp"
#include "application/naming.hpp"
#include "test_support.hpp"

#include "nortavine/contracts/services/address_access.hpp"
#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <tuple>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;
using testing_support::database_bytes;
using Found = std::expected<bool, StorageError>;

// ---------------------------------------------------------------- naming

TEST(NamingTest, TitlesBecomeSafeFileNames) {
    // The series only supplies the episode's reference. The file is named after the case's own
    // title, so "Title" with an episode of "Show" gives "Title S01E05".
    const MediaRef show = series("Show");
    struct Case {
        std::string title;
        std::optional<EpisodeRef> episode;
        std::string url;
        std::string display;
        std::string file;
    };
    const std::string long_title(100, 'x');
    // A character that is not a letter, a number, a space or a hyphen becomes one '_' and outer
    // spaces are dropped: "../../etc/passwd" has six such characters before "etc" and one after
    // it, which gives "______etc_passwd". A title with nothing left after the trim, such as three
    // spaces, is called "video", whereas "!!!" still leaves "___".
    const Case cases[] = {
        {"Spider-Man: No Way Home", {}, "https://h/film.MP4?token=1", "Spider-Man: No Way Home",
         "Spider-Man_ No Way Home.mp4"},
        {"!!!", {}, "https://h/watch?v=1", "!!!", "___.mkv"},
        {"   ", {}, "https://h/a.webm#t=10", "   ", "video.webm"},
        {"", {}, "https://h/a", "", "video.mkv"},
        {"Show", episode_of(show, 12, 3), "https://h/x.ts", "Show S12E03", "Show S12E03.ts"},
        {"Title", episode_of(show, 1, 5), "https://h/x", "Title S01E05", "Title S01E05.mkv"},
        {"Title", episode_of(show, 10, 123), "https://h/x", "Title S10E123", "Title S10E123.mkv"},
        // Letters and numbers of every script stay; marks, dots and separators do not.
        {"Amélie ² 千と千尋 O'Brien\t1.5", {}, "https://h/x", "Amélie ² 千と千尋 O'Brien\t1.5",
         "Amélie ² 千と千尋 O_Brien_1_5.mkv"},
        // No way out of the folder, and no hidden file.
        {"../../etc/passwd", {}, "https://h/x", "../../etc/passwd", "______etc_passwd.mkv"},
        {".hidden\\name", {}, "https://h/x", ".hidden\\name", "_hidden_name.mkv"},
        {"  padded  ", {}, "https://h/x", "  padded  ", "padded.mkv"},
        {long_title, {}, "https://h/x", long_title, long_title + ".mkv"},
        {std::string(300, 'x'), {}, "https://h/x", std::string(300, 'x'), std::string(220, 'x') + ".mkv"},
        // Bytes that are not UTF-8 are not letters.
        {"a\xff\xfe" "b", {}, "https://h/x", "a\xff\xfe" "b", "a__b.mkv"},
    };
    for (const auto& c : cases) {
        // The stem is made from the display title and not from the bare title, so the episode's
        // numbers reach the file name and two episodes of one show do not ask for the same name.
        const std::string display = display_title(c.title, c.episode);
        EXPECT_EQ(display, c.display) << c.title;
        const std::string file = file_stem(display) + "." + std::string(file_extension(c.url));
        EXPECT_EQ(file, c.file) << c.title;
        EXPECT_EQ(file.find('/'), std::string::npos);
    }
    // The cut counts bytes, never splits a character, and keeps a space it ends on.
    const struct {
        // The limit is 220 bytes. After 219 x's a two-byte "é" would end at 221, so it is left out
        // whole and 219 bytes remain; after 218 it ends exactly at 220 and stays. In the first
        // case the space is byte 220 and is kept, because outer spaces are trimmed before the cut
        // and not again after it.
        std::string title;
        std::string stem;
    } cuts[] = {
        {std::string(219, 'x') + " é" + std::string(30, 'y'), std::string(219, 'x') + " "},
        {std::string(219, 'x') + "é", std::string(219, 'x')},
        {std::string(218, 'x') + "é", std::string(218, 'x') + "é"},
        {std::string(218, 'x') + "千", std::string(218, 'x')},
        {std::string(217, 'x') + "千", std::string(217, 'x') + "千"},
        {std::string(217, 'x') + "\xF0\x9D\x90\x80", std::string(217, 'x')},
        {std::string(216, 'x') + "\xF0\x9D\x90\x80" + "y", std::string(216, 'x') + "\xF0\x9D\x90\x80"},
        {std::string(300, '\xe5'), std::string(220, '_')}, // each ill-formed byte is one '_'
    };
    // The message prints the title's size, since the titles are hundreds of bytes long and differ
    // mainly in their length.
    for (const auto& cut : cuts) EXPECT_EQ(file_stem(cut.title), cut.stem) << cut.title.size();
}

// The stored title as the household reads it: the episode's numbers in the app's form, whatever
// the row's age; a title that does not end in its stored numbers is shown as it is.
TEST(NamingTest, AStoredEpisodeTitleReadsAsTheAppNamesEpisodes) {
    const struct {
        std::string stored;
        std::string episode;
        std::string shown;
    } cases[] = {
        {"Show S01E02", "1:2", "Show S1 E2"},
        {"Station Files S12E03", "12:3", "Station Files S12 E3"},
        {"Title S10E123", "10:123", "Title S10 E123"},
        {"Specials S00E01", "0:1", "Specials S0 E1"},
        {" S01E05", "1:5", "S1 E5"},
        {"Heat", "", "Heat"},
        {"Show S01E02", "", "Show S01E02"},
        {"Show S01E02", "x", "Show S01E02"},
        {"Show S01E02", "1:3", "Show S01E02"},
        {"Bad S01E02 (cut)", "1:2", "Bad S01E02 (cut)"},
        {"Show S1 E2", "1:2", "Show S1 E2"},
    };
    // The row's numbers are compared in their padded form: "1:2" matches a title ending in S01E02,
    // which becomes S1 E2, while "1:3" leaves the same title alone. Padding is to at least two
    // digits, so "10:123" matches S10E123. With no title before the numbers, the space in front of
    // them goes too.
    for (const auto& c : cases) EXPECT_EQ(shown_title(c.stored, c.episode), c.shown) << c.stored << " " << c.episode;
}

TEST(NamingTest, ExtensionsComeFromThePathAlone) {
    // An extension outside the known set falls back to mkv, as does a path with none: ".mts" is
    // not taken for "ts", and "amp4" has no dot before its letters. For "a.mp4?x=.mkv" the query
    // is ignored and the answer is mp4.
    const std::pair<std::string, std::string_view> cases[] = {
        {"https://h/video.ts", "ts"},         {"https://h/a.mp4?x=.mkv", "mp4"}, {"https://h/a.webm#t=10", "webm"},
        {"https://h/watch?v=1", "mkv"},       {"https://h/a.MOV", "mov"},        {"https://h/a.m4v", "m4v"},
        {"https://h/a.avi", "avi"},           {"https://h/a.mts", "mkv"},        {"https://h/amp4", "mkv"},
        {"https://h/a.mkv?dl=a.mp4", "mkv"},  {"https://h/a.txt", "mkv"},
    };
    for (const auto& [url, extension] : cases) EXPECT_EQ(file_extension(url), extension) << url;
}

TEST(NamingTest, OnlyWebAddressesAndEpisodeTexts) {
    // The scheme is matched without regard to case and must be followed by "//". Nothing is
    // trimmed first, so a leading space is enough to fail.
    for (std::string_view url : {"http://h/a", "https://h/a", "HTTPS://H/A.MKV", "hTtP://h"})
        EXPECT_TRUE(is_web_address(url)) << url;
    for (std::string_view url : {" http://h/a", "ftp://h/a", "file:///etc/passwd", "http:/h", "https:", "", "h/a.mkv"})
        EXPECT_FALSE(is_web_address(url)) << url;

    // References are started too; their module adds the credential when the download starts.
    for (std::string_view url : {"https://h/a", "plex://s/library/parts/1/f.mkv", "jellyfin://k/Videos/1/stream",
                                 "IPTV://p/live/7"})
        EXPECT_TRUE(is_downloadable_address(url)) << url;
    for (std::string_view url : {"ftp://h/a", "plex:/s/a", "plexx://s/a", "file:///a.mkv", "/a.mkv", "",
                                 "download://0123456789abcdef0000000000001111/1"})
        EXPECT_FALSE(is_downloadable_address(url)) << url;

    const MediaRef show = series("Show");
    // A film has no episode and gives the empty text, which is also what its row keeps in the
    // episode column. Season 0 is a real season here, so it must not be treated as "no episode".
    EXPECT_EQ(episode_text(std::nullopt), "");
    EXPECT_EQ(episode_text(episode_of(show, 2, 5)), "2:5");
    EXPECT_EQ(episode_text(episode_of(show, 0, 10)), "0:10");
    // And read back as the table keeps them.
    using Numbers = std::optional<std::pair<std::uint32_t, std::uint32_t>>;
    // Reading is strict, so a damaged text gives no numbers instead of wrong ones: a sign, a
    // missing half or a third part fails the whole text. 99999999999 does not fit in 32 bits,
    // whose largest value is 4294967295, and is refused, not wrapped.
    const std::pair<std::string_view, Numbers> texts[] = {
        {"2:5", std::pair(2u, 5u)}, {"0:10", std::pair(0u, 10u)}, {"", std::nullopt},     {"2", std::nullopt},
        {"2:", std::nullopt},       {":5", std::nullopt},         {"+2:5", std::nullopt}, {"2:5:1", std::nullopt},
        {"99999999999:1", std::nullopt},
    };
    for (const auto& [text, numbers] : texts) EXPECT_EQ(read_episode_text(text), numbers) << text;
}

TEST(NamingTest, AFinishedDownloadIsPlayedByAReferenceOfItsAccountAndId) {
    const std::string reference = download_reference(first_account(), 42);
    EXPECT_EQ(reference, "download://0123456789abcdef0000000000001111/42");
    // Writing and reading must agree exactly, since the reference is the only thing a player hands
    // back: the account part says whose table to open and the number which row to look up.
    EXPECT_EQ(read_download_reference(reference), (DownloadReference{"0123456789abcdef0000000000001111", 42}));
    EXPECT_TRUE(is_download_reference(reference));
    // The twenty nines do not fit in a signed 64-bit id, whose largest value has nineteen digits,
    // so they are refused like the negative and the missing id. The last case has a valid account
    // and number and fails on its scheme alone.
    for (std::string_view other : {"download://0123456789abcdef0000000000001111/-1",
                                   "download://0123456789abcdef0000000000001111/99999999999999999999",
                                   "download://0123456789abcdef0000000000001111/", "download://someone/1",
                                   "https://0123456789abcdef0000000000001111/1"})
        EXPECT_EQ(read_download_reference(other), std::nullopt) << other;
}

TEST(NamingTest, AnAddonsStreamIsKnownByTheAddonAndItsOwnTextsNotByItsLink) {
    const std::string addon = "https://addon.example/cfg-secret/manifest.json";
    // Builds an entry the way an add-on's stream arrives: its key is the manifest address, a '#'
    // and the stream's place in the reply. An empty `key` argument stands for place 0 of the
    // add-on above.
    const auto stream = [&](std::string url, std::string name = "Signer \u00b7 1080p",
                            std::string description = "Heat.1995.1080p.mkv", std::string key = {}) {
        SourceEntry entry;
        entry.key = key.empty() ? addon + "#0" : std::move(key);
        entry.provider = "Signer";
        entry.name = std::move(name);
        entry.title = std::move(description);
        entry.url = std::move(url);
        return entry;
    };
    const SourceEntry first = stream("https://cdn.example/heat.mkv?sig=1");
    const std::string key = source_key(first);
    // The test stops here on an empty key, because entries without a key also answer the empty
    // text and the comparisons below would then take two unknown streams for the same one.
    ASSERT_FALSE(key.empty());
    EXPECT_EQ(key.find("secret"), std::string::npos) << "the key shows nothing of the add-on's address";

    struct Case {
        const char* what;
        SourceEntry entry;
        bool same;
    };
    // The key depends on the add-on's address, the stream's name and its description. The url and
    // the place after '#' are left out, so a link signed anew, or a stream that moved from #0 to
    // #4, still counts as the same source.
    const Case cases[] = {
        {"a fresh signed link", stream("https://cdn.example/heat.mkv?sig=2"), true},
        {"another address altogether", stream("https://other-cdn.example/x"), true},
        {"at another place in the reply", stream("https://cdn.example/heat.mkv?sig=3", "Signer \u00b7 1080p",
                                                  "Heat.1995.1080p.mkv", addon + "#4"), true},
        {"another stream's name", stream("https://cdn.example/heat.mkv?sig=1", "Signer \u00b7 720p"), false},
        {"another description", stream("https://cdn.example/heat.mkv?sig=1", "Signer \u00b7 1080p", "Heat.1995.REMUX.mkv"),
         false},
        {"another add-on", stream("https://cdn.example/heat.mkv?sig=1", "Signer \u00b7 1080p", "Heat.1995.1080p.mkv",
                                  "https://other-addon.example/manifest.json#0"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(source_key(c.entry) == key, c.same) << c.what;

    // Nothing but the address tells these apart: they have no key.
    SourceEntry provided = first;
    // Each of the four lacks one thing a key needs: the first is offered by another provider, the
    // second has only the provider's name and no description, the third's key does not begin with
    // a manifest address, and the fourth has no number after '#'.
    provided.offered_by = "SourceProviderPlex";
    SourceEntry unnamed = stream("https://cdn.example/a?sig=1", "Signer", "");
    SourceEntry not_addon = stream("https://cdn.example/a?sig=1", "Signer \u00b7 1080p", "Heat", "plex#1");
    SourceEntry no_position = stream("https://cdn.example/a?sig=1", "Signer \u00b7 1080p", "Heat", addon + "#x");
    for (const SourceEntry& entry : {provided, unnamed, not_addon, no_position})
        EXPECT_EQ(source_key(entry), "") << entry.key << " " << entry.name;
}

TEST(NamingTest, InsideTheFolderMeansBelowItByComponents) {
    const std::filesystem::path folder = "/data/downloads/acc";
    // The answer comes from the text of the paths, none of which this test creates: "." and ".."
    // are worked out first, so "acc/../acc/Heat.mkv" is inside and "acc/../other/Heat.mkv" is not.
    // Where a link leads cannot be seen this way, so this check alone does not decide which file
    // may be played.
    const std::pair<std::string, bool> cases[] = {
        {"/data/downloads/acc/Heat.mkv", true},
        {"/data/downloads/acc/sub/Heat.mkv", true},
        {"/data/downloads/acc/./Heat.mkv", true},
        {"/data/downloads/acc", false},
        {"/data/downloads/acc/", false},
        {"/data/downloads/accounts/Heat.mkv", false}, // a longer name is not inside
        {"/data/downloads/acc/../other/Heat.mkv", false},
        {"/data/downloads/acc/../acc/Heat.mkv", true},
        {"/elsewhere/Heat.mkv", false},
        {"Heat.mkv", false},
        {"", false},
    };
    for (const auto& [path, inside] : cases) EXPECT_EQ(lies_inside(folder, path), inside) << path;
    // A slash at the end of the folder changes nothing, although it adds an empty last component
    // when a path is split into its parts.
    EXPECT_TRUE(lies_inside("/data/downloads/acc/", "/data/downloads/acc/Heat.mkv"));
    // The extension is replaced, not added to, so Heat.mkv and Heat.mp4 would share Heat.part.
    // File names therefore have to differ before the extension.
    EXPECT_EQ(temporary_path("/d/Heat.mkv"), std::filesystem::path("/d/Heat.part"));
    EXPECT_EQ(temporary_path("/d/Heat (2).webm"), std::filesystem::path("/d/Heat (2).part"));
}

// ---------------------------------------------------------------- the table

class StoreTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so each starts with an empty database in its
    // own directory and its ids begin anew.
    void SetUp() override {
        path = dir.path() / "accounts" / "a" / "downloads.sqlite";
        folder = dir.path() / "downloads" / "a";
        auto opened = open_module_database(path, download_migrations());
        ASSERT_TRUE(opened) << opened.error().display();
        db.emplace(std::move(*opened));
    }

    // Builds a queued film as the service would pass it on, with the stem already made from the
    // title. The url is put together before `extension` is moved into the result; the other order
    // would leave the address without its ending.
    NewDownload request(std::string title, std::string extension = "mkv") const {
        NewDownload download;
        download.media_id = "imdb:tt0113277";
        download.title = title;
        // Every request another source: the same one twice is not inserted again.
        download.url = "https://h/" + std::to_string(++requests) + "/a." + extension;
        download.folder = folder;
        download.stem = file_stem(title);
        download.extension = std::move(extension);
        download.created_unix = 1'700'000'000;
        return download;
    }

    // Answers the file name the table chose, not the one asked for. A failed insert is reported
    // and gives an empty name, so the caller's own comparison fails as well.
    std::string insert(std::string title, std::string extension = "mkv") {
        auto inserted = insert_download(*db, request(std::move(title), std::move(extension)));
        EXPECT_TRUE(inserted) << inserted.error().display();
        return inserted ? std::filesystem::path(inserted->path).filename().string() : std::string();
    }

    // Declared before `db` on purpose: members are destroyed in reverse order, so the database is
    // closed before the directory that holds it goes.
    TempDir dir;
    std::filesystem::path path;
    std::filesystem::path folder;
    // Optional because it can only be filled once the open in SetUp has succeeded, and so that a
    // test can close the database early with reset().
    std::optional<Database> db;
    // Mutable because request() is const and still has to count up for a fresh address.
    mutable int requests = 0;
};

TEST_F(StoreTest, MigrationIsTheDocumentedSchema) {
    ASSERT_EQ(download_migrations().size(), 3u);
    // Pins the text of the first migration by its length and opening line. A database that has
    // already run it does not run it again, so an edit there would reach new databases only; a
    // change to the table belongs in a further migration.
    EXPECT_EQ(download_migrations()[0].size(), 405u);
    EXPECT_TRUE(download_migrations()[0].starts_with("-- Downloaded or queued files for this account.\n"));
    auto version = db->prepare("PRAGMA user_version");
    ASSERT_TRUE(version);
    ASSERT_TRUE(*version->step());
    // The version stored in the file is the number of migrations run, so it moves together with
    // the size checked above.
    EXPECT_EQ(version->column_int64(0), 3);
    // The status is one of four texts; the message defaults to ''.
    EXPECT_FALSE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                          "VALUES ('m', '', 't', 'u', 'p', 'paused', 1)"));
    ASSERT_TRUE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                         "VALUES ('m', '', 't', 'u', 'p', 'done', 1)"));
    auto rows = list_downloads(*db);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    EXPECT_EQ(rows->front().message, "");
    // A database of a newer build is refused, not changed.
    db.reset();
    // An empty list plays the part of a build that knows no migrations: the file says version 3,
    // which is more than 0, and the open must fail.
    auto newer = open_module_database(path, std::span<const std::string_view>());
    EXPECT_FALSE(newer);
}

TEST_F(StoreTest, RowsAreListedNewestFirstAndUpdatedInPlace) {
    auto first = insert_download(*db, request("Heat"));
    NewDownload episode = request("Show S01E02");
    episode.media_id = "imdb:tt0903747";
    episode.episode = "1:2";
    episode.url = "HTTPS://H/A.MKV?Token=X";
    auto second = insert_download(*db, episode);
    ASSERT_TRUE(first && second);
    EXPECT_LT(first->id, second->id);

    auto rows = list_downloads(*db);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    // The address is expected back letter for letter, in its mixed case, because a server may tell
    // the two apart in the path and the token. The path is the folder, the stem and the extension
    // joined by the insert.
    const DownloadRow expected{second->id, "imdb:tt0903747", "1:2", "Show S01E02", "HTTPS://H/A.MKV?Token=X",
                               path_text(folder / "Show S01E02.mkv"), "queued", ""};
    EXPECT_EQ(rows->at(0), expected);
    EXPECT_EQ(rows->at(1).id, first->id);

    EXPECT_EQ(set_download_status(*db, first->id, kFailed, "the server answered with error 404"),
              Found(true));
    // An unknown id is not a storage error: the update succeeds and answers false, as when the row
    // was deleted in the meantime.
    EXPECT_EQ(set_download_status(*db, 999, kDone, ""), Found(false));
    rows = list_downloads(*db);
    EXPECT_EQ(rows->at(1).status, "failed");
    EXPECT_EQ(rows->at(1).message, "the server answered with error 404");

    // Ids are never reused, even after the newest row is gone.
    ASSERT_TRUE(delete_download_row(*db, second->id, second->path));
    // The deleted row had the largest id. SQLite's plain row ids would hand out the largest one
    // left plus one, which is that same id again, and an old reference would then play another
    // film.
    auto third = insert_download(*db, request("Ronin"));
    ASSERT_TRUE(third);
    EXPECT_GT(third->id, second->id);
}

TEST_F(StoreTest, TheSameSourceIsInsertedAgainOnlyWhenNothingOfItIsHere) {
    struct Case {
        const char* status;
        bool file_there;
        // The status of the row that already holds this source, or nothing when a new row was
        // inserted.
        std::optional<std::string> already;
    };
    // A queued or running row blocks a second start without any file. A finished one blocks it
    // only while its file is there, and a failed one never does, even with a file left at its
    // path.
    const Case cases[] = {
        {"queued", false, "queued"},   {"downloading", false, "downloading"}, {"done", true, "done"},
        {"done", false, std::nullopt}, {"failed", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const NewDownload source = request("Heat");
        auto first = insert_download(*db, source);
        ASSERT_TRUE(first && !first->already);
        ASSERT_TRUE(set_download_status(*db, first->id, c.status, ""));
        if (c.file_there) write_file(first->path, "film");
        auto again = insert_download(*db, source);
        ASSERT_TRUE(again) << again.error().display();
        EXPECT_EQ(again->already, c.already) << c.status << (c.file_there ? " with its file" : "");
        // Another episode, or another title, from the same address is another download.
        NewDownload other = source;
        other.episode = "1:2";
        auto episode = insert_download(*db, other);
        ASSERT_TRUE(episode);
        EXPECT_FALSE(episode->already);
        // Rows and files are both cleared so that the next case starts with a free name: a
        // Heat.mkv left on disk would push its download to "Heat (2).mkv".
        ASSERT_TRUE(db->exec("DELETE FROM downloads"));
        std::filesystem::remove_all(folder);
    }
}

TEST_F(StoreTest, TheSameSourceKeyUnderAnotherAddressIsTheSameSource) {
    struct Case {
        const char* what;
        std::string first_source;
        std::string again_source;
        bool same;
    };
    // An empty key matches nothing, not even another empty key. Otherwise all sources without a
    // key would count as one, and the second download of a title from a different address would be
    // turned away.
    const Case cases[] = {
        {"the same key", "k1", "k1", true},
        {"another key", "k1", "k2", false},
        {"no key on either", "", "", false},
        {"no key the second time", "k1", "", false},
        {"no key the first time", "", "k1", false},
    };
    for (const Case& c : cases) {
        NewDownload source = request("Heat");
        source.source = c.first_source;
        auto first = insert_download(*db, source);
        ASSERT_TRUE(first && !first->already) << c.what;
        NewDownload again = request("Heat"); // another address
        again.source = c.again_source;
        auto second = insert_download(*db, again);
        ASSERT_TRUE(second) << second.error().display();
        EXPECT_EQ(second->already.has_value(), c.same) << c.what;
        // Another episode of the same source is another download.
        again.episode = "1:2";
        auto episode = insert_download(*db, again);
        ASSERT_TRUE(episode);
        EXPECT_FALSE(episode->already) << c.what;
        ASSERT_TRUE(db->exec("DELETE FROM downloads"));
    }
}

TEST_F(StoreTest, EveryDownloadGetsAFileNameOfItsOwn) {
    EXPECT_EQ(insert("Heat"), "Heat.mkv");
    EXPECT_EQ(insert("Heat"), "Heat (2).mkv");
    // Another extension would still share the temporary file Heat.part.
    EXPECT_EQ(insert("Heat", "mp4"), "Heat (3).mp4");
    // Names that differ only in characters made safe, or in case, are one name.
    EXPECT_EQ(insert("Heat?"), "Heat_.mkv");
    EXPECT_EQ(insert("Heat:"), "Heat_ (2).mkv");
    // Names are compared without regard to case and extension, so "heat", "heat (2)" and "heat
    // (3)" are all taken by the first three rows and 4 is the first free number. The new file
    // still keeps the case of its own title.
    EXPECT_EQ(insert("heat"), "heat (4).mkv");
    // A file on disk, or a temporary file left behind, keeps its name too.
    write_file(folder / "Ronin.mkv", "mine");
    EXPECT_EQ(insert("Ronin"), "Ronin (2).mkv");
    write_file(folder / "Alien.part", "partial");
    EXPECT_EQ(insert("Alien", "webm"), "Alien (2).webm");
    EXPECT_EQ(read_file(folder / "Ronin.mkv"), "mine");

    // A row in another folder (the data folder moved) takes no name here.
    ASSERT_TRUE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                         "VALUES ('imdb:tt1', '', 'Up', 'u', '/old/place/Up.mkv', 'done', 1)"));
    // The row from the old folder has the same file name but another path, so the first choice is
    // still free here.
    EXPECT_EQ(insert("Up"), "Up.mkv");

    // Deleting a row frees its name unless another row names the same file.
    auto rows = list_downloads(*db);
    ASSERT_TRUE(rows);
    std::set<std::string> paths;
    // insert() answers in `second` whether the path was new, so two rows sharing a file are
    // reported with the path they share.
    for (const auto& row : *rows) EXPECT_TRUE(paths.insert(row.path).second) << row.path;
    const auto heat = std::ranges::find(*rows, path_text(folder / "Heat.mkv"), &DownloadRow::path);
    ASSERT_NE(heat, rows->end());
    // The answer says whether another row still names the file. False means that nothing else
    // needs it, so the caller may remove the file with the row.
    EXPECT_EQ(delete_download_row(*db, heat->id, heat->path), Found(false));
    EXPECT_EQ(insert("Heat"), "Heat.mkv");
    ASSERT_TRUE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                         "SELECT media_id, episode, title, url, path, status, 2 FROM downloads WHERE title = 'Up'"));
    // The statement above copied both "Up" rows, so each copy shares its file with the original.
    // The copies stand in front although their created_unix of 2 is far below that of the other
    // rows, because the list goes by id.
    rows = list_downloads(*db);
    EXPECT_EQ(delete_download_row(*db, rows->front().id, rows->front().path), Found(true));
}

TEST_F(StoreTest, OnlyRowsLeftDownloadingAreMarkedInterrupted) {
    for (const char* status : {"queued", "downloading", "done", "failed"}) {
        // The status also serves as title and path, so each row can be found again by the status
        // it started with.
        auto sql = fmt::format("INSERT INTO downloads (media_id, episode, title, url, path, status, message, "
                               "created_unix) VALUES ('imdb:tt1', '', '{0}', 'u', '/p/{0}', '{0}', 'before', 1)",
                               status);
        ASSERT_TRUE(db->exec(sql));
    }
    // Any row marked downloading is taken for abandoned, so this has to run before a transfer of
    // the current run begins; a live one would be marked failed too. Queued rows are left as they
    // are and can still be started.
    ASSERT_TRUE(fail_interrupted_downloads(*db));
    auto rows = list_downloads(*db);
    ASSERT_TRUE(rows);
    std::map<std::string, std::pair<std::string, std::string>> by_title;
    for (const auto& row : *rows) by_title[row.title] = {row.status, row.message};
    EXPECT_EQ(by_title["queued"], std::make_pair(std::string("queued"), std::string("before")));
    EXPECT_EQ(by_title["downloading"], std::make_pair(std::string("failed"), std::string(kInterruptedMessage)));
    EXPECT_EQ(by_title["done"], std::make_pair(std::string("done"), std::string("before")));
    EXPECT_EQ(by_title["failed"], std::make_pair(std::string("failed"), std::string("before")));
}

TEST(StoreMigrationTest, CredentialsLeaveStoredAddressesAndNothingElseChanges) {
    TempDir dir;
    const auto path = dir.path() / "downloads.sqlite";
    // Each filler carries 300 bytes of padding, so 60 of them hold at least 18000 bytes, more than
    // four pages of SQLite's usual 4096. The count is used again below to work out the next id.
    constexpr int kFillers = 60;
    const std::string token = "PLEXTOKEN-7d2a";
    const std::string key = "JFKEY-91bc";
    const std::string password = "XTREAMPASS-55e0";
    struct Old {
        std::string title, url, status, message;
    };
    // The rows hold credentials in the three places an address can carry them: a query parameter,
    // the login before the host, and the segments of the path. The last two hold none that the
    // cleaning knows and must come through unchanged. Their order matters, since the ids are
    // checked against it.
    const std::vector<Old> old_rows{
        {"Plex", "https://plex.test:32400/library/parts/1/file.mkv?download=1&X-Plex-Token=" + token, "queued", ""},
        {"Jellyfin", "http://jf.test/Videos/2/stream?static=true&api_key=" + key, "done", ""},
        {"Login", "http://alice:" + password + "@files.test/a.mkv", "failed", "the server answered with error 401"},
        {"Xtream queued", "http://iptv.test/movie/alice/" + password + "/77.mkv", "queued", ""},
        {"Xtream done", "http://iptv.test/series/alice/" + password + "/78.mp4", "done", ""},
        {"Xtream failed", "http://iptv.test/movie/alice/" + password + "/79.mkv", "failed", "cancelled"},
        {"Plain", "https://cdn.test/a.mkv?sig=abc", "done", ""},
        {"Reference", "plex://server-1/library/parts/1/file.mkv", "queued", ""},
    };
    {
        // Written by a build before the cleaning, which did not overwrite freed space: an
        // address changed and a row deleted leave copies of the credentials behind.
        auto db = open_module_database(path, download_migrations().first(1));
        ASSERT_TRUE(db) << db.error().display();
        // Set explicitly because some builds of SQLite turn it on by default; the deleted text
        // would then be overwritten at once and the cleaning would have nothing to prove.
        ASSERT_TRUE(db->exec("PRAGMA secure_delete = OFF"));
        for (const auto& row : old_rows) {
            auto insert = db->prepare("INSERT INTO downloads (media_id, episode, title, url, path, status, message, "
                                      "created_unix) VALUES ('imdb:tt1', '2:3', ?1, ?2, ?3, ?4, ?5, 1700000000)");
            ASSERT_TRUE(insert);
            insert->bind(1, row.title).bind(2, row.url).bind(3, "/d/" + row.title + ".mkv").bind(4, row.status)
                .bind(5, row.message);
            ASSERT_TRUE(insert->run());
        }
        ASSERT_TRUE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                             "VALUES ('imdb:tt2', '', 'Gone', 'http://h/a?X-Plex-Token=" + token + "', '/d/g', "
                             "'done', 1)"));
        // The added parameter puts the token in the middle of the query, so the cleaning has to
        // cut out one parameter and keep what stands on both sides of it.
        ASSERT_TRUE(db->exec("UPDATE downloads SET url = url || '&more=1' WHERE title = 'Plex'"));
        ASSERT_TRUE(db->exec("DELETE FROM downloads WHERE title = 'Gone'"));
        // Enough rows, deleted again, to leave whole pages of them free.
        for (int i = 0; i < kFillers; ++i)
            ASSERT_TRUE(db->exec(fmt::format("INSERT INTO downloads (media_id, episode, title, url, path, status, "
                                             "created_unix) VALUES ('imdb:tt9', '', 'Filler', 'http://h/{}?api_key={}"
                                             "&pad={}', '/d/f{}', 'done', 1)",
                                             i, key, std::string(300, 'p'), i)));
        ASSERT_TRUE(db->exec("DELETE FROM downloads WHERE title = 'Filler'"));
    }
    const std::string before = database_bytes(path);
    ASSERT_NE(before.find(token), std::string::npos);
    ASSERT_NE(before.find(password), std::string::npos);
    // Among these rows only the deleted fillers have "&pad" after the key, so finding it proves
    // that text of deleted rows is still in the file. Without these three checks the search at the
    // end could pass on a file that never held the leftovers.
    ASSERT_NE(before.find(key + "&pad"), std::string::npos);

    {
        // Opening with the full list runs the second and third migrations on the version 1 file;
        // the test calls no separate cleaning step.
        auto db = open_module_database(path, download_migrations());
        ASSERT_TRUE(db) << db.error().display();
        auto rows = list_downloads(*db);
        ASSERT_TRUE(rows);
        std::map<std::string, DownloadRow> by_title;
        for (const auto& row : *rows) by_title[row.title] = row;
        ASSERT_EQ(by_title.size(), old_rows.size());
        const std::string restart = "its address held a password and had to be removed; start the download again";
        // A query parameter or a login before the host can be cut out and the address still works,
        // so status and message stay. Credentials in the path cannot be separated from it, so the
        // whole address goes: a queued or failed row then becomes failed with the request to start
        // again, replacing even "cancelled", while a finished row stays done.
        const std::map<std::string, std::tuple<std::string, std::string, std::string>> expected{
            {"Plex", {"https://plex.test:32400/library/parts/1/file.mkv?download=1&more=1", "queued", ""}},
            {"Jellyfin", {"http://jf.test/Videos/2/stream?static=true", "done", ""}},
            {"Login", {"http://files.test/a.mkv", "failed", "the server answered with error 401"}},
            {"Xtream queued", {"", "failed", restart}},
            {"Xtream done", {"", "done", ""}},
            {"Xtream failed", {"", "failed", restart}},
            {"Plain", {"https://cdn.test/a.mkv?sig=abc", "done", ""}},
            {"Reference", {"plex://server-1/library/parts/1/file.mkv", "queued", ""}},
        };
        std::int64_t id = 0;
        for (const auto& old : old_rows) {
            const DownloadRow& row = by_title[old.title];
            // The old rows were the first eight inserted, so they must still have the ids 1 to 8;
            // references to finished downloads name them by these.
            EXPECT_EQ(row.id, ++id) << old.title;
            EXPECT_EQ(row.media_id, "imdb:tt1");
            EXPECT_EQ(row.episode, "2:3");
            EXPECT_EQ(row.path, "/d/" + old.title + ".mkv");
            EXPECT_EQ(std::tie(row.url, row.status, row.message), expected.at(old.title)) << old.title;
        }
        auto created = db->prepare("SELECT COUNT(*) FROM downloads WHERE created_unix = 1700000000");
        ASSERT_TRUE(created && *created->step());
        // Only the old rows were written with 1700000000, while the deleted ones had 1, so the
        // count shows that the cleaning kept every creation time.
        EXPECT_EQ(created->column_int64(0), static_cast<std::int64_t>(old_rows.size()));
        // Ids stay unused: the deleted row's id is not given again.
        NewDownload next;
        next.media_id = "imdb:tt3";
        next.title = "Next";
        next.url = "https://h/n.mkv";
        next.folder = dir.path() / "files";
        next.stem = "Next";
        next.extension = "mkv";
        auto inserted = insert_download(*db, next);
        ASSERT_TRUE(inserted);
        // The old rows took the ids 1 to 8, the deleted "Gone" row 9 and the fillers 10 to 69, so
        // the next is 8 + 1 + 60 + 1 = 70. A rebuild of the table that lost the counter would give
        // 9.
        EXPECT_EQ(inserted->id, static_cast<std::int64_t>(old_rows.size()) + 1 + kFillers + 1);
    }
    // The block above has closed the database, and the search goes through the raw bytes instead
    // of the rows, so a copy left in a freed page fails the test as surely as one in a live
    // address.
    const std::string after = database_bytes(path);
    for (const auto& secret : {token, key, password}) EXPECT_EQ(after.find(secret), std::string::npos) << secret;
}

} // namespace
} // namespace nortavine::downloads
