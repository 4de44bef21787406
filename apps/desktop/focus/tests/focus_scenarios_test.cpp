// The controller's focus against the real root window (offscreen) and a real module host whose
// page services are fakes: arrow keys through a page's regions and into the chrome, the focus a
// page keeps when it is loaded again, and Back.
#include "app/controller.hpp"
#include "content/core/convert.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "function_module.hpp"
#include "testing/focus_position.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <mutex>
#include <stdexcept>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::focus_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::FunctionModule;

// A page service that answers at once with what the test set last.
class ScriptedPage final : public PageService {
public:
    explicit ScriptedPage(std::string title) { content_.title = std::move(title); }

    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        if (failing) throw std::runtime_error("the shelf fell over");
        PageContent content;
        {
            std::lock_guard lock(mutex_);
            content = content_;
        }
        ++loads_;
        co_return content;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }

    void set(PageContent content) {
        std::lock_guard lock(mutex_);
        content_ = std::move(content);
    }
    std::size_t loads() const { return loads_; }
    std::atomic<bool> failing{false};
    PageContent current() {
        std::lock_guard lock(mutex_);
        return content_;
    }

private:
    std::mutex mutex_;
    PageContent content_;
    std::atomic<std::size_t> loads_{0};
};

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"search", "Search", "1.0.0", {"SearchPage@1"}, {}, {"search"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
        {"library", "Library", "1.0.0", {"LibraryPage@1"}, {}, {"library"}, {}},
    };
    return entries;
}

std::unique_ptr<Module> page_module(std::string_view key, std::shared_ptr<ScriptedPage> page) {
    return std::make_unique<FunctionModule>([key = std::string(key), page](ModuleContext& context) {
        return context.provide(typed_capability<PageService>(*parse_capability_key(key)), page);
    });
}

PageItem item(std::string id) {
    PageItem card;
    card.title.id = MediaId{MediaIdKind::Imdb, id};
    card.title.title = "Title " + id;
    return card;
}

std::vector<PageItem> items(std::size_t n, const std::string& prefix) {
    std::vector<PageItem> all;
    for (std::size_t i = 0; i < n; ++i) all.push_back(item(prefix + std::to_string(i)));
    return all;
}

// A hero (Play, More info), a customisable row of `row_cards` (three buttons over its cards) and
// a grid of `grid_cards` with "Load more".
PageContent home_page(std::size_t row_cards = 3, std::size_t grid_cards = 10) {
    PageContent content;
    content.title = "For you";
    HeroRegion hero;
    hero.title = item("hero").title;
    content.regions.emplace_back(hero);
    RowRegion row;
    row.title = "Continue watching";
    row.row_id = "continue";
    row.items = items(row_cards, "c");
    content.regions.emplace_back(row);
    TitlesRegion grid;
    grid.items = items(grid_cards, "g");
    grid.has_more = true;
    content.regions.emplace_back(grid);
    return content;
}

PageContent discover_page() {
    PageContent content;
    content.title = "Discover";
    RowRegion row;
    row.title = "Popular";
    row.items = items(6, "d");
    content.regions.emplace_back(row);
    return content;
}

using Position = scene_support::FocusPosition;

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-focus-") {
        LinkedModules modules;
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("search", page_module("SearchPage@1", search));
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        modules.emplace_back("library", page_module("LibraryPage@1", library));
        start(table(), std::move(modules), [this](ModuleHost&) {
            scene_support::reset_focus(*focus());
            for_you->set(home_page());
            discover->set(discover_page());
        });
        controller->appearance().refresh_navigation();
    }

    FocusEngine::Timers& timers() { return controller->focus().timers(); }

    Position position() const { return scene_support::focus_position(*focus()); }
    int nav_index() const { return focus()->property("navIndex").toInt(); }
    // The chrome entry of a page id.
    int entry_of(const QString& page_id) const {
        auto* model = qobject_cast<QAbstractItemModel*>(root()->property("navItems").value<QObject*>());
        if (!model) return -1;
        const int role = model->roleNames().key("id");
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(role).toString() == page_id) return row;
        return -1;
    }

    // An arrow key as the root raises it.
    void key(const char* direction, int columns = 4) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "moveFocus", Q_ARG(QString, QString::fromUtf8(direction)),
                                              Q_ARG(int, columns)));
    }
    void back() { ASSERT_TRUE(QMetaObject::invokeMethod(root(), "goBack")); }

    // Opens a page (as the chrome does) and waits until its content is in place.
    void open(const char* page_id, const char* title) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QString::fromUtf8(page_id))));
        wait_for_content(title);
    }
    // Loads the page shown again and waits until the new content is in place.
    void reload() {
        controller->reload_page_keeping_focus();
        wait_for_content(root()->property("pageTitle").toString().toUtf8().constData());
    }
    // Waits for the load in flight, then for the focus placed after it (its write waits a turn).
    void wait_for_content(const char* title) {
        ASSERT_TRUE(process_until([&] {
            return !root()->property("pageLoading").toBool() && root()->property("pageTitle").toString() == title;
        })) << title;
        timers().write.fire();
    }

    std::shared_ptr<ScriptedPage> for_you = std::make_shared<ScriptedPage>("For you");
    std::shared_ptr<ScriptedPage> search = std::make_shared<ScriptedPage>("Search");
    std::shared_ptr<ScriptedPage> discover = std::make_shared<ScriptedPage>("Discover");
    std::shared_ptr<ScriptedPage> library = std::make_shared<ScriptedPage>("Library");
};

Position content(int region, int row, int column) { return {QStringLiteral("content"), region, row, column}; }

} // namespace

// Arrow keys in the top-bar layout: down from the chrome into the page, through the hero, a
// customisable row (its cards, its buttons), a grid with its "Load more", and up into the chrome.
TEST(FocusMoves, KeysWalkThroughRowsAGridAndIntoTheTopBar) {
    Scene scene;
    ASSERT_EQ(scene.root()->property("navLayout").toString(), "top-bar");
    scene.controller->focus().focus_initial(); // as at start-up: the chrome takes the focus
    scene.open("for-you", "For you");
    // The chrome holds the focus: the page's placement leaves it there.
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));

    struct Step {
        const char* direction;
        Position expected;
    };
    const Step steps[] = {
        {"down", content(0, 0, 0)},  // into the page: the hero's Play
        {"right", content(0, 0, 1)}, // More info
        {"right", content(0, 0, 1)}, // the end of the row: stays
        {"down", content(1, 1, 1)},  // onto the row's cards, same column, never its buttons
        {"right", content(1, 1, 2)},
        {"right", content(1, 1, 2)}, // the last card: stays
        {"up", content(1, 0, 1)},    // its row's buttons, on "Wide cards"
        {"left", content(1, 0, 0)},  // "Move up"
        {"left", content(1, 1, 2)},  // back from the first button: the last card
        {"down", content(2, 0, 2)},  // the grid's first row of 4
        {"down", content(2, 1, 2)},
        {"down", content(2, 2, 1)},  // the third row holds 2: the column shrinks to its last card
        {"down", content(2, 3, 0)},  // "Load more"
        {"down", content(2, 3, 0)},  // nothing below: stays
        {"up", content(2, 2, 0)},
        {"up", content(2, 1, 0)},
        {"up", content(2, 0, 0)},
        {"up", content(1, 1, 0)},    // the row's cards from below
        {"up", content(0, 0, 0)},    // up from the cards skips the row's buttons
        {"left", content(0, 0, 0)},  // no chrome on the left in the top-bar layout
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.direction);
        scene.key(step.direction);
        EXPECT_EQ(scene.position(), step.expected) << "after " << step.direction;
    }
    EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());

    // Up from the first row: the top-bar entry of the page shown; down again: back into the page.
    scene.key("up");
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));
    scene.key("left"); // along the top bar, at most to its first entry
    EXPECT_EQ(scene.nav_index(), 0);
    scene.key("right");
    EXPECT_EQ(scene.nav_index(), 1);
    scene.key("up"); // away from the page: nothing
    EXPECT_EQ(scene.position().zone, "nav");
    scene.key("down");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    // A direction the engine does not know changes nothing.
    scene.key("sideways");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
}

// In the sidebar layout the chrome lies on the left: left from a first column enters it, right
// leaves it into the page; up on the page's first row does nothing.
TEST(FocusMoves, TheSidebarIsOnTheLeft) {
    Scene scene;
    scene.controller->appearance().choose_skin("default");
    ASSERT_EQ(scene.root()->property("navLayout").toString(), "sidebar");
    scene.controller->focus().focus_initial();
    scene.timers().navigation.fire();
    scene.open("for-you", "For you");
    scene.key("right");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    scene.key("up");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    scene.key("down");
    scene.key("down"); // the grid
    EXPECT_EQ(scene.position(), content(2, 0, 0));
    scene.key("left");
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));
    scene.key("down");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you") + 1);
    scene.key("right");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
}

// A page loaded again keeps the focus where it was, its column limited to the row's new width;
// a page opened anew starts at its first position. Until keys are used nothing is placed.
TEST(FocusPlacement, AReloadKeepsTheFocusAndANewPageStartsAtTheTop) {
    Scene scene;
    scene.open("for-you", "For you");
    // Pointer use (no key yet): no automatic focus.
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    EXPECT_FALSE(scene.timers().write.active());

    scene.key("down");
    scene.key("right");
    scene.key("right");
    ASSERT_EQ(scene.position(), content(1, 1, 2));

    // The row lost a card: the focus stays on the row, on what is now its last card.
    scene.for_you->set(home_page(2));
    scene.reload();
    EXPECT_EQ(scene.position(), content(1, 1, 1));
    EXPECT_FALSE(scene.controller->focus().page_refresh_pending());

    // Loaded again unchanged: the same place.
    scene.reload();
    EXPECT_EQ(scene.position(), content(1, 1, 1));

    // Another page: its first position.
    scene.open("discover", "Discover");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
}

// The placement: column -1 at once, the position on the next turn, unless the chrome took the
// focus meanwhile; a page whose region left gets its first position.
TEST(FocusPlacement, ThePlacementWaitsATurnAndYieldsToTheChrome) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.key("down");
    scene.key("down");
    scene.key("right");
    ASSERT_EQ(scene.position(), content(2, 0, 1));

    // The grid is gone after the reload: the first position.
    PageContent shorter = home_page();
    shorter.regions.pop_back();
    scene.for_you->set(shorter);
    scene.controller->focus().set_page_refresh_pending(true);
    scene.controller->focus().focus_in_region("content");
    // The new regions are not in the window yet in this step; the position is read from the
    // regions shown, which still have the grid.
    EXPECT_EQ(scene.position().column, -1);
    ASSERT_TRUE(scene.timers().write.active());
    EXPECT_EQ(scene.timers().write.interval(), 0);
    scene.timers().write.fire();
    EXPECT_EQ(scene.position(), content(2, 0, 1));
    scene.reload();
    EXPECT_EQ(scene.position(), content(0, 0, 0));

    // The chrome takes the focus before the write's turn: the write does nothing.
    scene.controller->focus().focus_in_region("content");
    ASSERT_TRUE(scene.timers().write.active());
    scene.controller->focus().focus_navigation(-1);
    scene.timers().write.fire();
    EXPECT_EQ(scene.position().zone, "nav");
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));
}

// Back returns to the earlier page with the focus where the user left it.
TEST(FocusBack, BackReturnsToThePageWithTheFocusWhereItWas) {
    Scene scene;
    scene.open("for-you", "For you");
    for (const char* direction : {"down", "down", "down", "right"}) scene.key(direction);
    ASSERT_EQ(scene.position(), content(2, 1, 1));

    scene.open("discover", "Discover");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    scene.key("right");
    ASSERT_EQ(scene.controller->routes().size(), 1u);

    const std::size_t loads = scene.for_you->loads();
    scene.back();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    EXPECT_EQ(scene.controller->routes().size(), 0u); // going back does not grow the history
    scene.wait_for_content("For you");
    EXPECT_EQ(scene.for_you->loads(), loads + 1);
    EXPECT_EQ(scene.position(), content(2, 1, 1));
    EXPECT_FALSE(scene.controller->focus().page_refresh_pending());
}

// For you with "Continue watching" holding these titles, in this order.
PageContent home_continuing(std::initializer_list<const char*> ids) {
    PageContent content = home_page();
    auto& row = std::get<RowRegion>(content.regions[1]);
    row.items.clear();
    for (const char* id : ids) row.items.push_back(item(id));
    return content;
}

// A row built again under the focus (a title played goes first, a title marked watched leaves
// it, a row appears above it): the focus stays with its title, or goes to the title beside it.
TEST(FocusFollow, AReloadKeepsTheFocusOnItsTitle) {
    Scene scene;
    scene.for_you->set(home_continuing({"a", "b", "c"}));
    scene.open("for-you", "For you");
    scene.key("down");
    scene.key("right");
    ASSERT_EQ(scene.position(), content(1, 1, 1)) << "on b";

    struct Step {
        const char* name;
        PageContent page;
        Position expected;
    };
    PageContent above = home_continuing({"n", "a", "c"});
    RowRegion saved;
    saved.title = "From your library";
    saved.row_id = "library";
    saved.items = items(4, "s");
    above.regions.insert(above.regions.begin() + 1, saved);
    const Step steps[] = {
        {"b played: first in its row", home_continuing({"b", "a", "c"}), content(1, 1, 0)},
        {"b left the row: the title after it", home_continuing({"n", "a", "c"}), content(1, 1, 1)},
        {"a row came above: a in the row below it", above, content(2, 1, 1)},
        {"unchanged: the same card", above, content(2, 1, 1)},
    };
    for (const Step& step : steps) {
        scene.for_you->set(step.page);
        scene.reload();
        EXPECT_EQ(scene.position(), step.expected) << step.name;
    }
}

// Back to a page whose row changed meanwhile (the title just watched went first): the focus is on
// the title it was left on, not on the card now at that place.
TEST(FocusFollow, BackFindsTheTitleOnThePageRebuilt) {
    Scene scene;
    scene.for_you->set(home_continuing({"a", "b", "c"}));
    scene.open("for-you", "For you");
    scene.key("down");
    scene.key("right");
    ASSERT_EQ(scene.position(), content(1, 1, 1)) << "on b";
    scene.open("discover", "Discover");

    scene.for_you->set(home_continuing({"b", "a", "c"}));
    scene.back();
    scene.wait_for_content("For you");
    EXPECT_EQ(scene.position(), content(1, 1, 0));
    // A reload after it follows the title from where it is now.
    scene.for_you->set(home_continuing({"c", "a", "b"}));
    scene.reload();
    EXPECT_EQ(scene.position(), content(1, 1, 2)) << "still b";
}

// The column is written as -1 for a moment while the element takes the keys again (after an
// overlay, the player or a rebuild): a page applied or a snapshot taken then keeps the column
// about to be given back, never the row's first card.
TEST(FocusFollow, AColumnAboutToBeGivenBackIsTheOneKept) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.key("down");
    scene.key("right");
    scene.key("right");
    ASSERT_EQ(scene.position(), content(1, 1, 2));

    scene.controller->focus().focus_current_later();
    ASSERT_EQ(scene.position().column, -1);
    EXPECT_EQ(scene.controller->focus().snapshot(), (FocusSnapshot{"content", 1, 1, 2}));
    scene.controller->focus().set_page_refresh_pending(true);
    scene.controller->focus().focus_in_region("content");
    EXPECT_FALSE(scene.timers().reapply.active()) << "the placement names the card anew";
    EXPECT_EQ(scene.controller->focus().snapshot(), (FocusSnapshot{"content", 1, 1, 2})) << "while it is written";
    scene.timers().write.fire();
    EXPECT_EQ(scene.position(), content(1, 1, 2));
}

// A page left from the chrome gets no restored position: after Back the chrome focuses the
// entry of the page shown.
TEST(FocusBack, BackFromAPageLeftFromTheChromeFocusesTheChrome) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.key("up"); // top-bar: from the first row into the chrome
    ASSERT_EQ(scene.position().zone, "nav");
    scene.open("discover", "Discover");

    scene.back();
    scene.wait_for_content("For you");
    EXPECT_EQ(scene.position().zone, "nav");
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));
}

// Back with no history: a main page stays and the chrome takes the focus; any other route shows
// For you. While the hero preview is expanded Back only collapses it.
TEST(FocusBack, BackWithoutHistory) {
    Scene scene;
    scene.open("discover", "Discover");
    scene.controller->routes().clear();
    scene.controller->push_route(Route::page(2), false);
    scene.wait_for_content("Discover");
    const std::size_t loads = scene.discover->loads();

    scene.back();
    EXPECT_EQ(scene.controller->route(), Route::page(2));
    EXPECT_EQ(scene.discover->loads(), loads); // not loaded again
    EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());
    EXPECT_EQ(scene.position().zone, "nav");
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.nav_index(), scene.entry_of("discover"));

    // From the settings, with nothing recorded: For you.
    scene.controller->push_route(Route::of(Route::Kind::Settings), false);
    ASSERT_EQ(scene.controller->routes().size(), 0u);
    scene.back();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    scene.wait_for_content("For you");
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you"));

    // The expanded hero collapses; the route and the history stay.
    scene.open("discover", "Discover");
    scene.root()->setProperty("heroShown", true);
    scene.root()->setProperty("heroRow", 1);
    scene.back();
    EXPECT_FALSE(scene.root()->property("heroShown").toBool());
    EXPECT_EQ(scene.root()->property("heroRow").toInt(), -1);
    EXPECT_EQ(scene.controller->route(), Route::page(2));
    EXPECT_EQ(scene.controller->routes().size(), 1u);
    scene.back();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
}

// Re-applying the focus gives the column back 50 ms later; a second request meanwhile must not
// give back the -1 the first one wrote.
TEST(FocusTimersTest, ReapplyingTwiceGivesTheColumnBack) {
    Scene scene;
    scene.open("for-you", "For you");
    for (const char* direction : {"down", "down", "right", "right"}) scene.key(direction);
    ASSERT_EQ(scene.position(), content(2, 0, 2));

    scene.controller->focus().focus_current_later();
    EXPECT_EQ(scene.position().column, -1);
    EXPECT_EQ(scene.timers().reapply.interval(), 50);
    scene.controller->focus().focus_current_later();
    EXPECT_EQ(scene.position().column, -1);
    scene.timers().reapply.fire();
    EXPECT_EQ(scene.position(), content(2, 0, 2));

    // In the chrome it is the chrome's entry that is given back.
    for (int up = 0; up < 6 && scene.position().zone != "nav"; ++up) scene.key("up");
    ASSERT_EQ(scene.position().zone, "nav");
    const int entry = scene.nav_index();
    scene.controller->focus().focus_current_later();
    EXPECT_EQ(scene.nav_index(), -1);
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.nav_index(), entry);

    // Without keys in use nothing changes.
    scene.focus()->setProperty("keyboardActive", false);
    scene.controller->focus().focus_current_later();
    EXPECT_EQ(scene.nav_index(), entry);
    EXPECT_FALSE(scene.timers().navigation.active());
}

// A key pressed while the column waits to be given back (the 50 ms after the player or an
// overlay closed, taps coming fast): the focus stays where the key took it; the column of the
// place it left is not written onto the new one, where it would name nothing and hide the ring.
TEST(FocusTimersTest, AKeyPressedWhileTheColumnWaitsKeepsWhereItWent) {
    Scene scene;
    scene.open("for-you", "For you");
    for (const char* direction : {"down", "down", "right", "right"}) scene.key(direction);
    ASSERT_EQ(scene.position(), content(2, 0, 2));

    scene.controller->focus().focus_current_later();
    ASSERT_EQ(scene.position().column, -1);
    scene.key("up");
    const auto moved = scene.position();
    ASSERT_EQ(moved.zone, "content");
    ASSERT_NE(moved.region, 2) << "up into the row above";
    scene.timers().reapply.fire();
    EXPECT_EQ(scene.position(), moved);
}

// The remote's and the controller's directions arrive as arrow keys typed into the window.
TEST(FocusMoves, RemoteDirectionsArriveAsArrowKeys) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.root()->show();
    QMetaObject::invokeMethod(scene.root(), "focusRoot");
    scene.controller->dispatch_navigation_command(NavigationCommand::MoveDown);
    EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());
    ASSERT_TRUE(process_until([&] { return scene.position() == content(1, 1, 0); }));
    scene.controller->dispatch_navigation_command(NavigationCommand::MoveRight);
    EXPECT_TRUE(process_until([&] { return scene.position() == content(1, 1, 1); }));
}

// The search key and the page steps move the chrome's ring with the page they open while the
// chrome holds the keys.
TEST(FocusMoves, ThePageKeysMoveTheChromesRingWithThePage) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.key("up");
    scene.key("up");
    scene.key("up");
    ASSERT_EQ(scene.position().zone, "nav");
    const int for_you = scene.nav_index();
    scene.controller->dispatch_navigation_command(NavigationCommand::OpenSearch);
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.text("pageId"), QStringLiteral("search"));
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_NE(scene.nav_index(), for_you);
    EXPECT_EQ(scene.nav_index(), scene.entry_of("search"));
    scene.controller->dispatch_navigation_command(NavigationCommand::PreviousPage);
    scene.timers().navigation.fire();
    const QString stepped = scene.text("pageId");
    EXPECT_NE(stepped, QStringLiteral("search"));
    EXPECT_EQ(scene.nav_index(), scene.entry_of(stepped));
}

// Whatever opens a page (the "h" key, a call, Back), the chrome's ring moves onto that page's
// entry at once, so Return there opens the page on screen, not the one the ring was left on.
TEST(FocusMoves, TheChromesRingFollowsThePageShownWhateverOpenedIt) {
    Scene scene;
    scene.open("for-you", "For you");
    scene.open("discover", "Discover");
    for (int up = 0; up < 5 && scene.position().zone != "nav"; ++up) scene.key("up");
    ASSERT_EQ(scene.position().zone, "nav");
    scene.timers().navigation.fire();
    ASSERT_EQ(scene.nav_index(), scene.entry_of("discover"));
    // The ring walks on to Library; the page stays Discover.
    while (scene.nav_index() != scene.entry_of("library") && scene.nav_index() < 6) scene.key("right");
    ASSERT_EQ(scene.nav_index(), scene.entry_of("library"));

    QVariant handled;
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "handleKeyPress", Q_RETURN_ARG(QVariant, handled),
                                          Q_ARG(QVariant, int(Qt::Key_H)), Q_ARG(QVariant, QStringLiteral("h")),
                                          Q_ARG(QVariant, 0)));
    ASSERT_TRUE(handled.toBool());
    scene.wait_for_content("For you");
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you")) << "the h key";

    scene.controller->open_page(QStringLiteral("search"));
    scene.wait_for_content("Search");
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("search")) << "a call";

    scene.back();
    scene.wait_for_content("For you");
    scene.timers().navigation.fire(); // Back from a page left from the chrome places it anew
    EXPECT_EQ(scene.position().zone, "nav");
    EXPECT_EQ(scene.nav_index(), scene.entry_of("for-you")) << "Back";
}

// A form without a focus map, its fields in Tab order: three on the first row, two on the second
// (one of them nearer the middle of the first row's second field), one on the third.
QQuickItem* make_form(Scene& scene) {
    QQmlComponent component(&scene.engine());
    component.setData(R"qml(
        import QtQuick
        import Nortavine
        Item {
            width: 800; height: 400
            component Field: Rectangle {
                width: 150; height: 40
                activeFocusOnTab: true
                onActiveFocusChanged: if (activeFocus) {
                    const corner = mapToItem(null, 0, 0)
                    FocusState.reportFocusRect(corner.x, corner.y, width, height)
                }
            }
            Field { objectName: "a"; x: 0; y: 0 }
            Field { objectName: "b"; x: 200; y: 0 }
            Field { objectName: "c"; x: 400; y: 0 }
            Field { objectName: "d"; x: 150; y: 100 }
            Field { objectName: "e"; x: 420; y: 100 }
            Field { objectName: "f"; x: 0; y: 200 }
        }
    )qml", QUrl());
    auto* form = qobject_cast<QQuickItem*>(component.create());
    if (!form) return nullptr;
    form->setParentItem(scene.root()->contentItem());
    return form;
}

QString focused_field(Scene& scene) {
    QQuickItem* item = scene.root()->activeFocusItem();
    return item ? item->objectName() : QString();
}

// Down walks the Tab order to the next row and settles on the field whose centre lies closest
// to the start's; up walks back. The shown rectangle follows only at the end.
TEST(FocusMoves, DownOnAFormLandsOnTheClosestFieldOfTheNextRow) {
    Scene scene;
    scene.root()->show();
    scene.root()->setProperty("view", QStringLiteral("settings"));
    std::unique_ptr<QQuickItem> form(make_form(scene));
    ASSERT_TRUE(form);
    process_until([] { return false; }, 50ms); // the window settles on its new view first
    scene.focus()->setProperty("keyboardActive", true);
    scene.focus()->setProperty("zone", QStringLiteral("other"));
    form->findChild<QQuickItem*>(QStringLiteral("b"))->forceActiveFocus();
    ASSERT_EQ(focused_field(scene), "b");
    const int shown = scene.focus()->property("shownSerial").toInt();

    scene.key("down");
    EXPECT_TRUE(scene.focus()->property("holdRect").toBool());
    ASSERT_TRUE(scene.timers().search.fire());
    EXPECT_EQ(focused_field(scene), "d"); // x 150-300 is nearer 200-350 than 420-570
    EXPECT_FALSE(scene.focus()->property("holdRect").toBool());
    EXPECT_GT(scene.focus()->property("shownSerial").toInt(), shown);
    EXPECT_EQ(scene.focus()->property("shownY").toDouble(), scene.focus()->property("focusY").toDouble());

    scene.key("down");
    ASSERT_TRUE(scene.timers().search.fire());
    EXPECT_EQ(focused_field(scene), "f");

    scene.key("up");
    ASSERT_TRUE(scene.timers().search.fire());
    EXPECT_EQ(focused_field(scene), "d");

    // While a walk waits, a further down is one plain Tab on the next turn, not a second walk.
    scene.key("down");
    ASSERT_TRUE(scene.timers().search.active());
    scene.timers().search.stop(); // this walk is dropped: only the plain Tab below runs
    scene.key("down");
    EXPECT_FALSE(scene.timers().search.active());
    ASSERT_TRUE(process_until([&] { return focused_field(scene) == "e"; }));
    EXPECT_TRUE(scene.focus()->property("holdRect").toBool()); // still the dropped walk's
}

// On the settings view, "right" from the chrome hands the focus to the screen; "left" inside it
// moves to a neighbour on the same row, and from the row's first element hands it back.
TEST(FocusMoves, TheSettingsViewTakesTheFocusFromTheChrome) {
    Scene scene;
    scene.controller->appearance().choose_skin("default"); // sidebar
    scene.root()->show();
    scene.root()->setProperty("view", QStringLiteral("settings"));
    // The form below stands in for the settings frame, whose own focus steps its tests try.
    scene.root()->findChild<QObject*>(QStringLiteral("settingsSlot"))->setProperty("active", false);
    std::unique_ptr<QQuickItem> form(make_form(scene));
    ASSERT_TRUE(form);
    process_until([] { return false; }, 50ms); // the window settles on its new view first
    scene.controller->focus().focus_initial();
    scene.timers().navigation.fire();
    const int tick = scene.focus()->property("tick").toInt();
    scene.key("right");
    EXPECT_EQ(scene.position().zone, "other");
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick + 1);

    form->findChild<QQuickItem*>(QStringLiteral("c"))->forceActiveFocus();
    scene.key("left");
    EXPECT_TRUE(scene.focus()->property("holdRect").toBool());
    ASSERT_TRUE(scene.timers().search.fire());
    EXPECT_EQ(focused_field(scene), "b");
    EXPECT_FALSE(scene.focus()->property("holdRect").toBool());
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick + 1);

    form->findChild<QQuickItem*>(QStringLiteral("d"))->forceActiveFocus();
    scene.key("left"); // Backtab reaches "c", on the row above: undone, the screen takes it
    ASSERT_TRUE(scene.timers().search.fire());
    EXPECT_EQ(focused_field(scene), "d");
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick + 2);
    EXPECT_EQ(scene.position().zone, "other");
}

// The details view has its own map: the action buttons, seasons, episodes, related titles.
namespace {

// Trailer rows as the details screen gives them: a model whose rows name their trailer (the
// action row's buttons need the name).
QAbstractItemModel* trailer_rows(QObject* owner, int count) {
    auto* rows = new QStandardItemModel(owner);
    rows->setItemRoleNames({{Qt::UserRole + 1, "name"}});
    for (int i = 0; i < count; ++i) {
        auto* row = new QStandardItem;
        row->setData(QStringLiteral("Trailer %1").arg(i + 1), Qt::UserRole + 1);
        rows->appendRow(row);
    }
    return rows;
}

} // namespace

TEST(FocusPlacement, TheDetailsViewGetsItsFirstButtonAndItsOwnMoves) {
    Scene scene;
    scene.focus()->setProperty("keyboardActive", true);
    scene.root()->setProperty("view", QStringLiteral("details"));
    QVariantMap details;
    details.insert(QStringLiteral("playLabel"), QStringLiteral("Play"));
    details.insert(QStringLiteral("libraryWord"), QStringLiteral("saved"));
    details.insert(QStringLiteral("trailers"), QVariant::fromValue<QObject*>(trailer_rows(scene.root(), 1)));
    details.insert(QStringLiteral("seasons"), QVariantList{1, 2});
    details.insert(QStringLiteral("episodes"), QVariantList{QVariantMap{}, QVariantMap{}, QVariantMap{}});
    scene.root()->setProperty("detailsData", details);
    scene.controller->focus().focus_in_region("details");
    ASSERT_TRUE(scene.timers().write.fire());
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 0, 0, 0}));
    for (const char* direction : {"right", "right", "right"}) scene.key(direction);
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 0, 0, 2})); // three buttons
    scene.key("down");
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 1, 0, 1}));
    scene.key("down");
    scene.key("right");
    scene.key("right");
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 2, 0, 2}));
    scene.key("down"); // no related titles: stays
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 2, 0, 2}));
}

// The details view is entered when its title arrives unless the chrome holds the focus while
// keys are in use; a chrome named while the pointer was in use gives it up, unless keys take the
// chrome before the write. A signed-out library button is no stop: the trailers are 0, 1, 2.
TEST(FocusPlacement, TheDetailsViewTakesTheFocusUnlessTheChromeVisiblyHoldsIt) {
    Scene scene;
    scene.root()->setProperty("view", QStringLiteral("details"));
    QVariantMap details;
    details.insert(QStringLiteral("playLabel"), QString());
    details.insert(QStringLiteral("libraryWord"), QStringLiteral("signed-out"));
    details.insert(QStringLiteral("trailers"), QVariant::fromValue<QObject*>(trailer_rows(scene.root(), 3)));
    details.insert(QStringLiteral("related"), QVariantList{QVariantMap{}, QVariantMap{}, QVariantMap{}, QVariantMap{}});
    scene.root()->setProperty("detailsData", details);

    scene.focus()->setProperty("zone", QStringLiteral("nav"));
    scene.focus()->setProperty("keyboardActive", true);
    scene.controller->focus().focus_in_region("details");
    EXPECT_FALSE(scene.timers().write.active());
    EXPECT_EQ(scene.position().zone, "nav");

    // The chrome named, the pointer in use; keys take the chrome before the write: it stays.
    scene.focus()->setProperty("keyboardActive", false);
    scene.controller->focus().focus_in_region("details");
    ASSERT_TRUE(scene.timers().write.active());
    scene.focus()->setProperty("keyboardActive", true);
    scene.timers().write.fire();
    EXPECT_EQ(scene.position().zone, "nav");

    scene.focus()->setProperty("keyboardActive", false);
    scene.controller->focus().focus_in_region("details");
    ASSERT_TRUE(scene.timers().write.fire());
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 0, 0, 0}));
    for (const char* direction : {"right", "right", "right"}) scene.key(direction);
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 0, 0, 2})); // the third trailer
    scene.key("down");
    EXPECT_EQ(scene.position(), (Position{QStringLiteral("details"), 3, 0, 2})); // the related card below
}

// A page that failed to load shows the error page: down from the chrome reaches its Retry, which
// takes the keyboard focus, and nothing else of the page takes a position.
TEST(FocusMoves, DownFromTheChromeReachesRetryOnTheErrorPage) {
    Scene scene;
    scene.controller->focus().focus_initial();
    scene.discover->failing = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "openPage", Q_ARG(QString, QStringLiteral("discover"))));
    ASSERT_TRUE(process_until([&] { return !scene.root()->property("pageMessage").toString().isEmpty(); }));
    scene.timers().navigation.fire();
    ASSERT_EQ(scene.position().zone, "nav");

    scene.key("down");
    EXPECT_EQ(scene.position(), content(0, 0, 0));
    // The item holding the keyboard focus belongs to the button labelled "Retry", ring shown.
    const auto focused_button = [&]() -> QQuickItem* {
        for (QQuickItem* item = scene.root()->activeFocusItem(); item; item = item->parentItem())
            if (item->property("ringShown").isValid()) return item;
        return nullptr;
    };
    ASSERT_TRUE(process_until([&] { return focused_button() != nullptr; })) << "Retry holds the keyboard focus";
    EXPECT_EQ(focused_button()->property("text").toString(), "Retry");
    EXPECT_TRUE(focused_button()->property("ringShown").toBool());
    for (const char* direction : {"down", "right", "left"}) {
        scene.key(direction);
        EXPECT_EQ(scene.position(), content(0, 0, 0)) << direction;
    }
    scene.key("up");
    EXPECT_EQ(scene.position().zone, "nav");
}

namespace {

// A key of the remote as the window gets it: pressed and released at once.
void remote_tap(QQuickWindow* window, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

// The nearest ancestor of the item holding the keyboard focus that has `name`, or null.
QQuickItem* focused_with(QQuickWindow* window, const char* name) {
    for (QQuickItem* item = window->activeFocusItem(); item; item = item->parentItem())
        if (item->property(name).isValid()) return item;
    return nullptr;
}

PageContent catalog_filter_page() {
    PageContent content = discover_page();
    FiltersRegion filters;
    filters.groups.push_back(FilterGroup{"catalog", "Catalog", {{"top", "Top"}, {"new", "New"}, {"old", "Old"}}, "top"});
    content.regions.insert(content.regions.begin(), filters);
    return content;
}

} // namespace

// An open list of a filter select (drawn on the window's overlay, outside the root's handler)
// takes the remote as the keyboard: its Down moves the highlight, its select chooses, and its
// Back closes the list with the focus back on the select.
TEST(FocusMoves, TheRemoteSteersAFiltersOpenList) {
    Scene scene;
    scene.discover->set(catalog_filter_page());
    scene.open("discover", "Discover");
    scene.root()->show();
    scene.focus()->setProperty("keyboardActive", true);
    scene.controller->focus().set_focus(QStringLiteral("content"), {0, 0, 0});
    ASSERT_TRUE(process_until([&] { return focused_with(scene.root(), "isOpen") != nullptr; })) << "the select has the keys";
    QPointer<QQuickItem> select = focused_with(scene.root(), "isOpen");
    const std::size_t loads = scene.discover->loads();

    remote_tap(scene.root(), Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return select && select->property("isOpen").toBool(); })) << "select opens the list";
    EXPECT_NE(focused_with(scene.root(), "isOpen"), select) << "the list holds the keys";
    remote_tap(scene.root(), Qt::Key_F21);
    ASSERT_TRUE(process_until([&] { return select && select->property("highlighted").toInt() == 1; }))
        << "Down moves the highlight";
    remote_tap(scene.root(), Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return !select || !select->property("isOpen").toBool(); })) << "select chooses";
    ASSERT_TRUE(process_until([&] { return scene.discover->loads() > loads; })) << "the choice reloads the page";

    ASSERT_TRUE(process_until([&] { return !scene.loading(); }));
    scene.timers().write.fire();
    ASSERT_TRUE(process_until([&] { return focused_with(scene.root(), "isOpen") != nullptr; })) << "the reload keeps the focus";
    select = focused_with(scene.root(), "isOpen");
    remote_tap(scene.root(), Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return select && select->property("isOpen").toBool(); }));
    remote_tap(scene.root(), Qt::Key_F14);
    ASSERT_TRUE(process_until([&] { return select && !select->property("isOpen").toBool(); })) << "Back closes the list";
    EXPECT_EQ(focused_with(scene.root(), "isOpen"), select) << "the select has the keys again";
    EXPECT_EQ(scene.text("pageId"), QStringLiteral("discover")) << "Back closed only the list";
}

// A page of nothing but a message (no provider yet, nothing saved) holds the focus on its notice,
// ring shown, and the remote's directions lead off it to the chrome (the top bar here) and back.
TEST(FocusMoves, APageOfNothingButAMessageHoldsTheFocus) {
    Scene scene;
    PageContent empty;
    empty.title = "Library";
    empty.regions.emplace_back(MessageRegion{"Nothing saved yet", "Open any title and choose Add to Library."});
    scene.library->set(empty);
    ASSERT_EQ(scene.root()->property("navLayout").toString(), QStringLiteral("top-bar"));
    scene.open("for-you", "For you");
    scene.root()->show();
    QMetaObject::invokeMethod(scene.root(), "focusRoot");
    remote_tap(scene.root(), Qt::Key_F21);
    ASSERT_TRUE(process_until([&] { return scene.position().zone == "content"; }));
    scene.open("library", "Library");
    ASSERT_TRUE(process_until([&] { return scene.position() == content(0, 0, 0); }));
    ASSERT_TRUE(process_until([&] { return focused_with(scene.root(), "ringShown") != nullptr; })) << "the notice has the keys";
    EXPECT_TRUE(focused_with(scene.root(), "ringShown")->property("ringShown").toBool());

    // The top bar: Left leads to the chrome as Up does, Down back into the page.
    remote_tap(scene.root(), Qt::Key_F22);
    ASSERT_TRUE(process_until([&] { return scene.position().zone == "nav"; })) << "Left";
    scene.timers().navigation.fire();
    EXPECT_EQ(scene.nav_index(), scene.entry_of("library"));
    remote_tap(scene.root(), Qt::Key_F21);
    ASSERT_TRUE(process_until([&] { return scene.position() == content(0, 0, 0); })) << "Down, into the page";
    remote_tap(scene.root(), Qt::Key_F23);
    ASSERT_TRUE(process_until([&] { return scene.position().zone == "nav"; })) << "Right";
    remote_tap(scene.root(), Qt::Key_F21);
    ASSERT_TRUE(process_until([&] { return scene.position() == content(0, 0, 0); }));
    remote_tap(scene.root(), Qt::Key_F20);
    EXPECT_TRUE(process_until([&] { return scene.position().zone == "nav"; })) << "Up";
}

} // namespace nortavine::desktop::focus_scenarios
