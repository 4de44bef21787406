// Progress@1 and ProgressImport@1 in a real host, fed by playback events from a test publisher.
#include "module_hooks.hpp"

#include "fake_catalog.hpp"
#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/progress.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/wait.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <vector>

namespace nortavine {
namespace {

using namespace std::chrono_literals;
using testing_support::TempFolder;

// The account and one profile inside it. Both identities below store into the same database file,
// named after kAnna, and their rows differ in the profile column.
const AccountId kAnna{0xA, 1};
const ProfileId kKid{0xC, 3};
const IdentityState kAccount = IdentityState::account(kAnna);
const IdentityState kInKid = IdentityState::profile(kAnna, kKid);
const MediaId kShowId{MediaIdKind::Imdb, "tt0944947"};

// Films differ by id alone here; the id "tt1" is stored as "imdb:tt1", which is the form the row
// checks use.
MediaRef film(std::string id = "tt0111161") {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(id)}, "A Film", "1994", std::nullopt, MediaKind::Movie};
}
MediaRef show() { return MediaRef{kShowId, "A Show", std::nullopt, std::nullopt, MediaKind::Series}; }
// The stored key is season and number, so episode(2, 7) is looked up as "2:7".
EpisodeRef episode(std::uint32_t season, std::uint32_t number) { return EpisodeRef{kShowId, season, number}; }

// Starts a real host on a fresh folder for each test. Events are recorded on a worker, so the
// fixture counts what it published and what the worker's hook reported, and publish waits for the
// two to meet before a test reads a row.
class ProgressHost : public ::testing::Test {
protected:
    void SetUp() override {
        LinkedModules modules;
        // Runs on the worker, not on the test's thread, so the counter changes under lock_ and the
        // waiting publish is woken each time.
        modules.emplace_back("watch-progress", watch_progress::new_module_with_hook([this] {
                                 std::lock_guard guard(lock_);
                                 ++handled_;
                                 changed_.notify_all();
                             }));
        auto started = ModuleHost::start(composition(), std::move(modules), folder_.path());
        ASSERT_TRUE(started) << started.error();
        host_ = std::move(*started);
        // A host can start while a module in it did not, so the module's own status is checked
        // before its services are asked for.
        ASSERT_EQ(host_->module_start_status("watch-progress"), (ModuleStatus{true, {}}));
        progress_ = *require_service(*host_->capabilities(), capability_progress());
        import_ = *require_service(*host_->capabilities(), capability_progress_import());
    }
    void TearDown() override {
        // The hook uses lock_ and changed_, which are declared after host_ and would be destroyed
        // before it. Resetting the host here ends it while they still exist. The service handles
        // go first because they share ownership of the module's state.
        progress_.reset();
        import_.reset();
        host_.reset();
    }

    // Blocks the test's thread until the task is done, so whatever the task wrote can be checked
    // on the next line.
    template <class T>
    T run(Task<T> task) {
        return wait_for_task(host_->runtime(), std::move(task));
    }

    // Publishes the events and waits until the worker has handled every event so far.
    void publish(std::initializer_list<HostEvent> events) {
        // The counts run over the whole test, not per call. An event that the module does not
        // queue must not be sent through here: it would raise published_ with no matching
        // handled_, and the wait would run into its ten seconds.
        for (const auto& event : events) {
            host_->event_bus()->publish(event);
            ++published_;
        }
        std::unique_lock guard(lock_);
        ASSERT_TRUE(changed_.wait_for(guard, 10s, [&] { return handled_ >= published_; }));
        // The wait accepts more than was published; this check does not, so an event the worker
        // should have skipped shows up as one too many.
        EXPECT_EQ(handled_, published_);
    }
    int handled() {
        std::lock_guard guard(lock_);
        return handled_;
    }

    // One file per account, profiles included. Its absence is how tests show that nothing was
    // stored.
    std::filesystem::path account_file() const {
        return folder_.path() / "accounts" / fmt_account_id(kAnna) / "watch-progress.sqlite";
    }
    // One text from the account's database, NULL as "NULL", "" when there is no row.
    std::string query(const std::string& sql) {
        // A connection of its own sees committed rows only, so a match proves that the write was
        // finished. The progress table must exist already, otherwise prepare fails the test.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(account_file().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* statement = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        std::string out;
        if (sqlite3_step(statement) == SQLITE_ROW)
            out = sqlite3_column_type(statement, 0) == SQLITE_NULL
                      ? "NULL"
                      : reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        // The column text belongs to the statement, so it has to be copied into out before this
        // call frees it.
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }
    // Gives position, length and finished flag, such as "5400000|6000000|0". ifnull is needed
    // because joining a NULL would turn the whole text into NULL. The profile is not part of the
    // condition, so use this only where a title is stored in one scope.
    std::string row_of(const std::string& media_id, const std::string& episode = "") {
        return query("SELECT position_ms || '|' || ifnull(duration_ms, 'NULL') || '|' || finished FROM progress "
                     "WHERE media_id = '" + media_id + "' AND episode = '" + episode + "'");
    }

    PlaybackProgress at(IdentityState who, MediaRef what, std::chrono::milliseconds position,
                        std::optional<std::chrono::milliseconds> duration, std::optional<EpisodeRef> ep = {}) {
        // A missing length stays missing instead of becoming zero, since the two are separate
        // cases for the finish rule.
        std::optional<std::chrono::nanoseconds> length;
        if (duration) length = *duration;
        return PlaybackProgress{std::move(who), std::move(what), position, length, std::move(ep)};
    }

    // Declared first so that it is destroyed last, after everything that works inside it.
    TempFolder folder_;
    std::unique_ptr<ModuleHost> host_;
    std::shared_ptr<ProgressService> progress_;
    std::shared_ptr<ProgressImportService> import_;
    std::mutex lock_;
    std::condition_variable changed_;
    // Guarded by lock_, as the worker writes it.
    int handled_ = 0;
    // Touched by the test's thread alone; the worker's hook never reads it.
    int published_ = 0;
};

TEST_F(ProgressHost, ProgressEventsFinishAtNinetyTwoPercent) {
    struct Case {
        std::string id;
        std::chrono::milliseconds position;
        std::optional<std::chrono::milliseconds> duration;
        std::string row;
    };
    // Of 6,000,000 ms, 92 percent is 5,520,000, and reaching it exactly is enough; 5,400,000 is 90
    // percent and is not. Without a length there is nothing to measure against, and a length of
    // zero does not finish either, though 10 ms lies beyond it.
    const Case cases[] = {
        {"tt1", 5'400'000ms, 6'000'000ms, "5400000|6000000|0"},
        {"tt2", 5'520'000ms, 6'000'000ms, "5520000|6000000|1"},
        {"tt3", 5'520'000ms, std::nullopt, "5520000|NULL|0"},
        {"tt4", 10ms, 0ms, "10|0|0"},
    };
    for (const auto& c : cases) publish({at(kAccount, film(c.id), c.position, c.duration)});
    for (const auto& c : cases) EXPECT_EQ(row_of("imdb:" + c.id), c.row) << c.id;
    // A progress event without a length keeps the stored one.
    publish({at(kAccount, film("tt1"), 60'000ms, std::nullopt)});
    // The position does go down from 5,400,000, because 60 s is past the resume threshold, and at
    // 1 percent of the kept length the row stays unfinished.
    EXPECT_EQ(row_of("imdb:tt1"), "60000|6000000|0");
}

TEST_F(ProgressHost, FinishedAndMarkedEventsFollowTheirRules) {
    publish({at(kInKid, show(), 600'000ms, 3'000'000ms, episode(2, 7)),
             PlaybackFinished{kInKid, show(), episode(2, 7)},
             MarkedWatched{kInKid, film(), std::nullopt},
             MarkedWatched{kInKid, MediaRef{MediaId{MediaIdKind::Channel, "bbc-one"}, "BBC One", {}, {}, MediaKind::Other}, {}}});
    // The finished event sets the flag and leaves the position and length written by the event
    // before it.
    EXPECT_EQ(row_of("imdb:tt0944947", "2:7"), "600000|3000000|1");
    // With no earlier row, a mark stores 1 ms of 1 ms, finished.
    EXPECT_EQ(row_of("imdb:tt0111161"), "1|1|1");
    // A mark is recorded even for kind Other, unlike progress and finished events, and is stored
    // with the kind "series".
    EXPECT_EQ(query("SELECT kind FROM progress WHERE media_id = 'channel:bbc-one'"), "series");
    // The profile column carries the profile's id, which keeps these rows apart from the account's
    // own.
    EXPECT_EQ(query("SELECT profile FROM progress WHERE media_id = 'imdb:tt0111161'"), fmt_account_id(kKid));
}

TEST_F(ProgressHost, EventsWithoutAccountOrForLiveMediaAreNotRecorded) {
    MediaRef channel{MediaId{MediaIdKind::Channel, "news"}, "News", {}, {}, MediaKind::Other};
    // Sent straight to the bus, because publish would wait for a handled count that never comes.
    host_->event_bus()->publish(IdentityChanged{kAccount}); // not queued at all
    // These four are queued and counted as handled although none is written, so publish returns
    // normally.
    publish({at(IdentityState::anonymous(), film(), 60'000ms, 100'000ms), at(kAccount, channel, 60'000ms, std::nullopt),
             PlaybackFinished{kAccount, channel, std::nullopt}, MarkedWatched{IdentityState::anonymous(), film(), {}}});
    // Not even an empty database may appear, neither for the account nor for an anonymous
    // identity.
    EXPECT_FALSE(std::filesystem::exists(account_file()));
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "anonymous"));
}

// What is recorded is announced once its row is stored, with its title and episode, so that a
// page that shows progress can read it again; what is not recorded is not announced.
TEST_F(ProgressHost, ARecordedEventIsAnnouncedOnceItsRowIsStored) {
    struct Seen {
        ProgressRecorded event;
        std::string row; // the row as the announcement found it
    };
    std::mutex seen_lock;
    std::vector<Seen> seen;
    // Reads the database from inside the announcement. Had the announcement come before the write,
    // the captured row would be empty or old.
    host_->event_bus()->subscribe([&](const HostEvent& event) {
        const auto* recorded = std::get_if<ProgressRecorded>(&event);
        if (!recorded) return;
        // Builds the key in its stored form, "2:7", or empty for a film.
        const std::string episode =
            recorded->episode ? fmt::format("{}:{}", recorded->episode->season, recorded->episode->episode) : "";
        Seen one{*recorded, row_of(fmt_media_id(recorded->title), episode)};
        std::lock_guard guard(seen_lock);
        seen.push_back(std::move(one));
    });
    MediaRef channel{MediaId{MediaIdKind::Channel, "news"}, "News", {}, {}, MediaKind::Other};
    // The first and last events are recordable; the two between them have no account or a live
    // channel. The hook has to come after the announcement, since seen is read as soon as publish
    // returns.
    publish({at(kAccount, show(), 600'000ms, 3'000'000ms, episode(2, 7)), at(IdentityState::anonymous(), film(), 1'000ms, {}),
             at(kAccount, channel, 60'000ms, std::nullopt), PlaybackFinished{kAccount, film(), std::nullopt}});
    std::lock_guard guard(seen_lock);
    ASSERT_EQ(seen.size(), 2U) << "the anonymous and the live events are not recorded";
    EXPECT_EQ(seen[0].event.title, kShowId);
    EXPECT_EQ(seen[0].event.episode, episode(2, 7));
    EXPECT_EQ(seen[0].event.identity, kAccount);
    EXPECT_EQ(seen[0].row, "600000|3000000|0") << "announced after the write";
    EXPECT_EQ(seen[1].event.title, film().id);
    EXPECT_FALSE(seen[1].event.episode);
    // A finished event with no earlier row stores position 0 and no length, where a mark would
    // give "1|1|1".
    EXPECT_EQ(seen[1].row, "0|NULL|1");
}

TEST_F(ProgressHost, ResumeNeedsThirtySecondsAndAnUnfinishedRow) {
    // The four cases are one millisecond short of the threshold, exactly on it, past 92 percent,
    // and an episode without a length.
    publish({at(kAccount, film("tt1"), 29'999ms, 100'000ms), at(kAccount, film("tt2"), 30'000ms, 100'000ms),
             at(kAccount, film("tt3"), 99'000ms, 100'000ms), at(kAccount, show(), 40'000ms, std::nullopt, episode(1, 2))});
    auto id = [](const char* value) { return MediaId{MediaIdKind::Imdb, value}; };
    // Empty means signed in with nothing to resume. The row itself exists; it is just too early to
    // offer.
    EXPECT_TRUE(run(progress_->resume_entry(kAccount, id("tt1"), std::nullopt)).is_empty());
    auto resumed = run(progress_->resume_entry(kAccount, id("tt2"), std::nullopt));
    ASSERT_TRUE(resumed.is_ready());
    EXPECT_EQ(resumed.value().position, 30s);
    EXPECT_EQ(resumed.value().duration, 100s);
    EXPECT_TRUE(run(progress_->resume_entry(kAccount, id("tt3"), std::nullopt)).is_empty());
    // The episode key decides; the EpisodeRef's own series id is not used.
    EpisodeRef elsewhere{id("tt9"), 1, 2};
    EXPECT_TRUE(run(progress_->resume_entry(kAccount, kShowId, elsewhere)).is_ready());
    // Asking for the series without an episode looks for a row with no episode key, and there is
    // none.
    EXPECT_TRUE(run(progress_->resume_entry(kAccount, kShowId, std::nullopt)).is_empty());
    // A profile does not see the account's rows, even for the same title.
    EXPECT_TRUE(run(progress_->resume_entry(kInKid, id("tt2"), std::nullopt)).is_empty());
}

// A play begun from the start over a stored resume point (a Play that forgot where the household
// stopped, or one stopped at once) leaves that point where it was, in the resume entry and in the
// recent list, until the new play passes the resume threshold itself.
TEST_F(ProgressHost, APlayFromTheStartKeepsTheResumePointUntilItPassesTheThreshold) {
    const MediaId id{MediaIdKind::Imdb, "tt1"};
    publish({at(kAccount, film("tt1"), 307'000ms, 6'000'000ms)});
    // All three positions lie below 30 s, the last by one millisecond, so each must leave the
    // stored 307 s alone.
    publish({at(kAccount, film("tt1"), 0ms, 6'000'000ms), at(kAccount, film("tt1"), 5'000ms, 6'000'000ms),
             at(kAccount, film("tt1"), 29'999ms, 6'000'000ms)});
    EXPECT_EQ(row_of("imdb:tt1"), "307000|6000000|0");
    auto resumed = run(progress_->resume_entry(kAccount, id, std::nullopt));
    ASSERT_TRUE(resumed.is_ready());
    EXPECT_EQ(resumed.value().position, 307s);
    auto recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    ASSERT_EQ(recent.value().size(), 1U) << "still in Continue watching";
    EXPECT_EQ(recent.value().front().position, 307s);

    // Past the threshold the new play is where the household is now, earlier or later.
    publish({at(kAccount, film("tt1"), 30'000ms, 6'000'000ms)});
    // Exactly 30 s counts as past the threshold, and the point may move backwards, here from 307
    // s.
    EXPECT_EQ(row_of("imdb:tt1"), "30000|6000000|0");
    // A title without a resume point records the early positions as before; so does a watched one.
    publish({at(kAccount, film("tt2"), 5'000ms, 6'000'000ms), PlaybackFinished{kAccount, film("tt3"), std::nullopt},
             at(kAccount, film("tt3"), 5'000ms, 6'000'000ms)});
    EXPECT_EQ(row_of("imdb:tt2"), "5000|6000000|0");
    // The finished row held no resume point to protect, so 5 s replaces it and the film is
    // unfinished again.
    EXPECT_EQ(row_of("imdb:tt3"), "5000|6000000|0");
    // An episode's point is kept the same way.
    publish({at(kAccount, show(), 600'000ms, 3'000'000ms, episode(1, 2)), at(kAccount, show(), 2'000ms, 3'000'000ms, episode(1, 2))});
    EXPECT_EQ(row_of("imdb:tt0944947", "1:2"), "600000|3000000|0");
}

TEST_F(ProgressHost, RecentKeepsTwentyResumableTitlesByTheirNewestRow) {
    // Publishing one at a time stores tt100 to tt124 in that order, five more than the list holds.
    for (int i = 0; i < 25; ++i) publish({at(kAccount, film("tt" + std::to_string(100 + i)), 60'000ms, 600'000ms)});
    // A series whose newest episode is finished drops out, though an older one is resumable.
    publish({at(kAccount, show(), 60'000ms, 600'000ms, episode(1, 1)), PlaybackFinished{kAccount, show(), episode(1, 2)}});
    auto recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    ASSERT_EQ(recent.value().size(), 20u);
    // The newest comes first, so the twenty kept run from tt124 down to tt105 and the five oldest
    // fall off.
    EXPECT_EQ(recent.value().front().title.id.value, "tt124");
    EXPECT_EQ(recent.value().back().title.id.value, "tt105");
    for (const auto& entry : recent.value()) EXPECT_NE(entry.title.id, kShowId);
    EXPECT_TRUE(run(progress_->recent_entries(kInKid)).is_empty());
    auto episodes = run(progress_->episode_entries(kAccount, kShowId));
    ASSERT_TRUE(episodes.is_ready());
    ASSERT_EQ(episodes.value().size(), 2u);
    // Unlike the recent list, this one includes finished episodes; 1:2, written last, stands
    // before 1:1.
    EXPECT_TRUE(episodes.value()[0].finished);
    EXPECT_EQ(episodes.value()[1].episode, episode(1, 1));
}

// "Next episode" pressed mid-episode: a few seconds of the next one keep the series in Continue
// watching at the point reached, until the next one's own watch counts.
TEST_F(ProgressHost, AFewSecondsOfTheNextEpisodeKeepTheSeriesWhereItWas) {
    // The film is played between the two episodes, so the order of the list shows which row gives
    // the series its place.
    publish({at(kAccount, show(), 42'000ms, 3'000'000ms, episode(1, 1)), at(kAccount, film("tt1"), 60'000ms, 600'000ms),
             at(kAccount, show(), 0ms, 3'000'000ms, episode(1, 2)), at(kAccount, show(), 6'000ms, 3'000'000ms, episode(1, 2))});
    auto recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    ASSERT_EQ(recent.value().size(), 2u);
    // The series ranks ahead of the film although 1:1 is older than it: the fresh row of 1:2 sets
    // the place, while the entry itself still points to 1:1 at 42 s.
    EXPECT_EQ(recent.value()[0].episode, episode(1, 1));
    EXPECT_EQ(recent.value()[0].position, 42s);
    EXPECT_EQ(recent.value()[1].title.id.value, "tt1");
    auto episodes = run(progress_->episode_entries(kAccount, kShowId));
    ASSERT_TRUE(episodes.is_ready());
    ASSERT_EQ(episodes.value().size(), 2u) << "both episodes keep their rows";

    publish({at(kAccount, show(), 31'000ms, 3'000'000ms, episode(1, 2))});
    recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    ASSERT_FALSE(recent.value().empty());
    // At 31 s the second episode has passed the threshold and takes over as the entry.
    EXPECT_EQ(recent.value()[0].episode, episode(1, 2));
    EXPECT_EQ(recent.value()[0].position, 31s);

    // After a watched episode a few seconds of the next leave the series out, as the watched one does.
    publish({PlaybackFinished{kAccount, show(), episode(1, 2)}, at(kAccount, show(), 4'000ms, 3'000'000ms, episode(1, 3))});
    recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    for (const auto& entry : recent.value()) EXPECT_NE(entry.title.id, kShowId);
}

TEST_F(ProgressHost, MarkingWatchedWritesOnceAndAnnouncesIt) {
    std::vector<PlaybackFinished> heard;
    std::mutex heard_lock;
    host_->event_bus()->subscribe([&](const HostEvent& event) {
        if (auto* finished = std::get_if<PlaybackFinished>(&event)) {
            std::lock_guard guard(heard_lock);
            heard.push_back(*finished);
        }
    });
    // The checks on heard follow without a wait, so the announcement has to be delivered by the
    // time this task completes.
    ASSERT_TRUE(run(progress_->mark_watched(kAccount, show(), episode(2, 7))));
    EXPECT_EQ(row_of("imdb:tt0944947", "2:7"), "1|1|1");
    {
        std::lock_guard guard(heard_lock);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0].identity, kAccount);
        EXPECT_EQ(heard[0].title, show());
        EXPECT_EQ(heard[0].episode, episode(2, 7));
    }
    // The announcement never reached this module's worker: only the next event does.
    publish({at(kAccount, film(), 60'000ms, std::nullopt)});
    // Two events have crossed the bus by now, the announcement and the film's progress, but the
    // worker handled just the second.
    EXPECT_EQ(handled(), 1);
    // The same finished event from anybody else is still recorded.
    publish({PlaybackFinished{kAccount, show(), episode(2, 7)}});
    // The skip applies while the module itself is publishing its mark, not to the title for good,
    // so an equal event sent later by the test is queued.
    EXPECT_EQ(handled(), 2);
    EXPECT_EQ(row_of("imdb:tt0944947", "2:7"), "1|1|1");

    // The series has a finished episode, yet no finished film row, so the answer is false.
    EXPECT_EQ(run(progress_->is_movie_finished(kAccount, kShowId)).value(), false);
    ASSERT_TRUE(run(progress_->mark_watched(kAccount, film(), std::nullopt)));
    EXPECT_EQ(run(progress_->is_movie_finished(kAccount, film().id)).value(), true);
    ASSERT_TRUE(run(progress_->forget_movie(kAccount, film().id)));
    // After forgetting, the answer is a plain false, the same as for a film that was never
    // watched.
    EXPECT_EQ(run(progress_->is_movie_finished(kAccount, film().id)).value(), false);
}

TEST_F(ProgressHost, RemoveUnfinishedKeepsFinishedEpisodes) {
    // Two episodes without a length are unfinished, on either side of a finished one.
    publish({at(kAccount, show(), 60'000ms, std::nullopt, episode(1, 1)), PlaybackFinished{kAccount, show(), episode(1, 2)},
             at(kAccount, show(), 70'000ms, std::nullopt, episode(1, 3))});
    ASSERT_TRUE(run(progress_->remove_unfinished(kAccount, kShowId)));
    // One row is left in the whole table, so the order in which group_concat joins rows does not
    // matter.
    EXPECT_EQ(query("SELECT group_concat(episode, ',') FROM progress"), "1:2");
}

TEST_F(ProgressHost, NobodySignedInReadsSignedOutAndCannotWrite) {
    const auto nobody = IdentityState::anonymous();
    // Reads report being signed out as an outcome of its own, so a caller can tell it from an
    // empty list.
    EXPECT_TRUE(run(progress_->resume_entry(nobody, film().id, std::nullopt)).is_signed_out());
    EXPECT_TRUE(run(progress_->recent_entries(nobody)).is_signed_out());
    EXPECT_TRUE(run(progress_->episode_entries(nobody, kShowId)).is_signed_out());
    EXPECT_TRUE(run(progress_->is_movie_finished(nobody, film().id)).is_signed_out());
    // Writes fail with one shared sign-in error instead, whichever operation was asked for.
    const ServiceError sign_in{std::string(kProgressSignIn), false, ServiceErrorKind::Invalid};
    EXPECT_EQ(run(progress_->mark_watched(nobody, film(), std::nullopt)).error(), sign_in);
    EXPECT_EQ(run(progress_->remove_unfinished(nobody, film().id)).error(), sign_in);
    EXPECT_EQ(run(progress_->forget_movie(nobody, film().id)).error(), sign_in);
    ProgressEntry entry{film(), std::nullopt, 1s, std::nullopt, 5, false};
    EXPECT_EQ(run(import_->import_entry(nobody, entry)).error(), sign_in);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "anonymous"));
}

TEST_F(ProgressHost, ImportChecksRecordsAndKeepsNewerRows) {
    const ServiceError invalid{std::string(kProgressImportInvalid), false, ServiceErrorKind::Invalid};
    struct Case {
        const char* what;
        ProgressEntry entry;
    };
    // Each entry breaks one rule and is otherwise acceptable, so a refusal can be put down to that
    // rule.
    const Case refused[] = {
        {"series without episode", ProgressEntry{show(), std::nullopt, 1s, {}, 5, false}},
        {"film with episode", ProgressEntry{film(), episode(1, 1), 1s, {}, 5, false}},
        {"negative time", ProgressEntry{film(), std::nullopt, 1s, {}, -1, false}},
        {"other series", ProgressEntry{show(), EpisodeRef{film().id, 1, 1}, 1s, {}, 5, false}},
    };
    for (const auto& c : refused) EXPECT_EQ(run(import_->import_entry(kAccount, c.entry)).error(), invalid) << c.what;
    MediaRef channel{MediaId{MediaIdKind::Channel, "news"}, "News", {}, {}, MediaKind::Other};
    // The episode and the negative time would both be refused for a film. For kind Other the
    // import succeeds and stores nothing, before those checks can matter.
    EXPECT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{channel, episode(1, 1), 1s, {}, -4, false})));
    // Neither the refused entries nor the ignored one may have created the database.
    EXPECT_FALSE(std::filesystem::exists(account_file()));

    ASSERT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{film("tt1"), std::nullopt, 0s, {}, 50, true})));
    ASSERT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{film("tt2"), std::nullopt, 90s, {}, 50, true})));
    ASSERT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{show(), episode(3, 4), 45s, 50min, 60, false})));
    // A finished entry without a length takes its position as the length, but at least 1 ms: 0 s
    // becomes "0|1|1", and 90 s becomes "90000|90000|1".
    EXPECT_EQ(row_of("imdb:tt1"), "0|1|1");
    EXPECT_EQ(row_of("imdb:tt2"), "90000|90000|1");
    EXPECT_EQ(row_of("imdb:tt0944947", "3:4"), "45000|3000000|0");
    // The row keeps the time given in the record, not the time of the import, so later imports can
    // be compared with it.
    EXPECT_EQ(query("SELECT updated_unix FROM progress WHERE media_id = 'imdb:tt2'"), "50");
    // The same record again, or an older one, changes nothing.
    ASSERT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{film("tt2"), std::nullopt, 10s, 20s, 50, false})));
    ASSERT_TRUE(run(import_->import_entry(kAccount, ProgressEntry{film("tt2"), std::nullopt, 10s, 20s, 49, false})));
    // Both calls report success. A time equal to the stored 50 is not newer, so the new position,
    // length and flag are all dropped.
    EXPECT_EQ(row_of("imdb:tt2"), "90000|90000|1");
}

TEST_F(ProgressHost, MergeCopiesAProfilesRowsIntoTheAccountScope) {
    // A profile without rows merges as a success with a count of zero, not as an error.
    EXPECT_EQ(run(import_->merge_profile_into_account(kAnna, kKid)), 0u);
    publish({at(kInKid, film("tt1"), 60'000ms, 100'000ms), at(kInKid, film("tt2"), 70'000ms, 100'000ms)});
    EXPECT_EQ(run(import_->merge_profile_into_account(kAnna, kKid)), 2u);
    // The count of rows per scope is checked through the service, because row_of cannot tell the
    // account's copy from the profile's.
    auto recent = run(progress_->recent_entries(kAccount));
    ASSERT_TRUE(recent.is_ready());
    EXPECT_EQ(recent.value().size(), 2u);
    // The account's rows are now as new as the profile's, so repeating the merge copies nothing.
    EXPECT_EQ(run(import_->merge_profile_into_account(kAnna, kKid)), 0u);
    // Merging copies and does not move: the profile still lists both films.
    EXPECT_EQ(run(progress_->recent_entries(kInKid)).value().size(), 2u);
}

TEST_F(ProgressHost, StorageFailuresReachTheCallerAndTheLog) {
    // SQLite cannot open a folder as a database, which makes every access fail without relying on
    // file permissions.
    std::filesystem::create_directories(account_file()); // a folder where the database should be
    std::vector<std::string> lines;
    std::mutex lines_lock;
    // The sink can be called from the worker as well as for the direct calls, so lines needs its
    // own lock.
    log::set_sink([&](std::string_view tag, log::Level, std::string_view text) {
        std::lock_guard guard(lines_lock);
        lines.push_back("[" + std::string(tag) + "] " + std::string(text));
    });
    // Reading and writing give the caller the same general text; the details go to the log.
    const ServiceError failed{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    EXPECT_EQ(run(progress_->recent_entries(kAccount)).error(), failed);
    EXPECT_EQ(run(progress_->mark_watched(kAccount, film(), std::nullopt)).error(), failed);
    // An event has no caller to receive an error, so the log is where its failure appears. It must
    // still count as handled, or this would time out.
    publish({at(kAccount, film(), 60'000ms, std::nullopt)});
    // Removed before the checks, as the sink refers to locals that end with this test.
    log::set_sink({});
    std::lock_guard guard(lines_lock);
    // One line for each of the two service calls, tagged by the storage layer, then one for the
    // event, tagged by this module.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("[storage] storage error: ")) << lines[0];
    EXPECT_TRUE(lines[2].starts_with("[watch-progress] storage error: ")) << lines[2];
}

} // namespace
} // namespace nortavine
