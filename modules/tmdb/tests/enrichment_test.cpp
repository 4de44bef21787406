// MetadataEnrichment@1 and EpisodeIds@1 against a local TMDB: target resolution, IMDb ids,
// the mapping of details into extras with its cache, and episode ids in waves of ten.
#include "application/enrichment.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>

using namespace nortavine;
using namespace nortavine::tmdb;
using namespace nortavine::tmdb_testing;
using ::testing::ElementsAre;

namespace {

// A TMDB id leads straight to the details request, while an IMDb id has to pass through /3/find
// first, so these two ids cover both ways of resolving a target.
const MediaId kMatrix{MediaIdKind::TmdbMovie, "603"};
const MediaId kShawshank{MediaIdKind::Imdb, "tt0111161"};

// A failed read is reported with its error text and the test carries on with whatever the record
// holds. The check is an EXPECT because gtest's ASSERT macros return without a value and so don't
// compile in a function that gives one back.
Details details_of(std::string_view json) {
    Details details;
    auto read = read_answer(json, details);
    EXPECT_TRUE(read) << (read ? "" : json_error_text(read.error()));
    return details;
}

// Reduces the links to their names, so that a single ElementsAre checks both which trailers were
// kept and in what order.
std::vector<std::string> names(const std::vector<TrailerLink>& trailers) {
    std::vector<std::string> out;
    for (const auto& t : trailers) out.push_back(t.name);
    return out;
}

// An outcome that is empty or failed gives an empty list too, since value() is read only when the
// outcome is ready. Tests that must tell those states apart ask is_empty() or is_failed()
// directly.
std::vector<std::uint32_t> episodes_of(const ServiceOutcome<std::vector<EpisodeImdbId>>& outcome) {
    std::vector<std::uint32_t> out;
    if (outcome.is_ready())
        for (const auto& e : outcome.value()) out.push_back(e.episode);
    return out;
}

// gtest builds a new fixture for each test, so the replies served, the request log and the stored
// key of one test don't reach the next.
class Enrichment : public ::testing::Test {
protected:
    // Lookups need a stored key before they ask anything; this one shows up as api_key=k in the
    // targets that the tests expect.
    Enrichment() { harness.store_key("tmdb-api-key", "k"); }

    // The identity is a parameter here because cached extras belong to whoever asked for them; the
    // two helpers below are fixed to the anonymous identity.
    ServiceOutcome<TitleExtras> extras(MediaId id, MediaKind kind = MediaKind::Movie,
                                       IdentityState who = IdentityState::anonymous()) {
        return harness.run(harness.enrichment()->title_extras(who, std::move(id), kind));
    }
    ServiceOutcome<MediaId> imdb(MediaId id, MediaKind kind = MediaKind::Movie) {
        return harness.run(harness.enrichment()->imdb_id_of(IdentityState::anonymous(), std::move(id), kind));
    }
    ServiceOutcome<std::vector<EpisodeImdbId>> episodes(MediaId series, std::uint32_t season) {
        return harness.run(harness.episodes()->episode_imdb_ids(IdentityState::anonymous(), std::move(series), season));
    }

    // The order of these two members matters: the harness is built from the fake, so the fake must
    // be constructed first, and being destroyed last it outlives the harness.
    FakeTmdb tmdb;
    Harness harness{tmdb};
};

} // namespace

TEST(TmdbExtras, DetailsMapIntoExtras) {
    const std::string base = "https://img/t/p/";
    // Aggregate credits: a member's own character, else the first role that has one.
    auto extras = extras_from_details(base, details_of(R"({
        "overview": "", "backdrop_path": "/b.jpg", "vote_average": 7.25,
        "aggregate_credits": {"cast": [
            {"name": "A", "roles": [{}, {"character": "Joe"}], "profile_path": "/a.jpg"},
            {"name": "B", "roles": [{"character": null}]},
            {"name": "C", "character": "", "roles": [{"character": "Ignored"}]}]},
        "images": {"logos": [{"iso_639_1": "de", "file_path": "/a.png"}, {"iso_639_1": "en", "file_path": "b.png"},
                             {"file_path": "/c.png"}]}})"),
                                      true);
    // One cast member for each rule. A has no character of its own and its first role is empty, so
    // the second role gives "Joe"; B finds no character anywhere and has no picture, which leaves
    // an empty text and no URL.
    ASSERT_EQ(extras.cast.size(), 3u);
    EXPECT_EQ(extras.cast[0], (CastCredit{"A", "Joe", base + "w185/a.jpg"}));
    EXPECT_EQ(extras.cast[1], (CastCredit{"B", "", std::nullopt}));
    // C's own character is present but empty, and presence is what counts: the role named
    // "Ignored" isn't consulted.
    EXPECT_EQ(extras.cast[2].character, "");
    // The language decides before the path is looked at, so a bad path on the chosen logo means no
    // logo at all, not a fall back to the rooted German one.
    EXPECT_FALSE(extras.logo); // the English logo is chosen, and its path is not rooted
    EXPECT_EQ(extras.backdrop, base + "w1280/b.jpg");
    // An empty overview in the reply counts as none, so callers see a missing value and not an
    // empty text.
    EXPECT_FALSE(extras.overview);
    EXPECT_EQ(extras.rating, "7.2");

    // Movie credits win over aggregate ones even when empty; 25 members give the first 20.
    std::string cast;
    // The doubled braces are fmt's escape for literal ones, and the comma goes before each entry
    // except the first. The names run from M0 to M24, so a cut after 20 ends at M19.
    for (int i = 0; i < 25; ++i) cast += fmt::format(R"({}{{"name": "M{}", "character": "C{}"}})", i ? "," : "", i, i);
    extras = extras_from_details(
        base, details_of(R"({"credits": {"cast": [)" + cast + R"(]}, "aggregate_credits": {"cast": [{"name": "X"}]},
                              "images": {"logos": [{"iso_639_1": "fr", "file_path": "/f.png"}]}, "overview": "Plot"})"),
        false);
    ASSERT_EQ(extras.cast.size(), 20u);
    EXPECT_EQ(extras.cast.back().name, "M19");
    // With no English logo on offer, one in another language is still used.
    EXPECT_EQ(extras.logo, base + "w500/f.png");
    EXPECT_EQ(extras.overview, "Plot");
    EXPECT_FALSE(extras.rating);
    // The series flag is true here and the empty movie credits still win, so the choice depends on
    // which credits the reply holds and not on the kind of title.
    EXPECT_TRUE(extras_from_details(base, details_of(R"({"credits": {"cast": []}, "aggregate_credits": {"cast": [{"name": "X"}]}})"), true)
                    .cast.empty());

    // Recommendations: persons are skipped and do not count; at most 20; the default kind follows the target.
    std::string recommended;
    // Ids 8, 16, 24, 32 and 40 become persons; the others carry no media_type, so their kind has
    // to come from the target.
    for (int i = 1; i <= 40; ++i)
        recommended += fmt::format(R"({}{{"id": {}, "name": "R{}"{}}})", i > 1 ? "," : "", i, i,
                                   i % 8 == 0 ? R"(, "media_type": "person")" : "");
    extras = extras_from_details(base, details_of(R"({"recommendations": {"results": [)" + recommended + "]}}"), true);
    // Up to id 22 there are two persons, 8 and 16, which leaves exactly 20 titles. Were persons
    // counted before being skipped, the list would come out shorter than 20.
    ASSERT_EQ(extras.recommendations.size(), 20u);
    EXPECT_EQ(extras.recommendations.back().id.value, "22");
    EXPECT_EQ(extras.recommendations.front().kind, MediaKind::Series);
}

TEST(TmdbExtras, TrailersAreYoutubeTrailersAndTeasersInTheirOrder) {
    // One entry for each reason to drop a video: a type other than trailer or teaser, another
    // site, an empty key, a key with characters that don't belong in one, and a site name in the
    // wrong case. The key is placed in the query of the watch URL, where an "&" would start a
    // further parameter.
    const auto details = details_of(R"({"videos": {"results": [
        {"name": "Teaser en official", "key": "t1", "site": "YouTube", "type": "Teaser", "official": true, "iso_639_1": "en"},
        {"name": "Trailer de official", "key": "t2", "site": "YouTube", "type": "Trailer", "official": true, "iso_639_1": "de"},
        {"name": "Trailer en unofficial", "key": "t3", "site": "YouTube", "type": "Trailer", "official": false, "iso_639_1": "en"},
        {"name": "Clip en", "key": "t4", "site": "YouTube", "type": "Clip", "official": true, "iso_639_1": "en"},
        {"name": "Trailer en official on Vimeo", "key": "t5", "site": "Vimeo", "type": "Trailer", "official": true, "iso_639_1": "en"},
        {"name": "Trailer en with empty key", "key": "", "site": "YouTube", "type": "Trailer", "official": true, "iso_639_1": "en"},
        {"name": "Trailer en with a hostile key", "key": "x&list=1", "site": "YouTube", "type": "Trailer", "official": true, "iso_639_1": "en"},
        {"name": "youtube in lower case", "key": "t6", "site": "youtube", "type": "Trailer", "official": true, "iso_639_1": "en"}]}})");
    const auto trailers = choose_trailers(details.videos->results);
    // Language outranks type and type outranks the official mark: the unofficial English trailer
    // comes before the official English teaser, and both come before the official German trailer.
    EXPECT_THAT(names(trailers), ElementsAre("Trailer en unofficial", "Teaser en official", "Trailer de official"));
    EXPECT_EQ(trailers.front().url, "https://www.youtube.com/watch?v=t3");

    // Ties keep the reply's order; no language sorts after English.
    const auto tied = details_of(R"({"videos": {"results": [
        {"name": "1", "key": "a", "site": "YouTube", "type": "Teaser"},
        {"name": "2", "key": "b", "site": "YouTube", "type": "Teaser", "iso_639_1": "en"},
        {"name": "3", "key": "c", "site": "YouTube", "type": "Teaser"},
        {"name": "4", "key": "d", "site": "YouTube", "type": "Teaser", "iso_639_1": "en"}]}})");
    // The two English teasers come first in reply order, then the first without a language. Entry
    // "3" passes every filter but is fourth in line, and the list stops at three.
    EXPECT_THAT(names(choose_trailers(tied.videos->results)), ElementsAre("2", "4", "1"));
}

// The rating is text with one digit after the point, or nothing when there is no vote to show.
TEST(TmdbExtras, RatingsHaveOneDecimal) {
    EXPECT_EQ(rating_text(8.0), "8.0");
    // 7.25 and 8.75 are exact in binary, so they are true ties: 7.25 goes down to the even 2 and
    // 8.75 goes up to the even 8. Always rounding half up would give 7.3 in the first case.
    EXPECT_EQ(rating_text(7.25), "7.2"); // an exact tie goes to the even digit
    EXPECT_EQ(rating_text(8.75), "8.8");
    EXPECT_EQ(rating_text(7.349), "7.3");
    // Whether there is a rating is decided on the value before rounding: 0.04 is above zero and is
    // shown as "0.0", while 0.0 itself gives none.
    EXPECT_EQ(rating_text(0.04), "0.0");
    EXPECT_FALSE(rating_text(0.0));
    EXPECT_FALSE(rating_text(-1.0));
    EXPECT_FALSE(rating_text(std::nullopt));
}

TEST_F(Enrichment, ImdbIdsAnswerThemselvesAndTmdbIdsAreLookedUp) {
    // With the credential store set to fail, a lookup that read the key first could not succeed,
    // so the ready answer shows that an IMDb id is returned before any key is needed.
    harness.credentials->failing = true; // not even the store is asked
    EXPECT_EQ(imdb(kShawshank).value(), kShawshank);
    harness.credentials->failing = false;

    // Three replies for three results: a usable id, no id, and an id without the "tt" of a title.
    // The last two come out as empty, not as failures.
    tmdb.serve("/3/tv/1399/external_ids", R"({"imdb_id": "tt0944947", "tvdb_id": 121361})");
    tmdb.serve("/3/tv/2/external_ids", R"({"imdb_id": null})");
    tmdb.serve("/3/tv/3/external_ids", R"({"imdb_id": "nm123"})");
    EXPECT_EQ(imdb(MediaId{MediaIdKind::TmdbTv, "1399"}, MediaKind::Series).value(),
              (MediaId{MediaIdKind::Imdb, "tt0944947"}));
    EXPECT_TRUE(imdb(MediaId{MediaIdKind::TmdbTv, "2"}, MediaKind::Series).is_empty());
    EXPECT_TRUE(imdb(MediaId{MediaIdKind::TmdbTv, "3"}, MediaKind::Series).is_empty());
    // Beyond 64 bits, channels and games: nothing to ask.
    EXPECT_TRUE(imdb(MediaId{MediaIdKind::TmdbMovie, "18446744073709551616"}).is_empty());
    EXPECT_TRUE(imdb(MediaId{MediaIdKind::Channel, "bbc-one"}).is_empty());
    // Six lookups were made and three requests went out. The exact list shows that the IMDb id,
    // the channel and the number 2^64, one more than 64 bits can hold, sent nothing.
    EXPECT_EQ(tmdb.targets(), (std::vector<std::string>{"/3/tv/1399/external_ids?api_key=k",
                                                         "/3/tv/2/external_ids?api_key=k",
                                                         "/3/tv/3/external_ids?api_key=k"}));
}

TEST_F(Enrichment, ImdbIdsResolveThroughFindPreferringTheKind) {
    // The same IMDb id is listed as a movie and as a series, so only the requested kind can decide
    // which details are fetched.
    tmdb.serve("/3/find/tt0111161", R"({"movie_results": [{"id": 278}], "tv_results": [{"id": 999}]})");
    tmdb.serve("/3/movie/278", R"({"overview": "Movie"})");
    tmdb.serve("/3/tv/999", R"({"overview": "Series"})");
    EXPECT_EQ(extras(kShawshank, MediaKind::Movie).value().overview, "Movie");
    EXPECT_EQ(extras(kShawshank, MediaKind::Series, master()).value().overview, "Series");
    const auto targets = tmdb.targets();
    // Each call makes two requests, the lookup and then the details. The second call, made under
    // another identity, looks the id up again.
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_EQ(targets[0], "/3/find/tt0111161?external_source=imdb_id&api_key=k");
    // Movies ask for credits and series for aggregate_credits, which is why the mapping into
    // extras has to understand both. The "null" in the language lists also brings in videos and
    // images that have no language.
    EXPECT_EQ(targets[1],
              "/3/movie/278?append_to_response=credits,videos,recommendations,images&include_video_language=en,null"
              "&include_image_language=en,null&api_key=k");
    EXPECT_EQ(targets[3],
              "/3/tv/999?append_to_response=aggregate_credits,videos,recommendations,images"
              "&include_video_language=en,null&include_image_language=en,null&api_key=k");

    // A failing /find/ means "not found", not an error.
    tmdb.serve("/3/find/tt0000001", "{}", 500);
    EXPECT_TRUE(extras(MediaId{MediaIdKind::Imdb, "tt0000001"}).is_empty());
}

TEST_F(Enrichment, ExtrasAreCachedPerIdentityAndBounded) {
    tmdb.serve("/3/movie/603", R"({"overview": "Neo"})");
    tmdb.serve("/3/movie/604", "{}", 503);
    EXPECT_EQ(extras(kMatrix).value().overview, "Neo");
    EXPECT_EQ(extras(kMatrix).value().overview, "Neo");
    // Two calls and one request: the second answer came from the cache.
    EXPECT_EQ(tmdb.hits("/3/movie/603"), 1);
    // Another identity asks for itself; a failure is not cached.
    EXPECT_TRUE(extras(kMatrix, MediaKind::Movie, user()).is_ready());
    EXPECT_EQ(tmdb.hits("/3/movie/603"), 2);
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "604"}).is_failed());
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "604"}).is_failed());
    // Both calls reached the server, so a title that failed once is asked for again and can
    // recover.
    EXPECT_EQ(tmdb.hits("/3/movie/604"), 2);

    // Unknown titles answer 404 with "{}"; details "{}" are fine: fill the cache to its bound.
    for (int i = 1000; i < 1299; ++i) tmdb.serve(fmt::format("/3/movie/{}", i), "{}");
    // An ASSERT, because the counts below hold only if each of these 299 titles was really stored.
    for (int i = 1000; i < 1299; ++i) ASSERT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, std::to_string(i)}).is_ready());
    // 2 + 299 = 301 entries: all still answered from memory.
    tmdb.clear_log();
    EXPECT_TRUE(extras(kMatrix).is_ready());
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "1000"}).is_ready());
    EXPECT_TRUE(tmdb.targets().empty());
    // The 302nd empties the cache first and stays alone in it.
    tmdb.serve("/3/movie/2000", "{}");
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "2000"}).is_ready());
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "2000"}).is_ready());
    EXPECT_TRUE(extras(kMatrix).is_ready());
    // The first call for 2000 fetched and stored it, and the second was answered from the cache
    // that had just been emptied.
    EXPECT_EQ(tmdb.hits("/3/movie/2000"), 1);
    // The log was cleared while the title was still cached, so this one hit is a new request: the
    // entry went when the cache was emptied.
    EXPECT_EQ(tmdb.hits("/3/movie/603"), 1);

    // Saving a key forgets every cached title.
    tmdb.serve("/3/configuration", "{}");
    // If saving the key failed, the cache would have no reason to be dropped and the check below
    // would mislead, hence the ASSERT.
    ASSERT_TRUE(harness.run(harness.connection()->submit(IdentityState::anonymous(), {{"key", "k2"}})));
    EXPECT_TRUE(extras(MediaId{MediaIdKind::TmdbMovie, "2000"}).is_ready());
    // The title was in the cache a moment ago. The second hit can only come from the cache having
    // been dropped when the key was saved.
    EXPECT_EQ(tmdb.hits("/3/movie/2000"), 2);
}

TEST_F(Enrichment, WithoutAKeyNothingIsAsked) {
    (void)harness.credentials->remove("tmdb-api-key");
    (void)harness.run(harness.connection()->action(IdentityState::anonymous(), "remove")); // clears the caches
    // Requests made up to this point are dropped from the log, so the empty list at the end speaks
    // only for the three lookups that follow.
    tmdb.clear_log();
    // A missing key gives an empty outcome, not a failed one: the source simply has nothing to
    // offer.
    EXPECT_TRUE(extras(kMatrix).is_empty());
    EXPECT_TRUE(imdb(MediaId{MediaIdKind::TmdbTv, "1"}).is_empty());
    EXPECT_TRUE(episodes(MediaId{MediaIdKind::TmdbTv, "1"}, 1).is_empty());
    EXPECT_TRUE(tmdb.targets().empty());
}

TEST_F(Enrichment, EpisodeIdsComeInWavesOfTenAndSorted) {
    std::string list;
    // 23 episodes make waves of 10, 10 and 3. Episode 7 has no id, 8 has one that is no title, and
    // 9 answers with status 500; each must drop out alone without spoiling the rest of the season.
    for (int e = 1; e <= 23; ++e) {
        list += fmt::format(R"({}{{"episode_number": {}, "name": "E{}"}})", e > 1 ? "," : "", e, e);
        const std::string imdb_id = e == 7 ? "null" : e == 8 ? R"("nm8")" : fmt::format(R"("tt{}")", 100 + e);
        tmdb.serve(fmt::format("/3/tv/1399/season/1/episode/{}/external_ids", e), R"({"imdb_id": )" + imdb_id + "}",
                   e == 9 ? 500 : 200);
    }
    tmdb.serve("/3/tv/1399/season/1", R"({"episodes": [)" + list + "]}");
    // The first wave's third request is held; nothing of the second wave may start before it ends.
    tmdb.hold("/3/tv/1399/season/1/episode/3/external_ids");
    // The call needs a thread of its own: it can't finish while a request is held, and this thread
    // must stay free to release that request.
    auto answer = std::async(std::launch::async, [this] { return episodes(MediaId{MediaIdKind::TmdbTv, "1399"}, 1); });
    // Wait for the whole first wave to have arrived, then let the held one go.
    const bool arrived = tmdb.wait_for_requests(11);
    // These checks are EXPECTs so that release() is reached even when one fails. An early return
    // would leave the request held, and the destructor of a future from std::async waits for its
    // task, so the test would hang.
    EXPECT_EQ(tmdb.requests().size(), 11u); // the season and ten episodes, no more
    tmdb.release();
    EXPECT_TRUE(arrived);
    const auto outcome = answer.get();

    // The 20 episodes that remain, in rising order, whatever order the replies of a wave came in.
    std::vector<std::uint32_t> expected;
    for (std::uint32_t e = 1; e <= 23; ++e)
        if (e != 7 && e != 8 && e != 9) expected.push_back(e);
    EXPECT_EQ(episodes_of(outcome), expected);
    EXPECT_EQ(outcome.value().front().id, (MediaId{MediaIdKind::Imdb, "tt101"}));
    EXPECT_LE(tmdb.most_in_flight(), 10);

    // Every request of a wave ends before any of the next one starts.
    const auto events = tmdb.events();
    // "+" marks the start of a request and "-" its end, so comparing places in the log compares
    // times. An event that isn't in the log gets the place after the last one.
    auto position = [&](const std::string& event) {
        return std::find(events.begin(), events.end(), event) - events.begin();
    };
    const auto target = [](int e) { return fmt::format("/3/tv/1399/season/1/episode/{}/external_ids?api_key=k", e); };
    // All hundred pairs are compared, since the requests inside a wave may end and start in any
    // order. Episode 9 is among them: a failed request counts as ended too.
    for (int first = 1; first <= 10; ++first)
        for (int second = 11; second <= 20; ++second)
            EXPECT_LT(position("-" + target(first)), position("+" + target(second)));
    for (int second = 11; second <= 20; ++second)
        for (int third = 21; third <= 23; ++third)
            EXPECT_LT(position("-" + target(second)), position("+" + target(third)));
}

TEST_F(Enrichment, EpisodeIdsEdgeCases) {
    // Episode 5 listed twice gives two entries; season 0 is asked like any other.
    tmdb.serve("/3/tv/1/season/0", R"({"episodes": [{"episode_number": 5}, {"episode_number": 2}, {"episode_number": 5}]})");
    // The reply lists 5, 2, 5. Sorting puts 2 first, and the repeated 5 is kept, not merged.
    tmdb.serve("/3/tv/1/season/0/episode/5/external_ids", R"({"imdb_id": "tt5"})");
    tmdb.serve("/3/tv/1/season/0/episode/2/external_ids", R"({"imdb_id": "tt2"})");
    EXPECT_THAT(episodes_of(episodes(MediaId{MediaIdKind::TmdbTv, "1"}, 0)), ElementsAre(2u, 5u, 5u));

    tmdb.serve("/3/tv/2/season/1", R"({"episodes": []})");
    tmdb.clear_log();
    EXPECT_TRUE(episodes(MediaId{MediaIdKind::TmdbTv, "2"}, 1).is_empty());
    // Only the season itself was requested; with no episodes in it there are no ids to ask for.
    EXPECT_EQ(tmdb.targets().size(), 1u);

    // A missing season fails with the network text; a movie id is no series.
    const auto missing = episodes(MediaId{MediaIdKind::TmdbTv, "3"}, 9);
    // Stops the test here if the outcome is not a failure, because the next line reads its error.
    // Unlike a failed /find/, a season that isn't there is reported as an error.
    ASSERT_TRUE(missing.is_failed());
    EXPECT_EQ(missing.error().kind, ServiceErrorKind::NotFound);
    EXPECT_TRUE(episodes(MediaId{MediaIdKind::TmdbMovie, "603"}, 1).is_empty());

    // An IMDb id known only as a movie is no series either; one known as a series is.
    tmdb.serve("/3/find/tt0133093", R"({"movie_results": [{"id": 603}]})");
    // The movie match is not used as a substitute, because episode ids can only be asked for under
    // a series.
    EXPECT_TRUE(episodes(MediaId{MediaIdKind::Imdb, "tt0133093"}, 1).is_empty());
    tmdb.serve("/3/find/tt0944947", R"({"movie_results": [{"id": 8}], "tv_results": [{"id": 1}]})");
    // The series match with id 1 is taken although a movie is listed as well, so this runs into
    // the season 0 served above and gives the same three entries.
    EXPECT_THAT(episodes_of(episodes(MediaId{MediaIdKind::Imdb, "tt0944947"}, 0)), ElementsAre(2u, 5u, 5u));
}
