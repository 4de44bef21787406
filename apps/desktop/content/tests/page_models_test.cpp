// The page's list models change row by row: a page loaded again keeps the rows (and inner card
// models) of regions that keep their kind and id, and a picture that lands rewrites one row.
#include "content/page_models.hpp"

#include "content/core/convert.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace nortavine::desktop {
namespace {

QCoreApplication& models_app() {
    if (auto* running = QCoreApplication::instance()) return *running; // another test file's
    static QCoreApplication* app = [] {
        static int argc = 1;
        static char name[] = "desktop_models_tests";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

// Every signal a model can send, counted.
struct ModelSignals {
    explicit ModelSignals(QAbstractItemModel* model)
        : reset(model, &QAbstractItemModel::modelReset), layout(model, &QAbstractItemModel::layoutChanged),
          inserted(model, &QAbstractItemModel::rowsInserted), removed(model, &QAbstractItemModel::rowsRemoved),
          moved(model, &QAbstractItemModel::rowsMoved), changed(model, &QAbstractItemModel::dataChanged) {}
    QSignalSpy reset, layout, inserted, removed, moved, changed;

    bool quiet() const {
        return reset.isEmpty() && layout.isEmpty() && inserted.isEmpty() && removed.isEmpty() && moved.isEmpty() &&
               changed.isEmpty();
    }
    // The rows (first, last) of the n-th change and its roles.
    std::pair<int, int> rows_of(const QSignalSpy& spy, qsizetype n) const {
        const QList<QVariant>& args = spy.at(n);
        if (&spy == &changed) return {args.at(0).toModelIndex().row(), args.at(1).toModelIndex().row()};
        return {args.at(1).toInt(), args.at(2).toInt()};
    }
    QList<int> roles_of(qsizetype n) const { return changed.at(n).at(2).value<QList<int>>(); }
};

int role(const QAbstractItemModel& model, const char* name) { return model.roleNames().key(name, -1); }

MediaRef model_title(std::string id, std::string name, std::optional<std::string> poster = std::nullopt) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    ref.title = std::move(name);
    ref.poster = std::move(poster);
    return ref;
}

PageItem model_card(std::string id, std::string name, std::string poster) {
    PageItem item;
    item.title = model_title(std::move(id), std::move(name), std::move(poster));
    return item;
}

// A home page: a hero, a row with an id, a row without one and a grid.
PageContent home_page() {
    PageContent content;
    content.title = "For you";
    HeroRegion hero;
    hero.title = model_title("tt0", "Featured");
    hero.image = "https://img.example/hero.jpg";
    hero.logo = "https://img.example/logo.png";
    content.regions.emplace_back(hero);
    RowRegion continuing;
    continuing.title = "Continue watching";
    continuing.row_id = "continue";
    continuing.items = {model_card("tt1", "One", "p1"), model_card("tt2", "Two", "p2"), model_card("tt3", "Three", "p3")};
    content.regions.emplace_back(continuing);
    RowRegion popular;
    popular.title = "Popular";
    popular.items = {model_card("tt4", "Four", "p4"), model_card("tt1", "One", "p1")};
    content.regions.emplace_back(popular);
    TitlesRegion grid;
    grid.items = {model_card("tt5", "Five", "p5")};
    content.regions.emplace_back(grid);
    return content;
}

std::vector<PageRegionData> regions_of(const PageContent& content) { return convert_page_content(content).regions; }

class PageModels : public ::testing::Test {
protected:
    void SetUp() override { models_app(); }

    // The model with the home page applied, watched by Qt's model tester.
    void show(const PageContent& content) {
        model.apply(regions_of(content));
        for (std::size_t r = 0; r < static_cast<std::size_t>(model.rowCount()); ++r)
            if (TitleCardModel* cards = model.cards(r))
                testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    cards, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }

    PageRegionModel model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(PageModels, RolesAreTheRecordFieldsAndNeverAnAddress) {
    show(home_page());
    const QHash<int, QByteArray> region_roles = model.roleNames();
    for (const char* name : {"kind", "title", "regionId", "cards", "hero", "hasMore", "wideCards", "nowOffsetMinutes",
                             "filterRows", "settingsEntries", "recentSearches"})
        EXPECT_NE(role(model, name), -1) << name;
    TitleCardModel* cards = model.cards(1);
    ASSERT_NE(cards, nullptr);
    for (const char* name : {"marker", "badge", "subtitle", "title", "image", "progress", "nonTitle", "hasMenu", "hasImage"})
        EXPECT_NE(role(*cards, name), -1) << name;
    for (const QByteArray& name : cards->roleNames()) EXPECT_FALSE(name.contains("ource")) << name.constData();

    EXPECT_EQ(model.get(1).value(QStringLiteral("title")).toString(), QStringLiteral("Continue watching"));
    EXPECT_EQ(model.get(1).value(QStringLiteral("cards")).value<QObject*>(), cards);
    EXPECT_EQ(model.get(0).value(QStringLiteral("cards")).value<QObject*>(), nullptr) << "a hero has no card list";
    const QVariantMap hero = model.get(0).value(QStringLiteral("hero")).toMap();
    EXPECT_EQ(hero.value(QStringLiteral("title")).toString(), QStringLiteral("Featured"));
    EXPECT_TRUE(hero.value(QStringLiteral("backdrop")).toUrl().isEmpty());
    EXPECT_FALSE(hero.contains(QStringLiteral("backdropSource")));
    const QVariantMap card = cards->get(0);
    EXPECT_EQ(card.value(QStringLiteral("title")).toString(), QStringLiteral("One"));
    EXPECT_TRUE(card.value(QStringLiteral("image")).toUrl().isEmpty());
    EXPECT_EQ(model.record(1).cards.at(0).image_source, "p1");
}

TEST_F(PageModels, APictureRewritesOneRowOfOneModel) {
    show(home_page());
    TitleCardModel* cards = model.cards(1);
    ModelSignals regions(&model);
    ModelSignals row(cards);
    ModelSignals other(model.cards(2));

    EXPECT_TRUE(model.set_picture(1, 1, QStringLiteral("image://artwork/k2")));
    EXPECT_TRUE(regions.quiet());
    EXPECT_TRUE(other.quiet());
    ASSERT_EQ(row.changed.size(), 1);
    EXPECT_EQ(row.rows_of(row.changed, 0), std::pair(1, 1));
    QList<int> roles = row.roles_of(0);
    std::sort(roles.begin(), roles.end());
    EXPECT_EQ(roles, (QList<int>{role(*cards, "image"), role(*cards, "hasImage")}));
    EXPECT_TRUE(row.reset.isEmpty() && row.inserted.isEmpty() && row.removed.isEmpty() && row.layout.isEmpty());
    EXPECT_EQ(cards->get(1).value(QStringLiteral("image")).toUrl(), QUrl(QStringLiteral("image://artwork/k2")));

    // The same picture again changes nothing; a hero backdrop changes the hero role of its row.
    EXPECT_FALSE(model.set_picture(1, 1, QStringLiteral("image://artwork/k2")));
    EXPECT_FALSE(model.set_picture(1, 9, QStringLiteral("image://artwork/k9")));
    EXPECT_EQ(row.changed.size(), 1);
    EXPECT_TRUE(model.set_picture(0, std::nullopt, QStringLiteral("image://artwork/hero")));
    ASSERT_EQ(regions.changed.size(), 1);
    EXPECT_EQ(regions.rows_of(regions.changed, 0), std::pair(0, 0));
    EXPECT_EQ(regions.roles_of(0), QList<int>{role(model, "hero")});
    EXPECT_TRUE(model.get(0).value(QStringLiteral("hero")).toMap().value(QStringLiteral("backdropLoaded")).toBool());
}

TEST_F(PageModels, ThePictureOfOneAddressLandsOnEveryCardThatShowsIt) {
    show(home_page());
    ModelSignals first(model.cards(1));
    ModelSignals second(model.cards(2));
    EXPECT_EQ(model.set_pictures_for_source("p1", QStringLiteral("image://artwork/one")), 2);
    ASSERT_EQ(first.changed.size(), 1);
    EXPECT_EQ(first.rows_of(first.changed, 0), std::pair(0, 0));
    ASSERT_EQ(second.changed.size(), 1);
    EXPECT_EQ(second.rows_of(second.changed, 0), std::pair(1, 1));
    EXPECT_EQ(model.set_pictures_for_source("https://img.example/logo.png", QStringLiteral("image://artwork/logo")), 1);
    EXPECT_TRUE(model.record(0).hero.logo_loaded);
}

TEST_F(PageModels, AReloadOfTheSamePageChangesNothingAndKeepsPictures) {
    show(home_page());
    model.set_picture(1, 0, QStringLiteral("image://artwork/one"));
    model.set_picture(0, std::nullopt, QStringLiteral("image://artwork/hero"));
    TitleCardModel* cards = model.cards(1);
    ModelSignals regions(&model);
    ModelSignals row(cards);

    model.apply(regions_of(home_page()));

    EXPECT_TRUE(regions.quiet()) << "no reset, no row signal for an unchanged page";
    EXPECT_TRUE(row.quiet());
    EXPECT_EQ(model.cards(1), cards) << "the region keeps its card model";
    EXPECT_EQ(model.record(1).cards.at(0).image, "image://artwork/one");
    EXPECT_EQ(model.record(0).hero.backdrop, "image://artwork/hero");
}

TEST_F(PageModels, AChangedRegionChangesOnlyItsChangedRolesAndRows) {
    show(home_page());
    model.set_picture(1, 0, QStringLiteral("image://artwork/one"));
    TitleCardModel* cards = model.cards(1);
    ModelSignals regions(&model);
    ModelSignals row(cards);

    PageContent next = home_page();
    auto& continuing = std::get<RowRegion>(next.regions[1]);
    continuing.title = "Keep watching";
    continuing.items.insert(continuing.items.begin(), model_card("tt9", "Nine", "p9"));
    model.apply(regions_of(next));

    EXPECT_TRUE(regions.reset.isEmpty() && regions.inserted.isEmpty() && regions.removed.isEmpty());
    ASSERT_EQ(regions.changed.size(), 1);
    EXPECT_EQ(regions.rows_of(regions.changed, 0), std::pair(1, 1));
    EXPECT_EQ(regions.roles_of(0), QList<int>{role(model, "title")});
    EXPECT_EQ(model.cards(1), cards);

    // Four cards where three were: three rows rewritten, one appended, no reset; the picture of
    // "One" followed it from row 0 to row 1.
    EXPECT_TRUE(row.reset.isEmpty() && row.removed.isEmpty() && row.layout.isEmpty());
    ASSERT_EQ(row.inserted.size(), 1);
    EXPECT_EQ(row.rows_of(row.inserted, 0), std::pair(3, 3));
    EXPECT_EQ(row.changed.size(), 3);
    EXPECT_EQ(cards->rowCount(), 4);
    EXPECT_EQ(cards->get(1).value(QStringLiteral("image")).toUrl(), QUrl(QStringLiteral("image://artwork/one")));
    EXPECT_TRUE(cards->get(0).value(QStringLiteral("image")).toUrl().isEmpty());
}

TEST_F(PageModels, RegionsThatGoOrComeAreRemovedAndInsertedOthersStay) {
    show(home_page());
    TitleCardModel* popular = model.cards(2);
    model.set_picture(2, 0, QStringLiteral("image://artwork/four"));
    ModelSignals regions(&model);
    ModelSignals popular_signals(popular);

    // The "continue" row goes, a notice comes after the grid, and the grid stays.
    PageContent next = home_page();
    next.regions.erase(next.regions.begin() + 1);
    next.regions.emplace_back(MessageRegion{"Heading", "Text"});
    model.apply(regions_of(next));

    EXPECT_TRUE(regions.reset.isEmpty() && regions.layout.isEmpty() && regions.moved.isEmpty());
    ASSERT_EQ(regions.removed.size(), 1);
    EXPECT_EQ(regions.rows_of(regions.removed, 0), std::pair(1, 1));
    ASSERT_EQ(regions.inserted.size(), 1);
    EXPECT_EQ(regions.rows_of(regions.inserted, 0), std::pair(3, 3));
    EXPECT_TRUE(regions.changed.isEmpty());
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.cards(1), popular) << "the row without an id keeps its place by kind";
    EXPECT_TRUE(popular_signals.quiet());
    EXPECT_EQ(model.record(1).cards.at(0).image, "image://artwork/four");
    EXPECT_EQ(model.record(3).kind, "notice");

    // A different kind at the same place is a new row; an empty page removes every row.
    PageContent search;
    search.regions.emplace_back(SearchRegion{"dune", {}, {}});
    model.apply(regions_of(search));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.record(0).kind, "search");
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_TRUE(regions.reset.isEmpty());
}

TEST_F(PageModels, ASearchPageKeepsItsRowWhileTheQueryChanges) {
    PageContent page;
    page.regions.emplace_back(SearchRegion{"du", {}, {"dune"}});
    show(page);
    ModelSignals regions(&model);
    PageContent typed;
    typed.regions.emplace_back(SearchRegion{"dun", {}, {"dune", "dune part two"}});
    model.apply(regions_of(typed));
    EXPECT_TRUE(regions.reset.isEmpty() && regions.inserted.isEmpty() && regions.removed.isEmpty());
    ASSERT_EQ(regions.changed.size(), 1);
    QList<int> roles = regions.roles_of(0);
    std::sort(roles.begin(), roles.end());
    QList<int> expected{role(model, "query"), role(model, "suggestions")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(roles, expected);
}

TEST_F(PageModels, ValuesChangedInPlaceKeepTheRowsKindIdAndCards) {
    show(home_page());
    TitleCardModel* cards = model.cards(1);
    ModelSignals regions(&model);
    ModelSignals card_signals(cards);
    EXPECT_TRUE(model.update_values(1, [](PageRegionData& region) {
        region.title = "Keep watching";
        region.kind = "grid";     // what the row stands for stays
        region.region_id = "other";
        region.cards.clear();     // the cards are the inner model's
    }));
    ASSERT_EQ(regions.changed.size(), 1);
    EXPECT_EQ(regions.rows_of(regions.changed, 0), (std::pair{1, 1}));
    EXPECT_EQ(regions.roles_of(0), QList<int>{role(model, "title")});
    EXPECT_EQ(model.record(1).kind, "row");
    EXPECT_EQ(model.record(1).region_id, "continue");
    EXPECT_EQ(model.cards(1), cards);
    EXPECT_EQ(cards->count(), 3);
    EXPECT_TRUE(card_signals.quiet());
    EXPECT_FALSE(model.update_values(1, [](PageRegionData&) {})) << "nothing changed, nothing sent";
    EXPECT_FALSE(model.update_values(9, [](PageRegionData& region) { region.title = "x"; }));
    EXPECT_EQ(regions.changed.size(), 1);
}

TEST_F(PageModels, CountFollowsTheRows) {
    QSignalSpy counted(&model, &RecordListModel::countChanged);
    show(home_page());
    EXPECT_EQ(model.count(), 4);
    EXPECT_EQ(counted.size(), 1);
    model.apply(regions_of(home_page()));
    EXPECT_EQ(counted.size(), 1);
}

TEST(DetailsModels, AnEpisodeRatingRewritesTheRatingRoleOfItsRowOnly) {
    models_app();
    EpisodeRowModel episodes;
    QAbstractItemModelTester tester(&episodes, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EpisodeRowData first;
    first.label = "E1";
    EpisodeRowData second;
    second.label = "E2";
    episodes.set_rows({first, second});
    ModelSignals watched(&episodes);
    EXPECT_TRUE(episodes.update_row(1, [](EpisodeRowData& row) { row.rating = "8.4"; }));
    EXPECT_TRUE(watched.reset.isEmpty() && watched.inserted.isEmpty() && watched.removed.isEmpty());
    ASSERT_EQ(watched.changed.size(), 1);
    EXPECT_EQ(watched.rows_of(watched.changed, 0), std::pair(1, 1));
    EXPECT_EQ(watched.roles_of(0), QList<int>{role(episodes, "rating")});

    TrailerRowModel trailers;
    trailers.set_rows({TrailerRowData{"Official trailer", "https://video.example/watch?v=1"}});
    EXPECT_EQ(trailers.roleNames().values(), QList<QByteArray>{"name"}) << "the address stays in C++";
}

// A season's rows written again over rows whose stills have landed keep them, flag and all.
TEST(DetailsModels, RowsWrittenAgainKeepTheirLandedStillsWithTheirFlag) {
    models_app();
    EpisodeRowModel episodes;
    EpisodeRowData row;
    row.label = "E1";
    row.still_source = "https://img.example/s1e1.jpg";
    episodes.set_rows({row});
    episodes.update_row(0, [](EpisodeRowData& shown) {
        shown.still = "image://artwork/1";
        shown.has_still = true;
    });
    episodes.set_rows({row});
    EXPECT_EQ(episodes.rows()[0].still, "image://artwork/1");
    EXPECT_TRUE(episodes.rows()[0].has_still);
    row.still_source = "https://img.example/s2e1.jpg";
    episodes.set_rows({row});
    EXPECT_FALSE(episodes.rows()[0].has_still) << "another still is not this one";
}

} // namespace
} // namespace nortavine::desktop
