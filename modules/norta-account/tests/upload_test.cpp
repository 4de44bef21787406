// Progress on its way to the website: the pending table the playback events fill, the change
// records built from it, and their removal only when unchanged.
#include "api/calls.hpp"
#include "restore_fakes.hpp"
#include "upload/progress_upload.hpp"

#include <gtest/gtest.h>

namespace nortavine::norta_account::upload_tests {
namespace {

using Json = nlohmann::json;
using namespace std::chrono_literals;
using restore_testing::kHousehold;
using restore_testing::kOtherAccount;

const ProfileId kAnna{0xA, 1};
const ProfileId kBen{0xB, 2};
const IdentityState kDefault = IdentityState::account(kHousehold);
const IdentityState kAnnaScope = IdentityState::profile(kHousehold, kAnna);
const IdentityState kBenScope = IdentityState::profile(kHousehold, kBen);

MediaRef imdb_film(std::optional<std::string> poster = std::nullopt) {
    return MediaRef{MediaId{MediaIdKind::Imdb, "tt0111161"}, "Film", std::string("1994"), std::move(poster),
                    MediaKind::Movie};
}
MediaRef tmdb_show() { return MediaRef{MediaId{MediaIdKind::TmdbTv, "1399"}, "Show", std::nullopt, std::nullopt, MediaKind::Series}; }

PlaybackProgress progress_event(IdentityState who, MediaRef title, std::chrono::nanoseconds position,
                                std::optional<std::chrono::nanoseconds> duration,
                                std::optional<EpisodeRef> episode = std::nullopt) {
    return PlaybackProgress{who, std::move(title), position, duration, std::move(episode)};
}

WebsiteProfiles website(std::optional<std::string> main, std::map<std::string, ProfileId> mapped = {}) {
    return WebsiteProfiles{std::move(main), std::move(mapped)};
}

TEST(ProgressRecords, MovieChangeCarriesBareIdsAndWholeMilliseconds) {
    PendingProgressTable table;
    table.note_progress(progress_event(kDefault, imdb_film(), 750ms, 900ms), 1'700'000'000'123);
    auto upload = build_progress_upload(table.entries_of(kHousehold), website("R1"));
    ASSERT_EQ(upload.changes.size(), 1u);
    const Change& change = upload.changes[0];
    EXPECT_EQ(change.key, "profiles/R1/progress/tt0111161");
    EXPECT_EQ(change.modified, 1'700'000'000'123);
    EXPECT_EQ(website_changes_body(upload.changes),
              R"({"changes":[{"key":"profiles/R1/progress/tt0111161","modified":1700000000123,"value":{"duration":900,)"
              R"("id":"tt0111161","media":{"id":"tt0111161","name":"Film","poster":null,"releaseInfo":"1994",)"
              R"("type":"movie"},"position":750,"type":"movie","updated":1700000000123,"videoId":"tt0111161"}}]})");

    table.note_progress(progress_event(kDefault, imdb_film(), 999'900us, std::nullopt), 5);
    auto truncated = build_progress_upload(table.entries_of(kHousehold), website("R1"));
    ASSERT_EQ(truncated.changes.size(), 1u);
    EXPECT_EQ(truncated.changes[0].value["position"], 999);
    EXPECT_TRUE(truncated.changes[0].value["duration"].is_null());
}

TEST(ProgressRecords, EpisodeKeyHoldsSeriesIdSeasonAndEpisode) {
    PendingProgressTable table;
    const EpisodeRef episode{tmdb_show().id, 2, 3};
    table.note_progress(progress_event(kDefault, tmdb_show(), 10s, 60s, episode), 7);
    table.note_progress(progress_event(kDefault, MediaRef{MediaId{MediaIdKind::TmdbTv, "5"}, "No episode", {}, {},
                                                          MediaKind::Series},
                                       1s, 2s),
                        7);
    auto upload = build_progress_upload(table.entries_of(kHousehold), website("R1"));
    ASSERT_EQ(upload.changes.size(), 1u) << "a series without an episode is not sent";
    EXPECT_EQ(upload.taken.size(), 2u) << "but it goes with the upload";
    const Change& change = upload.changes[0];
    EXPECT_EQ(change.key, "profiles/R1/progress/tmdb:tv:1399:2:3");
    EXPECT_EQ(change.value["videoId"], "tmdb:tv:1399:2:3");
    EXPECT_EQ(change.value["id"], "tmdb:tv:1399");
    EXPECT_EQ(change.value["type"], "series");
    EXPECT_EQ(change.value["media"]["type"], "series");
}

TEST(ProgressRecords, ChannelsAndUnknownKindsAreNeverSentAsFilms) {
    PendingProgressTable table;
    table.note_progress(progress_event(kDefault, MediaRef{MediaId{MediaIdKind::Channel, "iptv-1"}, "News", {}, {},
                                                          MediaKind::Other},
                                       5s, std::nullopt),
                        1);
    table.note_progress(progress_event(kDefault, MediaRef{MediaId{MediaIdKind::Channel, "iptv-2"}, "Sport", {}, {},
                                                          MediaKind::Movie},
                                       5s, std::nullopt),
                        1);
    table.note_progress(progress_event(kDefault, MediaRef{MediaId{MediaIdKind::Imdb, "tt9"}, "Trailer", {}, {},
                                                          MediaKind::Other},
                                       5s, std::nullopt),
                        1);
    table.note_progress(progress_event(IdentityState::anonymous(), imdb_film(), 5s, 9s), 1);
    EXPECT_EQ(table.size(), 0u);
    const PendingProgress game{MediaRef{MediaId{MediaIdKind::Game, "g1"}, "Game", {}, {}, MediaKind::Movie}, {}, 1s, {}, 1};
    EXPECT_FALSE(progress_change_record("R", game).has_value());
}

TEST(ProgressRecords, PostersLeaveWithoutCredentials) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"https://image.example/p/w500/a.jpg", "https://image.example/p/w500/a.jpg"},
        {"http://plex.local:32400/photo?url=%2Fa&X-Plex-Token=SECRET1", "http://plex.local:32400/photo?url=%2Fa"},
        {"https://api.example/poster?api_key=SECRET2&size=big", "https://api.example/poster?size=big"},
        {"https://jf.example/Items/1/Images/Primary?api_key=SECRET3", "https://jf.example/Items/1/Images/Primary"},
        {"https://x.example/p.jpg?access_token=SECRET4&X-Emby-Token=SECRET5&apikey=SECRET6",
         "https://x.example/p.jpg"},
        {"https://user:SECRET7@x.example/p.jpg#token=SECRET8", "https://x.example/p.jpg"},
        {"HTTPS://x.example/p.jpg?Token=SECRET9&w=3", "HTTPS://x.example/p.jpg?w=3"},
        {"https://x.example/p.jpg?%61pi_key=SECRET10", "https://x.example/p.jpg"},
        {"plex://server/library/metadata/1/thumb", std::nullopt},
        {"data:image/png;base64,AAAA", std::nullopt},
        {"/local/file.jpg", std::nullopt},
    };
    for (const auto& [given, shared] : cases) {
        EXPECT_EQ(shareable_poster(given), shared) << given;
        PendingProgress entry{imdb_film(given), {}, 1s, {}, 1};
        auto change = progress_change_record("R", entry);
        ASSERT_TRUE(change.has_value());
        EXPECT_EQ(change->value.dump().find("SECRET"), std::string::npos) << given;
    }
}

TEST(PendingProgress, FinishedTitleMovesToItsFullLengthOnlyWithAKnownLength) {
    PendingProgressTable table;
    const PlaybackFinished finished{kDefault, imdb_film(), std::nullopt};
    EXPECT_EQ(table.note_finished(finished, 9), std::nullopt) << "no entry";
    table.note_progress(progress_event(kDefault, imdb_film(), 30s, std::nullopt), 1);
    EXPECT_EQ(table.note_finished(finished, 9), std::nullopt) << "no known length";
    EXPECT_EQ(table.entries_of(kHousehold)[0].progress.position, 30s);

    table.note_progress(progress_event(kDefault, imdb_film(), 30s, 90s), 2);
    EXPECT_EQ(table.note_finished(finished, 9), kHousehold);
    auto entries = table.entries_of(kHousehold);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].progress.position, 90s);
    EXPECT_EQ(entries[0].progress.updated, 9);
    auto upload = build_progress_upload(entries, website("R"));
    EXPECT_EQ(upload.changes[0].value["position"], upload.changes[0].value["duration"]);
}

TEST(PendingProgress, OnlyUnchangedEntriesAreRemovedAfterAnUpload) {
    PendingProgressTable table;
    table.note_progress(progress_event(kDefault, imdb_film(), 10s, 90s), 1);
    table.note_progress(progress_event(kDefault, tmdb_show(), 10s, 90s, EpisodeRef{tmdb_show().id, 1, 1}), 1);
    table.note_progress(progress_event(IdentityState::account(kOtherAccount), imdb_film(), 10s, 90s), 1);
    auto upload = build_progress_upload(table.entries_of(kHousehold), website("R"));
    ASSERT_EQ(upload.changes.size(), 2u);
    // A newer event for the film arrives while the upload is in flight.
    table.note_progress(progress_event(kDefault, imdb_film(), 20s, 90s), 2);
    table.remove_unchanged(upload.taken);
    auto left = table.entries_of(kHousehold);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].progress.position, 20s);
    EXPECT_EQ(table.entries_of(kOtherAccount).size(), 1u) << "another account's entries are not touched";
}

TEST(PendingProgress, EachLocalProfileUploadsUnderItsOwnWebsiteProfile) {
    PendingProgressTable table;
    table.note_progress(progress_event(kAnnaScope, imdb_film(), 10s, 90s), 1);
    table.note_progress(progress_event(kBenScope, imdb_film(), 50s, 90s), 2);
    table.note_progress(progress_event(kDefault, tmdb_show(), 5s, 90s, EpisodeRef{tmdb_show().id, 1, 2}), 3);
    EXPECT_EQ(table.size(), 3u) << "two profiles never share an entry";

    // Anna's profile was restored from website profile "anna"; Ben's is local only.
    auto upload = build_progress_upload(table.entries_of(kHousehold), website("main", {{"anna", kAnna}}));
    ASSERT_EQ(upload.changes.size(), 2u);
    std::map<std::string, std::uint64_t> positions;
    for (const auto& change : upload.changes) positions[change.key] = change.value["position"].get<std::uint64_t>();
    EXPECT_EQ(positions.at("profiles/anna/progress/tt0111161"), 10'000u);
    EXPECT_TRUE(positions.contains("profiles/main/progress/tmdb:tv:1399:1:2"));
    EXPECT_EQ(upload.taken.size(), 3u) << "Ben's entry is dropped with the upload, never sent";

    // Without a main website profile the default scope's entries wait; the profiles' go.
    auto waiting = build_progress_upload(table.entries_of(kHousehold), website(std::nullopt, {{"anna", kAnna}}));
    EXPECT_EQ(waiting.changes.size(), 1u);
    table.remove_unchanged(waiting.taken);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_FALSE(table.entries_of(kHousehold)[0].key.profile.has_value());
}

TEST(PendingProgress, TheMainProfilesTwoLocalScopesSendOneRecordTheNewest) {
    PendingProgressTable table;
    table.note_progress(progress_event(kDefault, imdb_film(), 10s, 90s), 5);
    table.note_progress(progress_event(kAnnaScope, imdb_film(), 40s, 90s), 6);
    auto upload = build_progress_upload(table.entries_of(kHousehold), website("main", {{"main", kAnna}}));
    ASSERT_EQ(upload.changes.size(), 1u);
    EXPECT_EQ(upload.changes[0].value["position"], 40'000);
    EXPECT_EQ(upload.taken.size(), 2u);
}

TEST(PendingProgress, PreparationReadsTheRestoredProfileMappings) {
    restore_testing::RestoreWorld world;
    RestoreBookkeeping store(world.runtime(), bookkeeping_path(StorageLocation{world.folder(), "norta-account"}, kHousehold));
    PendingProgressTable table;
    EXPECT_TRUE(world.run(prepare_progress_upload(table, store, kHousehold, "web-user", std::string("main"))).empty());

    const ProfileId restored = *world.run(store.local_profile_for("web-user", "kid"));
    table.note_progress(progress_event(IdentityState::profile(kHousehold, restored), imdb_film(), 10s, 90s), 1);
    table.note_progress(progress_event(kDefault, imdb_film(), 20s, 90s), 1);
    auto upload = world.run(prepare_progress_upload(table, store, kHousehold, "web-user", std::string("main")));
    ASSERT_EQ(upload.changes.size(), 2u);
    EXPECT_EQ(upload.changes[0].key, "profiles/kid/progress/tt0111161");
    EXPECT_EQ(upload.changes[1].key, "profiles/main/progress/tt0111161");
    auto other_user = world.run(prepare_progress_upload(table, store, kHousehold, "someone-else", std::string("main")));
    EXPECT_EQ(other_user.changes.size(), 1u) << "mappings belong to one website user";
}

// A website that takes or refuses uploads; while answering it can let a newer playback event
// arrive, as the player keeps reporting during a send.
struct FakeWebsite {
    bool accepts = true;
    std::vector<std::vector<Change>> received;
    std::function<void()> during_send;
};

Task<bool> website_receives(std::shared_ptr<FakeWebsite> website, std::vector<Change> changes) {
    website->received.push_back(std::move(changes));
    if (website->during_send) website->during_send();
    co_return website->accepts;
}

TEST(PendingProgress, WholeUploadRemovesOnlyWhatTheWebsiteTookUnchanged) {
    restore_testing::RestoreWorld world;
    RestoreBookkeeping store(world.runtime(), bookkeeping_path(StorageLocation{world.folder(), "norta-account"}, kHousehold));
    PendingProgressTable table;
    auto site = std::make_shared<FakeWebsite>();
    SendProgressChanges send = [site](std::vector<Change> changes) { return website_receives(site, std::move(changes)); };
    auto upload = [&] {
        world.run(upload_pending_progress(table, store, kHousehold, "web-user", std::string("main"), send));
    };

    upload();
    EXPECT_TRUE(site->received.empty()) << "nothing pending, nothing sent";

    table.note_progress(progress_event(kDefault, imdb_film(), 10s, 90s), 1);
    site->accepts = false;
    upload();
    EXPECT_EQ(site->received.size(), 1u);
    EXPECT_EQ(table.size(), 1u) << "a refused upload keeps everything";

    site->accepts = true;
    site->during_send = [&table] { table.note_progress(progress_event(kDefault, imdb_film(), 30s, 90s), 2); };
    upload();
    ASSERT_EQ(site->received.size(), 2u);
    EXPECT_EQ(site->received[1][0].value["position"], 10'000);
    ASSERT_EQ(table.size(), 1u) << "the newer position waits for the next round";
    EXPECT_EQ(table.entries_of(kHousehold)[0].progress.position, 30s);

    site->during_send = nullptr;
    upload();
    EXPECT_EQ(site->received[2][0].value["position"], 30'000);
    EXPECT_EQ(table.size(), 0u);
}

} // namespace
} // namespace nortavine::norta_account::upload_tests
