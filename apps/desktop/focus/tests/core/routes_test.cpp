/*
 * Checks the routes, the history behind Back and the line that shows notices. A push names the
 * route to go to and carries the focus of the route being left, and back returns that pair and
 * makes its route current again. The notice tests cover who may clear a notice and where its card
 * stands when the focus ring is near.
 */
#include "focus/core/routes.hpp"
#include "frame/core/notices.hpp"

#include <gtest/gtest.h>

using namespace nortavine::desktop;

TEST(Routes, PageIdsOpenTheirRoutesAndMarkTheirChromeEntry) {
    struct Case {
        std::string_view id;
        std::optional<std::size_t> index;
        std::string_view marked;
    };
    const std::vector<Case> cases{
        {"for-you", 0, "for-you"},     {"search", 1, "search"},         {"discover", 2, "discover"},
        {"library", 3, "library"},     {"live-tv", 4, "live-tv"},       {"calendar", 5, "calendar"},
        {"anime", 6, "anime"},         {"game-zone", 7, "game-zone"},   {"retro-games", 8, "game-zone"},
        {"pc-games", 9, "game-zone"},  {"settings", std::nullopt, "settings"},
    };
    for (const auto& c : cases) {
        auto route = route_for_page_id(c.id);
        ASSERT_TRUE(route) << c.id;
        // Settings has no page index, so an empty optional is expected there, yet it still marks
        // its own entry. Indexes 8 and 9 have no mark of their own and use the game zone's.
        EXPECT_EQ(route->page_index(), c.index) << c.id;
        EXPECT_EQ(route->marked_page_id(), c.marked) << c.id;
    }
    EXPECT_FALSE(route_for_page_id("accounts")); // a menu, not a route
    EXPECT_FALSE(route_for_page_id("nowhere"));
    EXPECT_FALSE(Route::of(Route::Kind::Player).marked_page_id()); // the player leaves the mark alone
}

TEST(Routes, ThePlayerGetsReadyOnTheWayToWhatPlays) {
    const struct {
        Route route;
        bool may_play;
    } cases[] = {
        {Route::details(nortavine::MediaRef{}), true},
        {Route::of(Route::Kind::LiveTv), true},
        {Route::of(Route::Kind::Player), true},
        {Route::page(0), false},
        {Route::page(1), false},
        {Route::of(Route::Kind::Settings), false},
        {Route::of(Route::Kind::Calendar), false},
    };
    for (const auto& c : cases) EXPECT_EQ(route_may_play_soon(c.route), c.may_play) << static_cast<int>(c.route.kind);
}

TEST(Routes, HistoryKeepsFiftySkipsRepeatsAndThePlayer) {
    // A new history already stands on page 0, which is why pushing page 0 first records nothing.
    RouteHistory history;
    history.push(Route::page(0), true, {"page", 0, 0, 0});
    EXPECT_EQ(history.size(), 0u) << "the current route is not recorded again";
    for (int i = 1; i <= 51; ++i) {
        // Two pages take turns because a push of the current route is not recorded; with one page
        // the history would never fill.
        Route next = i % 2 ? Route::page(1) : Route::page(2);
        history.push(next, true, {"page", i, 0, 0});
    }
    EXPECT_EQ(history.size(), RouteHistory::kLimit);
    // The focus 99 belongs to page 1, which the 51st push opened and this one leaves. The next
    // push leaves the player and records nothing, so page 1 with 99 stays the newest entry for
    // back to return.
    history.push(Route::of(Route::Kind::Player), true, {"page", 99, 0, 0});
    history.push(Route::page(3), true, {"player", 0, 0, 0});
    EXPECT_EQ(history.size(), RouteHistory::kLimit) << "leaving the player records nothing";
    auto back = history.back();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->first, Route::page(1)) << "the route before the player comes back, not the player";
    EXPECT_EQ(back->second.region, 99);
    EXPECT_EQ(history.current(), back->first);
}

TEST(Routes, UnavailableTexts) {
    EXPECT_EQ(unavailable_text("Retro Games", ModuleStatus::NotInstalled),
              "The Retro Games module isn't installed in this build.");
    EXPECT_EQ(unavailable_text("Library", ModuleStatus::TurnedOff), "The Library module is turned off.");
    EXPECT_EQ(unavailable_text("Live TV", ModuleStatus::Incompatible),
              "The installed Live TV module isn't compatible with this version of Nortavine.");
    // The reason is given without a full stop: the text adds the colon before it and the stop
    // after it. Without a reason the colon goes too.
    EXPECT_EQ(unavailable_text("Search", ModuleStatus::FailedToStart, std::string("the disk is full")),
              "The Search module failed to start: the disk is full.");
    EXPECT_EQ(unavailable_text("Search", ModuleStatus::FailedToStart), "The Search module failed to start.");
}

TEST(Notices, ANewerNoticeKeepsTheLineUntilItsOwnClear) {
    NoticeBoard board;
    auto first = board.show("Signed out");
    auto second = board.show("Signed out"); // the same text counts as a new notice
    EXPECT_NE(first, second);
    // Notices are told apart by what show returned, not by their text. A late clear for the first
    // one must not take away the second, although both read the same.
    EXPECT_FALSE(board.clear_if_current(first));
    EXPECT_EQ(board.text(), "Signed out");
    EXPECT_TRUE(board.clear_if_current(second));
    EXPECT_EQ(board.text(), "");
}

// A form's error ends when its owner closes; nobody's notice, another owner's or a newer one stays.
TEST(Notices, AFormsErrorEndsWithItsOwner) {
    struct Case {
        const char* what;
        const char* shown_owner; // the notice on the line, "" nobody's
        const char* closing;     // the owner that closes
        bool cleared;
    };
    const Case cases[] = {
        {"its own owner closes", "settings", "settings", true},
        {"another owner closes", "settings", "account menu", false},
        {"nobody's notice stays", "", "settings", false},
        {"an empty owner clears nothing", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        NoticeBoard board;
        board.show("Enter a name for the account.", c.shown_owner);
        EXPECT_EQ(board.clear_owned_by(c.closing), c.cleared);
        EXPECT_EQ(board.text().empty(), c.cleared);
        // False in each case, for two reasons: either the first call already emptied the line, or
        // the notice belongs to someone else and still stands.
        EXPECT_FALSE(board.clear_owned_by(c.closing)) << "nothing more to clear";
    }
    NoticeBoard board;
    board.show("Enter a name for the account.", std::string(kSettingsNotices));
    // Shown without an owner, this notice replaces the settings' claim on the line along with its
    // text.
    board.show("Downloading Harbor Lights.");
    EXPECT_FALSE(board.clear_owned_by(kSettingsNotices)) << "a newer notice took the line";
    EXPECT_EQ(board.text(), "Downloading Harbor Lights.");
}

// The notice's card stands near the bottom, and moves off the focus ring when the ring is there.
TEST(Notices, TheCardNeverHidesTheFocusRing) {
    struct Case {
        const char* what;
        bool ring_shown;
        double ring_top, ring_height;
        // The expected top of the card. It keeps 472 while the ring stays at least 16 away, so a
        // ring ending at 456 is clear and one ending at 460 is not. Otherwise it goes 16 above the
        // ring: 420 - 16 - 48 = 356. For a ring at 30 that would be -34, so it goes below, to 486,
        // and ends at 534 within the 560. With room on neither side it returns to 472.
        double want;
    };
    // A 560 high window and a 48 high card: its own place is 472 to 520.
    const Case cases[] = {
        {"no ring: its own place", false, 480, 40, 472},
        {"a ring well above the band", true, 200, 60, 472},
        {"a ring ending 16 above the card touches nothing", true, 400, 56, 472},
        {"a field under the card: the card 16 above the ring", true, 490, 36, 490 - 16 - 48},
        {"a ring reaching just into the band", true, 420, 40, 420 - 16 - 48},
        {"a ring under the card's band, off the card's bottom", true, 530, 20, 530 - 16 - 48},
        {"a ring as tall as the window with no room either side: its own place", true, 10, 545, 472},
        {"a tall ring ending in the band with no room above: below the ring", true, 30, 440, 30 + 440 + 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(notice_card_y(560, 48, c.ring_shown, c.ring_top, c.ring_height), c.want);
    }
}

TEST(Routes, FiftyOnePushesKeepTheLastFiftyWithTheirFocus) {
    RouteHistory history;
    auto details = [](int i) {
        nortavine::MediaRef title;
        title.id = nortavine::MediaId{nortavine::MediaIdKind::Imdb, "tt" + std::to_string(i)};
        return Route::details(title);
    };
    // 51 pushes of distinct routes after the first page: 51 earlier routes were left.
    for (int i = 0; i < 51; ++i) history.push(details(i), true, {"content", i, i + 1, 0});
    ASSERT_EQ(history.size(), RouteHistory::kLimit);
    // Routes and focus are parallel lists: the same index in both must describe the same earlier
    // route, so they have to drop their oldest entries together.
    ASSERT_EQ(history.focus().size(), RouteHistory::kLimit);
    EXPECT_EQ(history.routes().front(), details(0)) << "the start page was the oldest and went";
    // details(0) was left by the push with i = 1, so its region is 1, not 0. In the same way
    // details(49) was left by i = 50 and holds {50, 51}.
    EXPECT_EQ(history.focus().front().region, 1) << "each route keeps the focus it was left with";
    EXPECT_EQ(history.routes().back(), details(49));
    EXPECT_EQ(history.focus().back(), (FocusSnapshot{"content", 50, 51, 0}));
    EXPECT_EQ(history.current(), details(50));
}

TEST(Routes, DetailsRoutesCompareEveryFieldOfTheTitle) {
    nortavine::MediaRef title;
    title.id = nortavine::MediaId{nortavine::MediaIdKind::Imdb, "tt1"};
    title.title = "Dune";
    // The copies keep the id "tt1" and differ in one field each, so a comparison by id alone would
    // fail here.
    nortavine::MediaRef other_year = title;
    other_year.year = "2021";
    nortavine::MediaRef other_kind = title;
    other_kind.kind = nortavine::MediaKind::Series;
    EXPECT_EQ(Route::details(title), Route::details(title));
    EXPECT_FALSE(Route::details(title) == Route::details(other_year));
    EXPECT_FALSE(Route::details(title) == Route::details(other_kind));

    RouteHistory history;
    history.push(Route::details(title), true, {});
    history.push(Route::details(title), true, {});
    // The one entry is the start page, left by the first push. The third push differs by its year
    // alone and still records the details it leaves, which makes 2.
    EXPECT_EQ(history.size(), 1u) << "the same details again are not recorded";
    history.push(Route::details(other_year), true, {});
    EXPECT_EQ(history.size(), 2u);
    EXPECT_EQ(page_title(4), "Live TV");
    EXPECT_EQ(page_title(0), "For you");
}
