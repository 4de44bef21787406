// The record handlers: the value readers as tables, and each family against the fake services.
#include "restore/handlers.hpp"
#include "restore_fakes.hpp"

#include <gtest/gtest.h>

namespace nortavine::norta_account::handler_tests {
namespace {

using Json = nlohmann::json;
using restore_testing::kHousehold;
using restore_testing::RestoreWorld;
using Kind = HandlerOutcome::Kind;

// The account's own scope, without a profile. It is the default for apply() and preference()
// below, so a test names a scope only when it is about a profile.
const IdentityState kDefaultScope = IdentityState::account(kHousehold);
// "Now" for the progress reader: 2033-05-18, later than every stamp the cases give themselves.
constexpr std::int64_t kNowMs = 2'000'000'000'000;

TEST(ProgressReader, ReadsFinishedRatioEpisodesAndStamps) {
    // A row without a season expects an entry without an episode. updated_unix is in seconds,
    // while the stamps given to the reader are in milliseconds.
    struct Case {
        const char* name;
        Json value;
        bool readable;
        bool finished = false;
        std::optional<std::uint32_t> season{}, episode{};
        std::int64_t updated_unix = 0;
    };
    // The base film has a position of 9300 and no duration. update() replaces members of the same
    // name, so a row can override the position or the id as well as add a duration or a stamp.
    auto movie = [](Json extra) {
        Json v = {{"id", "tt100"}, {"type", "movie"}, {"media", {{"name", "Film"}}}, {"position", 9300}};
        v.update(extra);
        return v;
    };
    auto show = [](std::string id, std::string video) {
        return Json{{"id", id}, {"type", "series"}, {"media", {{"name", "Show"}}}, {"videoId", video}, {"position", 5}};
    };
    // Finished means more than 92 percent: 9300 of 10000 is, 9200 of 10000 is not, and without a
    // usable duration nothing is. A position equal to the duration is readable, one past it is
    // not. For episodes, the video id must be the series id followed by exactly a season and a
    // number, so "tmdb:tv:1399:2:3" gives season 2, episode 3. 4294967296 is one more than 32 bits
    // can hold and is refused, not wrapped.
    const std::vector<Case> cases{
        {"above 92 %", movie({{"duration", 10000}}), true, true, {}, {}, 1'700'000},
        {"exactly 92 % is not finished", movie({{"position", 9200}, {"duration", 10000}}), true, false, {}, {}, 1'700'000},
        {"no duration is not finished", movie(Json::object()), true, false, {}, {}, 1'700'000},
        {"zero duration is ignored", movie({{"duration", 0}}), true, false, {}, {}, 1'700'000},
        {"own stamp", movie({{"updated", 1'234'999}}), true, false, {}, {}, 1'234},
        {"stamp within the clock skew is now", movie({{"updated", kNowMs + kProgressClockSkewMs}}), true, false, {}, {},
         2'000'000'000},
        {"stamp beyond the clock skew", movie({{"updated", kNowMs + kProgressClockSkewMs + 1}}), false},
        {"stamp of 2100", movie({{"updated", 4'102'444'800'000}}), false},
        {"position at its duration", movie({{"position", 10000}, {"duration", 10000}}), true, true, {}, {}, 1'700'000},
        {"position past its duration", movie({{"position", 10001}, {"duration", 10000}}), false},
        {"fractional stamp takes the record's", movie({{"updated", 12.5}}), true, false, {}, {}, 1'700'000},
        {"negative stamp", movie({{"updated", -1}}), false},
        {"position as text", movie({{"position", "9300"}}), false},
        {"negative position", movie({{"position", -5}}), false},
        {"no media", Json{{"id", "tt100"}, {"type", "movie"}, {"position", 1}}, false},
        {"empty id", movie({{"id", ""}}), false},
        {"episode of an IMDb series", show("tt200", "tt200:1:2"), true, false, 1, 2, 1'700'000},
        {"a '+' is read", show("tt200", "tt200:+1:+2"), true, false, 1, 2, 1'700'000},
        {"series id holding ':'", show("tmdb:tv:1399", "tmdb:tv:1399:2:3"), true, false, 2, 3, 1'700'000},
        {"bare IMDb video id of a full-form media id", show("imdb:tt200", "tt200:4:5"), true, false, 4, 5, 1'700'000},
        {"one part after the id", show("tt200", "tt200:2"), false},
        {"another series", show("tt200", "tt201:1:2"), false},
        {"season beyond 32 bits", show("tt200", "tt200:4294967296:1"), false},
        {"no video id", Json{{"id", "tt200"}, {"type", "series"}, {"media", {{"name", "S"}}}, {"position", 1}}, false},
    };
    for (const auto& c : cases) {
        // The second argument is the record's own stamp, used when the value has no whole-number
        // stamp. 1'700'000'123 ms becomes 1'700'000 s, which is what most readable rows expect;
        // likewise a stamp of 1'234'999 in the value becomes 1'234, cut and not rounded.
        auto entry = read_restored_progress(c.value, 1'700'000'123, kNowMs);
        // An assertion rather than an expectation: after a mismatch the code below would read an
        // entry that is not there.
        ASSERT_EQ(entry.has_value(), c.readable) << c.name;
        if (!entry) continue;
        EXPECT_EQ(entry->finished, c.finished) << c.name;
        EXPECT_EQ(entry->updated_unix, c.updated_unix) << c.name;
        EXPECT_EQ(entry->episode.has_value(), c.season.has_value()) << c.name;
        if (entry->episode) {
            EXPECT_EQ(entry->episode->season, *c.season) << c.name;
            EXPECT_EQ(entry->episode->episode, *c.episode) << c.name;
            EXPECT_EQ(entry->episode->series, entry->title.id) << c.name;
        }
    }
    auto timed = read_restored_progress(movie({{"position", 750}, {"duration", 900}}), 0, kNowMs);
    ASSERT_TRUE(timed.has_value());
    EXPECT_EQ(timed->position, std::chrono::milliseconds(750));
    EXPECT_EQ(timed->duration, std::chrono::milliseconds(900));
    EXPECT_FALSE(read_restored_progress(movie(Json::object()), -1, kNowMs).has_value()) << "negative default stamp";
    // Only a stamp ahead of the clock tells itself apart from an unreadable record.
    EXPECT_EQ(read_restored_progress(movie({{"updated", kNowMs + 86'400'000}}), 0, kNowMs).error(),
              ProgressRefusal::AheadOfClock);
    EXPECT_EQ(read_restored_progress(movie({{"position", -5}}), 0, kNowMs).error(), ProgressRefusal::Unreadable);
    EXPECT_EQ(read_restored_progress(movie(Json::object()), kNowMs + 86'400'000, kNowMs).error(),
              ProgressRefusal::AheadOfClock)
        << "the record's own stamp a day ahead";
    // One minute ahead lies within the skew. The entry is accepted but its stamp is pulled back to
    // now, 2'000'000'000 s, so that no restored entry carries a time ahead of the clock.
    auto record_stamp = read_restored_progress(movie(Json::object()), kNowMs + 60'000, kNowMs);
    ASSERT_TRUE(record_stamp.has_value());
    EXPECT_EQ(record_stamp->updated_unix, kNowMs / 1000) << "the record's own stamp within the skew is now";
}

TEST(LibraryItemReader, ReadsKindIdTitleYearAndPoster) {
    struct Case {
        const char* name;
        Json value;
        std::optional<std::string> id; // the id text read, none when unreadable
    };
    // Empty members are treated differently. An empty id falls back to the item from the record
    // key, tt77 here, just as a missing one does, but an empty name makes the record unreadable
    // even with a title beside it, because title is read only when name is absent.
    const std::vector<Case> cases{
        {"full", Json{{"type", "movie"}, {"id", "tt1"}, {"name", "Film"}}, "imdb:tt1"},
        {"tmdb id", Json{{"type", "series"}, {"id", "tmdb:tv:7"}, {"name", "Show"}}, "tmdb:tv:7"},
        {"_id", Json{{"type", "movie"}, {"_id", "tt2"}, {"name", "Film"}}, "imdb:tt2"},
        {"no id takes the key's item", Json{{"type", "movie"}, {"name", "Film"}}, "imdb:tt77"},
        {"empty id takes the key's item", Json{{"type", "movie"}, {"id", ""}, {"name", "Film"}}, "imdb:tt77"},
        {"title instead of name", Json{{"type", "movie"}, {"id", "tt1"}, {"title", "Film"}}, "imdb:tt1"},
        {"no name or title", Json{{"type", "movie"}, {"id", "tt1"}}, std::nullopt},
        {"empty name beside a title", Json{{"type", "movie"}, {"id", "tt1"}, {"name", ""}, {"title", "Film"}}, std::nullopt},
        {"channel", Json{{"type", "movie"}, {"id", "channel:abc"}, {"name", "Ch"}}, std::nullopt},
        {"other type", Json{{"type", "tv"}, {"id", "tt1"}, {"name", "Ch"}}, std::nullopt},
        {"id that is no title id", Json{{"type", "movie"}, {"id", "x1"}, {"name", "Ch"}}, std::nullopt},
    };
    for (const auto& c : cases) {
        // The second argument is the item named by the record key, the third a type to use when
        // the value has none. The table leaves the type out; the last two expectations of the test
        // cover it.
        auto title = read_library_item(c.value, "tt77", std::nullopt);
        ASSERT_EQ(title.has_value(), c.id.has_value()) << c.name;
        if (title) {
            EXPECT_EQ(fmt_media_id(title->id), *c.id) << c.name;
        }
    }
    auto full = read_library_item(
        Json{{"type", "series"}, {"id", "tt5"}, {"name", "S"}, {"releaseInfo", ""}, {"year", "1999"}, {"poster", "p"}},
        std::nullopt, std::nullopt);
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->kind, MediaKind::Series);
    EXPECT_EQ(full->year, std::nullopt) << "an empty releaseInfo hides year";
    EXPECT_EQ(full->poster, "p");
    // The same value is unreadable without a type and readable once the caller supplies one.
    EXPECT_FALSE(read_library_item(Json{{"id", "tt5"}, {"name", "S"}}, std::nullopt, std::nullopt).has_value());
    EXPECT_TRUE(read_library_item(Json{{"id", "tt5"}, {"name", "S"}}, std::nullopt, "movie").has_value());
}

TEST(StreamFilterReader, ConvertsGigabytesToMegabytes) {
    // One gigabyte counts as 1024 megabytes and fractions are cut: 1.5 gives 1536, and 0.1 gives
    // 102 from 102.4. 0.1 and 1024 are accepted while 0.05 and 2000 are refused, not clamped into
    // range. A number written as text is refused as well.
    const std::vector<std::pair<Json, std::optional<std::int64_t>>> cases{
        {0.05, std::nullopt}, {2000, std::nullopt}, {1.5, 1536}, {0.1, 102}, {1024, 1048576}, {"2", std::nullopt},
        {1, 1024}, {0.5, 512}};
    for (const auto& [size, megabytes] : cases)
        EXPECT_EQ(best_match_megabytes(Json{{"bestMaxSizeGb", size}}), megabytes) << size.dump();
}

// Runs single records through apply_restored_record against fake services. The settings map and
// the playlist list belong to the fixture and are handed over by pointer, so what one apply()
// leaves in them is seen by the next call in the same test.
class HandlerTest : public ::testing::Test {
protected:
    RestoreWorld world;
    SettingsByKey settings;
    std::vector<std::string> playlists;

    HandlerOutcome apply(std::string key, Json value, IdentityState scope = kDefaultScope, std::int64_t modified = 1) {
        HandlerContext context{world.reader(), world.runtime(), kHousehold, &settings, &playlists};
        Record record{std::move(key), std::move(value), modified, false};
        // Must come before the handler runs, because a setting may be built from several records
        // that the handler looks up in this map. The key and value are read from the record since
        // the parameters have been moved from.
        if (record.key.starts_with("settings/")) settings.insert_or_assign(record.key, record.value);
        return world.run(apply_restored_record(context, record, scope));
    }
    // Tells "not stored" (none) from "stored as empty text", a difference the language settings
    // depend on. The value is copied out while the household's lock is held.
    std::optional<std::string> preference(const std::string& key, const IdentityState& scope = kDefaultScope) {
        std::lock_guard guard(world.household->lock);
        auto found = world.household->preferences.find({restore_testing::scope_text(scope), key});
        if (found == world.household->preferences.end()) return std::nullopt;
        return found->second;
    }
};

TEST_F(HandlerTest, SettingsTable) {
    struct Case {
        std::string name;
        Json value;
        Kind kind;
        std::string preference;
        std::optional<std::string> stored;
    };
    // Volume takes whole numbers from 0 to 100, both ends included; -1, 101 and 50.5 are refused,
    // not clamped or rounded. An empty subtitle language is a real choice and is stored as empty
    // text, whereas an empty tmdbKey is not applied.
    const std::vector<Case> cases{
        {"volume", 100, Kind::Applied, "playback.volume", "100"},
        {"volume", 0, Kind::Applied, "playback.volume", "0"},
        {"volume", -1, Kind::NotApplicable, "", {}},
        {"volume", 101, Kind::NotApplicable, "", {}},
        {"volume", 50.5, Kind::NotApplicable, "", {}},
        {"subtitleLanguage", "", Kind::Applied, "playback.subtitle-languages", ""},
        {"subtitleLanguage", 3, Kind::NotApplicable, "", {}},
        {"tmdbKey", "", Kind::NotApplicable, "", {}},
        {"iptvEpg", 7, Kind::NotApplicable, "", {}},
        {"theme", "dark", Kind::NotApplicable, "", {}},
    };
    for (const auto& c : cases) {
        // Starts the row with nothing stored. Otherwise a refused row would find the volume
        // written by an earlier one and the check for emptiness would fail.
        world.household->preferences.clear();
        auto outcome = apply("settings/" + c.name, c.value);
        EXPECT_EQ(outcome.kind, c.kind) << c.name << " " << c.value.dump();
        if (c.kind == Kind::Applied) {
            EXPECT_EQ(outcome.counter, RestoreCounter::PreferencesServices);
            EXPECT_EQ(preference(c.preference), c.stored) << c.name;
        } else {
            EXPECT_TRUE(world.household->preferences.empty()) << c.name;
        }
    }
}

TEST_F(HandlerTest, AudioLanguagesJoinBothRecords) {
    apply("settings/audioLanguage", "");
    EXPECT_EQ(preference("playback.audio-languages"), "");
    // Placed straight into the map without running a handler. When the next call gives "en,de",
    // the "de" can have come only from the handler for audioLanguage looking up the other record.
    settings.insert_or_assign("settings/secondaryAudioLanguage", "de");
    EXPECT_EQ(apply("settings/audioLanguage", "en").kind, Kind::Applied);
    EXPECT_EQ(preference("playback.audio-languages"), "en,de");
    // A number is no language, so it is left out of the joined list and does not fail the record:
    // the result is "de", without a leading comma.
    settings.insert_or_assign("settings/audioLanguage", 5);
    EXPECT_EQ(apply("settings/secondaryAudioLanguage", "de").kind, Kind::Applied);
    EXPECT_EQ(preference("playback.audio-languages"), "de");
}

TEST_F(HandlerTest, PreferenceServiceErrorFailsAndMissingServiceDoesNotApply) {
    world.household->preferences_fail = true;
    EXPECT_EQ(apply("settings/volume", 5).kind, Kind::Failed);
    // A size of 2 is within the accepted range, so the record gets as far as the preference
    // service and fails there. An unusable size would end as NotApplicable and prove nothing about
    // the service.
    EXPECT_EQ(apply("profiles/r/data/filters", Json{{"bestMaxSizeGb", 2}}).kind, Kind::Failed);
    // A world without the preference service needs a context of its own, since apply() is tied to
    // the fixture's world. The outcome is Unavailable and not Failed, which keeps a missing
    // service apart from one that returned an error.
    RestoreWorld bare({.preferences = false});
    HandlerContext context{bare.reader(), bare.runtime(), kHousehold, &settings, &playlists};
    Record record{"settings/volume", 5, 1, false};
    EXPECT_EQ(bare.run(apply_restored_record(context, record, kDefaultScope)).kind, Kind::Unavailable);
}

TEST_F(HandlerTest, FiltersGoToTheRecordsScope) {
    const IdentityState profile = IdentityState::profile(kHousehold, ProfileId{1, 2});
    auto outcome = apply("profiles/r/data/filters", Json{{"bestMaxSizeGb", 1.5}}, profile);
    EXPECT_EQ(outcome.kind, Kind::Applied);
    EXPECT_EQ(outcome.counter, RestoreCounter::PreferencesServices);
    // Looked up under the profile's scope. Had the handler written to the account instead,
    // preference() would return none here.
    EXPECT_EQ(preference("playback.best-match-max-mb", profile), "1536");
    EXPECT_EQ(apply("profiles/r/data/filters", Json{{"bestMaxSizeGb", 0.05}}).kind, Kind::NotApplicable);
    EXPECT_EQ(apply("profiles/r/data/other", Json::object()).kind, Kind::NotApplicable);
}

TEST_F(HandlerTest, SavedTitles) {
    Json film{{"type", "movie"}, {"id", "tt1"}, {"name", "Film"}};
    auto first = apply("profiles/r/library/tt1", film);
    EXPECT_EQ(first.kind, Kind::Applied);
    EXPECT_EQ(first.counter, RestoreCounter::LibraryTitles);
    // The saved and library keys lead to the same list, so the title is found there already. The
    // record still counts as applied, but with no counter, so the number of restored titles does
    // not grow on a repeat.
    auto again = apply("profiles/r/saved/tt1", film);
    EXPECT_EQ(again.kind, Kind::Applied);
    EXPECT_EQ(again.counter, RestoreCounter::None) << "already saved: nothing new";
    Json removed = film;
    removed["removed"] = true;
    EXPECT_EQ(apply("profiles/r/unlistedLibrary/tt1", removed).kind, Kind::NotApplicable);
    // The value has no id, so the title's id must come from the last part of the key, tt9, as the
    // next line checks.
    EXPECT_EQ(apply("profiles/r/library/tt9", Json{{"type", "movie"}, {"name", "Keyed"}}).kind, Kind::Applied);
    EXPECT_EQ(world.household->saved[""].front().id, (MediaId{MediaIdKind::Imdb, "tt9"}));
    world.household->save_fails = true;
    // Uses a title that is not saved yet. With tt1 the handler could answer that it is already
    // there and the failing save might go unnoticed.
    EXPECT_EQ(apply("profiles/r/library/tt3", Json{{"type", "movie"}, {"id", "tt3"}, {"name", "F"}}).kind, Kind::Failed);
}

TEST_F(HandlerTest, ProgressEntriesAreImportedInTheScope) {
    Json value{{"id", "tt1"}, {"type", "movie"}, {"media", {{"name", "Film"}}}, {"position", 9300}, {"duration", 10000}};
    // The record's stamp of 5'000'999 ms is stored as 5'000 s because the value has none of its
    // own. The position is 93 percent of the duration, which makes the entry finished.
    auto outcome = apply("profiles/r/progress/tt1", value, kDefaultScope, 5'000'999);
    EXPECT_EQ(outcome.kind, Kind::Applied);
    EXPECT_EQ(outcome.counter, RestoreCounter::ProgressEntries);
    ASSERT_EQ(world.household->progress.size(), 1u);
    EXPECT_TRUE(world.household->progress[0].second.finished);
    EXPECT_EQ(world.household->progress[0].second.updated_unix, 5'000);
    world.household->progress_fails = true;
    EXPECT_EQ(apply("profiles/r/progress/tt1", value).kind, Kind::Failed);
    // The service is still set to fail here, so NotApplicable instead of Failed shows that an
    // unreadable value is turned away before the service is asked.
    EXPECT_EQ(apply("profiles/r/progress/tt1", Json{{"id", "tt1"}}).kind, Kind::NotApplicable);
}

TEST_F(HandlerTest, AddonLists) {
    // The address may be given as transportUrl or url, and a resource as plain text or as an
    // object with a name. This add-on offers a catalog and streams, so it goes into both lists and
    // counts as two additions.
    const Json catalog_and_stream{{"transportUrl", "https://both.example/manifest.json"},
                                  {"manifest", {{"resources", Json::array({"catalog", Json{{"name", "stream"}}})}}}};
    const Json usable{{"url", "https://cat.example/manifest.json"}, {"manifest", {{"resources", {"meta"}}}}};
    const Json ftp{{"url", "ftp://old.example/manifest.json"}, {"manifest", {{"resources", {"catalog"}}}}};
    const Json stream_off{{"url", "https://s.example/manifest.json"},
                          {"streamsEnabled", false},
                          {"manifest", {{"resources", {"stream"}}}}};

    EXPECT_EQ(apply("profiles/r/data/addons", Json::array()).kind, Kind::Applied);
    EXPECT_EQ(apply("profiles/r/data/addons", Json::object()).kind, Kind::NotApplicable);

    auto both = apply("profiles/r/data/addons", Json::array({catalog_and_stream}));
    EXPECT_EQ(both.kind, Kind::Applied);
    EXPECT_EQ(both.addons_added, 2u);
    EXPECT_EQ(world.household->catalog_addons, std::vector<std::string>{"https://both.example/manifest.json"});
    EXPECT_EQ(world.household->source_addons, std::vector<std::string>{"https://both.example/manifest.json"});

    // One list with three fates: the ftp address cannot be used and makes the record Failed, the
    // second add-on is still installed, and the third adds nothing because its streams are
    // switched off. Hence one addition in spite of the failure.
    auto mixed = apply("profiles/r/data/addons", Json::array({ftp, usable, stream_off}));
    EXPECT_EQ(mixed.kind, Kind::Failed);
    EXPECT_EQ(mixed.addons_added, 1u);
    auto retried = apply("profiles/r/data/addons", Json::array({ftp, usable}));
    EXPECT_EQ(retried.kind, Kind::Failed);
    EXPECT_EQ(retried.addons_added, 0u) << "installed ones are not added twice";
    EXPECT_EQ(world.household->catalog_addons.size(), 2u);

    world.household->addon_refused.insert("https://bad.example/manifest.json");
    const Json bad{{"url", "https://bad.example/manifest.json"}, {"manifest", {{"resources", {"catalog"}}}}};
    const Json later{{"url", "https://later.example/manifest.json"}, {"manifest", {{"resources", {"catalog"}}}}};
    // An error from the add-on service stops the list, unlike the ftp address above, which is
    // passed over. The later add-on is therefore not installed and the catalog list stays at two.
    EXPECT_EQ(apply("profiles/r/data/addons", Json::array({bad, later})).kind, Kind::Failed);
    EXPECT_EQ(world.household->catalog_addons.size(), 2u) << "an add-on error ends the list";
}

TEST_F(HandlerTest, TmdbKeyReplacesAKeyOnlyForTheMasterAccount) {
    struct Case {
        const char* name;
        std::optional<bool> master; // none: no accounts service
        bool key_set;
        bool submitted;
        bool card_fails = false;
    };
    // A key already set is replaced only when the accounts service says this is the master
    // account; a missing service counts as not master. With no key set, anyone may set one. If the
    // card cannot be read, it is unknown whether a key exists, so nothing is submitted and the
    // record fails instead of being skipped.
    const std::vector<Case> cases{
        {"no key set, not master", false, false, true},
        {"key set, not master", false, true, false},
        {"key set, master", true, true, true},
        {"key set, no accounts service", std::nullopt, true, false},
        {"no key set, no accounts service", std::nullopt, false, true},
        {"unreadable card, not master", false, false, false, true},
    };
    for (const auto& c : cases) {
        // A new world for each row, because the accounts service is either provided or not, and
        // keys submitted in one row would be counted in the next.
        RestoreWorld each;
        if (c.master) each.provide_accounts();
        each.household->master = c.master;
        each.household->tmdb_connected = c.key_set;
        each.household->cards_fail = c.card_fails;
        HandlerContext context{each.reader(), each.runtime(), kHousehold, &settings, &playlists};
        Record record{"settings/tmdbKey", "website-key", 1, false};
        auto outcome = each.run(apply_restored_record(context, record, kDefaultScope));
        const Kind refused = c.card_fails ? Kind::Failed : Kind::NotApplicable;
        EXPECT_EQ(outcome.kind, c.submitted ? Kind::Applied : refused) << c.name;
        EXPECT_EQ(each.household->tmdb_keys.size(), c.submitted ? 1u : 0u) << c.name;
    }
}

TEST_F(HandlerTest, KnownPlaylistIsNotAddedAgainWhileProvidersExist) {
    auto first = apply("settings/iptvUrl", "https://tv.example/list.m3u?username=u&password=secret");
    EXPECT_EQ(first.kind, Kind::Applied);
    ASSERT_TRUE(first.playlist_fingerprint.has_value());
    // The fingerprint is meant to be kept, so it must not contain the password from the address.
    EXPECT_EQ(first.playlist_fingerprint->find("secret"), std::string::npos);
    // apply() passes this list to the handler by pointer. Adding the fingerprint here is what
    // makes the address a known one for the calls that follow.
    playlists.push_back(*first.playlist_fingerprint);

    auto same = apply("settings/iptvUrl", "https://tv.example/list.m3u?username=u&password=secret");
    EXPECT_EQ(same.kind, Kind::Applied);
    // Applied without a counter: the playlist is there already, so the record is done but nothing
    // was restored. The provider count stays at one.
    EXPECT_EQ(same.counter, RestoreCounter::None);
    EXPECT_EQ(world.household->playlists.size(), 1u);

    EXPECT_EQ(apply("settings/iptvUrl", "https://tv.example/other.m3u").kind, Kind::Applied);
    EXPECT_EQ(world.household->playlists.size(), 2u) << "another address is another provider";

    world.household->cards_fail = true;
    EXPECT_EQ(apply("settings/iptvUrl", "https://tv.example/list.m3u?username=u&password=secret").kind, Kind::Failed);
    EXPECT_EQ(world.household->playlists.size(), 2u) << "providers that cannot be listed may hold it already";
    // Lets the providers be listed again, so that the last case sees an empty list and not a
    // failed one.
    world.household->cards_fail = false;

    world.household->playlists.clear(); // the household removed every provider
    // The fingerprint is still in the list, yet the playlist is added. A known fingerprint
    // therefore holds an address back only while there are providers.
    EXPECT_EQ(apply("settings/iptvUrl", "https://tv.example/list.m3u?username=u&password=secret").kind, Kind::Applied);
    EXPECT_EQ(world.household->playlists.size(), 1u) << "added back once nothing is there";
}

} // namespace
} // namespace nortavine::norta_account::handler_tests
