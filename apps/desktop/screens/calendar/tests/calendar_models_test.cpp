// The calendar's region in the page model: a day chosen refills the day panel's rows in place with
// the posters its marks already show, and a poster that lands reaches every mark and row with its
// address.
#include "content/page_models.hpp"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace nortavine::desktop {
namespace {

// Reuses the application object if one exists, since Qt allows a single instance per process, and
// otherwise creates one. argc and argv are static because QCoreApplication keeps referring to them
// after its constructor returns.
QCoreApplication& calendar_models_app() {
    static QCoreApplication* app = QCoreApplication::instance() ? QCoreApplication::instance() : [] {
        static int argc = 1;
        static char name[] = "desktop_models_tests";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    return *app;
}

// Sets the poster's address but no picture, so a mark starts without a poster until
// set_pictures_for_source delivers one for that address.
CalendarMarkData mark(std::string title, std::string source) {
    CalendarMarkData m;
    m.title = std::move(title);
    m.poster_source = std::move(source);
    m.count = 1;
    return m;
}

CalendarEntryData entry(std::string title, std::string source) {
    CalendarEntryData e;
    e.title = std::move(title);
    e.poster_source = std::move(source);
    return e;
}

// Three days whose middle one has no marks, with dark.jpg on day 0, on day 2 and in the panel's
// row. That makes three places for one picture to reach.
PageRegionData month() {
    PageRegionData region;
    region.kind = "calendar";
    region.days.resize(3);
    region.days[0].marks = {mark("Dark", "dark.jpg")};
    region.days[2].marks = {mark("Dark", "dark.jpg"), mark("Andor", "andor.jpg")};
    region.entries = {entry("Dark", "dark.jpg")};
    return region;
}

// Looks only at region 1, so each test has to put its month second. A role name the model lacks or
// a value that is no item model gives null.
QAbstractItemModel* inner(PageRegionModel& model, const char* role) {
    return qobject_cast<QAbstractItemModel*>(model.data(model.index(1), model.roleNames().key(role)).value<QObject*>());
}

TEST(CalendarModels, APosterLandsOnEveryMarkAndRowWithItsAddress) {
    calendar_models_app();
    PageRegionModel model;
    PageRegionData filters;
    filters.kind = "filters";
    model.apply({filters, month()});
    QAbstractItemModelTester days_tester(inner(model, "days"), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy day_changes(inner(model, "days"), &QAbstractItemModel::dataChanged);

    // The count covers the mark on days[0], the first mark on days[2] and the one panel row.
    EXPECT_EQ(model.set_pictures_for_source("dark.jpg", QStringLiteral("image://artwork/1")), 3) << "two days and a row";
    const PageRegionData shown = model.record(1);
    EXPECT_EQ(shown.days[0].marks[0].poster, "image://artwork/1");
    EXPECT_TRUE(shown.days[2].marks[0].has_poster);
    EXPECT_FALSE(shown.days[2].marks[1].has_poster) << "another address keeps its title";
    EXPECT_EQ(shown.entries[0].poster, "image://artwork/1");
    EXPECT_EQ(day_changes.size(), 2) << "day 1 has no marks: no change";
}

TEST(CalendarModels, ChoosingADayRefillsThePanelInPlace) {
    calendar_models_app();
    PageRegionModel model;
    model.apply({PageRegionData{}, month()});
    // The picture has to land before the day is chosen: entry() carries only an address, so the
    // refilled row can get its poster only from what the model already holds.
    model.set_pictures_for_source("dark.jpg", QStringLiteral("image://artwork/1"));
    QAbstractItemModel* entries = inner(model, "entries");
    QSignalSpy resets(entries, &QAbstractItemModel::modelReset);

    ASSERT_TRUE(model.show_calendar_day(1, 2, {entry("Dark", "dark.jpg"), entry("Andor", "andor.jpg")}));
    EXPECT_EQ(inner(model, "entries"), entries) << "the same model object";
    EXPECT_TRUE(resets.isEmpty());
    const PageRegionData shown = model.record(1);
    EXPECT_EQ(shown.selected_day, 2);
    ASSERT_EQ(shown.entries.size(), 2U);
    EXPECT_EQ(shown.entries[0].poster, "image://artwork/1") << "the poster the day's mark shows";
    EXPECT_FALSE(shown.entries[1].has_poster);

    // Region 0 is a default record without the calendar kind, and region 5 lies past the two
    // applied. Both are refused with false.
    EXPECT_FALSE(model.show_calendar_day(0, 1, {})) << "not a calendar";
    EXPECT_FALSE(model.show_calendar_day(5, 1, {}));
}

} // namespace
} // namespace nortavine::desktop
