// ForYouPage@1's page content and hero in a real host against scripted services.
#include "module_options.hpp"

#include "application/home.hpp"

#include "home_fakes.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/modules/for_you.hpp"

#include <gtest/gtest.h>

namespace nortavine {
namespace {

using namespace home_testing;

CatalogInfo catalogue(std::string key, std::string name) { return CatalogInfo{std::move(key), std::move(name), {}, MediaKind::Movie}; }
MediaRef channel(std::string id) { return MediaRef{MediaId{MediaIdKind::Channel, std::move(id)}, "Ch", {}, {}, MediaKind::Other}; }
CatalogPage page_of(std::vector<MediaRef> items) { return CatalogPage{std::move(items), false}; }

std::vector<std::string> region_ids(const PageContent& page) {
    std::vector<std::string> ids;
    for (const auto& region : page.regions) {
        if (auto* row = std::get_if<RowRegion>(&region)) ids.push_back(row->row_id + (row->wide ? " wide" : ""));
        else if (auto* hero = std::get_if<HeroRegion>(&region)) ids.push_back("hero " + fmt_media_id(hero->title.id));
        else if (auto* notice = std::get_if<MessageRegion>(&region)) ids.push_back("notice " + notice->title);
    }
    return ids;
}

class ForYou : public ::testing::Test {
protected:
    ServiceOutcome<PageContent> page(Present present = {}, bool concurrent = true) {
        Harness harness("for-you", for_you::new_module_with_options(concurrent), script_, std::move(present));
        auto service = harness.service(capability_for_you_page());
        return harness.run(service->page_content(PageRequest{kAccount, {}, {}, 0}));
    }
    HeroRegion hero(MediaRef title, Present present = {}) {
        Harness harness("for-you", new_for_you_module(), script_, std::move(present));
        auto service = harness.service(capability_for_you_page());
        auto answer = harness.run(service->title_hero(PageRequest{kAccount, {}, {}, 0}, std::move(title)));
        if (!answer) throw std::runtime_error("no hero");
        return *answer;
    }
    void continue_and_library() {
        script_->recent = std::vector<ProgressEntry>{ProgressEntry{movie("tt10"), std::nullopt, 10min, 100min, 5, false}};
        script_->saved = std::vector<MediaRef>{movie("tt20")};
    }
    ScriptPtr script_ = std::make_shared<Script>();
};

TEST_F(ForYou, WithNothingInstalledOnlyTheCatalogueNoticeShows) {
    Present none{false, false, false, false, false, false, false, {}};
    auto content = page(none);
    ASSERT_TRUE(content.is_ready());
    EXPECT_EQ(content.value().title, "For you");
    EXPECT_FALSE(content.value().subtitle);
    ASSERT_EQ(content.value().regions.size(), 1u);
    EXPECT_EQ(std::get<MessageRegion>(content.value().regions[0]),
              (MessageRegion{"Catalogs aren't installed", "Install the Catalogs module to see popular movies and series here."}));
    // Hidden, nothing is left: no content at all.
    script_->preferences["home.hidden-rows"] = "no-catalogs";
    Present only_settings = none;
    only_settings.preferences = true;
    EXPECT_TRUE(page(only_settings).is_empty());
}

TEST_F(ForYou, AFailingCatalogueListEndsThePageWithItsMessage) {
    continue_and_library();
    script_->catalogs = std::unexpected(ServiceError{"could not connect: refused", true, ServiceErrorKind::Unavailable});
    script_->preferences["home.row-order"] = "library,continue";
    script_->preferences["home.hidden-rows"] = "Couldn't load catalogs";
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    EXPECT_EQ(region_ids(content.value()),
              (std::vector<std::string>{"library", "continue wide", "notice Couldn't load catalogs"}));
    EXPECT_EQ(std::get<MessageRegion>(content.value().regions.back()).text, "could not connect: refused");
}

TEST_F(ForYou, TheFirstEightCataloguesMakeRowsInListOrder) {
    std::vector<CatalogInfo> infos;
    for (int i = 0; i < 10; ++i) {
        infos.push_back(catalogue("key" + std::to_string(i), "Catalogue " + std::to_string(i)));
        std::vector<MediaRef> items;
        for (int k = 0; k < 25; ++k) items.push_back(movie("tt" + std::to_string(i * 100 + k)));
        script_->pages.insert_or_assign("key" + std::to_string(i), page_of(items));
    }
    script_->pages.insert_or_assign("key3", ServiceOutcome<CatalogPage>(make_request_error("broken")));
    script_->catalogs = infos;
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    std::vector<std::string> expected{"hero imdb:tt0"};
    for (int i : {0, 1, 2, 4, 5, 6, 7}) expected.push_back(for_you::home_row_id("key" + std::to_string(i)));
    EXPECT_EQ(region_ids(content.value()), expected);
    const auto& first = std::get<RowRegion>(content.value().regions[1]);
    EXPECT_EQ(first.title, "Catalogue 0");
    EXPECT_EQ(first.items.size(), 20u);
    EXPECT_EQ(first.items[0], testing_support::item(movie("tt0")));
    EXPECT_FALSE(script_->log->asked("page key8 skip 0"));
    EXPECT_TRUE(script_->log->asked("page key7 skip 0"));
}

TEST_F(ForYou, TheHeroIsTheFirstTitleThatIsNotLive) {
    script_->catalogs = std::vector<CatalogInfo>{catalogue("live", "Live"), catalogue("empty", "Empty"), catalogue("films", "Films")};
    script_->pages.insert_or_assign("live", page_of({channel("a"), channel("b")}));
    script_->pages.insert_or_assign("films", page_of({movie("tt7"), movie("tt8")}));
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    EXPECT_EQ(region_ids(content.value()).front(), "hero imdb:tt7");
}

TEST_F(ForYou, HiddenOrderedAndWideRowsFollowThePreferences) {
    continue_and_library();
    script_->catalogs = std::vector<CatalogInfo>{catalogue("a", "A"), catalogue("b", "B")};
    script_->pages.insert_or_assign("a", page_of({channel("x")}));
    script_->pages.insert_or_assign("b", page_of({channel("y")}));
    const std::string a = for_you::home_row_id("a"), b = for_you::home_row_id("b");
    struct Case {
        std::map<std::string, std::string> preferences;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {{}, {"continue wide", "library", a, b}},
        {{{"home.row-order", b + ",library"}}, {b, "library", "continue wide", a}},
        {{{"home.hidden-rows", "continue, library"}}, {"library", a, b}},
        {{{"home.wide-rows", ""}}, {"continue", "library", a, b}},
        {{{"home.wide-rows", ",,library,,"}}, {"continue", "library wide", a, b}},
    };
    for (const auto& c : cases) {
        script_->preferences = c.preferences;
        auto content = page();
        ASSERT_TRUE(content.is_ready());
        EXPECT_EQ(region_ids(content.value()), c.ids);
    }
    // Without the settings module: the defaults.
    Present present;
    present.preferences = false;
    script_->preferences = {{"home.hidden-rows", "continue"}};
    EXPECT_EQ(region_ids(page(present).value()), (std::vector<std::string>{"continue wide", "library", a, b}));
}

TEST_F(ForYou, WideCardsPreferTheBackdropThenTheBackground) {
    MediaRef with_backdrop = movie("tt1"), with_background = movie("tt2"), bare = movie("tt3");
    script_->recent = std::vector<ProgressEntry>{
        ProgressEntry{with_backdrop, std::nullopt, 10min, 100min, 5, false},
        ProgressEntry{with_background, std::nullopt, 10min, std::nullopt, 5, false},
        ProgressEntry{bare, std::nullopt, 10min, 100min, 5, false},
        ProgressEntry{channel("news"), std::nullopt, 10min, 100min, 5, false}};
    TitleExtras extras;
    extras.backdrop = "https://img.test/backdrop1.jpg";
    script_->extras.insert_or_assign("imdb:tt1", extras);
    auto meta1 = meta_of(with_backdrop);
    meta1.background = "https://img.test/background1.jpg";
    script_->metas.insert_or_assign("imdb:tt1", meta1);
    auto meta2 = meta_of(with_background);
    meta2.background = "https://img.test/background2.jpg";
    script_->metas.insert_or_assign("imdb:tt2", meta2);
    script_->metas.insert_or_assign("imdb:tt3", ServiceOutcome<TitleDetail>(make_request_error("down")));
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    const auto& row = std::get<RowRegion>(content.value().regions[0]);
    ASSERT_TRUE(row.wide);
    ASSERT_EQ(row.items.size(), 4u);
    EXPECT_EQ(row.items[0].wide_image, "https://img.test/backdrop1.jpg");
    EXPECT_EQ(row.items[1].wide_image, "https://img.test/background2.jpg");
    EXPECT_FALSE(row.items[2].wide_image);
    EXPECT_FALSE(row.items[3].wide_image);
    EXPECT_EQ(row.items[1].subtitle, "Continue");
    EXPECT_FALSE(row.items[1].progress);
    EXPECT_FALSE(script_->log->asked("extras channel:news"));
}

TEST_F(ForYou, IndependentRequestsRunAtOnceAndTheAnswerIsTheSame) {
    continue_and_library();
    std::vector<CatalogInfo> infos;
    for (int i = 0; i < 8; ++i) {
        infos.push_back(catalogue("k" + std::to_string(i), "C"));
        script_->pages.insert_or_assign("k" + std::to_string(i), page_of({movie("tt" + std::to_string(i + 1))}));
    }
    script_->catalogs = infos;
    script_->delay = 100ms;
    auto timed = [&](bool concurrent) {
        const auto start = std::chrono::steady_clock::now();
        auto content = page({}, concurrent);
        return std::pair{std::move(content), std::chrono::steady_clock::now() - start};
    };
    auto [sequential, slow] = timed(false);
    auto [concurrent, fast] = timed(true);
    ASSERT_TRUE(sequential.is_ready() && concurrent.is_ready());
    EXPECT_EQ(sequential.value().regions, concurrent.value().regions);
    // One after the other: at least the catalogue list and eight pages in turn.
    EXPECT_GE(slow, 900ms);
    EXPECT_LT(fast, slow / 2);
}

TEST_F(ForYou, ALiveChannelsHeroSaysWhatIsOn) {
    PageItem on_air;
    on_air.title = channel("bbc");
    on_air.subtitle = "The News";
    script_->favorites = std::vector<PageItem>{testing_support::item(channel("other")), on_air};
    auto banner = hero(channel("bbc"));
    EXPECT_EQ(banner.subtitle, "Live TV");
    EXPECT_EQ(banner.description, "On now: The News");
    EXPECT_FALSE(banner.image || banner.logo || banner.trailer || banner.rating);
    Present present;
    present.favorites = false;
    auto bare = hero(channel("bbc"), present);
    EXPECT_EQ(bare.subtitle, "Live TV");
    EXPECT_FALSE(bare.description);
}

TEST_F(ForYou, TheHeroTakesTheAddonsWordsAndTmdbsPictures) {
    MediaRef film = movie("tt0111161", "Shawshank");
    film.year = "1994";
    auto meta = meta_of(film, {"Drama", "Crime", "War"});
    meta.imdb_rating = "7.8";
    meta.description = "Hope.";
    meta.background = "https://img.test/addon-bg.jpg";
    script_->metas.insert_or_assign("imdb:tt0111161", meta);
    TitleExtras details;
    details.backdrop = "https://img.test/tmdb-bg.jpg";
    details.overview = "TMDB overview.";
    details.logo = "https://img.test/logo.png";
    details.rating = "8.7";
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

TEST_F(ForYou, AHeroWithoutAnAddonMetaFallsBackToTmdb) {
    const MediaRef film{MediaId{MediaIdKind::TmdbMovie, "603"}, "Matrix", {}, {}, MediaKind::Movie};
    TitleExtras details;
    details.backdrop = "https://img.test/tmdb-bg.jpg";
    details.overview = "TMDB overview.";
    details.rating = "8.2";
    script_->extras.insert_or_assign("tmdb:movie:603", details);
    script_->ratings.insert_or_assign("RatingsImdb", std::vector<TitleRating>{{"IMDb", "8.7"}});
    // Known only by its TMDB id and nobody to translate it: no provider is asked.
    auto unrated = hero(film, Present{true, false, true, true, true, true, true, {"RatingsImdb"}});
    EXPECT_FALSE(unrated.rating);
    EXPECT_EQ(unrated.subtitle, "Movie");
    EXPECT_FALSE(script_->log->asked("rate RatingsImdb tmdb:movie:603"));
    // With TMDB: its pictures and words, and the provider asked with the IMDb id.
    script_->imdb_ids.insert_or_assign("tmdb:movie:603", MediaId{MediaIdKind::Imdb, "tt0133093"});
    auto rated = hero(film);
    EXPECT_EQ(rated.image, "https://img.test/tmdb-bg.jpg");
    EXPECT_EQ(rated.description, "TMDB overview.");
    EXPECT_EQ(rated.rating, (TitleRating{"IMDb", "8.7"}));
    EXPECT_TRUE(script_->log->asked("rate RatingsImdb imdb:tt0133093"));
    script_->ratings.clear();
    EXPECT_EQ(hero(film).subtitle, "Movie \u00b7 \u2605 8.2");
}

} // namespace
} // namespace nortavine
