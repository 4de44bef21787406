// File naming and the downloads table, without the network.
#include "adapters/download_store.hpp"
#include "application/naming.hpp"
#include "test_support.hpp"

#include "nortavine/text/unicode.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace nortavine::downloads {
namespace {

using namespace downloads_testing;
using Found = std::expected<bool, StorageError>;

// ---------------------------------------------------------------- naming

TEST(NamingTest, TitlesBecomeSafeFileNames) {
    const MediaRef show = series("Show");
    struct Case {
        std::string title;
        std::optional<EpisodeRef> episode;
        std::string url;
        std::string display;
        std::string file;
    };
    const std::string long_title(100, 'x');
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
        {long_title, {}, "https://h/x", long_title, std::string(80, 'x') + ".mkv"},
        // Bytes that are not UTF-8 are not letters.
        {"a\xff\xfe" "b", {}, "https://h/x", "a\xff\xfe" "b", "a__b.mkv"},
    };
    for (const auto& c : cases) {
        const std::string display = display_title(c.title, c.episode);
        EXPECT_EQ(display, c.display) << c.title;
        const std::string file = file_stem(display) + "." + std::string(file_extension(c.url));
        EXPECT_EQ(file, c.file) << c.title;
        EXPECT_EQ(file.find('/'), std::string::npos);
    }
    // The cut counts characters, not bytes, and keeps a space it ends on.
    const std::string wide = std::string(79, 'x') + " é" + std::string(30, 'y');
    EXPECT_EQ(file_stem(wide), std::string(79, 'x') + " ");
    EXPECT_EQ(scalar_count(file_stem(std::string(100, 'x') + "千")), 80u);
    EXPECT_EQ(file_stem(std::string(200, '\xe5')).size(), 80u); // each ill-formed byte is one '_'
}

TEST(NamingTest, ExtensionsComeFromThePathAlone) {
    const std::pair<std::string, std::string_view> cases[] = {
        {"https://h/video.ts", "ts"},         {"https://h/a.mp4?x=.mkv", "mp4"}, {"https://h/a.webm#t=10", "webm"},
        {"https://h/watch?v=1", "mkv"},       {"https://h/a.MOV", "mov"},        {"https://h/a.m4v", "m4v"},
        {"https://h/a.avi", "avi"},           {"https://h/a.mts", "mkv"},        {"https://h/amp4", "mkv"},
        {"https://h/a.mkv?dl=a.mp4", "mkv"},  {"https://h/a.txt", "mkv"},
    };
    for (const auto& [url, extension] : cases) EXPECT_EQ(file_extension(url), extension) << url;
}

TEST(NamingTest, OnlyWebAddressesAndEpisodeTexts) {
    for (std::string_view url : {"http://h/a", "https://h/a", "HTTPS://H/A.MKV", "hTtP://h"})
        EXPECT_TRUE(is_web_address(url)) << url;
    for (std::string_view url : {" http://h/a", "ftp://h/a", "file:///etc/passwd", "http:/h", "https:", "", "h/a.mkv"})
        EXPECT_FALSE(is_web_address(url)) << url;

    const MediaRef show = series("Show");
    EXPECT_EQ(episode_text(std::nullopt), "");
    EXPECT_EQ(episode_text(episode_of(show, 2, 5)), "2:5");
    EXPECT_EQ(episode_text(episode_of(show, 0, 10)), "0:10");
}

TEST(NamingTest, InsideTheFolderMeansBelowItByComponents) {
    const std::filesystem::path folder = "/data/downloads/acc";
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
    EXPECT_TRUE(lies_inside("/data/downloads/acc/", "/data/downloads/acc/Heat.mkv"));
    EXPECT_EQ(temporary_path("/d/Heat.mkv"), std::filesystem::path("/d/Heat.part"));
    EXPECT_EQ(temporary_path("/d/Heat (2).webm"), std::filesystem::path("/d/Heat (2).part"));
}

// ---------------------------------------------------------------- the table

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.path() / "accounts" / "a" / "downloads.sqlite";
        folder = dir.path() / "downloads" / "a";
        auto opened = open_module_database(path, download_migrations());
        ASSERT_TRUE(opened) << opened.error().display();
        db.emplace(std::move(*opened));
    }

    NewDownload request(std::string title, std::string extension = "mkv") const {
        NewDownload download;
        download.media_id = "imdb:tt0113277";
        download.title = title;
        download.url = "https://h/a." + extension;
        download.folder = folder;
        download.stem = file_stem(title);
        download.extension = std::move(extension);
        download.created_unix = 1'700'000'000;
        return download;
    }

    std::string insert(std::string title, std::string extension = "mkv") {
        auto inserted = insert_download(*db, request(std::move(title), std::move(extension)));
        EXPECT_TRUE(inserted) << inserted.error().display();
        return inserted ? std::filesystem::path(inserted->path).filename().string() : std::string();
    }

    TempDir dir;
    std::filesystem::path path;
    std::filesystem::path folder;
    std::optional<Database> db;
};

TEST_F(StoreTest, MigrationIsTheDocumentedSchema) {
    ASSERT_EQ(download_migrations().size(), 1u);
    EXPECT_EQ(download_migrations()[0].size(), 405u);
    EXPECT_TRUE(download_migrations()[0].starts_with("-- Downloaded or queued files for this account.\n"));
    auto version = db->prepare("PRAGMA user_version");
    ASSERT_TRUE(version);
    ASSERT_TRUE(*version->step());
    EXPECT_EQ(version->column_int64(0), 1);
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
    const DownloadRow expected{second->id, "imdb:tt0903747", "1:2", "Show S01E02", "HTTPS://H/A.MKV?Token=X",
                               path_text(folder / "Show S01E02.mkv"), "queued", ""};
    EXPECT_EQ(rows->at(0), expected);
    EXPECT_EQ(rows->at(1).id, first->id);

    EXPECT_EQ(set_download_status(*db, first->id, kFailed, "the server answered with error 404"),
              Found(true));
    EXPECT_EQ(set_download_status(*db, 999, kDone, ""), Found(false));
    rows = list_downloads(*db);
    EXPECT_EQ(rows->at(1).status, "failed");
    EXPECT_EQ(rows->at(1).message, "the server answered with error 404");

    // Ids are never reused, even after the newest row is gone.
    ASSERT_TRUE(delete_download_row(*db, second->id, second->path));
    auto third = insert_download(*db, request("Ronin"));
    ASSERT_TRUE(third);
    EXPECT_GT(third->id, second->id);
}

TEST_F(StoreTest, EveryDownloadGetsAFileNameOfItsOwn) {
    EXPECT_EQ(insert("Heat"), "Heat.mkv");
    EXPECT_EQ(insert("Heat"), "Heat (2).mkv");
    // Another extension would still share the temporary file Heat.part.
    EXPECT_EQ(insert("Heat", "mp4"), "Heat (3).mp4");
    // Names that differ only in characters made safe, or in case, are one name.
    EXPECT_EQ(insert("Heat?"), "Heat_.mkv");
    EXPECT_EQ(insert("Heat:"), "Heat_ (2).mkv");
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
    EXPECT_EQ(insert("Up"), "Up.mkv");

    // Deleting a row frees its name unless another row names the same file.
    auto rows = list_downloads(*db);
    ASSERT_TRUE(rows);
    std::set<std::string> paths;
    for (const auto& row : *rows) EXPECT_TRUE(paths.insert(row.path).second) << row.path;
    const auto heat = std::ranges::find(*rows, path_text(folder / "Heat.mkv"), &DownloadRow::path);
    ASSERT_NE(heat, rows->end());
    EXPECT_EQ(delete_download_row(*db, heat->id, heat->path), Found(false));
    EXPECT_EQ(insert("Heat"), "Heat.mkv");
    ASSERT_TRUE(db->exec("INSERT INTO downloads (media_id, episode, title, url, path, status, created_unix) "
                         "SELECT media_id, episode, title, url, path, status, 2 FROM downloads WHERE title = 'Up'"));
    rows = list_downloads(*db);
    EXPECT_EQ(delete_download_row(*db, rows->front().id, rows->front().path), Found(true));
}

TEST_F(StoreTest, OnlyRowsLeftDownloadingAreMarkedInterrupted) {
    for (const char* status : {"queued", "downloading", "done", "failed"}) {
        auto sql = fmt::format("INSERT INTO downloads (media_id, episode, title, url, path, status, message, "
                               "created_unix) VALUES ('imdb:tt1', '', '{0}', 'u', '/p/{0}', '{0}', 'before', 1)",
                               status);
        ASSERT_TRUE(db->exec(sql));
    }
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

} // namespace
} // namespace nortavine::downloads
