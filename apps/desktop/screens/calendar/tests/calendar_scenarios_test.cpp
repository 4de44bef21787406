// The calendar page against the real root window (offscreen) and a real module host whose
// calendar page is a fake: the month's region as the page host shows it, a day chosen by a click,
// by choosing it again and by arrow keys, the month pills' filter, an entry opened, Back from it
// to the day and the focus it was left with, and a notice the page sends after the month drawn
// below it.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "function_module.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <QAbstractItemModel>
#include <QQuickWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::calendar_scenarios {
namespace {

using scene_support::process_until;
using testing_support::FunctionModule;

// The calendar page: the view filter, then January 2026 (from a Thursday). The 14th (the focus
// day) has two episodes of one series and a game, the 11th two episodes, the 21st one, the 22nd
// one more. Asked for "2025-12", it answers December 2025 (from a Monday) instead, whose 11th
// has one episode.
class CalendarPage final : public PageService {
public:
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        const auto asked = request.filters.find("month");
        PageContent content = asked != request.filters.end() && asked->second == "2025-12" ? december() : month();
        if (left_out) content.regions.emplace_back(MessageRegion{"Some series aren't shown", "12 more aren't shown."});
        co_return content;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }

    std::vector<PageRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    static CalendarItem episode(const std::string& id, const std::string& title, const std::string& subtitle,
                                std::uint32_t season = 1, std::uint32_t number = 1) {
        MediaRef ref;
        ref.id = MediaId{MediaIdKind::Imdb, id};
        ref.title = title;
        ref.kind = MediaKind::Series;
        return CalendarItem{"imdb:" + id, title, subtitle, std::nullopt, std::nullopt, ref, EpisodeRef{ref.id, season, number}};
    }

    static PageContent month() {
        PageContent content;
        content.title = "Calendar";
        content.subtitle = "New episodes and the games you follow";
        FiltersRegion filters;
        filters.groups.push_back(FilterGroup{"view", "Show", {FilterOption{"", "TV episodes"}, FilterOption{"sports", "Sports"}}, ""});
        content.regions.emplace_back(filters);
        CalendarRegion region;
        region.title = "January 2026";
        region.previous = "2025-12";
        region.next = "2026-02";
        region.first_weekday = 3;
        for (std::uint32_t d = 1; d <= 31; ++d) region.days.push_back(CalendarDay{"Day " + std::to_string(d), {}, d, d == 14});
        region.days[13].items = {episode("tt1", "Dark", "S1 \u00b7 E1"), episode("tt1", "Dark", "S1 \u00b7 E2"),
                                 CalendarItem{"nhl:1", "A @ B", "NHL \u00b7 7:00 PM", std::nullopt, std::nullopt, std::nullopt}};
        region.days[10].items = {episode("tt4", "Slow Horses", "S4 \u00b7 E1"), episode("tt5", "Shrinking", "S2 \u00b7 E1")};
        region.days[20].items = {episode("tt2", "Severance", "S2 \u00b7 E1")};
        region.days[21].items = {episode("tt3", "Andor", "S2 \u00b7 E4", 2, 4)};
        region.focus_day = 13;
        content.regions.emplace_back(region);
        return content;
    }

    static PageContent december() {
        PageContent content = month();
        CalendarRegion& region = std::get<CalendarRegion>(content.regions[1]);
        region.title = "December 2025";
        region.previous = "2025-11";
        region.next = "2026-01";
        region.first_weekday = 0;
        for (CalendarDay& day : region.days) {
            day.items.clear();
            day.today = false;
        }
        region.days[10].items = {episode("tt6", "Pluribus", "S1 \u00b7 E7")};
        region.focus_day = 0;
        return content;
    }

    // A notice after the month, as the page adds when saved series are left out.
    std::atomic<bool> left_out = false;

private:
    std::mutex mutex_;
    std::vector<PageRequest> requests_;
};

// The item of that name among `from` and the items it shows (delegates included), or null.
QQuickItem* item_named(QQuickItem* from, const QString& name) {
    if (!from) return nullptr;
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
        if (QQuickItem* found = item_named(child, name)) return found;
    return nullptr;
}

// Every series as a details page of two seasons: S1 E1-E3 and S2 E1-E5, in that order.
class SeriesDetails final : public DetailsPageService {
public:
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState, MediaRef title) override {
        DetailsPageContent details;
        details.meta.id = title.id;
        details.meta.title = title.title;
        details.meta.kind = MediaKind::Series;
        for (const auto& [season, count] : {std::pair<std::uint32_t, std::uint32_t>{1, 3}, {2, 5}})
            for (std::uint32_t number = 1; number <= count; ++number) {
                EpisodeInfo episode;
                episode.title = title.id;
                episode.season = season;
                episode.episode = number;
                episode.name = "Chapter " + std::to_string(number);
                details.meta.episodes.push_back(std::move(episode));
            }
        co_return details;
    }
};

const std::vector<CompositionEntry>& table(bool with_details) {
    static const std::vector<CompositionEntry> calendar_only{
        {"calendar", "Calendar", "1.0.0", {"CalendarPage@1"}, {}, {"calendar"}, {}},
    };
    static const std::vector<CompositionEntry> with_series{
        {"calendar", "Calendar", "1.0.0", {"CalendarPage@1"}, {}, {"calendar"}, {}},
        {"media-details", "Media details", "1.0.0", {"DetailsPage@1"}, {}, {}, {}},
    };
    return with_details ? with_series : calendar_only;
}

class Scene : public scene_support::ShellScene {
public:
    // `with_details`: an entry opened shows its series' details page.
    explicit Scene(bool with_details = false) : ShellScene("nortavine-calendar-") {
        LinkedModules modules;
        modules.emplace_back("calendar", std::make_unique<FunctionModule>([page = page](ModuleContext& context) {
            return context.provide(typed_capability<PageService>(*parse_capability_key("CalendarPage@1")), page);
        }));
        if (with_details)
            modules.emplace_back("media-details", std::make_unique<FunctionModule>([](ModuleContext& context) {
                return context.provide(typed_capability<DetailsPageService>(*parse_capability_key("DetailsPage@1")),
                                       std::make_shared<SeriesDetails>());
            }));
        start(table(with_details), std::move(modules), [this](ModuleHost&) {
            for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")},
                                       {"focusGroup", 0}, {"focusRow", 0}, {"focusIndex", 0}, {"navIndex", 0},
                                       {"keyboardActive", false}, {"holdRect", false}})
                focus()->setProperty(name, value);
        });
        controller->appearance().refresh_navigation();
    }

    void open(int region_count = 2) {
        const std::size_t before = page->requests().size();
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QStringLiteral("calendar"))));
        ASSERT_TRUE(process_until([&] { return page->requests().size() > before && !loading() && regions() && regions()->rowCount() == region_count; }));
        controller->focus().timers().write.fire();
    }
    PageRegionData calendar() const { return regions()->record(1); }
    void choose_day(int region, int day) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "focusContentRow", Q_ARG(int, region), Q_ARG(int, day)));
    }
    // An arrow key as the root raises it; a day chosen by it re-applies the focus 50 ms later.
    void key(const char* direction) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "moveFocus", Q_ARG(QString, QString::fromUtf8(direction)), Q_ARG(int, 4)));
        controller->focus().timers().reapply.fire();
    }
    void focus_at(int region, int row, int column) {
        focus()->setProperty("zone", QStringLiteral("content"));
        focus()->setProperty("focusGroup", region);
        focus()->setProperty("focusRow", row);
        focus()->setProperty("focusIndex", column);
    }
    std::tuple<int, int, int> position() const {
        return {focus()->property("focusGroup").toInt(), focus()->property("focusRow").toInt(),
                focus()->property("focusIndex").toInt()};
    }

    std::shared_ptr<CalendarPage> page = std::make_shared<CalendarPage>();
};

TEST(CalendarScreen, TheMonthArrivesWithItsFocusDayShown) {
    Scene scene;
    scene.open();
    const PageRegionData region = scene.calendar();
    EXPECT_EQ(region.kind, "calendar");
    EXPECT_EQ(region.previous_month, "2025-12");
    EXPECT_EQ(region.next_month, "2026-02");
    EXPECT_EQ(region.leading_blanks, 3);
    EXPECT_EQ(region.selected_day, 13);
    ASSERT_EQ(region.entries.size(), 3U);
    EXPECT_EQ(region.entries[2].title, "A @ B");
    EXPECT_EQ(region.days.at(13).game_count, 1);

    // The page host shows its calendar slot with the month view on region 1.
    auto* slot = scene.root()->findChild<QQuickItem*>(QStringLiteral("calendarSlot"));
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->property("active").toBool());
    auto* view = scene.root()->findChild<QQuickItem*>(QStringLiteral("calendarView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->property("regionIndex").toInt(), 1);
}

TEST(CalendarScreen, AClickChoosesADayInPlaceAndTheSecondTakesTheFocusIn) {
    Scene scene;
    scene.open();
    auto* entries = qobject_cast<QAbstractItemModel*>(scene.regions()->data(scene.regions()->index(1), scene.regions()->roleNames().key("entries")).value<QObject*>());
    ASSERT_NE(entries, nullptr);

    scene.choose_day(1, 20);
    PageRegionData region = scene.calendar();
    EXPECT_EQ(region.selected_day, 20);
    ASSERT_EQ(region.entries.size(), 1U);
    EXPECT_EQ(region.entries[0].title, "Severance");
    EXPECT_EQ(entries->rowCount(), 1) << "the same model, changed row by row";
    EXPECT_EQ(scene.controller->shown_page().cards.card_actions[1].size(), 1U);

    // The pointer chose it (no keys): choosing it again keeps the focus where it is.
    scene.focus_at(1, 4, 2);
    scene.choose_day(1, 20);
    EXPECT_EQ(scene.position(), std::make_tuple(1, 4, 2));
    // With keys in use, the selected day chosen again moves into its entries (after 5 week rows).
    scene.focus()->setProperty("keyboardActive", true);
    scene.choose_day(1, 20);
    EXPECT_EQ(scene.position(), std::make_tuple(1, 6, 0));

    // Days past the month, or regions without days, change nothing.
    scene.choose_day(1, 31);
    scene.choose_day(0, 2);
    scene.choose_day(-1, 2);
    EXPECT_EQ(scene.calendar().selected_day, 20);

    // The entry shown opens its series: the day's list is the one activated.
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "activateCard", Q_ARG(int, 1), Q_ARG(int, 0)));
    ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Details; }));
}

TEST(CalendarScreen, ArrowKeysChooseTheDaysTheyMoveOnto) {
    Scene scene;
    scene.open();
    scene.focus()->setProperty("keyboardActive", true);
    scene.focus_at(1, 3, 2); // Wednesday the 14th, the day shown
    scene.key("right");      // Thursday the 15th
    EXPECT_EQ(scene.position(), std::make_tuple(1, 3, 3));
    EXPECT_EQ(scene.calendar().selected_day, 14);
    EXPECT_TRUE(scene.calendar().entries.empty());
    scene.key("down"); // Thursday the 22nd
    EXPECT_EQ(scene.calendar().selected_day, 21);
    ASSERT_EQ(scene.calendar().entries.size(), 1U);
    EXPECT_EQ(scene.calendar().entries[0].title, "Andor");
    // Right from a Sunday jumps into the day's entries; left comes back to the day.
    scene.focus_at(1, 4, 6);
    scene.key("right");
    EXPECT_EQ(scene.position(), std::make_tuple(1, 6, 0));
    scene.key("left");
    EXPECT_EQ(scene.position(), std::make_tuple(1, 4, 3));
    // Down from the month header's pills enters the month on the day chosen (the 22nd), which
    // stays chosen, not on the first.
    scene.focus_at(1, 0, 0);
    scene.key("down");
    EXPECT_EQ(scene.position(), std::make_tuple(1, 4, 3));
    EXPECT_EQ(scene.calendar().selected_day, 21);
}

TEST(CalendarScreen, ThePillsAskForTheirMonth) {
    Scene scene;
    scene.open();
    const std::size_t before = scene.page->requests().size();
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "choosePageOption", Q_ARG(QString, QStringLiteral("month")),
                                          Q_ARG(QString, QStringLiteral("2025-12"))));
    ASSERT_TRUE(process_until([&] { return scene.page->requests().size() > before && !scene.loading(); }));
    EXPECT_EQ(scene.page->requests().back().filters.at("month"), "2025-12");
}

// A day chosen, one of its entries opened, then Back: the calendar comes back with the month and
// the day it was left with, that day's entries in the panel, and the focus where it was.
TEST(CalendarScreen, BackReturnsToTheChosenDayAndItsFocus) {
    struct Case {
        const char* name;
        const char* month; // the month pill chosen first, if any
        int day;           // the day chosen
        int entry;         // the entry opened
        std::tuple<int, int, int> focus; // where the focus was when it was opened
        const char* title;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"the 22nd's entry, focused", nullptr, 21, 0, {1, 6, 0}, "January 2026", {"Andor"}},
        {"the 11th's second entry, focused", nullptr, 10, 1, {1, 7, 0}, "January 2026", {"Slow Horses", "Shrinking"}},
        {"the 11th's entry opened by the pointer, the focus on its cell", nullptr, 10, 1, {1, 2, 6}, "January 2026",
         {"Slow Horses", "Shrinking"}},
        {"December's 11th", "2025-12", 10, 0, {1, 6, 0}, "December 2025", {"Pluribus"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.open();
        scene.focus()->setProperty("keyboardActive", true);
        if (c.month) {
            const std::size_t before = scene.page->requests().size();
            ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "choosePageOption", Q_ARG(QString, QStringLiteral("month")),
                                                  Q_ARG(QString, QString::fromUtf8(c.month))));
            ASSERT_TRUE(process_until([&] { return scene.page->requests().size() > before && !scene.loading(); }));
            scene.controller->focus().timers().write.fire();
            ASSERT_EQ(scene.calendar().title, c.title);
        }
        scene.choose_day(1, c.day);
        scene.controller->focus().timers().reapply.fire();
        ASSERT_EQ(scene.calendar().selected_day, c.day);
        const auto [region, row, column] = c.focus;
        scene.focus_at(region, row, column);
        ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "activateCard", Q_ARG(int, 1), Q_ARG(int, c.entry)));
        ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Details; }));

        const std::size_t before = scene.page->requests().size();
        ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "goBack"));
        ASSERT_TRUE(process_until([&] {
            return scene.page->requests().size() > before && !scene.loading() && scene.regions() && scene.regions()->rowCount() == 2;
        }));
        scene.controller->focus().timers().write.fire();

        EXPECT_EQ(scene.controller->route().kind, Route::Kind::Calendar);
        if (c.month) {
            EXPECT_EQ(scene.page->requests().back().filters.at("month"), c.month);
        }
        const PageRegionData calendar = scene.calendar();
        EXPECT_EQ(calendar.title, c.title);
        EXPECT_EQ(calendar.selected_day, c.day);
        std::vector<std::string> rows;
        for (const CalendarEntryData& entry : calendar.entries) rows.push_back(entry.title);
        EXPECT_EQ(rows, c.rows);
        auto* entries = qobject_cast<QAbstractItemModel*>(
            scene.regions()->data(scene.regions()->index(1), scene.regions()->roleNames().key("entries")).value<QObject*>());
        ASSERT_NE(entries, nullptr);
        EXPECT_EQ(entries->rowCount(), static_cast<int>(c.rows.size()));
        EXPECT_EQ(scene.controller->shown_page().cards.card_actions[1].size(), c.rows.size());
        EXPECT_EQ(scene.focus()->property("zone").toString(), QStringLiteral("content"));
        EXPECT_EQ(scene.position(), c.focus);
        // The entry focused is the one opened, and it opens again.
        ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "activateCard", Q_ARG(int, 1), Q_ARG(int, c.entry)));
        ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Details; }));
        EXPECT_EQ(scene.controller->route().title.title, c.rows[static_cast<std::size_t>(c.entry)]);
    }
}

// Return on a new episode's entry opens its series on that episode: its season chosen and its
// card focused, whatever the series' own first episode is. Back from the page, and a series
// opened elsewhere, open as before.
TEST(CalendarScreen, AnEpisodeEntryOpensItsSeriesOnThatEpisode) {
    Scene scene(true);
    scene.open();
    scene.focus()->setProperty("keyboardActive", true);
    scene.choose_day(1, 21); // the 22nd: Andor S2 · E4
    scene.controller->focus().timers().reapply.fire();
    scene.focus_at(1, 6, 0);
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "activateCard", Q_ARG(int, 1), Q_ARG(int, 0)));
    const auto details = [&] { return scene.root()->property("detailsData").toMap(); };
    ASSERT_TRUE(process_until([&] {
        return scene.controller->route().kind == Route::Kind::Details && details().value("title").toString() == "Andor";
    }));
    EXPECT_EQ(scene.controller->route().episode, (EpisodeRef{MediaId{MediaIdKind::Imdb, "tt3"}, 2, 4}));
    EXPECT_EQ(details().value("playLabel").toString(), "Play S1 E1") << "Play still names the series' first episode";
    EXPECT_EQ(details().value("selectedSeason").toInt(), 1) << "Season 2 chosen";
    auto* episodes = qobject_cast<QAbstractItemModel*>(details().value("episodes").value<QObject*>());
    ASSERT_NE(episodes, nullptr);
    EXPECT_EQ(episodes->rowCount(), 5);
    scene.controller->focus().timers().write.fire();
    EXPECT_EQ(scene.focus()->property("zone").toString(), QStringLiteral("details"));
    EXPECT_EQ(scene.position(), std::make_tuple(2, 0, 3)) << "the card of E4 among Season 2's";
}

TEST(CalendarScreen, ANoticeAfterTheMonthIsDrawnBelowIt) {
    Scene scene;
    scene.page->left_out = true;
    scene.open(3);
    scene.root()->show(); // laid out as on the screen
    EXPECT_EQ(scene.regions()->record(2).kind, "notice");
    auto* view = scene.root()->findChild<QQuickItem*>(QStringLiteral("calendarView"));
    ASSERT_NE(view, nullptr);
    QQuickItem* notice = nullptr;
    ASSERT_TRUE(process_until([&] {
        notice = item_named(scene.root()->contentItem(), QStringLiteral("noticeAfter0"));
        return notice != nullptr;
    })) << "the calendar slot draws the page's notice";
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->property("regionIndex").toInt(), 2);
    auto* heading = notice->findChild<QQuickItem*>(QStringLiteral("heading"));
    auto* message = notice->findChild<QQuickItem*>(QStringLiteral("message"));
    ASSERT_NE(heading, nullptr);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(heading->property("text").toString(), QStringLiteral("Some series aren't shown"));
    EXPECT_EQ(message->property("text").toString(), QStringLiteral("12 more aren't shown."));
    // Below the month, once the slot has laid itself out.
    EXPECT_TRUE(process_until([&] { return notice->mapToScene({0, 0}).y() >= view->mapToScene({0, view->height()}).y() + 16; }))
        << notice->mapToScene({0, 0}).y() << " is not below " << view->mapToScene({0, view->height()}).y();
}

} // namespace
} // namespace nortavine::desktop::calendar_scenarios
