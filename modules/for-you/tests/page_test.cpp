// ForYouPage@1's page content in a real host against scripted services.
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
CatalogPage page_of(std::vector<MediaRef> items) { return CatalogPage{std::move(items), false}; }

// Flattens a page to one string per region, in page order, so a single vector comparison checks
// kind, order and width together. A wide row reads "continue wide", a hero "hero imdb:tt7", a
// notice "notice " and its title. A notice's text is not included; tests that care about it read
// the region.
std::vector<std::string> region_ids(const PageContent& page) {
    std::vector<std::string> ids;
    for (const auto& region : page.regions) {
        if (auto* row = std::get_if<RowRegion>(&region)) ids.push_back(row->row_id + (row->wide ? " wide" : ""));
        else if (auto* hero = std::get_if<HeroRegion>(&region)) ids.push_back("hero " + fmt_media_id(hero->title.id));
        else if (auto* notice = std::get_if<MessageRegion>(&region)) ids.push_back("notice " + notice->title);
    }
    return ids;
}

// Tests fill script_ first and then call page(). Each call starts a new host, but the script and
// its request log live on between calls within a test.
class ForYou : public ::testing::Test {
protected:
    // The present argument says which services exist beside the module, and concurrent whether it
    // may run requests at once. The harness is local, so the host ends with the call and only the
    // content is handed back.
    ServiceOutcome<PageContent> page(Present present = {}, bool concurrent = true) {
        Harness harness("for-you", for_you::new_module_with_options(concurrent), script_, std::move(present));
        auto service = harness.service(capability_for_you_page());
        return harness.run(service->page_content(PageRequest{kAccount, {}, {}, 0}));
    }
    // Gives one film 10 minutes into 100 and another one saved, enough for exactly the rows
    // "continue" and "library".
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
    // The preferences service must be present for the hidden list to be read at all. The notice is
    // hidden by the id no-catalogs, and a page left without regions is reported as empty, not as
    // ready with an empty list.
    Present only_settings = none;
    only_settings.preferences = true;
    EXPECT_TRUE(page(only_settings).is_empty());
}

TEST_F(ForYou, AFailingCatalogueListEndsThePageWithItsMessage) {
    continue_and_library();
    // Only the catalogue list fails here. The rows from progress and the library don't depend on
    // it, so the page is still ready and the error becomes a notice at its end.
    script_->catalogs = std::unexpected(ServiceError{"could not connect: refused", true, ServiceErrorKind::Unavailable});
    script_->preferences["home.row-order"] = "library,continue";
    // This is the notice's title, and listing it among the hidden rows does not make the notice go
    // away.
    script_->preferences["home.hidden-rows"] = "Couldn't load catalogs";
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    // The preferred order applies to the two rows, library before continue, while the notice stays
    // last.
    EXPECT_EQ(region_ids(content.value()),
              (std::vector<std::string>{"library", "continue wide", "notice Couldn't load catalogs"}));
    EXPECT_EQ(std::get<MessageRegion>(content.value().regions.back()).text, "could not connect: refused");
}

TEST_F(ForYou, TheFirstEightCataloguesMakeRowsInListOrder) {
    std::vector<CatalogInfo> infos;
    // Titles are numbered i * 100 + k, so catalogue 0 holds tt0 to tt24 and catalogue 4 holds
    // tt400 to tt424, with no title shared between rows.
    for (int i = 0; i < 10; ++i) {
        infos.push_back(catalogue("key" + std::to_string(i), "Catalogue " + std::to_string(i)));
        std::vector<MediaRef> items;
        for (int k = 0; k < 25; ++k) items.push_back(movie("tt" + std::to_string(i * 100 + k)));
        script_->pages.insert_or_assign("key" + std::to_string(i), page_of(items));
    }
    // Replaces the page set in the loop, so the fourth catalogue fails although it is listed like
    // the others.
    script_->pages.insert_or_assign("key3", ServiceOutcome<CatalogPage>(make_request_error("broken")));
    script_->catalogs = infos;
    auto content = page();
    ASSERT_TRUE(content.is_ready());
    std::vector<std::string> expected{"hero imdb:tt0"};
    // The failing key3 gives no row yet still uses one of the eight places, which leaves seven
    // rows and no request for key8.
    for (int i : {0, 1, 2, 4, 5, 6, 7}) expected.push_back(for_you::home_row_id("key" + std::to_string(i)));
    EXPECT_EQ(region_ids(content.value()), expected);
    const auto& first = std::get<RowRegion>(content.value().regions[1]);
    EXPECT_EQ(first.title, "Catalogue 0");
    // 25 titles were scripted; a row shows the first 20.
    EXPECT_EQ(first.items.size(), 20u);
    EXPECT_EQ(first.items[0], testing_support::item(movie("tt0")));
    EXPECT_FALSE(script_->log->asked("page key8 skip 0"));
    EXPECT_TRUE(script_->log->asked("page key7 skip 0"));
}

// Catalogues that answer without titles (TMDB or Trakt connected with nothing in them, a
// service signed out) give no row and leave their place to the next; a failing one keeps it.
TEST_F(ForYou, CataloguesWithoutTitlesLeaveTheirPlaceToTheNext) {
    // One letter per catalogue in list order: T titles, e empty, 0 a page of none, s signed
    // out, f failed.
    struct Case {
        // The letter at index i is the answer of catalogue "key" + i.
        std::string answers;
        std::vector<int> rows;
        int asked_up_to; // the last catalogue asked for its page
    };
    // Eight places are filled from the front of the list. In the first case eight catalogues have
    // no titles, so 8 and 9 move up. In the fourth, eight failures use up every place and key8 is
    // never asked. In the last, the failed key2 holds one place, so seven rows, 3 to 9, fill the
    // rest.
    const Case cases[] = {
        {"eeeeee00TT", {8, 9}, 9},
        {"eeeTTTTTTTTTTs", {3, 4, 5, 6, 7, 8, 9, 10}, 10},
        {"ssssssssssss", {}, 11},
        {"ffffffffTT", {}, 7},
        {"eefTTTTTTTTT", {3, 4, 5, 6, 7, 8, 9}, 9},
    };
    // Both ways of running must give the same rows and stop asking at the same catalogue; fetching
    // at once is no reason to ask for more pages than the places need.
    for (bool concurrent : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.answers + (concurrent ? " at once" : " one by one"));
            // A new script for each case: pages left from the case before would answer for its
            // keys, and its log would make the checks on asked pages meaningless.
            script_ = std::make_shared<Script>();
            std::vector<CatalogInfo> infos;
            for (std::size_t i = 0; i < c.answers.size(); ++i) {
                const std::string key = "key" + std::to_string(i);
                infos.push_back(catalogue(key, "Catalogue " + std::to_string(i)));
                switch (c.answers[i]) {
                // The title number is the index plus 100, which lets the expected hero be worked
                // out from the first row's index.
                case 'T': script_->pages.insert_or_assign(key, page_of({movie("tt" + std::to_string(100 + i))})); break;
                case '0': script_->pages.insert_or_assign(key, page_of({})); break;
                case 's': script_->pages.insert_or_assign(key, ServiceOutcome<CatalogPage>::signed_out()); break;
                case 'f': script_->pages.insert_or_assign(key, ServiceOutcome<CatalogPage>(make_request_error("broken"))); break;
                default: break; // not scripted: empty
                }
            }
            script_->catalogs = infos;
            auto content = page({}, concurrent);
            std::vector<std::string> expected;
            // None of these titles is live, so the hero is the title of the first row shown: rows
            // starting at 3 give imdb:tt103.
            if (!c.rows.empty()) expected.push_back("hero imdb:tt" + std::to_string(100 + c.rows.front()));
            for (int i : c.rows) expected.push_back(for_you::home_row_id("key" + std::to_string(i)));
            if (expected.empty()) {
                EXPECT_TRUE(content.is_empty()) << "no row at all: the page has nothing to show";
            } else {
                ASSERT_TRUE(content.is_ready());
                EXPECT_EQ(region_ids(content.value()), expected);
            }
            EXPECT_TRUE(script_->log->asked("page key" + std::to_string(c.asked_up_to) + " skip 0"));
            // The next catalogue must not have been asked, even when it exists in the list, as
            // key8 does in the case of eight failures.
            EXPECT_FALSE(script_->log->asked("page key" + std::to_string(c.asked_up_to + 1) + " skip 0"));
        }
    }
}

TEST_F(ForYou, TheHeroIsTheFirstTitleThatIsNotLive) {
    // The first catalogue holds only channels and the second has no scripted page, so the search
    // for a hero has to go on to the third one and takes its first title, tt7.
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
    // Both catalogues hold only channels, so no hero appears and the lists below name rows alone.
    script_->pages.insert_or_assign("a", page_of({channel("x")}));
    script_->pages.insert_or_assign("b", page_of({channel("y")}));
    // Preferences name a catalogue row by its derived id, so the ids are computed first and then
    // placed in the order preference.
    const std::string a = for_you::home_row_id("a"), b = for_you::home_row_id("b");
    struct Case {
        std::map<std::string, std::string> preferences;
        std::vector<std::string> ids;
    };
    // Rows named in the order come first and the rest keep their built order. "continue, library"
    // hides only continue, because the second entry keeps its space and matches no row. A missing
    // wide-rows preference makes continue wide, while an empty one makes no row wide. Stray commas
    // are ignored.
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
    // The script still holds a hidden list, but with no service to read it the continue row is
    // shown, and wide as by default.
    present.preferences = false;
    script_->preferences = {{"home.hidden-rows", "continue"}};
    EXPECT_EQ(region_ids(page(present).value()), (std::vector<std::string>{"continue wide", "library", a, b}));
}

TEST_F(ForYou, WideCardsPreferTheBackdropThenTheBackground) {
    MediaRef with_backdrop = movie("tt1"), with_background = movie("tt2"), bare = movie("tt3");
    // Four cards: tt1 will have both images, tt2 only a background and no known duration, tt3 a
    // failing metadata answer, and the last is a live channel.
    script_->recent = std::vector<ProgressEntry>{
        ProgressEntry{with_backdrop, std::nullopt, 10min, 100min, 5, false},
        ProgressEntry{with_background, std::nullopt, 10min, std::nullopt, 5, false},
        ProgressEntry{bare, std::nullopt, 10min, 100min, 5, false},
        ProgressEntry{channel("news"), std::nullopt, 10min, 100min, 5, false}};
    TitleExtras extras;
    extras.backdrop = "https://img.test/backdrop1.jpg";
    script_->extras.insert_or_assign("imdb:tt1", extras);
    // The first film gets a background as well, so that the check below shows the backdrop being
    // preferred and not merely being the only image.
    auto meta1 = meta_of(with_backdrop);
    meta1.background = "https://img.test/background1.jpg";
    script_->metas.insert_or_assign("imdb:tt1", meta1);
    auto meta2 = meta_of(with_background);
    meta2.background = "https://img.test/background2.jpg";
    script_->metas.insert_or_assign("imdb:tt2", meta2);
    // A failed lookup costs the card its image only; the card and the row remain.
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
    // Without a duration neither the minutes left nor a progress fraction can be worked out, so
    // the line is the plain "Continue" and the bar is absent.
    EXPECT_EQ(row.items[1].subtitle, "Continue");
    EXPECT_FALSE(row.items[1].progress);
    // No extras are requested for a channel.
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
    // The content is complete before the clock is read again. Starting the host counts in both
    // timings, as page() builds one per call.
    auto timed = [&](bool concurrent) {
        const auto start = std::chrono::steady_clock::now();
        auto content = page({}, concurrent);
        return std::pair{std::move(content), std::chrono::steady_clock::now() - start};
    };
    auto [sequential, slow] = timed(false);
    auto [concurrent, fast] = timed(true);
    ASSERT_TRUE(sequential.is_ready() && concurrent.is_ready());
    // Compares the full regions, not just ids, so pages that arrive in another order must still be
    // placed in list order.
    EXPECT_EQ(sequential.value().regions, concurrent.value().regions);
    // One after the other: at least the catalogue list and eight pages in turn.
    EXPECT_GE(slow, 900ms);
    // Measured against the sequential run rather than a fixed limit: if that took 900 ms, this one
    // must stay under 450 ms.
    EXPECT_LT(fast, slow / 2);
}

} // namespace
} // namespace nortavine
