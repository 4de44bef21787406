// DetailsPage@1 in a real host against scripted catalogue, metadata, library, progress,
// profiles and ratings services.
#include "nortavine/modules/media_details.hpp"

#include "home_fakes.hpp"
#include "nortavine/contracts/services/details_page.hpp"

#include <gtest/gtest.h>

namespace nortavine {
namespace {

using namespace home_testing;

// The scripted services key their answers by the id's text form, so this card is "tmdb:movie:603"
// there and in the call log. Its year and poster are filled in because the tests check when they
// complete a meta and when they give way to it.
const MediaRef kMatrixCard{MediaId{MediaIdKind::TmdbMovie, "603"}, "The Matrix", "1999", "https://img.test/card.jpg",
                           MediaKind::Movie};
const MediaId kMatrixImdb{MediaIdKind::Imdb, "tt0133093"};

// Season is fixed at 1 and no duration is given. Rows made here for one show differ only in
// episode, position and finished flag, so their order in a list is what tells newer from older.
ProgressEntry row(const MediaRef& title, std::uint32_t episode, std::chrono::seconds position, bool finished = false) {
    return ProgressEntry{title, EpisodeRef{title.id, 1, episode}, position, std::nullopt, 10, finished};
}

// Each test gets a fresh fixture, and so its own script: answers set in one test never reach
// another.
class Details : public ::testing::Test {
protected:
    // Builds a new host for each call around the same script, so a test can change an answer and
    // open the page again to see the difference. The script must be filled in before the call,
    // since the page is run to its outcome here. By default the default-constructed set of modules
    // is present and an account is signed in.
    ServiceOutcome<DetailsPageContent> open(MediaRef title, Present present = {}, IdentityState who = kAccount) {
        Harness harness("media-details", new_media_details_module(), script_, std::move(present));
        auto page = harness.service(capability_details_page());
        return harness.run(page->details_page(who, std::move(title)));
    }
    ScriptPtr script_ = std::make_shared<Script>();
};

// A catalogue that is not installed is reported as missing, naming the capability, not as a
// failure. The empty call log shows the check comes before the id lookup and every other question.
TEST_F(Details, WithoutACatalogueNothingElseIsAsked) {
    Present present;
    present.catalog = false;
    auto page = open(kMatrixCard, present);
    ASSERT_TRUE(page.is_missing());
    EXPECT_EQ(page.missing().key, capability_catalog());
    EXPECT_TRUE(script_->log->calls().empty());
}

// The meta and extras are scripted under the IMDb id alone, so asking by the card's TMDB id would
// find neither. Only the id lookup may use "tmdb:movie:603".
TEST_F(Details, ATmdbTitleIsAskedForEverywhereByItsImdbId) {
    script_->imdb_ids.insert_or_assign("tmdb:movie:603", kMatrixImdb);
    script_->metas.insert_or_assign("imdb:tt0133093", meta_of(movie("tt0133093", "The Matrix"), {"Action"}));
    script_->resume = ProgressEntry{movie("tt0133093"), std::nullopt, 45s, 130min, 5, false};
    script_->is_saved = true;
    TitleExtras extras;
    extras.overview = "A hacker learns the truth.";
    extras.backdrop = "https://img.test/back.jpg";
    extras.rating = "8.2";
    extras.logo = "https://img.test/logo.png";
    script_->extras.insert_or_assign("imdb:tt0133093", extras);
    // Only one of the two providers has an answer. Both must still be asked, and the silent one
    // adds nothing to the list.
    script_->ratings.insert_or_assign("RatingsImdb", std::vector<TitleRating>{{"IMDb", "8.7"}});
    auto page = open(kMatrixCard);
    ASSERT_TRUE(page.is_ready());
    for (auto call : {"meta imdb:tt0133093", "is-saved imdb:tt0133093", "resume imdb:tt0133093",
                      "extras imdb:tt0133093", "rate RatingsImdb imdb:tt0133093", "rate RatingsMdblist imdb:tt0133093"})
        EXPECT_TRUE(script_->log->asked(call)) << call;
    const auto& content = page.value();
    EXPECT_EQ(content.library_status, LibraryStatus::Saved);
    ASSERT_TRUE(content.resume_progress);
    EXPECT_EQ(content.resume_progress->position, 45s);
    // A film has a single place, given in resume_progress; the per-episode list is for series and
    // stays empty.
    EXPECT_TRUE(content.episode_progress.empty());
    // The extras are handed on whole, the logo included, even though some of their fields are also
    // copied into the meta.
    EXPECT_EQ(content.extras, extras);
    // The meta is completed from the card, then from the extras.
    EXPECT_EQ(content.meta.release, "1999");
    EXPECT_EQ(content.meta.poster, "https://img.test/card.jpg");
    EXPECT_EQ(content.meta.description, "A hacker learns the truth.");
    EXPECT_EQ(content.meta.background, "https://img.test/back.jpg");
    EXPECT_EQ(content.meta.imdb_rating, "8.2");
    EXPECT_EQ(content.ratings, (std::vector<TitleRating>{{"IMDb", "8.7"}}));
}

// Without enrichment there is no id lookup, so the card's own id goes to the other services and
// the page is still ready.
TEST_F(Details, WithoutEnrichmentTheCardsIdIsUsedAndThereAreNoExtras) {
    script_->metas.insert_or_assign("tmdb:movie:603", meta_of(kMatrixCard));
    Present present;
    present.enrichment = false;
    auto page = open(kMatrixCard, present);
    ASSERT_TRUE(page.is_ready());
    EXPECT_TRUE(script_->log->asked("is-saved tmdb:movie:603"));
    EXPECT_TRUE(script_->log->asked("rate RatingsImdb tmdb:movie:603"));
    EXPECT_FALSE(page.value().extras);
    EXPECT_EQ(page.value().library_status, LibraryStatus::NotSaved);
}

// The order of preference is meta, then card, then extras. The card's "1999" loses to the meta's
// "1998", and the extras' overview loses to the meta's description. No IMDb id is scripted here,
// so everything stays keyed by the TMDB id.
TEST_F(Details, TheMetasOwnFieldsWin) {
    auto meta = meta_of(kMatrixCard);
    meta.release = "1998";
    meta.poster = "https://img.test/own.jpg";
    meta.description = "Own words.";
    script_->metas.insert_or_assign("tmdb:movie:603", meta);
    TitleExtras extras;
    extras.overview = "TMDB words.";
    script_->extras.insert_or_assign("tmdb:movie:603", extras);
    auto page = open(kMatrixCard);
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(page.value().meta.release, "1998");
    EXPECT_EQ(page.value().meta.poster, "https://img.test/own.jpg");
    EXPECT_EQ(page.value().meta.description, "Own words.");
}

// The catalogue is the one source the page cannot do without when nothing is downloaded. Its error
// is passed on unchanged, while a catalogue with no entry for the title becomes the page's own
// NotFound sentence.
TEST_F(Details, CatalogueFailuresDecideTheAnswer) {
    const ServiceError timeout{"the server took too long to respond", true, ServiceErrorKind::TimedOut};
    script_->metas.insert_or_assign("tmdb:movie:603", timeout);
    auto failed = open(kMatrixCard);
    ASSERT_TRUE(failed.is_failed());
    EXPECT_EQ(failed.error(), timeout);
    script_->metas.clear();
    auto empty = open(kMatrixCard);
    ASSERT_TRUE(empty.is_failed());
    EXPECT_EQ(empty.error(), (ServiceError{"Details for this title couldn't be found.", false, ServiceErrorKind::NotFound}));
}

TEST_F(Details, ADownloadedTitleOpensWithoutTheCatalogueFromWhatTheHouseholdKeeps) {
    const ServiceError unreachable{"The service couldn't be reached. Check your connection.", true,
                                   ServiceErrorKind::Unavailable};
    // The card as Continue watching or the library named it.
    MediaRef card = series("tt0944947", "Harbor Lights");
    card.year = "2019";
    card.poster = "https://img.test/harbor.jpg";
    const EpisodeRef s1e1{card.id, 1, 1}, s1e2{card.id, 1, 2};
    script_->metas.insert_or_assign("imdb:tt0944947", unreachable);
    script_->finished.insert_or_assign(
        "imdb:tt0944947", std::vector<FinishedDownload>{{s1e1, "Harbor Lights S01E01"}, {s1e2, "Harbor Lights S01E02"}});
    script_->is_saved = true;
    // The newest row comes first: episode 2 at 600 s, unfinished, ahead of episode 1, which is
    // finished.
    script_->episodes = std::vector<ProgressEntry>{row(card, 2, 600s), row(card, 1, 1500s, true)};

    auto page = open(card);
    ASSERT_TRUE(page.is_ready()) << (page.is_failed() ? page.error().message : "");
    const DetailsPageContent& content = page.value();
    EXPECT_TRUE(content.from_downloads);
    EXPECT_EQ(content.meta.id, card.id);
    EXPECT_EQ(content.meta.title, "Harbor Lights");
    EXPECT_EQ(content.meta.kind, MediaKind::Series);
    EXPECT_EQ(content.meta.release, "2019");
    EXPECT_EQ(content.meta.poster, "https://img.test/harbor.jpg");
    ASSERT_EQ(content.meta.episodes.size(), 2U);
    // The name is made from the episode number; the download's own label, "Harbor Lights S01E01",
    // is not used.
    EXPECT_EQ(content.meta.episodes[0].name, "Episode 1");
    EXPECT_EQ(content.meta.episodes[1].episode, 2U);
    EXPECT_EQ(content.library_status, LibraryStatus::Saved);
    ASSERT_TRUE(content.resume_progress);
    // Episode 2 is the newest row, is past 30 s, is unfinished and is among the downloads, so it
    // is the one to resume.
    EXPECT_EQ(content.resume_progress->episode, s1e2);
    EXPECT_EQ(content.episode_progress.size(), 2U);

    // The episode in progress was not downloaded: Play does not resume what cannot play.
    script_->episodes = std::vector<ProgressEntry>{row(card, 3, 600s)};
    page = open(card);
    ASSERT_TRUE(page.is_ready());
    EXPECT_FALSE(page.value().resume_progress);

    // A film the catalogue no longer knows, downloaded, opens as the card named it.
    script_->metas.clear();
    // With the metas cleared the catalogue answers that it has no such title, where the series
    // above met an unreachable service: both lead to the downloads. A film's download carries no
    // episode.
    script_->finished.insert_or_assign("tmdb:movie:603", std::vector<FinishedDownload>{{std::nullopt, "The Matrix"}});
    script_->resume = ProgressEntry{kMatrixCard, std::nullopt, 45s, 130min, 5, false};
    page = open(kMatrixCard);
    ASSERT_TRUE(page.is_ready());
    EXPECT_TRUE(page.value().from_downloads);
    EXPECT_EQ(page.value().meta.kind, MediaKind::Movie);
    EXPECT_TRUE(page.value().meta.episodes.empty());
    EXPECT_EQ(page.value().resume_progress->position, 45s);

    // Nothing downloaded, no downloads module, or a kids profile (no genres to check): the failure.
    struct Case {
        const char* why;
        // A result rather than a plain bool, so that a case can also stand for a flag that could
        // not be read.
        ServiceResult<bool> kids;
        bool downloads;
        MediaRef title;
    };
    // Each case takes away one condition of opening from downloads and must end in the catalogue's
    // own error. That holds for the unreadable kids flag too: its "broken" error does not replace
    // the reason the catalogue gave.
    const Case failures[] = {
        {"nothing downloaded", false, true, movie("tt0000404")},
        {"no downloads module", false, false, card},
        {"a kids profile", true, true, card},
        {"a kids flag that cannot be read", std::unexpected(make_request_error("broken")), true, card},
    };
    script_->metas.insert_or_assign("imdb:tt0000404", unreachable);
    // Scripted again because the metas were cleared for the film; without it the expected error
    // would be NotFound.
    script_->metas.insert_or_assign("imdb:tt0944947", unreachable);
    for (const Case& c : failures) {
        script_->kids = c.kids;
        Present present;
        present.downloads = c.downloads;
        auto failed = open(c.title, present);
        ASSERT_TRUE(failed.is_failed()) << c.why;
        EXPECT_EQ(failed.error(), unreachable) << c.why;
    }
}

// One matching genre is enough, whatever its letter case: "FAMILY" beside "Drama" is allowed. A
// title without genres is refused, since nothing shows that it fits.
TEST_F(Details, KidsProfilesSeeOnlyAnimationAndFamilyTitles) {
    const ServiceError refused{"This title isn't available in a kids profile.", false, ServiceErrorKind::Invalid};
    struct Case {
        std::vector<std::string> genres;
        bool allowed;
    };
    const Case cases[] = {{{"Drama", "Crime"}, false}, {{"Drama", "FAMILY"}, true}, {{}, false}, {{"animation"}, true}};
    script_->kids = true;
    for (const auto& c : cases) {
        // Replaces the genres of the case before, as the title's key stays the same.
        script_->metas.insert_or_assign("tmdb:movie:603", meta_of(kMatrixCard, c.genres));
        auto page = open(kMatrixCard);
        if (c.allowed) EXPECT_TRUE(page.is_ready());
        else EXPECT_EQ(page.error(), refused);
    }
    // A profile whose kids flag cannot be read is not treated as an adult one.
    const ServiceError broken{"Your data could not be read or saved.", true, ServiceErrorKind::Failed};
    script_->kids = std::unexpected(broken);
    // Drama would open for an adult and be refused to a child, so getting the flag's own error
    // tells this path from both.
    script_->metas.insert_or_assign("tmdb:movie:603", meta_of(kMatrixCard, {"Drama"}));
    EXPECT_EQ(open(kMatrixCard).error(), broken);
    Present present;
    // With no profiles module there is no kids flag to respect: the drama opens although the
    // script still holds the error.
    present.profiles = false;
    EXPECT_TRUE(open(kMatrixCard, present).is_ready());
}

// The library status keeps four answers apart: saved, not saved, signed out, and undetermined. A
// failed or absent library gives Undetermined, so the page never claims a title is not saved when
// nobody could say.
TEST_F(Details, NobodySignedInGetsThePageWithoutPersonalParts) {
    script_->metas.insert_or_assign("tmdb:movie:603", meta_of(kMatrixCard));
    script_->is_saved = ServiceOutcome<bool>::signed_out();
    script_->resume = ServiceOutcome<ProgressEntry>::signed_out();
    auto page = open(kMatrixCard, {}, IdentityState::anonymous());
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(page.value().library_status, LibraryStatus::SignedOut);
    EXPECT_FALSE(page.value().resume_progress);
    script_->is_saved = make_request_error("broken");
    EXPECT_EQ(open(kMatrixCard).value().library_status, LibraryStatus::Undetermined);
    Present present;
    present.library = false;
    present.progress = false;
    auto bare = open(kMatrixCard, present);
    EXPECT_EQ(bare.value().library_status, LibraryStatus::Undetermined);
    EXPECT_FALSE(bare.value().resume_progress);
}

// A series resumes its newest episode row that marks a place (finished or played 30 s or more):
// a few seconds of the next episode leave the place where it was reached.
TEST_F(Details, ASeriesResumesFromItsNewestEpisodeThatMarksAPlace) {
    const MediaRef show = series("tt0944947");
    script_->metas.insert_or_assign("imdb:tt0944947", meta_of(show));
    // The rows are listed newest first; an empty resumed_episode means that the page offers no
    // place to resume.
    struct Case {
        std::vector<ProgressEntry> rows;
        std::optional<std::uint32_t> resumed_episode;
    };
    // In the first case 20 s is under the limit, so the search goes on to episode 1 at 600 s. A
    // finished row marks a place but leaves nothing to resume, so the search ends there with no
    // result, even when an older row stands at 600 s. Exactly 30 s counts, as the fifth case
    // shows.
    const Case cases[] = {
        {{row(show, 2, 20s), row(show, 1, 600s)}, 1},
        {{row(show, 3, 5s), row(show, 2, 29s), row(show, 1, 42s)}, 1},
        {{row(show, 2, 20s), row(show, 1, 600s, true)}, std::nullopt},
        {{row(show, 2, 600s, true), row(show, 1, 600s)}, std::nullopt},
        {{row(show, 2, 30s), row(show, 1, 600s)}, 2},
        {{row(show, 2, 5s)}, std::nullopt},
    };
    for (const auto& c : cases) {
        script_->episodes = c.rows;
        auto page = open(show);
        ASSERT_TRUE(page.is_ready());
        // Every row is handed on, in the same order, including those too short to mark a place.
        EXPECT_EQ(page.value().episode_progress, c.rows);
        ASSERT_EQ(page.value().resume_progress.has_value(), c.resumed_episode.has_value());
        if (c.resumed_episode) {
            EXPECT_EQ(page.value().resume_progress->episode->episode, *c.resumed_episode);
        }
    }
    // A series finds its place among its episode rows, so the question meant for a single title is
    // never asked.
    EXPECT_FALSE(script_->log->asked("resume imdb:tt0944947"));
}

// Taken by name, the order is RatingsImdb, RatingsImdb@2, RatingsMdblist. IMDb therefore keeps
// "8.7" over "1.0" and "8.6", Metacritic keeps "73" over the later "0", and Rotten Tomatoes comes
// last.
TEST_F(Details, RatingsKeepTheFirstEntryOfEverySourceInProviderNameOrder) {
    script_->metas.insert_or_assign("tmdb:movie:603", meta_of(kMatrixCard));
    script_->ratings.insert_or_assign("RatingsImdb", std::vector<TitleRating>{{"IMDb", "8.7"}});
    script_->ratings.insert_or_assign("RatingsImdb@2", std::vector<TitleRating>{{"IMDb", "1.0"}, {"Metacritic", "73"}});
    script_->ratings.insert_or_assign("RatingsMdblist", std::vector<TitleRating>{{"IMDb", "8.6"}, {"Rotten Tomatoes", "83%"}, {"Metacritic", "0"}});
    // This name sorts before the others, so its failure shows that a provider that is down costs
    // only its own entries.
    script_->ratings.insert_or_assign("RatingsAaa", make_request_error("down"));
    script_->ratings.insert_or_assign("Ratings", std::vector<TitleRating>{{"Bare", "1"}});
    Present present;
    // Listed out of name order, so that the expected order can only come from sorting.
    present.ratings = {"Ratings", "RatingsMdblist", "RatingsImdb@2", "RatingsImdb", "RatingsAaa"};
    auto page = open(kMatrixCard, present);
    ASSERT_TRUE(page.is_ready());
    EXPECT_EQ(page.value().ratings,
              (std::vector<TitleRating>{{"IMDb", "8.7"}, {"Metacritic", "73"}, {"Rotten Tomatoes", "83%"}}));
    // A capability named just "Ratings", with nothing after it, is not taken for a provider: it is
    // never asked, and its "Bare" entry is absent above.
    EXPECT_FALSE(script_->log->asked("rate Ratings tmdb:movie:603"));
}

TEST_F(Details, IndependentQuestionsAreAskedAtOnce) {
    // Each scripted answer takes this long, so two rounds need about 400 ms, against a limit of
    // 1600 ms.
    script_->delay = 200ms;
    script_->imdb_ids.insert_or_assign("tmdb:movie:603", kMatrixImdb);
    script_->metas.insert_or_assign("imdb:tt0133093", meta_of(movie("tt0133093")));
    // The host's own start-up falls inside the measured time, as open() builds it. The steady
    // clock keeps a change of system time out of the result.
    const auto started = std::chrono::steady_clock::now();
    auto page = open(kMatrixCard);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_TRUE(page.is_ready());
    // The id lookup, then meta, kids, library, progress, extras and both ratings together: two
    // waits. Asked one after another, the eight would take at least eight waits on any machine,
    // so a loaded one has the other six to spare.
    EXPECT_LT(took, 8 * script_->delay);
}

} // namespace
} // namespace nortavine
