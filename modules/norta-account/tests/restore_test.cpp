// Restores of whole snapshots against the fake services: the two passes, the stamps that make
// a later restore apply only what changed, and the merge of the main profile.
#include "log_capture.hpp"
#include "nortavine/storage/storage.hpp"
#include "restore/restore.hpp"
#include "restore_fakes.hpp"
#include "store/bookkeeping.hpp"
#include "upload/progress_upload.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <utility>

namespace nortavine::norta_account::restore_tests {
namespace {

using Json = nlohmann::json;
using restore_testing::kHousehold;
using restore_testing::RestoreWorld;

// Version 10 is the default for every record; a test raises it to say that the website changed the
// record since the last restore.
Record record(std::string key, Json value, std::int64_t modified = 10, bool deleted = false) {
    return Record{std::move(key), std::move(value), modified, deleted};
}

Json film_value(const std::string& id) { return Json{{"type", "movie"}, {"id", id}, {"name", "Film " + id}}; }

// googletest builds a new fixture for each test, so the household, the folder and the bookkeeping
// start empty. Within one test they persist, which is how a second restore can be compared with
// the first.
class RestoreTest : public ::testing::Test {
protected:
    // The world must be declared before `location`, whose initializer asks it for the folder.
    RestoreWorld world;
    // Each main profile the restore reports is appended, so a test sees how often it was reported
    // as well as which one it was.
    std::vector<std::string> main_profiles;
    StorageLocation location{world.folder(), "norta-account"};

    // Runs one restore to its end. The environment and the request are moved into it and so are
    // built anew for each call; what one run remembers for the next lies in the files under
    // `location`. Without `wanted` the request carries an empty function, which the restore has to
    // take as no check at all.
    std::expected<RestoreCounts, ServiceError> restore(const Snapshot& snapshot, bool retry = false,
                                                       std::function<bool()> wanted = {}) {
        RestoreEnvironment environment{world.reader(), world.runtime(), location, world.bus()};
        RestoreRequest request;
        request.account = kHousehold;
        request.website_user = "web-user";
        request.retry_unapplied = retry;
        request.still_wanted = std::move(wanted);
        // The callback writes to the fixture, which outlives it because `run` waits for the task.
        request.main_profile_chosen = [this](const std::string& remote) { main_profiles.push_back(remote); };
        return world.run(restore_snapshot(std::move(environment), std::move(request), snapshot));
    }
    // For tests that expect the restore to succeed. It throws on an error, as an ASSERT macro
    // cannot be used in a function that returns a value; the message then appears in the test's
    // failure.
    RestoreCounts counts(const Snapshot& snapshot, bool retry = false) {
        auto result = restore(snapshot, retry);
        if (!result) throw std::runtime_error(result.error().message);
        return *result;
    }
    // Counts over a copy of the log taken under the household's lock. The calls of all restores so
    // far are included unless the test cleared them.
    std::size_t calls_like(std::string_view prefix) {
        auto log = world.household->log();
        return static_cast<std::size_t>(std::ranges::count_if(log, [&](const std::string& c) { return c.starts_with(prefix); }));
    }
    // Opens the same bookkeeping file as the restore, so both get the same local id for a website
    // profile. Called before the first restore, it settles the id which that restore will use; the
    // merge tests need this to put data into the profile beforehand.
    ProfileId local_of(const std::string& remote) {
        RestoreBookkeeping store(world.runtime(), bookkeeping_path(location, kHousehold));
        return *world.run(store.local_profile_for("web-user", remote));
    }
};

TEST_F(RestoreTest, EmptySnapshotCountsNothingAndAnnouncesNothing) {
    auto result = counts(Snapshot{});
    EXPECT_EQ(result, RestoreCounts{});
    EXPECT_EQ(world.restored_events(), 0u);
    EXPECT_EQ(restore_summary(result), "Nothing new to restore from the website.");
}

// The summary names what came and nothing else: one of a kind in the singular ("1 profile", never
// "1 profiles"), any other count in the plural, no kind that did not come, the records left aside
// and the failures only when there are some, and the hint to retry only with failures.
TEST(RestoreSummary, SaysOnlyWhatCameAndTheRetryOnlyAfterAFailure) {
    struct Case {
        RestoreCounts counts;
        const char* summary;
    };
    // The numbers stand in the order of the fields: profiles, library titles, progress entries,
    // preferences/services, add-ons, unsupported, failed, dropped. They are positional, so a field
    // added in between would shift every case.
    const Case cases[] = {
        {{1, 1, 1, 1, 1, 1, 1, 0},
         "Restored 1 profile, 1 library title, 1 progress entry, 1 preference/service and 1 add-on. 1 unsupported or "
         "unavailable record skipped. 1 failed (use Restore website data to retry)."},
        {{2, 12, 3, 2, 5, 2, 4, 0},
         "Restored 2 profiles, 12 library titles, 3 progress entries, 2 preferences/services and 5 add-ons. 2 "
         "unsupported or unavailable records skipped. 4 failed (use Restore website data to retry)."},
        {{1, 0, 21, 0, 1, 0, 0, 9}, // the dropped records are the log's, not the summary's
         "Restored 1 profile, 21 progress entries and 1 add-on."},
        {{0, 4, 0, 1, 0, 0, 0, 0}, "Restored 4 library titles and 1 preference/service."},
        {{0, 0, 0, 0, 3, 0, 0, 0}, "Restored 3 add-ons."},
        {{2, 0, 0, 0, 0, 0, 2, 0}, "Restored 2 profiles. 2 failed (use Restore website data to retry)."},
        {{0, 0, 0, 0, 0, 2, 0, 0}, "Nothing was restored. 2 unsupported or unavailable records skipped."},
        {{0, 0, 0, 0, 0, 0, 1, 0}, "Nothing was restored. 1 failed (use Restore website data to retry)."},
        {{0, 0, 0, 0, 0, 0, 0, 5}, "Nothing new to restore from the website."},
    };
    for (const Case& c : cases) EXPECT_EQ(restore_summary(c.counts), c.summary);
}

TEST_F(RestoreTest, ProfilesAndTheirDataGoToTheirTargets) {
    // The capture has to exist before the restore runs, or the lines written meanwhile would be
    // missing from the search for the PIN.
    testing_support::LogCapture logs;
    Snapshot snapshot;
    // "kid" stands first but has a PIN, so it cannot be the main profile. "main" can: its PIN is
    // empty and its kids flag is text, not a boolean, and neither counts as set.
    snapshot.records = {
        record("profiles/kid/meta", Json{{"name", "Pip"}, {"pin", "4821"}}),
        record("profiles/main/meta", Json{{"name", "Sam"}, {"kids", "true"}, {"pin", ""}}),
        record("profiles/kid/library/tt1", film_value("tt1")),
        record("profiles/main/library/tt2", film_value("tt2")),
        record("profiles/main/progress/tt2",
               Json{{"id", "tt2"}, {"type", "movie"}, {"media", {{"name", "F"}}}, {"position", 1000}}),
        record("profiles/nobody/library/tt3", film_value("tt3")),
        record("settings/volume", 40),
        record("devices/tv", Json::object()),
    };
    // Each of the eight records is counted exactly once: 2 profiles, 2 titles, 1 progress entry, 1
    // setting and 2 unsupported.
    auto result = counts(snapshot);
    EXPECT_EQ(result.profiles, 2u);
    EXPECT_EQ(result.library_titles, 2u);
    EXPECT_EQ(result.progress_entries, 1u);
    EXPECT_EQ(result.preferences_services, 1u);
    EXPECT_EQ(result.unsupported, 2u) << "a profile not on the website, and an unknown family";
    EXPECT_EQ(result.failed, 0u);
    // One event stands for the whole restore, however many records it applied.
    EXPECT_EQ(world.restored_events(), 1u);
    EXPECT_EQ(main_profiles, std::vector<std::string>{"main"}) << "the first profile without PIN or kids flag";

    // The fakes file data by scope text: a local profile's id for "kid", and the empty text for
    // the default scope that "main" is restored to.
    const std::string kid_scope = fmt_account_id(local_of("kid"));
    EXPECT_EQ(world.household->saved[kid_scope].front().id, (MediaId{MediaIdKind::Imdb, "tt1"}));
    EXPECT_EQ(world.household->saved[""].front().id, (MediaId{MediaIdKind::Imdb, "tt2"}));
    ASSERT_EQ(world.household->progress.size(), 1u);
    EXPECT_EQ(world.household->progress[0].first, "");

    // The PIN went to the profiles service only; no file of ours and no log line holds it.
    ASSERT_EQ(world.household->imported_profiles.size(), 2u);
    // Profiles are imported in snapshot order, so index 0 is the kid and index 1 is Sam.
    EXPECT_EQ(world.household->imported_profiles[0].pin, std::optional<std::string>("4821"));
    EXPECT_EQ(world.household->imported_profiles[1].name, "Sam");
    EXPECT_FALSE(world.household->imported_profiles[1].kids) << "\"true\" as text is no kids flag";
    // An empty PIN is handed over as none. Otherwise the profile would be imported with a PIN of
    // no digits.
    EXPECT_EQ(world.household->imported_profiles[1].pin, std::nullopt);
    close_cached_connections(world.folder());
    for (const auto& file : std::filesystem::recursive_directory_iterator(world.folder())) {
        if (!file.is_regular_file()) continue;
        std::ifstream in(file.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("4821"), std::string::npos) << file.path();
    }
    // The PIN must not slip into a log line either, whichever part of the restore wrote it.
    for (const auto& line : logs.lines()) EXPECT_EQ(line.find("4821"), std::string::npos) << line;
}

// A missing name and an empty one get the same substitute. "a" has a real boolean kids flag, so
// "b" becomes the main profile although it comes second.
TEST_F(RestoreTest, ProfileWithoutNameIsCalledWebsiteProfile) {
    Snapshot snapshot;
    snapshot.records = {record("profiles/a/meta", Json{{"kids", true}}), record("profiles/b/meta", Json{{"name", ""}})};
    counts(snapshot);
    ASSERT_EQ(world.household->imported_profiles.size(), 2u);
    EXPECT_EQ(world.household->imported_profiles[0].name, "Website profile");
    EXPECT_TRUE(world.household->imported_profiles[0].kids);
    EXPECT_EQ(main_profiles, std::vector<std::string>{"b"});
}

TEST_F(RestoreTest, LaterRunsApplyOnlyWhatTheWebsiteChanged) {
    Snapshot snapshot;
    snapshot.records = {
        record("profiles/p/meta", Json{{"name", "Sam"}}, 10),
        record("profiles/p/library/tt1", film_value("tt1"), 10),
        record("settings/volume", 40, 10),
        record("settings/subtitleLanguage", "fr", 10, true),
    };
    // Three of the four records are applied. The fourth is marked deleted, and this household
    // never had the setting, so it leads to no change and no count.
    auto first = counts(snapshot);
    EXPECT_EQ(first.profiles, 1u);
    EXPECT_EQ(first.library_titles, 1u);
    EXPECT_EQ(first.preferences_services, 1u);
    EXPECT_FALSE(world.household->preferences.contains({"", "playback.subtitle-languages"})) << "deleted: never applied";

    // With the log cleared, what follows shows the calls of the second restore alone.
    world.household->calls.clear();
    EXPECT_EQ(counts(snapshot), RestoreCounts{}) << "nothing changed";
    // The profiles are listed even when no record changed, since only the list tells whether a
    // profile restored earlier still exists here.
    EXPECT_EQ(world.household->log(), std::vector<std::string>{"list profiles"});

    // Version 11 is above the stamp of 10 kept for this key, so this record alone is applied
    // again.
    snapshot.records[2] = record("settings/volume", 70, 11);
    auto changed = counts(snapshot);
    EXPECT_EQ(changed.preferences_services, 1u);
    EXPECT_EQ((world.household->preferences[{"", "playback.volume"}]), "70");
    EXPECT_EQ(changed.profiles, 0u);

    // A local profile the household deleted comes back although its record did not change.
    world.household->profiles.clear();
    // A matching stamp is therefore not enough to skip a profile: its local copy must also be in
    // the list.
    EXPECT_EQ(counts(snapshot).profiles, 1u);
}

TEST_F(RestoreTest, UnreadableRecordsCountAsFailedAndTheOthersAreApplied) {
    Snapshot snapshot;
    snapshot.records = {record("settings/volume", 40)};
    // The second entry is left at its defaults and names no record, yet it counts as a failure
    // like the first.
    snapshot.unreadable = {UnreadableRecord{"settings/subtitleLanguage", 12}, UnreadableRecord{}};
    auto result = counts(snapshot);
    EXPECT_EQ(result.failed, 2u);
    EXPECT_EQ(result.preferences_services, 1u);
    EXPECT_EQ((world.household->preferences[{"", "playback.volume"}]), "40");
}

TEST_F(RestoreTest, UnappliedRecordsAreRememberedUntilTheWebsiteChangesThem) {
    // The add-on is refused by its address until the test clears this set, so the same record can
    // fail first and succeed later.
    world.household->addon_refused.insert("https://down.example/manifest.json");
    const Json addon{{"url", "https://down.example/manifest.json"}, {"manifest", {{"resources", {"catalog"}}}}};
    Snapshot snapshot;
    snapshot.records = {
        record("profiles/p/meta", Json{{"name", "Sam"}}),
        record("profiles/p/data/addons", Json::array({addon})),
        record("settings/volume", 300),
    };
    // The refused add-on is the failure, as another try may succeed. Volume 300 is the unsupported
    // record: the value itself does not fit the setting.
    auto first = counts(snapshot);
    EXPECT_EQ(first.failed, 1u);
    EXPECT_EQ(first.unsupported, 1u);
    EXPECT_EQ(calls_like("add catalog"), 1u);

    // The automatic restores count them again without asking any service.
    auto second = counts(snapshot);
    // The counts come from what the first restore remembered; the number of calls stays at 1.
    EXPECT_EQ(second.failed, 1u);
    EXPECT_EQ(second.unsupported, 1u);
    EXPECT_EQ(calls_like("add catalog"), 1u);

    // The household's own restore tries them again.
    auto asked = counts(snapshot, true);
    // With `retry` set the service is asked a second time and refuses again, so the count of
    // failures stays the same while the calls rise to 2.
    EXPECT_EQ(asked.failed, 1u);
    EXPECT_EQ(calls_like("add catalog"), 2u);

    // So does a change on the website.
    world.household->addon_refused.clear();
    // Index 1 is the add-on record. Raising its version from 10 to 20 makes it due again without
    // `retry`.
    snapshot.records[1].modified = 20;
    auto changed = counts(snapshot);
    EXPECT_EQ(changed.failed, 0u);
    EXPECT_EQ(changed.addons, 1u);
    EXPECT_EQ(calls_like("add catalog"), 3u);
}

TEST_F(RestoreTest, RefusedProfileLeavesItsDataUnsupportedUntilRetried) {
    world.household->import_refused.insert("Ninth");
    Snapshot snapshot;
    snapshot.records = {
        record("profiles/n/meta", Json{{"name", "Ninth"}}),
        record("profiles/n/library/tt1", film_value("tt1")),
    };
    // The refused import is the failure. The title has no local profile to go to and is therefore
    // unsupported, not failed.
    auto first = counts(snapshot);
    EXPECT_EQ(first.failed, 1u);
    EXPECT_EQ(first.unsupported, 1u);
    // The failure is counted again from the bookkeeping, so the household still learns of it
    // although nothing was tried.
    EXPECT_EQ(counts(snapshot).failed, 1u);
    EXPECT_EQ(calls_like("import"), 1u) << "not imported again by the automatic restore";

    world.household->import_refused.clear();
    // One retry brings both the profile and its title. This works only because profiles are
    // handled before the data that belongs to them, and because the title's earlier result does
    // not hold it back.
    auto retried = counts(snapshot, true);
    EXPECT_EQ(retried.profiles, 1u);
    EXPECT_EQ(retried.library_titles, 1u);
    EXPECT_EQ(retried.failed + retried.unsupported, 0u);
}

// The profile's record never changes here; only the local side does. Being absent makes it due
// once more, but the failure of that import has to be remembered, or every automatic restore would
// try it again.
TEST_F(RestoreTest, AProfileGoneHereIsImportedAgainOnceWhenTheImportFails) {
    Snapshot snapshot;
    snapshot.records = {record("profiles/n/meta", Json{{"name", "Ninth"}})};
    EXPECT_EQ(counts(snapshot).profiles, 1u);
    // The local profile goes, and the profiles service now refuses it (its limit, say).
    {
        // The lock is held in a block of its own. The services take the same lock, which is not
        // recursive, so a restore started while it is held would never end.
        std::lock_guard guard(world.household->lock);
        world.household->profiles.clear();
        world.household->import_refused.insert("Ninth");
    }
    // This run makes the second import call, which is refused. The next run reports the same
    // failure without a third call.
    EXPECT_EQ(counts(snapshot).failed, 1u);
    EXPECT_EQ(counts(snapshot).failed, 1u);
    EXPECT_EQ(calls_like("import"), 2u) << "the failed import is not tried every round";

    {
        std::lock_guard guard(world.household->lock);
        world.household->import_refused.clear();
    }
    EXPECT_EQ(counts(snapshot, true).profiles, 1u) << "the household's retry imports it again";
}

TEST_F(RestoreTest, MissingProfileImportMakesProfilesAndTheirDataUnsupported) {
    // This test uses a world of its own without the import service; the fixture's world plays no
    // part in it.
    RestoreWorld bare({.profile_import = false});
    Snapshot snapshot;
    snapshot.records = {record("profiles/p/meta", Json{{"name", "Sam"}}), record("profiles/p/library/tt1", film_value("tt1"))};
    // The event bus is null here, so a restore also has to work with nobody to tell.
    RestoreEnvironment environment{bare.reader(), bare.runtime(), StorageLocation{bare.folder(), "norta-account"}, nullptr};
    RestoreRequest request;
    request.account = kHousehold;
    request.website_user = "web-user";
    auto result = bare.run(restore_snapshot(std::move(environment), std::move(request), snapshot));
    ASSERT_TRUE(result.has_value());
    // A missing service is no failure: the profile and its title are both unsupported, and the
    // summary would not offer a retry for them.
    EXPECT_EQ(result->unsupported, 2u);
    EXPECT_EQ(result->failed, 0u);
}

TEST_F(RestoreTest, RecordsOfAServiceNotRunningYetAreAppliedOnceItRuns) {
    // The first restore after a start can come before the settings service is up: its records
    // are counted, not remembered as not applying, and the next automatic restore applies them.
    RestoreWorld early({.preferences = false});
    // Both worlds use the bookkeeping in the first world's folder, so the second restore sees what
    // the first one remembered. `early` must therefore live until the end of the test.
    const StorageLocation shared{early.folder(), "norta-account"};
    Snapshot snapshot;
    snapshot.records = {record("settings/volume", 40)};
    // `retry_unapplied` is left at its default, so a record remembered as not applying would be
    // passed over in the second run and the test would fail.
    auto restore_in = [&](RestoreWorld& in) {
        RestoreEnvironment environment{in.reader(), in.runtime(), shared, nullptr};
        RestoreRequest request;
        request.account = kHousehold;
        request.website_user = "web-user";
        auto result = in.run(restore_snapshot(std::move(environment), std::move(request), snapshot));
        if (!result) throw std::runtime_error(result.error().message);
        return *result;
    };
    const RestoreCounts before = restore_in(early);
    EXPECT_EQ(before.unsupported, 1u);
    EXPECT_EQ(before.preferences_services, 0u);

    RestoreWorld running;
    const RestoreCounts after = restore_in(running);
    EXPECT_EQ(after.unsupported, 0u);
    EXPECT_EQ(after.preferences_services, 1u);
    const auto log = running.household->log();
    // The fresh household got the setting exactly once.
    EXPECT_EQ(std::ranges::count_if(log, [](const std::string& call) { return call.starts_with("set "); }), 1);
}

TEST_F(RestoreTest, PlaylistComesBeforeGuidesAndIsNeverAddedTwice) {
    Snapshot snapshot;
    // The guide address stands before the playlist on purpose, so the snapshot's own order would
    // give the wrong sequence of calls.
    snapshot.records = {
        record("settings/iptvEpg", "https://tv.example/guide.xml"),
        record("settings/iptvUrl", "https://tv.example/list.m3u?token=abc"),
    };
    auto first = counts(snapshot);
    EXPECT_EQ(first.preferences_services, 2u);
    EXPECT_EQ(first.failed, 0u);
    // The whole log is compared, which proves both the order and that no other service was called.
    EXPECT_EQ(world.household->log(), (std::vector<std::string>{"list profiles", "iptv m3u", "iptv guides"}));

    // The website saves its settings again with the same address.
    snapshot.records[1].modified = 50;
    // Going from version 10 to 50 makes the record due again, so the stamp alone would submit the
    // playlist twice. The restore has to recognise the address it already handed over.
    counts(snapshot);
    EXPECT_EQ(world.household->playlists.size(), 1u);
    // Nothing readable of the address is kept.
    close_cached_connections(world.folder());
    // The test opens the restore's database itself to look at the stored keys.
    Database db = *open_module_database(bookkeeping_path(location, kHousehold), bookkeeping_migrations());
    // The keys of all rows are joined into one text, so a single search covers them all. Both
    // addresses contain the host name searched for.
    auto keys = db.prepare("SELECT group_concat(record_key) FROM restored");
    ASSERT_TRUE(keys && keys->step().value_or(false));
    EXPECT_EQ(std::string(keys->column_text(0)).find("tv.example"), std::string::npos);
}

TEST_F(RestoreTest, MainProfileMergesOnce) {
    // The local id is settled before any restore, so that the household can already have a profile
    // standing for the website's "main", with titles of its own to merge.
    const ProfileId main_local = local_of("main");
    world.household->profiles.push_back(ProfileSummary{main_local, "Sam", "", false, false});
    const std::string main_scope = fmt_account_id(main_local);
    // The list is newest first: tt2 was saved after tt1. The default scope already has tt1, so
    // only tt2 is left to bring over.
    world.household->saved[main_scope] = {restore_testing::film("tt2"), restore_testing::film("tt1")};
    world.household->saved[""] = {restore_testing::film("tt1")};
    // The snapshot has no progress record, so the 3 entries counted below can only come from the
    // merge.
    world.household->merged_rows = 3;
    Snapshot snapshot;
    snapshot.records = {record("profiles/main/meta", Json{{"name", "Sam"}})};
    auto first = counts(snapshot);
    EXPECT_EQ(first.progress_entries, 3u);
    EXPECT_EQ(first.library_titles, 1u) << "tt1 was already saved in the default scope";
    // The merged title is at the front, as the newest of the default scope.
    EXPECT_EQ(world.household->saved[""].front().id, (MediaId{MediaIdKind::Imdb, "tt2"}));
    EXPECT_EQ(world.restored_events(), 1u);

    auto second = counts(snapshot);
    EXPECT_EQ(second.progress_entries, 0u);
    // The call count covers both restores: the second one did not ask for a merge again.
    EXPECT_EQ(calls_like("merge progress"), 1u);
}

// A record that cannot be applied is counted and the restore goes on, but a merge that fails ends
// it with an error. The title put into the main profile's scope gives the merge something to save,
// and saving is set to fail.
TEST_F(RestoreTest, FailedMergeEndsTheRestoreWithItsError) {
    world.household->save_fails = true;
    const ProfileId main_local = local_of("main");
    world.household->saved[fmt_account_id(main_local)] = {restore_testing::film("tt2")};
    Snapshot snapshot;
    snapshot.records = {record("profiles/main/meta", Json{{"name", "Sam"}})};
    // Calls `restore` directly because `counts` would throw on the expected error.
    auto result = restore(snapshot);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "Sign in to save titles to your library.");
}

TEST_F(RestoreTest, CancelledRestoreStopsAndKeepsWhatItApplied) {
    Snapshot snapshot;
    snapshot.records = {record("settings/volume", 40), record("settings/subtitleLanguage", "en")};
    int checks = 0;
    // The check answers yes twice and no the third time (1 < 3, 2 < 3, 3 < 3), which lets the
    // volume through and stops before the subtitle language.
    auto result = restore(snapshot, false, [&checks] { return ++checks < 3; });
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), restore_cancelled_error());
    EXPECT_EQ(result.error().message, "Website restore was cancelled when the account changed or signed out.");
    // Cancelling undoes nothing: the setting applied before the stop stays.
    EXPECT_EQ((world.household->preferences[{"", "playback.volume"}]), "40");
    EXPECT_FALSE(world.household->preferences.contains({"", "playback.subtitle-languages"}));
    // The next run goes on where it stopped.
    EXPECT_EQ(counts(snapshot).preferences_services, 1u);
}

// Snapshots built to make a restore do too much or show the wrong thing: each is cut down to
// what a household can have, and the rest of the snapshot is restored as usual.

// A website that stamps progress ahead of this device's clock would otherwise put its entries
// at the top of "Continue watching" at every restore: past a few minutes of clock skew they are
// refused, and the rest of the restore goes on.
TEST_F(RestoreTest, ProgressStampedAheadOfTheClockIsRefusedAndAPositionPastItsDurationToo) {
    testing_support::LogCapture logs;
    constexpr std::int64_t kYear2100Ms = 4'102'444'800'000;
    constexpr std::int64_t kHourMs = 3'600'000;
    const std::int64_t now_ms = unix_now_milliseconds();
    // Without `updated` the field is left out entirely, and the time then has to come from the
    // record's version. The duration is always 5,000 ms, so a position of 5,001 lies just past the
    // end.
    auto progress = [](const std::string& id, std::optional<std::int64_t> updated, int position = 1000) {
        Json value{{"id", id}, {"type", "movie"}, {"media", {{"name", "F"}}}, {"position", position}, {"duration", 5000}};
        if (updated) value["updated"] = *updated;
        return value;
    };
    Snapshot snapshot;
    // tt100 is one minute ahead and within the tolerated skew. tt101 is an hour ahead, tt102
    // decades, and tt103 an hour by its record's version alone; these three are refused. tt104
    // lies in the past and is kept, and tt999 is refused for its position.
    snapshot.records = {
        record("profiles/main/meta", Json{{"name", "Sam"}}),
        record("profiles/main/progress/tt100", progress("tt100", now_ms + 60'000)),
        record("profiles/main/progress/tt101", progress("tt101", now_ms + kHourMs)),
        record("profiles/main/progress/tt102", progress("tt102", kYear2100Ms)),
        record("profiles/main/progress/tt103", progress("tt103", std::nullopt), now_ms + kHourMs),
        record("profiles/main/progress/tt104", progress("tt104", now_ms - kHourMs)),
        record("profiles/main/progress/tt999", progress("tt999", std::nullopt, 5001)),
        record("settings/volume", 40),
    };
    // The restore reads the clock itself at some moment in between, so "now" can only be checked
    // as a range from before to after.
    const auto before = static_cast<std::int64_t>(unix_now_seconds());
    auto result = counts(snapshot);
    const auto after = static_cast<std::int64_t>(unix_now_seconds());
    EXPECT_EQ(result.progress_entries, 2u);
    EXPECT_EQ(result.unsupported, 4u) << "three stamped ahead of the clock, one past its duration";
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(result.preferences_services, 1u) << "the rest of the restore goes on";
    std::map<std::string, std::int64_t> imported;
    // Entries are keyed by title, as their order does not matter here. Presence is asserted before
    // each look-up below, because `operator[]` would quietly add a missing title with time 0.
    for (const auto& [scope, entry] : world.household->progress) imported[entry.title.id.value] = entry.updated_unix;
    ASSERT_EQ(imported.size(), 2u);
    ASSERT_TRUE(imported.contains("tt100")) << "within the clock skew: taken as now";
    EXPECT_GE(imported["tt100"], before);
    EXPECT_LE(imported["tt100"], after);
    ASSERT_TRUE(imported.contains("tt104"));
    // The website's times are in milliseconds and the entry's in seconds; the division drops the
    // fraction.
    EXPECT_EQ(imported["tt104"], (now_ms - kHourMs) / 1000);
    const auto lines = logs.lines();
    // One line has to carry both the number refused and the reason.
    EXPECT_TRUE(std::ranges::any_of(lines, [](const std::string& line) {
        return line.find("3 progress entries") != std::string::npos && line.find("ahead") != std::string::npos;
    })) << "the refusal is logged";

    // The website raises its versions: the entries ahead are refused again, never imported as now.
    for (auto& r : snapshot.records) r.modified = std::max<std::int64_t>(r.modified, 11);
    auto again = counts(snapshot);
    EXPECT_EQ(again.unsupported, 4u);
    // The titles are checked, not the number of entries, since the two accepted ones may be
    // imported again with their new versions.
    for (const auto& [scope, entry] : world.household->progress)
        EXPECT_TRUE(entry.title.id.value == "tt100" || entry.title.id.value == "tt104") << entry.title.id.value;
}

TEST_F(RestoreTest, NoProfilePastTheAccountLimitIsHandedOverWithItsPin) {
    struct Case {
        const char* name;
        std::size_t local_others; // local profiles that are no website profile's
        bool one_is_known;        // one more local profile is website profile "w0"'s
        std::size_t imports;
    };
    // An account holds 8 profiles. Six local ones leave room for 2 imports and eight for none. In
    // the last case the account is full as well, but one of its profiles already belongs to "w0",
    // and updating that one takes no new place.
    const Case cases[] = {
        {"empty account", 0, false, kProfilesPerAccount},
        {"six local profiles", 6, false, 2},
        {"full account", 8, false, 0},
        {"full account with one of these", 7, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty household and empty bookkeeping, so it does not use the
        // fixture's world.
        RestoreWorld fresh;
        const StorageLocation storage{fresh.folder(), "norta-account"};
        // This store works on the same file as the restore below, which is how the restore knows
        // the local profile of "w0".
        RestoreBookkeeping store(fresh.runtime(), bookkeeping_path(storage, kHousehold));
        // These ids are not in the bookkeeping, so the profiles take up room without matching any
        // website profile.
        for (std::size_t i = 0; i < c.local_others; ++i)
            fresh.household->profiles.push_back(
                ProfileSummary{ProfileId{9, i}, "Local " + std::to_string(i), "", false, false});
        if (c.one_is_known)
            fresh.household->profiles.push_back(
                ProfileSummary{*fresh.run(store.local_profile_for("web-user", "w0")), "Was w0", "", true, false});

        Snapshot snapshot;
        // Every profile has a PIN, so none of them qualifies as the main profile.
        for (int i = 0; i < 300; ++i)
            snapshot.records.push_back(record("profiles/w" + std::to_string(i) + "/meta",
                                              Json{{"name", "Profile " + std::to_string(i)}, {"pin", "4821"}}));
        RestoreEnvironment environment{fresh.reader(), fresh.runtime(), storage, nullptr};
        RestoreRequest request;
        request.account = kHousehold;
        request.website_user = "web-user";
        auto result = fresh.run(restore_snapshot(std::move(environment), std::move(request), snapshot));
        ASSERT_TRUE(result.has_value()) << result.error().message;

        // Every profile handed over is a PIN the profiles service hashes.
        EXPECT_EQ(fresh.household->imported_profiles.size(), c.imports);
        EXPECT_EQ(result->profiles, c.imports);
        // The 300 records are cut to 64 first and 236 are dropped. Of the 64, those without room
        // count as failed: with six local profiles 2 are imported and 62 fail.
        EXPECT_EQ(result->failed, kMaxRestoredProfiles - c.imports);
        EXPECT_EQ(result->dropped, 300 - kMaxRestoredProfiles);
        if (c.one_is_known) {
            ASSERT_FALSE(fresh.household->imported_profiles.empty());
            EXPECT_EQ(fresh.household->imported_profiles[0].name, "Profile 0") << "a known profile is still updated";
        }
    }
}

TEST_F(RestoreTest, RecordsPastTheCapOfTheirKindAreLeftOutAndTheCutIsLogged) {
    testing_support::LogCapture logs;
    Snapshot snapshot;
    snapshot.records.push_back(record("profiles/main/meta", Json{{"name", "Sam"}}));
    // Four times the cap of 5,000, so 15,000 titles have to go.
    for (int i = 0; i < 20'000; ++i) {
        const std::string id = "tt" + std::to_string(1'000'000 + i);
        snapshot.records.push_back(record("profiles/main/library/" + id, film_value(id)));
    }
    // The setting comes after all the titles, so a cut that simply ended the snapshot early would
    // lose it.
    snapshot.records.push_back(record("settings/volume", 40));
    auto result = counts(snapshot);
    EXPECT_EQ(result.library_titles, kMaxRestoredSavedTitles);
    EXPECT_EQ(result.dropped, 20'000 - kMaxRestoredSavedTitles);
    EXPECT_EQ(result.preferences_services, 1u) << "the other kinds are restored as usual";
    const auto& saved = world.household->saved[""];
    ASSERT_EQ(saved.size(), kMaxRestoredSavedTitles);
    // Titles are saved in snapshot order and each becomes the newest. The first record is
    // therefore at the back, and the last one kept, tt1004999, is at the front.
    EXPECT_EQ(saved.back().id.value, "tt1000000") << "the first ones are kept";
    EXPECT_EQ(saved.front().id.value, "tt" + std::to_string(1'000'000 + kMaxRestoredSavedTitles - 1));
    const auto lines = logs.lines();
    // The cut gives one line with a total, not a line per title.
    EXPECT_EQ(std::ranges::count_if(lines,
                                    [](const std::string& line) {
                                        return line.starts_with("[norta-account] snapshot cut: 15000 saved titles");
                                    }),
              1)
        << ::testing::PrintToString(lines);
}

TEST_F(RestoreTest, EveryKindHasItsCapAndTheSnapshotOneInAll) {
    // Records without a local profile to go to are counted unsupported and cost no service call.
    struct Case {
        const char* name;
        int settings, saved, progress, other;
        std::uint32_t unsupported;
        std::vector<std::string> cuts; // the log lines' beginnings
    };
    // In the first case each kind is 10 over its own cap, leaving 300 + 5,000 + 1,000 = 6,300
    // records. In the second no kind is over, but together they are 11,000 against 10,000 in all,
    // and the excess of 1,000 comes out of the other records.
    const Case cases[] = {
        {"each kind past its cap", 310, 0, 5'010, 1'010, 6'300,
         {"10 settings left out", "10 progress entries left out", "10 other records left out"}},
        {"all kinds past the cap in all", 0, 5'000, 5'000, 1'000, 10'000, {"1000 other records left out"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RestoreWorld fresh;
        testing_support::LogCapture logs;
        Snapshot snapshot;
        // The values are empty objects: these records are meant to be counted, not applied.
        auto add = [&](int count, const std::string& prefix) {
            for (int i = 0; i < count; ++i) snapshot.records.push_back(record(prefix + std::to_string(i), Json::object()));
        };
        add(c.settings, "settings/unknown");
        // No profile "elsewhere" is in the snapshot, so its titles and progress have nowhere to
        // go.
        add(c.saved, "profiles/elsewhere/library/tt");
        add(c.progress, "profiles/elsewhere/progress/tt");
        add(c.other, "devices/");
        RestoreEnvironment environment{fresh.reader(), fresh.runtime(), StorageLocation{fresh.folder(), "norta-account"},
                                       nullptr};
        RestoreRequest request;
        request.account = kHousehold;
        request.website_user = "web-user";
        auto result = fresh.run(restore_snapshot(std::move(environment), std::move(request), snapshot));
        ASSERT_TRUE(result.has_value()) << result.error().message;
        EXPECT_EQ(result->unsupported, c.unsupported);
        // Each record is either unsupported or dropped, so the two add up to the whole snapshot:
        // 30 dropped in the first case, 1,000 in the second.
        EXPECT_EQ(result->dropped, snapshot.records.size() - c.unsupported);
        std::vector<std::string> cuts;
        // Keeps the text between the first ": " and the first comma of each cut line, such as "10
        // settings left out". The order of the lines is compared too.
        for (const auto& line : logs.lines())
            if (line.starts_with("[norta-account] snapshot cut: "))
                cuts.push_back(line.substr(line.find(": ") + 2, line.find(',') - line.find(": ") - 2));
        EXPECT_EQ(cuts, c.cuts);
    }
}

TEST_F(RestoreTest, ARecordRepeatedInTheSnapshotIsAppliedOnceAsItsLastCopy) {
    Snapshot snapshot;
    // The same key 43 times with addresses 0 to 42. Only the last may reach the service, as each
    // submitted playlist would become a provider of its own.
    for (int i = 0; i < 43; ++i)
        snapshot.records.push_back(record("settings/iptvUrl", "https://tv.example/list-" + std::to_string(i) + ".m3u"));
    snapshot.records.push_back(record("profiles/main/meta", Json{{"name", "First"}}));
    snapshot.records.push_back(record("profiles/main/meta", Json{{"name", "Last"}}));
    // One title under three keys, one episode twice, one setting deleted by its last copy.
    snapshot.records.push_back(record("profiles/main/library/tt1", film_value("tt1")));
    // The key names "x" but the value names tt1. What makes two records the same title is the
    // value, so the three keys lead to one save.
    snapshot.records.push_back(record("profiles/main/saved/x", film_value("tt1")));
    snapshot.records.push_back(record("profiles/main/unlistedLibrary/tt1", film_value("tt1")));
    auto episode = [](int position) {
        return Json{{"id", "tt5"}, {"type", "series"}, {"media", {{"name", "Show"}}}, {"videoId", "tt5:1:2"},
                    {"position", position}};
    };
    // The keys are spelled differently but both values name the episode tt5:1:2, so the later
    // position of 200 ms wins.
    snapshot.records.push_back(record("profiles/main/progress/tt5:1:2", episode(100)));
    snapshot.records.push_back(record("profiles/main/progress/tt5-1-2", episode(200)));
    snapshot.records.push_back(record("settings/volume", 40));
    // The last copy decides even when it is a deletion: the earlier 40 must not be applied.
    snapshot.records.push_back(record("settings/volume", 40, 10, true));

    auto result = counts(snapshot);
    EXPECT_EQ(world.household->playlists, std::vector<std::string>{"https://tv.example/list-42.m3u"});
    EXPECT_EQ(calls_like("iptv m3u"), 1u);
    ASSERT_EQ(world.household->imported_profiles.size(), 1u);
    EXPECT_EQ(world.household->imported_profiles[0].name, "Last");
    EXPECT_EQ(calls_like("save imdb:tt1"), 1u);
    ASSERT_EQ(world.household->progress.size(), 1u);
    EXPECT_EQ(world.household->progress[0].second.position, std::chrono::milliseconds(200));
    EXPECT_EQ(calls_like("set playback.volume"), 0u);
    EXPECT_EQ(result.profiles, 1u);
    EXPECT_EQ(result.library_titles, 1u);
    EXPECT_EQ(result.progress_entries, 1u);
    // This one is the playlist; the deleted volume adds nothing.
    EXPECT_EQ(result.preferences_services, 1u);
    // Earlier copies that give way to a later one are not counted at all, not even as dropped.
    EXPECT_EQ(result.failed + result.unsupported + result.dropped, 0u);
}

// A profile name is cleaned as a phone's one-line field is: what hides, reorders, stands for
// nothing or piles up goes, and real names in every script stay as they are.
TEST_F(RestoreTest, HidingCharactersAreRemovedFromProfileNames) {
    // Each pair is the website's name and the name expected here. A name with nothing visible left
    // gets the usual substitute. Of ten accents piled on the Z eight stay, while the marks that
    // Hindi and Hebrew words need are left alone.
    const std::pair<std::string, std::string> cases[] = {
        {"\u202Egnp.exe", "gnp.exe"},
        {"A\u202A\u202B\u202C\u202DB", "AB"},
        {"\u2066Pip\u2067\u2068\u2069", "Pip"},
        {"\u200E\u200F\u061C", "Website profile"},
        {"Zo\u00EB \u0633\u0627\u0631\u0629", "Zo\u00EB \u0633\u0627\u0631\u0629"}, // Arabic letters stay
        {"Line\u2028Two\u200D", "LineTwo"}, // a name is one line, and a joiner after a letter hides
        {"Ad\u200Bmin", "Admin"},
        {"\u3164", "Website profile"},
        {"Kids\uFFFC\uE000\U000F0000\uFFFF\uFDD0", "Kids"},
        {"Z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301", "Z\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"},
        {"Nguy\u1ec5n \u0928\u092e\u0938\u094d\u0924\u0947 \u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd",
         "Nguy\u1ec5n \u0928\u092e\u0938\u094d\u0924\u0947 \u05e9\u05c1\u05b8\u05dc\u05d5\u05b9\u05dd"},
    };
    // A restore brings at most kProfilesPerAccount profiles into the account: one restore a handful.
    for (std::size_t first = 0; first < std::size(cases); first += kProfilesPerAccount) {
        // The eleven names go in two rounds, 0 to 7 and 8 to 10; the minimum ends the second round
        // at the last name.
        const std::size_t end = std::min(std::size(cases), first + kProfilesPerAccount);
        {
            std::lock_guard guard(world.household->lock);
            // Emptying the list makes room for the next round, and emptying the imports lets their
            // index start at 0 again. The block releases the lock before the restore needs it.
            world.household->profiles.clear();
            world.household->imported_profiles.clear();
        }
        Snapshot snapshot;
        for (std::size_t i = first; i < end; ++i)
            snapshot.records.push_back(record("profiles/p" + std::to_string(i) + "/meta", Json{{"name", cases[i].first}}));
        counts(snapshot);
        ASSERT_EQ(world.household->imported_profiles.size(), end - first);
        // `i` counts through all the names but the imports only through this round, hence `i -
        // first`. On a failure the name is printed with ASCII escapes, so that its invisible
        // characters can be seen.
        for (std::size_t i = first; i < end; ++i)
            EXPECT_EQ(world.household->imported_profiles[i - first].name, cases[i].second)
                << Json(cases[i].first).dump(-1, ' ', true);
    }
}

TEST_F(RestoreTest, UnreadableBookkeepingEndsWithTheStorageSentence) {
    // A directory is put where the database file belongs, so opening the bookkeeping fails without
    // any need to change file permissions.
    std::filesystem::create_directories(bookkeeping_path(location, kHousehold));
    // Even an empty snapshot has to report this error, not end as "nothing new".
    auto result = restore(Snapshot{});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "Your data could not be read or saved.");
}

} // namespace
} // namespace nortavine::norta_account::restore_tests
