// The title menu against the real root window (offscreen) and a real module host whose page,
// library and watch-progress services are fakes: the entries a card's menu gets from the answers,
// each action with its notice and the page reloaded, the services' errors and absence, and a
// menu whose answer comes after its page was left. (The episode menu's scenario is the details
// page's.)
#include "app/controller.hpp"
#include "function_module.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/metadata.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/progress.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QStringList>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::title_menu_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::FunctionModule;
using testing_support::module_of;

constexpr auto kChannel = static_cast<MediaKind>(4);

MediaRef title_of(std::string id, MediaKind kind = MediaKind::Movie) {
    MediaRef title;
    title.id = MediaId{kind == kChannel ? MediaIdKind::Channel : MediaIdKind::Imdb, std::move(id)};
    title.title = "Title " + title.id.value;
    title.kind = kind;
    return title;
}

PageItem card(std::string id, MediaKind kind = MediaKind::Movie, std::vector<ItemAction> actions = {}) {
    PageItem item;
    item.title = title_of(std::move(id), kind);
    item.actions = std::move(actions);
    return item;
}

// Holds a call until the test lets it go.
Task<void> wait_until_open(std::shared_ptr<std::atomic<bool>> open) {
    asio::steady_timer timer(co_await asio::this_coro::executor);
    while (!*open) {
        timer.expires_after(2ms);
        asio::error_code ignored;
        auto token = asio::redirect_error(asio::use_awaitable, ignored);
        co_await timer.async_wait(token);
    }
}

class Page final : public PageService {
public:
    explicit Page(PageContent content) : content_(std::move(content)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        std::lock_guard lock(mutex_);
        ++loads_;
        co_return content_;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string action_id) override {
        std::lock_guard lock(mutex_);
        actions_.push_back(std::move(action_id));
        co_return ServiceResult<void>{};
    }
    void set(PageContent content) {
        std::lock_guard lock(mutex_);
        content_ = std::move(content);
    }
    int loads() {
        std::lock_guard lock(mutex_);
        return loads_;
    }
    std::vector<std::string> actions() {
        std::lock_guard lock(mutex_);
        return actions_;
    }

private:
    std::mutex mutex_;
    PageContent content_;
    int loads_ = 0;
    std::vector<std::string> actions_;
};

class FakeLibrary final : public LibraryService {
public:
    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState) override { co_return std::vector<MediaRef>{}; }
    Task<ServiceOutcome<bool>> is_saved(IdentityState, MediaId title) override {
        co_await wait_until_open(gate_);
        std::lock_guard lock(mutex_);
        if (broken_) co_return ServiceError{"The library is broken.", false, ServiceErrorKind::Failed};
        co_return saved_.contains(title.value);
    }
    Task<ServiceResult<void>> save(IdentityState, MediaRef title) override {
        std::lock_guard lock(mutex_);
        if (broken_) co_return std::unexpected(ServiceError{"The library is broken.", false, ServiceErrorKind::Failed});
        saved_.insert(title.id.value);
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> remove(IdentityState, MediaId title) override {
        std::lock_guard lock(mutex_);
        if (broken_) co_return std::unexpected(ServiceError{"The library is broken.", false, ServiceErrorKind::Failed});
        saved_.erase(title.value);
        co_return ServiceResult<void>{};
    }

    void hold(bool on) { *gate_ = !on; }
    void break_it(bool on) {
        std::lock_guard lock(mutex_);
        broken_ = on;
    }
    void put(std::string id) {
        std::lock_guard lock(mutex_);
        saved_.insert(std::move(id));
    }
    bool has(const std::string& id) {
        std::lock_guard lock(mutex_);
        return saved_.contains(id);
    }

private:
    std::shared_ptr<std::atomic<bool>> gate_ = std::make_shared<std::atomic<bool>>(true);
    std::mutex mutex_;
    std::set<std::string> saved_;
    bool broken_ = false;
};

class FakeProgress final : public ProgressService {
public:
    Task<ServiceOutcome<ProgressEntry>> resume_entry(IdentityState, MediaId, std::optional<EpisodeRef>) override {
        co_return ServiceOutcome<ProgressEntry>::empty();
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> recent_entries(IdentityState) override {
        co_return std::vector<ProgressEntry>{};
    }
    Task<ServiceOutcome<std::vector<ProgressEntry>>> episode_entries(IdentityState, MediaId) override {
        co_return std::vector<ProgressEntry>{};
    }
    Task<ServiceResult<void>> mark_watched(IdentityState, MediaRef title, std::optional<EpisodeRef> episode) override {
        std::lock_guard lock(mutex_);
        if (episode) co_return std::unexpected(ServiceError{"An episode was not asked for.", false, ServiceErrorKind::Invalid});
        finished_.insert(title.id.value);
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> remove_unfinished(IdentityState, MediaId) override { co_return ServiceResult<void>{}; }
    Task<ServiceOutcome<bool>> is_movie_finished(IdentityState, MediaId title) override {
        std::lock_guard lock(mutex_);
        co_return finished_.contains(title.value);
    }
    Task<ServiceResult<void>> forget_movie(IdentityState, MediaId title) override {
        std::lock_guard lock(mutex_);
        finished_.erase(title.value);
        co_return ServiceResult<void>{};
    }

    void put(std::string id) {
        std::lock_guard lock(mutex_);
        finished_.insert(std::move(id));
    }
    bool has(const std::string& id) {
        std::lock_guard lock(mutex_);
        return finished_.contains(id);
    }

private:
    std::mutex mutex_;
    std::set<std::string> finished_;
};


// Knows one TMDB film by its IMDb id.
class FakeEnrichment final : public MetadataEnrichmentService {
public:
    Task<ServiceOutcome<MediaId>> imdb_id_of(IdentityState, MediaId id, MediaKind) override {
        if (id == MediaId{MediaIdKind::TmdbMovie, "603"}) co_return MediaId{MediaIdKind::Imdb, "tt0133093"};
        co_return ServiceOutcome<MediaId>::empty();
    }
    Task<ServiceOutcome<TitleExtras>> title_extras(IdentityState, MediaId, MediaKind) override {
        co_return ServiceOutcome<TitleExtras>::empty();
    }
};

const std::vector<CompositionEntry>& full_table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
        {"library", "Library", "1.0.0", {"Library@1"}, {}, {}, {}},
        {"watch-progress", "Watch progress", "1.0.0", {"Progress@1"}, {}, {}, {}},
    };
    return entries;
}

const std::vector<CompositionEntry>& pages_only_table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
    };
    return entries;
}

// For you: one row of a saved unwatched movie, a series, a channel with its own entry, a channel
// without any, and a watched movie with its own entry.
PageContent home() {
    PageContent content;
    content.title = "For you";
    RowRegion row;
    row.row_id = "picks";
    row.items = {card("m1"), card("s1", MediaKind::Series), card("ch1", kChannel, {{"fav:ch1", "Add to favourites"}}),
                 card("ch2", kChannel), card("m2", MediaKind::Movie, {{"hide:m2", "Hide"}})};
    content.regions.emplace_back(row);
    return content;
}

PageContent discover() {
    PageContent content;
    content.title = "Discover";
    RowRegion row;
    row.items = {card("d1")};
    content.regions.emplace_back(row);
    return content;
}

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(bool with_services = true) : ShellScene("nortavine-title-menu-") {
        library->put("m1");
        progress->put("m2");
        LinkedModules modules;
        modules.emplace_back("for-you", module_of(typed_capability<PageService>(*parse_capability_key("ForYouPage@1")), for_you));
        modules.emplace_back("discover",
                             module_of(typed_capability<PageService>(*parse_capability_key("DiscoverPage@1")), discover_page));
        if (with_services) {
            modules.emplace_back("library", module_of(capability_library(), library));
            modules.emplace_back("watch-progress", module_of(capability_progress(), progress));
        }
        start(with_services ? full_table() : pages_only_table(), std::move(modules));
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void show(const char* page_id, const QString& title) {
        raise("openPage", QString::fromUtf8(page_id));
        ASSERT_TRUE(process_until([&] { return !loading() && text("pageTitle") == title && regions() && regions()->count() > 0; }))
            << page_id;
    }
    bool menu_open() const { return property("titleMenuOpen").toBool(); }
    QStringList items() const { return property("titleMenuItems").toStringList(); }
    // Opens the menu of card (0, column) and waits for it.
    void open_card_menu(int column) {
        root()->setProperty("titleMenuOpen", false);
        raise("showTitleActions", 0, column);
        ASSERT_TRUE(process_until([&] { return menu_open(); })) << column;
    }
    void choose(const QString& label) {
        const int row = static_cast<int>(items().indexOf(label));
        ASSERT_GE(row, 0) << label.toStdString();
        raise("runTitleMenuAction", row);
    }

    std::shared_ptr<Page> for_you = std::make_shared<Page>(home());
    std::shared_ptr<Page> discover_page = std::make_shared<Page>(discover());
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::shared_ptr<FakeProgress> progress = std::make_shared<FakeProgress>();
};

} // namespace

// A film saved from its details page is saved under its IMDb id; a card that knows it by its
// TMDB id (a catalogue's, Continue watching's) shows it saved all the same, and its Remove
// removes what was saved.
TEST(TitleMenuScenes, ACardShowsItsTitlesLibraryStateWhateverIdTheCardHas) {
    static const std::vector<CompositionEntry> table{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"library", "Library", "1.0.0", {"Library@1"}, {}, {}, {}},
        {"tmdb", "TMDB", "1.0.0", {"MetadataEnrichment@1"}, {}, {}, {}},
    };
    struct EnrichedScene : scene_support::ShellScene {
        EnrichedScene() : ShellScene("nortavine-title-menu-ids-") {
            library->put("tt0133093");
            PageContent content;
            content.title = "For you";
            RowRegion row;
            row.row_id = "picks";
            PageItem film;
            film.title.id = MediaId{MediaIdKind::TmdbMovie, "603"};
            film.title.title = "The Matrix";
            film.title.kind = MediaKind::Movie;
            film.actions = {{"dismiss:603", "Remove from Continue watching"}};
            row.items = {film};
            content.regions.emplace_back(row);
            LinkedModules modules;
            modules.emplace_back("for-you", module_of(typed_capability<PageService>(*parse_capability_key("ForYouPage@1")),
                                                      std::make_shared<Page>(content)));
            modules.emplace_back("library", module_of(capability_library(), library));
            modules.emplace_back("tmdb", module_of(capability_metadata_enrichment(), std::make_shared<FakeEnrichment>()));
            start(table, std::move(modules));
        }
        std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    };
    EnrichedScene scene;
    const auto raise = [&](const char* signal, auto... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), signal,
                                              QGenericArgument(QMetaType::fromType<decltype(args)>().name(), &args)...));
    };
    raise("openPage", QStringLiteral("for-you"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() > 0; }));
    raise("showTitleActions", 0, 0);
    ASSERT_TRUE(process_until([&] { return scene.property("titleMenuOpen").toBool(); }));
    const QStringList items = scene.property("titleMenuItems").toStringList();
    EXPECT_EQ(items, (QStringList{"View details", "Remove from Library", "Remove from Continue watching"}));
    raise("runTitleMenuAction", static_cast<int>(items.indexOf("Remove from Library")));
    ASSERT_TRUE(process_until([&] { return !scene.library->has("tt0133093"); })) << "removed as it was saved";
}

TEST(TitleMenuScenes, ACardsEntriesComeFromTheLibraryAndTheWatchProgress) {
    Scene scene;
    scene.show("for-you", "For you");
    const struct {
        int column;
        QString heading;
        QStringList items;
    } cases[] = {
        {0, "Title m1", {"View details", "Remove from Library", "Mark as watched"}},
        {1, "Title s1", {"View details", "Add to Library"}},          // a series: no watched entry
        {2, "Title ch1", {"Add to favourites"}},                      // a channel: its own entries only
        {4, "Title m2", {"View details", "Add to Library", "Hide"}},  // own entries: watched not asked
    };
    for (const auto& c : cases) {
        scene.open_card_menu(c.column);
        EXPECT_EQ(scene.text("titleMenuTitle"), c.heading);
        EXPECT_EQ(scene.items(), c.items) << c.heading.toStdString();
    }
    // A channel without entries of its own has no menu; the next card's opens as usual.
    scene.root()->setProperty("titleMenuOpen", false);
    scene.raise("showTitleActions", 0, 3);
    scene.raise("showTitleActions", 0, 9); // past the row
    scene.raise("showTitleActions", -1, 0);
    scene.open_card_menu(1);
    EXPECT_EQ(scene.text("titleMenuTitle"), "Title s1");
}

TEST(TitleMenuScenes, EachActionEndsWithItsNoticeAndReloadsThePage) {
    Scene scene;
    scene.show("for-you", "For you");
    const struct {
        int column;
        QString label;
        QString notice;
        std::function<bool(Scene&)> done;
    } cases[] = {
        {0, "Mark as watched", "Marked Title m1 as watched.", [](Scene& s) { return s.progress->has("m1"); }},
        {0, "Remove from Library", "Removed Title m1 from your Library.", [](Scene& s) { return !s.library->has("m1"); }},
        {1, "Add to Library", "Added Title s1 to your Library.", [](Scene& s) { return s.library->has("s1"); }},
        {0, "Mark as unwatched", "Marked Title m1 as unwatched.", [](Scene& s) { return !s.progress->has("m1"); }},
    };
    for (const auto& c : cases) {
        scene.open_card_menu(c.column);
        const int loads = scene.for_you->loads();
        scene.choose(c.label);
        EXPECT_FALSE(scene.menu_open()) << "closed at once";
        ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == c.notice; })) << c.label.toStdString();
        EXPECT_TRUE(c.done(scene)) << c.label.toStdString();
        // The page shown loads again, keeping the focus where it was.
        ASSERT_TRUE(process_until([&] { return scene.for_you->loads() > loads && !scene.loading(); }));
    }

    // The card's own entry runs on the page shown.
    scene.open_card_menu(4);
    scene.choose("Hide");
    ASSERT_TRUE(process_until([&] { return !scene.for_you->actions().empty(); }));
    EXPECT_EQ(scene.for_you->actions().front(), "hide:m2");

    // "View details" opens the title's page.
    scene.open_card_menu(1);
    scene.choose("View details");
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("s1", MediaKind::Series)));
    EXPECT_EQ(scene.text("view"), "details");
}

// "Mark as watched" on a card of Continue watching by keys: the title leaves the row, and the ring
// goes to the card that was beside it, not to the row's first.
TEST(TitleMenuScenes, AfterATitleLeftItsRowTheFocusIsOnTheCardBesideIt) {
    Scene scene;
    PageContent continuing;
    continuing.title = "For you";
    RowRegion row;
    row.title = "Continue watching";
    row.row_id = "continue";
    row.items = {card("m3"), card("m1"), card("m4")};
    continuing.regions.emplace_back(row);
    scene.for_you->set(continuing);
    scene.show("for-you", "For you");
    QObject* focus = scene.focus();
    focus->setProperty("keyboardActive", true);
    for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")}, {"focusGroup", 0},
                               {"focusRow", 1}, {"focusIndex", 1}})
        focus->setProperty(name, value);

    scene.open_card_menu(1);
    ASSERT_TRUE(scene.items().contains("Mark as watched"));
    row.items = {card("m3"), card("m4")};
    continuing.regions = {row};
    scene.for_you->set(continuing);
    const int loads = scene.for_you->loads();
    scene.choose("Mark as watched");
    ASSERT_TRUE(process_until([&] { return scene.for_you->loads() > loads && !scene.loading(); }));
    ASSERT_TRUE(process_until([&] { return focus->property("focusIndex").toInt() >= 0; }));
    scene_support::settle(80ms); // a column waiting to be given back would be written by now
    EXPECT_EQ(focus->property("focusGroup").toInt(), 0);
    EXPECT_EQ(focus->property("focusRow").toInt(), 1);
    EXPECT_EQ(focus->property("focusIndex").toInt(), 1) << "on m4";
}

TEST(TitleMenuScenes, ServiceErrorsAreNoticesAndChangeNothing) {
    Scene scene;
    scene.show("for-you", "For you");
    scene.open_card_menu(1);
    scene.library->break_it(true);
    const int loads = scene.for_you->loads();
    scene.choose("Add to Library");
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "The library is broken."; }));
    scene_support::settle(50ms);
    EXPECT_EQ(scene.for_you->loads(), loads) << "no reload after a failure";

    // A library that cannot answer leaves its entry out.
    scene.open_card_menu(0);
    EXPECT_EQ(scene.items(), (QStringList{"View details", "Mark as watched"}));
}

TEST(TitleMenuScenes, WithoutTheServicesOnlyDetailsAndOwnEntriesShow) {
    Scene scene(false);
    scene.show("for-you", "For you");
    scene.open_card_menu(0);
    EXPECT_EQ(scene.items(), QStringList{"View details"});
    scene.open_card_menu(4);
    EXPECT_EQ(scene.items(), (QStringList{"View details", "Hide"}));
}

// The library's answer is late: by then the user went elsewhere, and the menu must not pop up over
// what is shown now. On the page it was asked on it opens as usual, also when that page loaded again in place.
TEST(TitleMenuScenes, AMenuOpensOnlyOverThePageItWasAskedOn) {
    Scene scene;
    scene.show("for-you", "For you");
    const struct {
        const char* name;
        std::function<void(Scene&)> leave;
        bool opens;
    } cases[] = {
        {"stayed", [](Scene&) {}, true},
        // A reload in place keeps the page (and its cards) on screen.
        {"the page reloaded in place",
         [](Scene& s) {
             const int loads = s.for_you->loads();
             s.controller->reload_page_keeping_focus();
             ASSERT_TRUE(process_until([&] { return s.for_you->loads() > loads && !s.loading(); }));
         },
         true},
        {"another page", [](Scene& s) { s.show("discover", "Discover"); }, false},
        {"the player", [](Scene& s) { s.controller->push_route(Route::of(Route::Kind::Player), true); }, false},
        {"the same page again",
         [](Scene& s) {
             s.show("discover", "Discover");
             s.show("for-you", "For you");
         },
         false},
    };
    for (const auto& c : cases) {
        if (scene.controller->route() != Route::page(0)) scene.show("for-you", "For you");
        scene.root()->setProperty("titleMenuOpen", false);
        scene.library->hold(true);
        scene.raise("showTitleActions", 0, 0);
        c.leave(scene);
        scene.library->hold(false);
        if (c.opens) {
            EXPECT_TRUE(process_until([&] { return scene.menu_open(); })) << c.name;
        } else {
            scene_support::settle(80ms);
            EXPECT_FALSE(scene.menu_open()) << c.name;
        }
    }
}

// The menu keeps the title it was opened for: the page changing under it changes nothing.
TEST(TitleMenuScenes, TheMenuActsOnTheTitleItWasOpenedFor) {
    Scene scene;
    scene.show("for-you", "For you");
    scene.open_card_menu(1);
    PageContent other = home();
    std::get<RowRegion>(other.regions[0]).items[1] = card("s9", MediaKind::Series);
    scene.for_you->set(other);
    scene.controller->reload_page_keeping_focus();
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_page().cards.row_items[0][1].id.value == "s9"; }));
    scene.choose("Add to Library");
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "Added Title s1 to your Library."; }));
    EXPECT_TRUE(scene.library->has("s1"));
    EXPECT_FALSE(scene.library->has("s9"));
}

namespace {

// A key of the remote as the window gets it: a press, then a release.
void remote_click(QQuickWindow* window, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

} // namespace

// The remote steers the open menu: its Down moves the choice and its select, which the window's
// handler turns into Return when the key comes back up, chooses. The dialog lets both the presses
// and the releases of the remote's keys through to the window.
TEST(TitleMenuScenes, TheRemoteSteersTheOpenMenu) {
    Scene scene;
    scene.root()->show();
    scene.show("for-you", "For you");
    scene_support::settle(300ms); // the page's first focus placed
    scene.open_card_menu(0);
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return item && item->objectName() == QStringLiteral("menuKeyArea");
    })) << "the dialog has the keys";
    QObject* dialog = scene.root()->activeFocusItem()->parent();
    remote_click(scene.root(), Qt::Key_F21); // the remote's Down
    ASSERT_TRUE(process_until([&] { return dialog->property("focusedRow").toInt() == 1; }));
    remote_click(scene.root(), Qt::Key_F13); // its select
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "Removed Title m1 from your Library."; }));
    EXPECT_FALSE(scene.menu_open());
    EXPECT_FALSE(scene.library->has("m1"));
}

} // namespace nortavine::desktop::title_menu_scenarios
