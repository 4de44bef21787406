// The page host's list of sections follows the page's regions row by row: "Load more" adds the
// new lines of a grid without touching the lines already made, a new column count reflows the
// lines, and a card asked for by its delegate is reported with the region it belongs to now.
#include "content/page_models.hpp"
#include "screens/browse/page_sections.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nortavine::desktop::page_sections_test {
namespace {

// Qt allows one application object per process, so later calls return at once. argc and argv are
// static because QCoreApplication keeps referring to them for as long as it lives, and the object
// is left to live until the process ends.
void ensure_app() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "desktop_models_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// Titles depend only on the index, so a longer grid begins with exactly the cards of a shorter
// one. That makes a second apply() with more cards look like a loaded batch rather than a replaced
// grid.
PageRegionData grid_region(std::size_t cards, bool more) {
    PageRegionData region;
    region.kind = "grid";
    region.has_more = more;
    for (std::size_t i = 0; i < cards; ++i) {
        TitleCardData card;
        card.title = "Title " + std::to_string(i);
        region.cards.push_back(card);
    }
    return region;
}

PageRegionData row_region(std::string id) {
    PageRegionData region;
    region.kind = "row";
    region.region_id = std::move(id);
    region.cards.resize(3);
    return region;
}

} // namespace

TEST(PageSections, LoadMoreAddsLinesAndKeepsTheOthers) {
    ensure_app();
    PageRegionModel regions;
    regions.apply({row_region("continue"), grid_region(10, true)});
    PageSections sections;
    QAbstractItemModelTester tester(&sections, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sections.set_columns(4);
    sections.set_regions(&regions);
    // Ten cards in four columns make lines of 4, 4 and 2, and has_more adds the "loadMore" section
    // after them.
    EXPECT_EQ(sections.kinds(), (QStringList{"row", "gridLine", "gridLine", "gridLine", "loadMore"}));
    EXPECT_EQ(sections.first_kind(), "row");
    // Region 1 starts at section 1, after the single row, so its offset 3 is section 4, the
    // "loadMore" one.
    EXPECT_EQ(sections.sectionOf(1, 3), 4);

    // The spies are made after the first fill, so they count only what the following changes emit.
    QSignalSpy resets(&sections, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&sections, &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(&sections, &QAbstractItemModel::rowsInserted);
    regions.apply({row_region("continue"), grid_region(20, true)});
    EXPECT_EQ(sections.kinds(), (QStringList{"row", "gridLine", "gridLine", "gridLine", "gridLine", "gridLine", "loadMore"}));
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 0) << "the lines already made stay";
    // Twenty cards need five lines. The third grows from 2 to 4 cards in place, and the two new
    // ones go in as one insertion at rows 4 to 5, pushing "loadMore" from 4 to 6.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 4);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 5);
    EXPECT_EQ(sections.data(sections.index(3), PageSections::CardCountRole).toInt(), 4) << "the short line filled up";

    // Two more columns: the grid reflows into fewer lines.
    sections.set_columns(6);
    // Twenty cards in six columns make lines of 6, 6, 6 and 2.
    EXPECT_EQ(sections.kinds(), (QStringList{"row", "gridLine", "gridLine", "gridLine", "gridLine", "loadMore"}));
    EXPECT_EQ(resets.count(), 0);
    // The last batch: no more "Load more".
    regions.apply({row_region("continue"), grid_region(22, false)});
    EXPECT_EQ(sections.kinds().last(), "gridLine");
}

TEST(PageSections, RegionsGoneOrReplacedLeaveNoSections) {
    ensure_app();
    PageSections sections;
    QAbstractItemModelTester tester(&sections, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sections.set_columns(4);
    {
        // The regions are declared inside the block so that they are destroyed before the
        // sections, which must then drop their rows by themselves.
        PageRegionModel regions;
        regions.apply({grid_region(3, false)});
        sections.set_regions(&regions);
        EXPECT_EQ(sections.rowCount(), 1);
        EXPECT_EQ(sections.regionAt(0).value("kind").toString(), "grid");
    }
    EXPECT_EQ(sections.rowCount(), 0) << "the model went";
    EXPECT_EQ(sections.region_count(), 0);
}

TEST(PageSections, AWantedCardNamesItsRegionNow) {
    ensure_app();
    PageRegionModel regions;
    regions.apply({grid_region(5, false)});
    QSignalSpy wanted(&regions, &PageRegionModel::itemWanted);
    TitleCardModel* cards = regions.cards(0);
    ASSERT_TRUE(cards);
    cards->want(4);
    cards->want(5); // outside the rows: nothing
    cards->want(-1);
    // A row put in front moves the grid from region 0 to region 1. The same card model must now
    // report 1, so the region cannot be a number fixed when the model was made.
    regions.apply({row_region("new"), grid_region(5, false)});
    ASSERT_EQ(regions.cards(1), cards) << "the grid kept its cards";
    cards->want(2);
    // Of the four want() calls only those for cards 4 and 2 are reported; with five cards the
    // valid rows are 0 to 4.
    ASSERT_EQ(wanted.count(), 2);
    EXPECT_EQ(wanted.at(0), (QList<QVariant>{0, 4}));
    EXPECT_EQ(wanted.at(1), (QList<QVariant>{1, 2}));
}

} // namespace nortavine::desktop::page_sections_test
