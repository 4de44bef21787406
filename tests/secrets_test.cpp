// A household signed in to a Plex, a Jellyfin and an Xtream provider, all in one host as the
// application runs them: it browses each, saves a title of each to the library, watches one of
// each and downloads a Plex and a Jellyfin film. No byte of any server's token, password or user
// name is then in any file under the data folder (databases, their -wal and -shm, downloads) or
// in the log, and what was stored still loads: every poster and stream reference, resolved by
// its owner at the moment of the request, fetches the right bytes from its server.
#include "secrets_household.hpp"

#include "credential_checks.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <set>

namespace nortavine::secrets_testing {
namespace {

// Every secret the three servers hand out or are signed in with, and the household's own.
std::vector<std::string> all_secrets() {
    std::vector<std::string> secrets = Plex::secrets();
    for (const auto& list : {Jellyfin::secrets(), Xtream::secrets()}) secrets.insert(secrets.end(), list.begin(), list.end());
    secrets.emplace_back(Jellyfin::kUserName);
    secrets.emplace_back(kHouseholdPassword);
    return secrets;
}

std::string read_bytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// "<where>: <secret>" for every secret in `bytes`, as it is or percent-encoded.
void find_secrets(std::string_view bytes, const std::string& where, std::vector<std::string>& found) {
    for (const auto& secret : testing_support::secrets_in(bytes, all_secrets())) found.push_back(where + ": " + secret);
}

// The secrets found in the files below `folder`; the names of the files read are added to `read`.
std::vector<std::string> secrets_in_files(const std::filesystem::path& folder, std::set<std::string>& read) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        read.insert(entry.path().filename().string());
        find_secrets(read_bytes(entry.path()), std::filesystem::relative(entry.path(), folder).string(), found);
    }
    return found;
}

class StoredAddressesTest : public SecretsHousehold {
protected:
    // `stored` loads, and the server answers it with `bytes`.
    void expect_loads(const std::string& stored, std::string_view bytes) const {
        auto reply = load(stored);
        ASSERT_TRUE(reply) << stored << ": " << reply.error();
        EXPECT_EQ(reply->status, 200) << stored;
        EXPECT_EQ(reply->body, bytes) << stored;
    }

    // What the library, the progress and the downloads keep of `visited` loads from its server.
    void expect_stored_addresses_load(const Visited& visited) const {
        // The library keeps every title with the poster it came with: a reference for the
        // servers that need a credential, the logo's own address for the channel.
        const auto saved = saved_titles();
        ASSERT_EQ(saved.size(), 3u);
        std::map<std::string, std::string> posters; // title: poster
        for (const auto& title : saved) posters[title.title] = title.poster.value_or("");
        const std::string plex_poster = posters[std::string(Plex::kMovieTitle)];
        const std::string jellyfin_poster = posters[std::string(Jellyfin::kMovieTitle)];
        EXPECT_EQ(plex_poster, visited.plex_film.poster);
        EXPECT_TRUE(plex_poster.starts_with("plex://")) << plex_poster;
        EXPECT_EQ(jellyfin_poster, visited.jellyfin_film.poster);
        EXPECT_TRUE(jellyfin_poster.starts_with("jellyfin://")) << jellyfin_poster;
        EXPECT_EQ(posters["BBC"], xtream_.address() + std::string(Xtream::kLogoPath));
        expect_loads(plex_poster, Plex::kPictureBytes);
        expect_loads(jellyfin_poster, Jellyfin::kPictureBytes);
        expect_loads(posters["BBC"], Xtream::kLogoBytes);

        // "Continue watching" shows the same posters.
        const auto recent = recent_entries();
        ASSERT_EQ(recent.size(), 2u);
        for (const auto& entry : recent) {
            EXPECT_EQ(entry.title.poster.value_or(""), posters[entry.title.title]) << entry.title.title;
            expect_loads(entry.title.poster.value_or(""),
                         entry.title.title == Plex::kMovieTitle ? Plex::kPictureBytes : Jellyfin::kPictureBytes);
        }

        // The downloads keep their references, and the films they fetched through them.
        const auto rows = stored_downloads();
        ASSERT_EQ(rows.size(), 2u);
        std::set<std::string> urls;
        for (const auto& row : rows) {
            urls.insert(row.url);
            const std::string_view film = row.url.starts_with("plex://") ? Plex::kFileBytes : Jellyfin::kFileBytes;
            EXPECT_EQ(row.status, "done") << row.url;
            EXPECT_EQ(read_bytes(row.path), film) << row.path;
            expect_loads(row.url, film);
        }
        EXPECT_EQ(urls, (std::set<std::string>{visited.plex_stream, visited.jellyfin_stream}));
        EXPECT_TRUE(visited.plex_stream.starts_with("plex://")) << visited.plex_stream;
        EXPECT_TRUE(visited.jellyfin_stream.starts_with("jellyfin://")) << visited.jellyfin_stream;
    }
};

TEST_F(StoredAddressesTest, NoFileUnderTheDataFolderNorLogLineHoldsATokenPasswordOrUserName) {
    ASSERT_FALSE(HasFatalFailure());
    browse_save_watch_download();
    ASSERT_FALSE(HasFatalFailure());

    // The secrets are real: the servers handed them out and the credential store keeps them.
    const std::string kept = credential_store_text();
    for (std::string_view secret : {Plex::kServerToken, Jellyfin::kToken, Xtream::kPassword, Xtream::kGuideToken})
        EXPECT_NE(kept.find(secret), std::string::npos) << secret << " is not in the credential store";

    // While the host runs, with the databases' -wal and -shm beside them ...
    std::set<std::string> read;
    EXPECT_EQ(secrets_in_files(data_folder(), read), std::vector<std::string>{});
    for (const std::string name : {"accounts.sqlite", "library.sqlite", "library.sqlite-wal", "library.sqlite-shm",
                                   "watch-progress.sqlite", "watch-progress.sqlite-wal", "downloads.sqlite",
                                   "downloads.sqlite-wal", "live-tv.sqlite", "live-tv.sqlite-wal"})
        EXPECT_TRUE(read.contains(name)) << name << " was not read";
    // ... the downloaded films among what was read ...
    std::size_t films = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data_folder()))
        if (entry.is_regular_file()) films += read_bytes(entry.path()) == Plex::kFileBytes ||
                                              read_bytes(entry.path()) == Jellyfin::kFileBytes;
    EXPECT_EQ(films, 2u);
    // ... and once the host has stopped and every database is written back.
    stop_host();
    EXPECT_EQ(secrets_in_files(data_folder(), read), std::vector<std::string>{});

    // Nor did any of them reach the log.
    const auto lines = log_.lines();
    EXPECT_FALSE(lines.empty()) << "the log was not captured";
    std::vector<std::string> logged;
    for (const auto& line : lines) find_secrets(line, line, logged);
    EXPECT_EQ(logged, std::vector<std::string>{});
}

TEST_F(StoredAddressesTest, StoredPostersAndStreamsStillLoadFromTheirServers) {
    ASSERT_FALSE(HasFatalFailure());
    const Visited visited = browse_save_watch_download();
    ASSERT_FALSE(HasFatalFailure());
    expect_stored_addresses_load(visited);

    // The channel plays from the provider through its reference.
    EXPECT_TRUE(visited.channel_stream.starts_with("iptv://")) << visited.channel_stream;
    expect_loads(visited.channel_stream, Xtream::kStreamBytes);

    // Each file was asked for with its credential once by the download and once here; the
    // servers answer nothing without it, so every load went through the owner.
    EXPECT_EQ(plex_.requests_to(std::string(Plex::kMoviePart)).size(), 2u);
    EXPECT_EQ(jellyfin_.requests_to("/Videos/m1/stream").size(), 2u);
    EXPECT_EQ(xtream_.requests_to(Xtream::stream_path("8")).size(), 1u);
}

TEST_F(StoredAddressesTest, StoredPostersAndDownloadsLoadWhenTheApplicationStartsAgain) {
    ASSERT_FALSE(HasFatalFailure());
    const Visited visited = browse_save_watch_download();
    ASSERT_FALSE(HasFatalFailure());
    restart_host();
    ASSERT_FALSE(HasFatalFailure());
    expect_stored_addresses_load(visited);
    expect_loads(visited.channel_stream, Xtream::kStreamBytes);
}

} // namespace
} // namespace nortavine::secrets_testing
