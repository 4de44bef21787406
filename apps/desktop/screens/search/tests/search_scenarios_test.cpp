// The search page end to end: the real search module over a scripted catalogue in one host, the
// controller with every screen, and the real root window (offscreen). Keys arrive as the page
// raises them (`searchKey`), submissions as `openSearchPage`; what the page shows is read back
// from `pageRegions` (region 0 is the search column: its query, recent searches, suggestions).
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "function_module.hpp"
#include "testing/qt_scene.hpp"
#include "testing/test_door.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/modules/search.hpp"

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QVariant>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using scene_support::Door;
using scene_support::process_until;
using scene_support::settle;
using testing_support::FunctionModule;
using Clock = std::chrono::steady_clock;

const IdentityState kProfile = IdentityState::profile(AccountId{0, 0x5e}, ProfileId{0, 0x1});
const IdentityState kOtherProfile = IdentityState::profile(AccountId{0, 0x5e}, ProfileId{0, 0x2});

std::string lower(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

MediaRef movie(std::string id, std::string name) {
    return MediaRef{MediaId{MediaIdKind::Imdb, std::move(id)}, std::move(name), std::nullopt, std::nullopt,
                    MediaKind::Movie};
}

// The catalogue behind the search module: a fixed list of titles, searched by a case-insensitive
// part of the name. A query's answer waits behind its door while the test holds it.
class ScriptedCatalog final : public CatalogService {
public:
    explicit ScriptedCatalog(std::vector<MediaRef> titles) : titles_(std::move(titles)) {}

    Task<ServiceResult<std::vector<CatalogInfo>>> list_catalogs(IdentityState) override {
        co_return std::vector<CatalogInfo>{CatalogInfo{"top", "Top movies", {}, MediaKind::Movie}};
    }
    Task<ServiceOutcome<CatalogPage>> catalog_page(IdentityState, CatalogPageRequest) override {
        co_return CatalogPage{titles_, false};
    }
    Task<ServiceOutcome<std::vector<MediaRef>>> search_catalogs(IdentityState, std::string query) override {
        std::shared_ptr<Door> door;
        {
            std::lock_guard lock(mutex_);
            searches_.push_back(query);
            if (auto held = held_.find(query); held != held_.end()) door = held->second;
        }
        if (door) co_await door->pass();
        {
            std::lock_guard lock(mutex_);
            if (answer_) co_return *answer_;
        }
        std::vector<MediaRef> found;
        for (const MediaRef& title : titles_)
            if (lower(title.title).find(lower(query)) != std::string::npos) found.push_back(title);
        co_return found;
    }
    Task<ServiceOutcome<TitleDetail>> fetch_addon_meta(IdentityState, MediaId, MediaKind) override {
        co_return ServiceOutcome<TitleDetail>::empty();
    }

    // The answer for `query` waits until the door returned is opened.
    std::shared_ptr<Door> hold(const std::string& query) {
        auto door = scene_support::closed_door();
        std::lock_guard lock(mutex_);
        held_[query] = door;
        return door;
    }
    std::vector<std::string> searches() {
        std::lock_guard lock(mutex_);
        return searches_;
    }
    // Every search answers `answer` instead of the titles.
    void answer_with(ServiceOutcome<std::vector<MediaRef>> answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }

private:
    std::vector<MediaRef> titles_;
    std::optional<ServiceOutcome<std::vector<MediaRef>>> answer_;
    std::mutex mutex_;
    std::vector<std::string> searches_;
    std::map<std::string, std::shared_ptr<Door>> held_;
};

// The other pages the user leaves to: a title and nothing else, answered at once.
class PlainPage final : public PageService {
public:
    explicit PlainPage(std::string title) : title_(std::move(title)) {}
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        ++loads;
        PageContent content;
        content.title = title_;
        content.regions.emplace_back(MessageRegion{title_ + " notice", "Nothing to search here."});
        co_return content;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }
    std::atomic<int> loads{0};

private:
    std::string title_;
};

const std::vector<CompositionEntry>& composition() {
    static const std::vector<CompositionEntry> entries{
        {"catalogs", "Catalogs", "1.0.0", {"Catalog@1"}, {}, {}, {}},
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"search", "Search", "1.0.0", {"SearchPage@1"}, {"Catalog@1"}, {"search"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
    };
    return entries;
}

std::unique_ptr<Module> page_module(const char* key, std::shared_ptr<PlainPage> page) {
    return std::make_unique<FunctionModule>([key, page](ModuleContext& context) {
        return context.provide(typed_capability<PageService>(*parse_capability_key(key)), page);
    });
}

class SearchScene : public scene_support::ShellScene {
public:
    SearchScene() : ShellScene("nortavine-search-") {
        LinkedModules modules;
        modules.emplace_back("catalogs", std::make_unique<FunctionModule>([this](ModuleContext& context) {
            return context.provide(capability_catalog(), std::shared_ptr<CatalogService>(catalog));
        }));
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("search", new_search_module());
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        start(composition(), std::move(modules), [](ModuleHost& host) { host.identity()->set_identity(kProfile); });
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void key(const char* key) { raise("searchKey", QString::fromUtf8(key)); }
    // A key of the keyboard as the root window's key handler takes it.
    void press(int key, const char* text = "") {
        QVariant handled;
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "handleKeyPress", Q_RETURN_ARG(QVariant, handled),
                                              Q_ARG(QVariant, key), Q_ARG(QVariant, QString::fromUtf8(text)),
                                              Q_ARG(QVariant, 0)));
        ASSERT_TRUE(handled.toBool()) << "key " << key;
    }
    // Keys of a physical keyboard, delivered to the window as the system delivers them.
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(root(), *c);
    }
    void tap(Qt::Key key) { QTest::keyClick(root(), key); }
    void open(const char* page_id, const char* title) {
        raise("openPage", QString::fromUtf8(page_id));
        ASSERT_TRUE(process_until([&] { return !loading() && text("pageTitle") == QString::fromUtf8(title); })) << page_id;
    }
    void open_search() {
        open("search", "Search");
        ASSERT_TRUE(process_until([&] { return column().kind == "search"; }));
    }

    // Region 0 as the page host reads it (an empty record when the page has none).
    PageRegionData column() const {
        PageRegionModel* shown = regions();
        return shown && shown->count() > 0 ? shown->record(0) : PageRegionData{};
    }
    std::vector<std::string> result_titles() const {
        std::vector<std::string> titles;
        PageRegionModel* shown = regions();
        if (!shown) return titles;
        for (int row = 1; row < shown->count(); ++row)
            if (const TitleCardModel* cards = shown->cards(static_cast<std::size_t>(row)))
                for (const TitleCardData& card : cards->rows()) titles.push_back(card.title);
        return titles;
    }
    bool shows_search() const {
        PageRegionModel* shown = regions();
        if (!shown) return false;
        for (int row = 0; row < shown->count(); ++row)
            if (shown->record(static_cast<std::size_t>(row)).kind == "search") return true;
        return false;
    }
    std::size_t searches() const { return catalog->searches().size(); }

    // Where the focus is, in the content.
    FocusPosition spot() const {
        return {focus()->property("focusGroup").toInt(), focus()->property("focusRow").toInt(),
                focus()->property("focusIndex").toInt()};
    }
    void focus_at(FocusPosition at) {
        focus()->setProperty("keyboardActive", true);
        controller->focus().set_focus(QStringLiteral("content"), at);
    }

    std::shared_ptr<ScriptedCatalog> catalog = std::make_shared<ScriptedCatalog>(std::vector<MediaRef>{
        movie("tt01", "Dune"), movie("tt02", "Dune: Part Two"), movie("tt03", "Dunkirk"), movie("tt04", "Star One"),
        movie("tt05", "Starfall"), movie("tt06", "Abyss"), movie("tt07", "Abc Murders")});
    std::shared_ptr<PlainPage> for_you = std::make_shared<PlainPage>("For you");
    std::shared_ptr<PlainPage> discover = std::make_shared<PlainPage>("Discover");
};

} // namespace

// ---------------------------------------------------------------- typing

TEST(SearchTyping, FiveKeysAHundredMillisecondsApartLoadOnce260MillisecondsAfterTheLast) {
    SearchScene scene;
    scene.open_search();
    ASSERT_EQ(scene.searches(), 0u) << "an empty query lists the catalogue, it searches nothing";

    std::string typed;
    Clock::time_point last_key;
    for (const char* letter : {"d", "u", "n", "k", "i"}) {
        scene.key(letter);
        last_key = Clock::now();
        typed += letter;
        EXPECT_EQ(scene.column().query, typed) << "the field shows the key at once";
        settle(100ms);
    }
    EXPECT_EQ(scene.searches(), 0u) << "nothing loads while the keys come";
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1; }));
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_key);
    // 260 ms, less the 5% a coarse Qt timer may fire early.
    EXPECT_GE(waited.count(), 247) << "the load waits 260 ms after the last key";
    EXPECT_EQ(scene.catalog->searches(), std::vector<std::string>{"dunki"});
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.result_titles() == std::vector<std::string>{"Dunkirk"}; }));
    EXPECT_EQ(scene.column().suggestions, std::vector<std::string>{"Dunkirk"});
    settle(400ms);
    EXPECT_EQ(scene.searches(), 1u) << "one load for five keys";
}

TEST(SearchTyping, OnScreenKeysFollowTheKeyRules) {
    SearchScene scene;
    scene.open_search();
    struct Step {
        const char* key;
        const char* shown;
    };
    const Step steps[] = {
        {"space", ""},     // nothing to separate yet
        {"delete", ""},    // nothing to delete
        {"a", "a"},        {"b", "ab"},
        {"space", "ab "},  {"space", "ab "}, // never two blanks in a row
        {"7", "ab 7"},     {"delete", "ab "}, {"delete", "ab"},
        {"clear", ""},     {"z", "z"},
    };
    for (const Step& step : steps) {
        scene.key(step.key);
        EXPECT_EQ(scene.column().query, step.shown) << "after " << step.key;
    }
    // The page loads the query the keys made, once.
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1 && !scene.loading(); }));
    EXPECT_EQ(scene.catalog->searches(), std::vector<std::string>{"z"});

    // A key raised while another page is shown changes nothing of the search.
    scene.open("for-you", "For you");
    scene.key("q");
    settle(350ms);
    scene.open_search();
    EXPECT_EQ(scene.column().query, "z");
}

TEST(SearchTyping, AKeyboardTypesIntoTheQueryFromAnyKeyOfTheColumn) {
    SearchScene scene;
    scene.open_search();
    scene.root()->show();
    scene.root()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(scene.root()));
    // On the "Space" key, as Down from the chrome leaves it.
    scene.focus_at({0, 0, 0});
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return item && item->property("keyId").toString() == QStringLiteral("space");
    }));

    // "h" is the first letter of the query here, not the way home.
    scene.type("harbor");
    EXPECT_EQ(scene.text("pageTitle"), QStringLiteral("Search"));
    EXPECT_EQ(scene.column().query, "harbor");
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1 && !scene.loading(); }));
    EXPECT_EQ(scene.catalog->searches(), std::vector<std::string>{"harbor"});
    ASSERT_TRUE(process_until([&] { return !scene.controller->focus().timers().write.active(); }));

    // The reload took nothing from the field: the typing goes on, blanks included.
    scene.type(" one");
    EXPECT_EQ(scene.column().query, "harbor one");
    ASSERT_TRUE(process_until([&] { return scene.searches() == 2 && !scene.loading(); }));
    EXPECT_EQ(scene.catalog->searches().back(), "harbor one");

    // The arrows start from the field: down onto "Space", up again onto the field, where a
    // letter types on.
    scene.tap(Qt::Key_Down);
    EXPECT_EQ(scene.spot(), (FocusPosition{0, 0, 0}));
    scene.tap(Qt::Key_Up);
    EXPECT_EQ(scene.spot(), (FocusPosition{0, -1, 0}));
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return item && item->objectName() == QStringLiteral("fieldScope");
    }));
    scene.type("s");
    EXPECT_EQ(scene.column().query, "harbor ones");
    EXPECT_EQ(scene.text("pageTitle"), QStringLiteral("Search"));
}

// ---------------------------------------------------------------- submitting

TEST(SearchSubmit, ReturnLoadsAtOnceAndTheQueryIsRecentForThatProfileOnly) {
    SearchScene scene;
    scene.open_search();
    EXPECT_TRUE(scene.column().recent_searches.empty());

    scene.key("d");
    scene.key("u");
    const auto submitted = Clock::now();
    scene.raise("openSearchPage", QStringLiteral("  dune "));
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1 && !scene.loading() && scene.column().query == "dune"; }));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - submitted).count(), 2000);
    EXPECT_EQ(scene.catalog->searches(), std::vector<std::string>{"dune"}) << "trimmed, and the typing delay stopped";
    EXPECT_EQ(scene.result_titles(), (std::vector<std::string>{"Dune", "Dune: Part Two"}));
    settle(400ms);
    EXPECT_EQ(scene.searches(), 1u) << "one reload per submission";

    // Next time, with nothing typed, the search is among the recent ones of this profile.
    scene.key("clear");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && !scene.column().recent_searches.empty(); }));
    EXPECT_EQ(scene.column().recent_searches, std::vector<std::string>{"dune"});
    EXPECT_EQ(scene.column().query, "");

    // Another profile has its own history; the first keeps its own.
    scene.host().identity()->set_identity(kOtherProfile);
    scene.open("for-you", "For you");
    scene.open_search();
    EXPECT_TRUE(scene.column().recent_searches.empty());
    scene.host().identity()->set_identity(kProfile);
    scene.open("for-you", "For you");
    scene.open_search();
    EXPECT_EQ(scene.column().recent_searches, std::vector<std::string>{"dune"});
}

// A search that no catalogue could answer says so, and what to do, on the page: never "No
// results", which would send the household looking for another spelling of a title it has.
TEST(SearchSubmit, ASearchNothingCouldAnswerSaysSoInsteadOfNoResults) {
    struct Case {
        const char* name;
        ServiceOutcome<std::vector<MediaRef>> answer;
        std::string title;
        std::string text;
    };
    const std::string failed = "Details didn't answer the search. Try again later, or check the add-on in Settings, Add-ons.";
    const Case cases[] = {
        {"no add-on can search", MissingCapability{capability_catalog()}, "Search results aren't available",
         "None of your add-ons can search for titles. Add one that can in Settings, Add-ons."},
        {"every add-on that can search failed", ServiceError{failed, true, ServiceErrorKind::Unavailable},
         "Search failed", failed},
        {"a real empty answer", ServiceOutcome<std::vector<MediaRef>>::empty(),
         "No results for \u201Clantern\u201D", "Try a different title or spelling."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SearchScene scene;
        scene.catalog->answer_with(c.answer);
        scene.open_search();
        scene.raise("openSearchPage", QStringLiteral("lantern"));
        ASSERT_TRUE(process_until([&] { return scene.searches() == 1 && !scene.loading() && scene.column().query == "lantern"; }));
        PageRegionModel* shown = scene.regions();
        ASSERT_TRUE(shown != nullptr && shown->count() == 2);
        const PageRegionData notice = shown->record(1);
        EXPECT_EQ(notice.kind, "notice");
        EXPECT_EQ(notice.title, c.title);
        EXPECT_EQ(notice.description, c.text);
    }
}

TEST(SearchSubmit, AnotherProfileFindsTheSearchFieldEmpty) {
    SearchScene scene;
    scene.open_search();
    scene.key("d");
    scene.key("u");
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1 && !scene.loading(); }));
    ASSERT_EQ(scene.column().query, "du");

    // The other profile opens Search: neither the query nor its results come along.
    scene.open("for-you", "For you");
    scene.host().identity()->set_identity(kOtherProfile);
    settle(50ms);
    scene.open_search();
    EXPECT_EQ(scene.column().query, "");
    EXPECT_EQ(scene.searches(), 1u) << "nothing searched for the other profile";
}

TEST(SearchSubmit, AChosenSuggestionRunsItsSearchOnceAndIsRemembered) {
    SearchScene scene;
    scene.open_search();
    scene.key("s");
    scene.key("t");
    scene.key("a");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().suggestions.size() == 2; }));
    EXPECT_EQ(scene.column().suggestions, (std::vector<std::string>{"Star One", "Starfall"}));

    // A key typed just before the choice: its pending reload gives way to the suggestion's.
    scene.key("r");
    scene.raise("openSearchPage", QStringLiteral("Starfall"));
    EXPECT_EQ(scene.column().query, "star") << "the field changes when the answer comes";
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().query == "Starfall"; }));
    settle(400ms);
    EXPECT_EQ(scene.catalog->searches(), (std::vector<std::string>{"sta", "Starfall"}));
    EXPECT_EQ(scene.result_titles(), std::vector<std::string>{"Starfall"});

    scene.key("clear");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && !scene.column().recent_searches.empty(); }));
    EXPECT_EQ(scene.column().recent_searches, std::vector<std::string>{"Starfall"});
}

// ---------------------------------------------------------------- leaving the page

TEST(SearchLeaving, LeavingWithinTheTypingDelayShowsNothingOfTheSearchOnThePageLeftTo) {
    struct Way {
        const char* name;
        const char* lands_on;
        std::function<void(SearchScene&)> leave;
    };
    const std::vector<Way> ways{
        {"a chrome entry", "Discover", [](SearchScene& s) { s.raise("openPage", QStringLiteral("discover")); }},
        {"the h key", "For you", [](SearchScene& s) { s.press(Qt::Key_H, "h"); }},
        {"Back", "For you", [](SearchScene& s) { s.press(Qt::Key_Escape); }},
        // The remote's next-page key: the main page after search.
        {"a page-step key", "Discover", [](SearchScene& s) { s.press(Qt::Key_F18); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        SearchScene scene;
        scene.open("for-you", "For you"); // so that Back has somewhere to go
        scene.open_search();

        // Typed, then left before the delay ran out.
        scene.key("d");
        scene.key("u");
        way.leave(scene);
        ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == way.lands_on; }));
        settle(450ms);
        EXPECT_EQ(scene.searches(), 0u) << "the typing delay ended with the page";
        EXPECT_EQ(scene.text("pageTitle"), way.lands_on);
        EXPECT_FALSE(scene.shows_search());

        // Typed, the delay ran out, and the answer is still on its way when the user leaves.
        scene.open_search();
        const std::size_t before = scene.searches();
        auto door = scene.catalog->hold("dun");
        scene.key("n");
        ASSERT_TRUE(process_until([&] { return scene.searches() == before + 1; }));
        way.leave(scene);
        ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == way.lands_on; }));
        door->open();
        settle(300ms);
        EXPECT_EQ(scene.text("pageTitle"), way.lands_on) << "the late answer stays on the search page";
        EXPECT_FALSE(scene.shows_search());
        EXPECT_TRUE(scene.result_titles().empty());
    }
}

// ---------------------------------------------------------------- a slow answer

TEST(SearchRace, AnAnswerForAnOlderQueryNeverTakesBackWhatWasTyped) {
    SearchScene scene;
    scene.open_search();
    QPointer<PageRegionModel> model = scene.regions();
    ASSERT_TRUE(model);
    // Every text the field is handed from now on, in order.
    std::vector<std::string> handed;
    QObject::connect(model.data(), &QAbstractItemModel::dataChanged, model.data(),
                     [&](const QModelIndex& from, const QModelIndex&) {
                         if (from.row() == 0) handed.push_back(model->record(0).query);
                     });

    // The answer for "ab" comes only after "c" was typed.
    auto door = scene.catalog->hold("ab");
    scene.key("a");
    scene.key("b");
    ASSERT_TRUE(process_until([&] { return scene.searches() == 1; }));
    scene.key("c");
    handed.clear();
    // The field itself, its cursor put back after the "a" as someone editing in place would.
    auto* field = scene.root()->findChild<QQuickItem*>(QStringLiteral("searchField"));
    ASSERT_NE(field, nullptr);
    QObject* input = field->findChild<QObject*>(QStringLiteral("input"));
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->property("text").toString(), QStringLiteral("abc"));
    input->setProperty("cursorPosition", 1);
    door->open();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && !scene.result_titles().empty(); }));
    EXPECT_EQ(scene.result_titles(), (std::vector<std::string>{"Abyss", "Abc Murders"})) << "the older answer's results";
    EXPECT_EQ(scene.column().query, "abc") << "but the field keeps what was typed since";
    EXPECT_EQ(input->property("text").toString(), QStringLiteral("abc"));
    EXPECT_EQ(input->property("cursorPosition").toInt(), 1) << "and its cursor stays";
    ASSERT_TRUE(process_until([&] { return scene.searches() == 2 && !scene.loading(); }));
    EXPECT_EQ(scene.catalog->searches(), (std::vector<std::string>{"ab", "abc"}));
    ASSERT_TRUE(process_until([&] { return scene.result_titles() == std::vector<std::string>{"Abc Murders"}; }));
    EXPECT_EQ(scene.regions(), model.data()) << "the search page keeps its model";
    for (const std::string& text : handed) EXPECT_EQ(text, "abc") << "the field was never handed the older query";

    // An answer is built for the trimmed query: a blank typed last stays in the field.
    scene.key("space");
    ASSERT_TRUE(process_until([&] { return scene.searches() == 3 && !scene.loading(); }));
    settle(50ms);
    EXPECT_EQ(scene.catalog->searches().back(), "abc");
    EXPECT_EQ(scene.column().query, "abc ");
    scene.key("m");
    EXPECT_EQ(scene.column().query, "abc m");
}

// ---------------------------------------------------------------- the focus in the search column

TEST(SearchFocus, TheFieldKeepsTheFocusAndAListRowThatWentGivesWay) {
    SearchScene scene;
    // Three searches remembered: rows 7, 8 and 9 of the column list them while nothing is typed.
    scene.open_search();
    for (const char* query : {"dune", "abyss", "star"}) {
        scene.raise("openSearchPage", QString::fromUtf8(query));
        ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().query == query; }));
    }
    scene.key("clear");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().recent_searches.size() == 3; }));

    // On the third recent search, a key is typed: the list becomes the (still empty) suggestions
    // at once, and the focus goes to the keyboard's last row rather than nothing.
    scene.focus_at({0, 9, 0});
    scene.key("d");
    EXPECT_EQ(scene.spot(), (FocusPosition{0, 6, 0}));

    // Up from the action keys reaches the field; a reload keeps the focus there.
    scene.focus_at({0, 0, 1});
    scene.raise("moveFocus", QStringLiteral("up"), 4);
    EXPECT_EQ(scene.spot(), (FocusPosition{0, -1, 0}));
    ASSERT_TRUE(process_until([&] { return scene.searches() == 4 && !scene.loading(); })); // "d"
    ASSERT_TRUE(process_until([&] { return !scene.controller->focus().timers().write.active(); }));
    EXPECT_EQ(scene.spot(), (FocusPosition{0, -1, 0}));
    // Right from the field goes into the results, down onto the first key.
    scene.raise("moveFocus", QStringLiteral("right"), 4);
    EXPECT_EQ(scene.spot(), (FocusPosition{1, 0, 0}));
    scene.focus_at({0, -1, 0});
    scene.raise("moveFocus", QStringLiteral("down"), 4);
    EXPECT_EQ(scene.spot(), (FocusPosition{0, 0, 0}));

    // On the second of three suggestions when an answer brings only one: the one that is left.
    scene.raise("openSearchPage", QStringLiteral("dun"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().suggestions.size() == 3; }));
    scene.focus_at({0, 8, 0});
    scene.raise("openSearchPage", QStringLiteral("dunk"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.column().suggestions.size() == 1; }));
    ASSERT_TRUE(process_until([&] { return !scene.controller->focus().timers().write.active(); }));
    EXPECT_EQ(scene.spot(), (FocusPosition{0, 7, 0}));
}

} // namespace nortavine::desktop
