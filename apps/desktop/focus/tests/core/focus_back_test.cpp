/*
 * Checks how Back is decided without a window or event loop: each test builds a route history,
 * calls `go_back` on it and inspects the returned plan. The snapshot given to `push` describes the
 * route being left, so it comes back when that route is shown again, not when the pushed one is.
 * The three flags stand for a window being present, the hero being expanded and a preview being
 * there to clear. Calls on one history depend on their order, since a Back that changes the route
 * uses up an entry. The last test covers the separate decision whether a remembered calendar day
 * still fits the calendar that arrived.
 */
#include "focus/core/focus_back.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

namespace focus_back_test {

Route details_of(std::string imdb) {
    nortavine::MediaRef title;
    title.id = nortavine::MediaId{nortavine::MediaIdKind::Imdb, std::move(imdb)};
    return Route::details(std::move(title));
}


// While the hero is expanded, Back is spent on collapsing it, with or without a preview, so two
// calls leave the size at 2. Only the third call, with the hero collapsed, takes an entry and
// brings the size to 1.
TEST(GoBack, AnExpandedHeroCollapsesFirstThenBackGoesBack) {
    RouteHistory history;
    history.push(Route::page(2), true, {"content", 1, 0, 3});
    history.push(details_of("tt1"), true, {"content", 2, 1, 4});

    BackPlan plan = go_back(history, {true, true, true});
    EXPECT_TRUE(plan.clear_hero_preview);
    EXPECT_FALSE(plan.show);
    EXPECT_FALSE(plan.restore);
    EXPECT_EQ(plan.after, BackPlan::After::Nothing);
    EXPECT_EQ(history.size(), 2u) << "the history is untouched";
    EXPECT_FALSE(go_back(history, {true, true, false}).clear_hero_preview) << "expanded without a preview: nothing to clear";
    EXPECT_EQ(history.size(), 2u);

    // The preview flag stays set here to show that it does nothing by itself: the expanded flag
    // decides whether Back stops at the hero.
    plan = go_back(history, {true, false, true});
    EXPECT_FALSE(plan.clear_hero_preview);
    // An assertion that ends the test, because the next line dereferences the optional; the same
    // goes for `restore` below.
    ASSERT_TRUE(plan.show);
    EXPECT_EQ(*plan.show, Route::page(2));
    ASSERT_TRUE(plan.restore);
    EXPECT_EQ(*plan.restore, (FocusSnapshot{"content", 2, 1, 4})) << "the focus the route was left with";
    EXPECT_EQ(plan.after, BackPlan::After::FocusInitialIfNav);
    EXPECT_EQ(history.size(), 1u) << "one entry per Back";
}

TEST(GoBack, SnapshotsOfTheChromeOrWithoutAZoneAreNotRestored) {
    RouteHistory history;
    history.push(Route::page(1), true, {"", 0, 0, 0});
    history.push(Route::page(3), true, {"nav", 0, 0, 2});
    history.push(Route::of(Route::Kind::Settings), true, {});

    BackPlan plan = go_back(history, {});
    EXPECT_EQ(plan.show, Route::page(3));
    EXPECT_FALSE(plan.restore) << "taken in the chrome";
    EXPECT_EQ(plan.after, BackPlan::After::FocusInitialIfNav);

    plan = go_back(history, {});
    EXPECT_EQ(plan.show, Route::page(1));
    EXPECT_FALSE(plan.restore) << "no zone";

    // This snapshot has a zone outside the chrome, so the missing restore below comes from the
    // absent window and not from the snapshot.
    history.push(Route::page(2), true, {"details", 0, 0, 1});
    plan = go_back(history, {false, false, false});
    EXPECT_EQ(plan.show, Route::page(1)) << "without a window the route still changes";
    EXPECT_FALSE(plan.restore);
    EXPECT_EQ(plan.after, BackPlan::After::Nothing);
}

// With nothing to go back to, the numbered pages used here stay where they are, while details,
// settings and live TV fall back to page 0. The initial focus is asked for in either case.
TEST(GoBack, WithNoHistory) {
    struct Case {
        const char* name;
        Route current;
        std::optional<Route> show;
    };
    const Case cases[] = {
        {"on the search page: stay, only the initial focus", Route::page(1), std::nullopt},
        {"on for-you", Route::page(0), std::nullopt},
        {"on the details: for-you", details_of("tt2"), Route::page(0)},
        {"on the settings: for-you", Route::of(Route::Kind::Settings), Route::page(0)},
        {"on live TV: for-you", Route::of(Route::Kind::LiveTv), Route::page(0)},
    };
    for (const auto& c : cases) {
        RouteHistory history;
        // Pushing with false makes the route current without keeping the one before it, which
        // leaves the history empty for Back.
        history.push(c.current, false, {});
        const BackPlan plan = go_back(history, {});
        EXPECT_EQ(plan.show, c.show) << c.name;
        EXPECT_FALSE(plan.restore) << c.name;
        EXPECT_EQ(plan.after, BackPlan::After::FocusInitial) << c.name;
    }
}

TEST(GoBack, TheCalendarDayComesBackWhateverHadTheFocus) {
    // Days count from 0, so 10 is the eleventh.
    const CalendarDayMemory eleventh{1, "January 2026", 10};
    RouteHistory history;
    history.push(Route::of(Route::Kind::Calendar), false, {});
    history.push(details_of("tt1"), true, {"content", 1, 7, 0, eleventh});
    history.push(Route::of(Route::Kind::Settings), true, {"nav", 0, 0, 3, std::nullopt});
    // The day travels in the snapshot beside the focus position, so a zone of "nav" blocks the
    // focus restore but not the day.
    history.push(details_of("tt2"), true, {"nav", 0, 0, 1, eleventh});

    BackPlan plan = go_back(history, {});
    EXPECT_EQ(plan.show, Route::of(Route::Kind::Settings));
    EXPECT_FALSE(plan.restore) << "taken in the chrome";
    EXPECT_EQ(plan.calendar_day, eleventh) << "the page's day still comes back";

    plan = go_back(history, {});
    EXPECT_FALSE(plan.calendar_day) << "the route was left without one";

    plan = go_back(history, {});
    EXPECT_EQ(plan.show, Route::of(Route::Kind::Calendar));
    ASSERT_TRUE(plan.restore);
    EXPECT_EQ(*plan.restore, (FocusSnapshot{"content", 1, 7, 0, eleventh}));
    EXPECT_EQ(plan.calendar_day, eleventh);

    history.push(details_of("tt3"), true, {"content", 1, 2, 6, eleventh});
    EXPECT_FALSE(go_back(history, {false, false, false}).calendar_day) << "no window: nothing to choose";
    // Pushed again because the Back without a window above still changed the route and used up its
    // entry.
    history.push(details_of("tt3"), true, {"content", 1, 2, 6, eleventh});
    EXPECT_FALSE(go_back(history, {true, true, true}).calendar_day) << "the hero collapses, the route stays";
}

// Settings left for the player (started from About) open on About again, whether the keys were on
// the section list, on the page or nowhere; a route left from elsewhere names no section.
TEST(GoBack, TheSettingsSectionComesBackWhateverHadTheFocus) {
    for (const char* zone : {"settings", "nav", ""}) {
        RouteHistory history;
        history.push(Route::page(0), false, {});
        FocusSnapshot left{zone, 0, 2, 0, std::nullopt};
        left.settings_section = "about";
        // Page 0 is left with an empty snapshot, which is why the second Back below yields no
        // section.
        history.push(Route::of(Route::Kind::Settings), true, {});
        history.push(Route::of(Route::Kind::Player), true, left);
        BackPlan plan = go_back(history, {});
        EXPECT_EQ(plan.show, Route::of(Route::Kind::Settings)) << zone;
        EXPECT_EQ(plan.settings_section, "about") << zone;
        plan = go_back(history, {});
        EXPECT_EQ(plan.show, Route::page(0)) << zone;
        EXPECT_FALSE(plan.settings_section) << zone;
    }
    RouteHistory history;
    FocusSnapshot left{"settings", 0, 0, 0, std::nullopt};
    left.settings_section = "about";
    history.push(Route::of(Route::Kind::Settings), false, {});
    history.push(Route::of(Route::Kind::Player), true, left);
    EXPECT_FALSE(go_back(history, {false, false, false}).settings_section) << "no window: nothing to open";
}

// A day is given back only if a calendar arrived, its month title matches, the day lies from 0 to
// the day count minus 1, and it differs from the day already chosen. With 28 days, 27 is accepted
// and 28 refused.
TEST(GoBack, TheCalendarDayToRestore) {
    struct Case {
        const char* name;
        CalendarDayMemory left;
        CalendarArrived arrived;
        std::optional<int> day;
    };
    // Most refused rows break a single condition: with no calendar present, for example, day 10 of
    // 31 with 18 chosen would otherwise be restored.
    const Case cases[] = {
        {"the day left, another chosen by the page", {1, "January 2026", 10}, {true, "January 2026", 31, 18}, 10},
        {"the first day", {1, "January 2026", 0}, {true, "January 2026", 31, 18}, 0},
        {"the last day", {1, "February 2026", 27}, {true, "February 2026", 28, 0}, 27},
        {"already the page's day", {1, "January 2026", 18}, {true, "January 2026", 31, 18}, std::nullopt},
        {"another month arrived", {1, "December 2025", 10}, {true, "January 2026", 31, 18}, std::nullopt},
        {"a day past the month", {1, "February 2026", 28}, {true, "February 2026", 28, 0}, std::nullopt},
        {"a negative day", {1, "January 2026", -1}, {true, "January 2026", 31, 18}, std::nullopt},
        {"no calendar there any more", {1, "January 2026", 10}, {false, "January 2026", 31, 18}, std::nullopt},
        {"a calendar without days", {0, "", 0}, {true, "", 0, 0}, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(calendar_day_to_restore(c.left, c.arrived), c.day) << c.name;
}

} // namespace focus_back_test
