// ForYouPage@1's banner of one title in a real host against scripted services.
#include "home_fakes.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/modules/for_you.hpp"

#include <gtest/gtest.h>

namespace nortavine {
namespace {

using namespace home_testing;

// Checks how the banner of a single title is put together from favourite channels, add-on
// metadata, TMDB extras, rating providers and the trailer preference. Each call starts a new host
// over the same script, so a test can change one source or leave one service out and ask again.
// The expected values differ between sources on purpose: the text, picture or number that comes
// back shows which source was used.
class Hero : public ::testing::Test {
protected:
    HeroRegion hero(MediaRef title, Present present = {}) {
        Harness harness("for-you", new_for_you_module(), script_, std::move(present));
        auto service = harness.service(capability_for_you_page());
        auto answer = harness.run(service->title_hero(PageRequest{kAccount, {}, {}, 0}, std::move(title)));
        // Throwing lets the tests read the banner's fields directly, and GoogleTest reports the
        // exception as a failure of the test.
        if (!answer) throw std::runtime_error("no hero");
        return *answer;
    }
    ScriptPtr script_ = std::make_shared<Script>();
};

TEST_F(Hero, ALiveChannelsHeroSaysWhatIsOn) {
    PageItem on_air;
    on_air.title = channel("bbc");
    on_air.subtitle = "The News";
    // The asked channel comes second, so the text must be found by matching the channel, not by
    // taking the first favourite.
    script_->favorites = std::vector<PageItem>{testing_support::item(channel("other")), on_air};
    auto banner = hero(channel("bbc"));
    EXPECT_EQ(banner.subtitle, "Live TV");
    EXPECT_EQ(banner.description, "On now: The News");
    EXPECT_FALSE(banner.image || banner.logo || banner.trailer || banner.rating);
    Present present;
    // Without the favourites service the banner still says "Live TV" and only loses its
    // description.
    present.favorites = false;
    auto bare = hero(channel("bbc"), present);
    EXPECT_EQ(bare.subtitle, "Live TV");
    EXPECT_FALSE(bare.description);
}

TEST_F(Hero, TheHeroTakesTheAddonsWordsAndTmdbsPictures) {
    MediaRef film = movie("tt0111161", "Shawshank");
    film.year = "1994";
    // Three genres go in, but the expected subtitle names only the first two, so "War" is dropped.
    auto meta = meta_of(film, {"Drama", "Crime", "War"});
    meta.imdb_rating = "7.8";
    meta.description = "Hope.";
    meta.background = "https://img.test/addon-bg.jpg";
    script_->metas.insert_or_assign("imdb:tt0111161", meta);
    // The extras compete with the add-on here: the add-on's background, description and 7.8 are
    // expected to win over this backdrop, overview and 8.7. The logo and the trailer have no rival
    // and come from the extras.
    TitleExtras details;
    details.backdrop = "https://img.test/tmdb-bg.jpg";
    details.overview = "TMDB overview.";
    details.logo = "https://img.test/logo.png";
    details.rating = "8.7";
    // Only the first of the two entries may become the banner's trailer.
    details.trailers = {{"Trailer", "https://www.youtube.com/watch?v=a"}, {"Teaser", "https://www.youtube.com/watch?v=b"}};
    script_->extras.insert_or_assign("imdb:tt0111161", details);

    struct Case {
        const char* what;
        std::vector<std::string> providers;
        std::map<std::string, ServiceOutcome<std::vector<TitleRating>>> ratings;
        std::optional<std::string> trailers;
        std::string subtitle;
        std::optional<TitleRating> rating;
        bool trailer;
    };
    const std::string line = "Movie \u00b7 1994 \u00b7 Drama \u00b7 Crime";
    // When a provider answers, its rating fills the rating field and the subtitle has no star: 9.3
    // from the first listed provider wins over 9.2 from the second. With no usable provider the
    // field stays empty and the add-on's 7.8 goes into the subtitle. The source must read exactly
    // "IMDb", so the "imdb" entry with 1.0 is passed over. Only the exact value "off" stops the
    // trailer; "OFF" and "no" do not.
    const Case cases[] = {
        {"provider rating", {"RatingsImdb", "RatingsMdblist"},
         {{"RatingsImdb", std::vector<TitleRating>{{"IMDb", "9.3"}}}, {"RatingsMdblist", std::vector<TitleRating>{{"IMDb", "9.2"}}}},
         std::nullopt, line, TitleRating{"IMDb", "9.3"}, true},
        {"no provider", {}, {}, "OFF", line + " \u00b7 \u2605 7.8", std::nullopt, true},
        {"lower-case source passed over", {"RatingsAaa", "RatingsImdb"},
         {{"RatingsAaa", std::vector<TitleRating>{{"imdb", "1.0"}}}, {"RatingsImdb", std::vector<TitleRating>{{"IMDb", "9.3"}}}},
         "off", line, TitleRating{"IMDb", "9.3"}, false},
        {"no provider knows it", {"RatingsImdb"}, {}, "no", line + " \u00b7 \u2605 7.8", std::nullopt, true},
    };
    for (const auto& c : cases) {
        script_->ratings = c.ratings;
        // Clearing keeps the "off" of one case from reaching the next.
        script_->preferences.clear();
        if (c.trailers) script_->preferences["home.trailers"] = *c.trailers;
        Present present;
        present.ratings = c.providers;
        auto banner = hero(film, present);
        EXPECT_EQ(banner.title, film) << c.what;
        EXPECT_EQ(banner.subtitle, c.subtitle) << c.what;
        EXPECT_EQ(banner.rating, c.rating) << c.what;
        EXPECT_EQ(banner.description, "Hope.") << c.what;
        EXPECT_EQ(banner.image, "https://img.test/addon-bg.jpg") << c.what;
        EXPECT_EQ(banner.logo, "https://img.test/logo.png") << c.what;
        EXPECT_EQ(banner.trailer, c.trailer ? std::optional<std::string>("https://www.youtube.com/watch?v=a")
                                            : std::nullopt) << c.what;
    }
}

TEST_F(Hero, AHeroWithoutAnAddonMetaFallsBackToTmdb) {
    const MediaRef film{MediaId{MediaIdKind::TmdbMovie, "603"}, "Matrix", {}, {}, MediaKind::Movie};
    TitleExtras details;
    details.backdrop = "https://img.test/tmdb-bg.jpg";
    details.overview = "TMDB overview.";
    details.rating = "8.2";
    // Keyed by the text form of the TMDB id, which is what the fake looks up.
    script_->extras.insert_or_assign("tmdb:movie:603", details);
    script_->ratings.insert_or_assign("RatingsImdb", std::vector<TitleRating>{{"IMDb", "8.7"}});
    // Known only by its TMDB id and nobody to translate it: no provider is asked.
    auto unrated = hero(film, Present{true, false, true, true, true, true, true, {"RatingsImdb"}});
    EXPECT_FALSE(unrated.rating);
    // The scripted 8.2 is missing from the subtitle because the service that would deliver the
    // extras is not provided in this call.
    EXPECT_EQ(unrated.subtitle, "Movie");
    EXPECT_FALSE(script_->log->asked("rate RatingsImdb tmdb:movie:603"));
    // With TMDB: its pictures and words, and the provider asked with the IMDb id.
    script_->imdb_ids.insert_or_assign("tmdb:movie:603", MediaId{MediaIdKind::Imdb, "tt0133093"});
    // The default set of fakes includes enrichment, so 603 is translated to tt0133093 before the
    // provider is asked, as the log check confirms.
    auto rated = hero(film);
    EXPECT_EQ(rated.image, "https://img.test/tmdb-bg.jpg");
    EXPECT_EQ(rated.description, "TMDB overview.");
    EXPECT_EQ(rated.rating, (TitleRating{"IMDb", "8.7"}));
    EXPECT_TRUE(script_->log->asked("rate RatingsImdb imdb:tt0133093"));
    // With no provider answer left, the extras' 8.2 appears as the star, since no add-on metadata
    // exists to supply one.
    script_->ratings.clear();
    EXPECT_EQ(hero(film).subtitle, "Movie \u00b7 \u2605 8.2");
}

} // namespace
} // namespace nortavine
