// The controller's pages against the real root window (offscreen) and a real module host whose
// page services are fakes that answer when the test lets them.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "function_module.hpp"
#include "local_server.hpp"
#include "screens/browse/browse_screen.hpp"
#include "screens/browse/core/card_activation.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop {
namespace {

using namespace std::chrono_literals;
using testing_support::FunctionModule;
using scene_support::process_until;
using scene_support::settle;

MediaRef title_of(std::string id, std::uint8_t kind = 0) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = "Title " + title.id.value;
    title.kind = static_cast<MediaKind>(kind);
    return title;
}

// One call the fake received; it answers once its gate opens.
struct Gate {
    std::atomic<bool> open{false};
    std::atomic<bool> saw_cancel{false};
};

// A page service whose calls are recorded and held until released (or answered at once).
class FakePage final : public PageService {
public:
    using Answer = std::function<ServiceOutcome<PageContent>(const PageRequest&)>;

    explicit FakePage(std::string title) {
        answer_ = [title = std::move(title)](const PageRequest& request) -> ServiceOutcome<PageContent> {
            PageContent content;
            content.title = title + (request.query ? " " + *request.query : std::string());
            return content;
        };
    }

    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        auto gate = std::make_shared<Gate>();
        std::optional<ServiceOutcome<PageContent>> answer;
        bool fail = false;
        {
            std::lock_guard lock(mutex_);
            gate->open = !hold_;
            loads_.push_back(request);
            load_gates_.push_back(gate);
            fail = fail_;
            if (!fail) answer.emplace(answer_(request));
        }
        co_await wait_for(gate);
        if (fail) throw std::runtime_error("the fake page broke");
        co_return std::move(*answer);
    }

    Task<ServiceResult<void>> page_action(PageRequest request, std::string action_id) override {
        auto gate = std::make_shared<Gate>();
        std::optional<ServiceError> refusal;
        {
            std::lock_guard lock(mutex_);
            gate->open = !hold_actions_;
            actions_.emplace_back(std::move(request), std::move(action_id));
            action_gates_.push_back(gate);
            refusal = action_refusal_;
        }
        co_await wait_for(gate);
        ++actions_done_;
        if (refusal) co_return std::unexpected(*refusal);
        co_return ServiceResult<void>{};
    }

    void hold(bool on) {
        std::lock_guard lock(mutex_);
        hold_ = on;
    }
    void hold_actions(bool on) {
        std::lock_guard lock(mutex_);
        hold_actions_ = on;
    }
    void fail(bool on) {
        std::lock_guard lock(mutex_);
        fail_ = on;
    }
    void answer(Answer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    void refuse_actions(std::optional<ServiceError> error) {
        std::lock_guard lock(mutex_);
        action_refusal_ = std::move(error);
    }
    void release_load(std::size_t i) { gate(load_gates_, i)->open = true; }
    void release_action(std::size_t i) { gate(action_gates_, i)->open = true; }
    bool load_saw_cancel(std::size_t i) { return gate(load_gates_, i)->saw_cancel; }

    std::size_t actions_done() const { return actions_done_; }
    std::size_t load_count() {
        std::lock_guard lock(mutex_);
        return loads_.size();
    }
    PageRequest load(std::size_t i) {
        std::lock_guard lock(mutex_);
        return loads_.at(i);
    }
    std::vector<std::string> action_ids() {
        std::lock_guard lock(mutex_);
        std::vector<std::string> ids;
        for (const auto& action : actions_) ids.push_back(action.second);
        return ids;
    }

private:
    std::shared_ptr<Gate> gate(const std::vector<std::shared_ptr<Gate>>& gates, std::size_t i) {
        std::lock_guard lock(mutex_);
        return gates.at(i);
    }

    // Waits for the gate, noting a cancellation but not stopping for it: a service that finishes
    // its answer anyway must still not reach a page that has moved on.
    static Task<void> wait_for(std::shared_ptr<Gate> gate) {
        co_await asio::this_coro::throw_if_cancelled(false);
        asio::steady_timer timer(co_await asio::this_coro::executor);
        while (!gate->open) {
            timer.expires_after(2ms);
            asio::error_code ignored;
            auto token = asio::redirect_error(asio::use_awaitable, ignored);
            co_await timer.async_wait(token);
            asio::cancellation_state state = co_await asio::this_coro::cancellation_state;
            if (state.cancelled() != asio::cancellation_type::none) gate->saw_cancel = true;
        }
    }

    std::mutex mutex_;
    std::atomic<std::size_t> actions_done_{0};
    Answer answer_;
    bool hold_ = false;
    bool hold_actions_ = false;
    bool fail_ = false;
    std::optional<ServiceError> action_refusal_;
    std::vector<PageRequest> loads_;
    std::vector<std::shared_ptr<Gate>> load_gates_;
    std::vector<std::pair<PageRequest, std::string>> actions_;
    std::vector<std::shared_ptr<Gate>> action_gates_;
};

// The modules of the scenes: four page modules with fakes, a library module that fails to start
// and a calendar module that starts without providing its page.
const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"search", "Search", "1.0.0", {"SearchPage@1"}, {}, {"search"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
        {"live-tv", "Live TV", "1.0.0", {"LiveTvPage@1"}, {}, {"live-tv"}, {}},
        {"library", "Library", "1.0.0", {"LibraryPage@1"}, {}, {"library"}, {}},
        {"calendar", "Calendar", "1.0.0", {"CalendarPage@1"}, {}, {"calendar"}, {}},
    };
    return entries;
}

std::unique_ptr<Module> page_module(std::string_view key, std::shared_ptr<FakePage> page) {
    return std::make_unique<FunctionModule>([key = std::string(key), page](ModuleContext& context) {
        return context.provide(typed_capability<PageService>(*parse_capability_key(key)), page);
    });
}

class Scene : public scene_support::ShellScene {
public:
    Scene() : ShellScene("nortavine-controller-") {
        LinkedModules modules;
        modules.emplace_back("for-you", page_module("ForYouPage@1", for_you));
        modules.emplace_back("search", page_module("SearchPage@1", search));
        modules.emplace_back("discover", page_module("DiscoverPage@1", discover));
        modules.emplace_back("live-tv", page_module("LiveTvPage@1", live_tv));
        modules.emplace_back("library", std::make_unique<FunctionModule>([](ModuleContext&) -> std::expected<void, std::string> {
            return std::unexpected(std::string("the shelf is missing"));
        }));
        modules.emplace_back("calendar", std::make_unique<FunctionModule>([](ModuleContext&) -> std::expected<void, std::string> {
            return {};
        }));
        start(table(), std::move(modules));
    }

    // Raises a root-window signal, as a screen would.
    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    // Shows `page_id` and waits until its first load has been applied.
    void show(const char* page_id, const QString& title) {
        raise("openPage", QString::fromUtf8(page_id));
        ASSERT_TRUE(process_until([&] { return !loading() && text("pageTitle") == title; })) << page_id;
    }

    std::shared_ptr<FakePage> for_you = std::make_shared<FakePage>("For you");
    std::shared_ptr<FakePage> search = std::make_shared<FakePage>("Search");
    std::shared_ptr<FakePage> discover = std::make_shared<FakePage>("Discover");
    std::shared_ptr<FakePage> live_tv = std::make_shared<FakePage>("Live TV");
};

PageContent home_with_cards() {
    PageContent content;
    content.title = "For you";
    NavigationRegion links;
    links.entries = {{"Drama", "discover?genre=Drama", {}}, {"Discover", "discover", {}}};
    content.regions.emplace_back(links);
    RowRegion row;
    row.row_id = "continue";
    PageItem movie;
    movie.title = title_of("tt1");
    PageItem game;
    game.title = title_of("g1", kGameKind);
    PageItem channel;
    channel.title = title_of("ch1", kPlayAtOnceKind);
    channel.page_action = "fav:ch1";
    row.items = {movie, game, channel};
    content.regions.emplace_back(row);
    FiltersRegion filters;
    filters.groups.push_back(FilterGroup{"genre", "Genre", {{"Drama", "Drama"}, {"action:hide", "Sneaky"}}, ""});
    content.regions.emplace_back(filters);
    return content;
}

// The titles of a region's cards as the page host shows them.
std::vector<std::string> card_titles(const PageRegionModel* regions, std::size_t row) {
    std::vector<std::string> titles;
    if (const TitleCardModel* cards = regions ? regions->cards(row) : nullptr)
        for (const TitleCardData& card : cards->rows()) titles.push_back(card.title);
    return titles;
}

} // namespace

TEST(PageRegions, ALoadedPageReachesPageRegionsWithItsCards) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() == 3; }));
    PageRegionModel* regions = scene.regions();
    EXPECT_EQ(regions->record(0).kind, "navigation");
    EXPECT_EQ(regions->record(0).tabs.size(), 2U);
    EXPECT_EQ(regions->record(1).kind, "row");
    EXPECT_EQ(regions->record(1).region_id, "continue");
    EXPECT_EQ(regions->record(2).kind, "filters");
    EXPECT_EQ(card_titles(regions, 1), (std::vector<std::string>{"Title tt1", "Title g1", "Title ch1"}));

    // QML reads the same through the roles: the region's kind and its card model.
    const QVariantMap row = regions->get(1);
    EXPECT_EQ(row.value("kind").toString(), "row");
    auto* cards = qobject_cast<RecordListModel*>(row.value("cards").value<QObject*>());
    ASSERT_NE(cards, nullptr);
    EXPECT_EQ(cards->count(), 3);
    EXPECT_EQ(cards->get(2).value("title").toString(), "Title ch1");
    EXPECT_EQ(regions->get(0).value("cards").value<QObject*>(), nullptr) << "a navigation strip has no cards";

    // The tables beside it, from the same conversion; the records themselves live in the model.
    const ConvertedPage& page = scene.controller->shown_page().cards;
    EXPECT_EQ(page.row_items.at(1).size(), 3U);
    EXPECT_EQ(page.card_links.size(), 2U);
    EXPECT_TRUE(page.regions.empty());
}

TEST(PageRegions, AReloadUpdatesTheSameModelsInPlace) {
    Scene scene;
    std::atomic<int> answers{0};
    scene.for_you->answer([&answers](const PageRequest&) {
        PageContent content = home_with_cards();
        auto& row = std::get<RowRegion>(content.regions[1]);
        row.items[0].title.title = "Movie " + std::to_string(++answers);
        row.items[0].title.poster = "https://img.example/p1.jpg";
        return ServiceOutcome<PageContent>(content);
    });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && card_titles(scene.regions(), 1).size() == 3; }));
    QPointer<PageRegionModel> regions = scene.regions();
    QPointer<TitleCardModel> cards = regions->cards(1);
    ASSERT_TRUE(cards);
    EXPECT_EQ(cards->rows()[0].title, "Movie 1");
    // The first card's picture has landed.
    ASSERT_TRUE(regions->set_picture(1, 0, QStringLiteral("image://artwork/1")));

    QSignalSpy resets(regions.data(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(regions.data(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy inserted(regions.data(), &QAbstractItemModel::rowsInserted);
    QSignalSpy card_resets(cards.data(), &QAbstractItemModel::modelReset);
    QSignalSpy card_changes(cards.data(), &QAbstractItemModel::dataChanged);
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && cards && cards->rows()[0].title == "Movie 2"; }));
    EXPECT_EQ(scene.regions(), regions.data()) << "the page shown keeps its model";
    EXPECT_EQ(regions->cards(1), cards.data()) << "and the row keeps its card model";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(card_resets.count(), 0);
    EXPECT_EQ(removed.count(), 0);
    EXPECT_EQ(inserted.count(), 0);
    ASSERT_EQ(card_changes.count(), 1) << "one card changed, one row rewritten";
    EXPECT_EQ(card_changes.at(0).at(0).value<QModelIndex>().row(), 0);
    EXPECT_EQ(cards->rows()[0].image, "image://artwork/1") << "the picture stays with its address";

    // A filter chosen on the page reloads it the same way.
    scene.raise("choosePageOption", QStringLiteral("genre"), QStringLiteral("Drama"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && cards && cards->rows()[0].title == "Movie 3"; }));
    EXPECT_EQ(scene.regions(), regions.data());
    EXPECT_EQ(resets.count(), 0);
}

// The posters of a page land one row at a time, as image://artwork/<key> urls that name nothing
// of the address they came from (here one with a token in its query).
TEST(PageRegions, PicturesLandRowByRowUnderOpaqueUrls) {
    QImage poster(60, 90, QImage::Format_RGB32);
    poster.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(poster.save(&buffer, "PNG"));
    testing_support::LocalServer server;
    std::atomic<int> fetches{0};
    // The posters are held back until the test watches the card model: on a fast build they
    // would otherwise land before anything listens. Released on every way out of the test.
    std::atomic<bool> posters_released{false};
    struct ReleaseOnExit {
        std::atomic<bool>& released;
        ~ReleaseOnExit() { released.store(true); }
    } release_on_exit{posters_released};
    server.server().Get(R"(/poster/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& response) {
        ++fetches;
        while (!posters_released.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        response.set_content(png.toStdString(), "image/png");
    });
    server.start();

    Scene scene;
    scene.for_you->answer([&server](const PageRequest&) {
        PageContent content = home_with_cards();
        auto& row = std::get<RowRegion>(content.regions[1]);
        for (std::size_t i = 0; i < row.items.size(); ++i)
            row.items[i].title.poster = server.url("/poster/" + std::to_string(i) + ".png?token=secret-t0k");
        return ServiceOutcome<PageContent>(content);
    });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && card_titles(scene.regions(), 1).size() == 3; }));
    QPointer<PageRegionModel> regions = scene.regions();
    QPointer<TitleCardModel> cards = regions->cards(1);
    ASSERT_TRUE(cards);
    QSignalSpy resets(regions.data(), &QAbstractItemModel::modelReset);
    QSignalSpy card_resets(cards.data(), &QAbstractItemModel::modelReset);
    QSignalSpy card_changes(cards.data(), &QAbstractItemModel::dataChanged);
    posters_released.store(true);

    const auto all_landed = [&] {
        if (!cards) return false;
        return std::ranges::all_of(cards->rows(), [](const TitleCardData& card) { return !card.image.empty(); });
    };
    ASSERT_TRUE(process_until(all_landed)) << "every poster lands";
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(card_resets.count(), 0);
    // Only the rows of the pictures that landed change, each once; pictures that land together
    // may share one signal (on a loaded machine they often do).
    ASSERT_GE(card_changes.count(), 1);
    ASSERT_LE(card_changes.count(), 3);
    std::vector<int> changed_rows;
    for (const QList<QVariant>& change : card_changes)
        for (int row = change.at(0).value<QModelIndex>().row(); row <= change.at(1).value<QModelIndex>().row(); ++row)
            changed_rows.push_back(row);
    std::ranges::sort(changed_rows);
    EXPECT_EQ(changed_rows, (std::vector<int>{0, 1, 2})) << "each card's row once, and no other";
    for (const TitleCardData& card : cards->rows()) {
        EXPECT_TRUE(card.image.starts_with("image://artwork/")) << card.image;
        EXPECT_EQ(card.image.find("127.0.0.1"), std::string::npos);
        EXPECT_EQ(card.image.find("secret"), std::string::npos);
        EXPECT_EQ(card.image.find("poster"), std::string::npos);
    }
    EXPECT_EQ(fetches.load(), 3);

    // A reload of the same page keeps the pictures and fetches nothing again.
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return !scene.loading(); }));
    EXPECT_TRUE(all_landed());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(fetches.load(), 3);

    // Opened again from another page: a fresh model, made with the pictures the app holds.
    const std::vector<std::string> shown = [&] {
        std::vector<std::string> images;
        for (const TitleCardData& card : cards->rows()) images.push_back(card.image);
        return images;
    }();
    scene.show("discover", "Discover");
    scene.show("for-you", "For you");
    ASSERT_NE(scene.regions(), regions.data());
    cards = scene.regions()->cards(1);
    ASSERT_TRUE(cards);
    std::vector<std::string> again;
    for (const TitleCardData& card : cards->rows()) again.push_back(card.image);
    EXPECT_EQ(again, shown);
    EXPECT_TRUE(std::ranges::all_of(cards->rows(), [](const TitleCardData& card) { return card.has_image; }));
    EXPECT_EQ(fetches.load(), 3);
}

// The shown item named `name` under `item`, through the items' visual children (the page list's
// sections are not QObject children of the window).
QQuickItem* shown_item(QQuickItem* item, const QString& name) {
    if (!item) return nullptr;
    if (item->objectName() == name && item->isVisible()) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = shown_item(child, name)) return found;
    return nullptr;
}

// A page whose answer has a navigation row: the page's list draws its tiles, a tile's picture
// lands in its own row of the tabs, and pressing the third tile opens the page it names.
TEST(NavigationRow, TilesShowTheirPicturesAndOpenTheirPages) {
    QImage picture(160, 90, QImage::Format_RGB32);
    picture.fill(Qt::darkMagenta);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "PNG"));
    testing_support::LocalServer server;
    std::atomic<int> fetches{0};
    server.server().Get("/tile.png", [&](const httplib::Request&, httplib::Response& response) {
        ++fetches;
        response.set_content(png.toStdString(), "image/png");
    });
    server.start();

    Scene scene;
    scene.for_you->answer([&server](const PageRequest&) {
        PageContent content = home_with_cards();
        auto& links = std::get<NavigationRegion>(content.regions[0]);
        links.entries.push_back({"Live TV", "live-tv", server.url("/tile.png")});
        return ServiceOutcome<PageContent>(content);
    });
    scene.root()->resize(1280, 800);
    scene.root()->show();
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));

    // The list made the row's three tiles, titled by their labels, with the row's focus group.
    QQuickItem* tile = nullptr;
    ASSERT_TRUE(process_until([&] {
        tile = shown_item(scene.root()->contentItem(), QStringLiteral("tile2"));
        return tile != nullptr;
    }));
    EXPECT_EQ(tile->property("title").toString(), "Live TV");
    EXPECT_EQ(tile->property("focusGroup").toInt(), 0);
    EXPECT_EQ(tile->property("iconName").toString(), "live");
    QQuickItem* first = shown_item(scene.root()->contentItem(), QStringLiteral("tile0"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->property("title").toString(), "Drama");

    // Its picture lands in its own row only, under an opaque url, and the tile shows it.
    ASSERT_TRUE(process_until([&] { return tile->property("hasImage").toBool(); })) << "the tile's picture lands";
    const PageRegionData region = scene.regions()->record(0);
    ASSERT_EQ(region.tabs.size(), 3U);
    EXPECT_TRUE(region.tabs[2].image.starts_with("image://artwork/")) << region.tabs[2].image;
    EXPECT_EQ(region.tabs[2].image.find("127.0.0.1"), std::string::npos);
    EXPECT_FALSE(region.tabs[0].has_image);
    EXPECT_FALSE(region.tabs[1].has_image);
    EXPECT_EQ(fetches.load(), 1);

    // Pressed, the third tile asks for (region 0, tile 2) and Live TV opens.
    ASSERT_TRUE(QMetaObject::invokeMethod(tile, "press"));
    ASSERT_TRUE(process_until([&] { return scene.live_tv->load_count() == 1; }));
    const std::optional<std::size_t> shown = scene.controller->route().page_index();
    ASSERT_TRUE(shown);
    EXPECT_EQ(page_info(*shown).id, "live-tv");
}

TEST(PageRegions, AnotherPageGetsAFreshModelAndTheOldOneGoes) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.discover->answer([](const PageRequest&) {
        PageContent content;
        content.title = "Discover";
        PageItem card;
        card.title = title_of("tt7");
        content.regions.emplace_back(TitlesRegion{{card}, "Top", true});
        return ServiceOutcome<PageContent>(content);
    });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() == 3; }));
    QPointer<PageRegionModel> home = scene.regions();

    scene.show("discover", "Discover");
    ASSERT_TRUE(process_until([&] { return scene.regions() && scene.regions()->count() == 1; }));
    EXPECT_NE(scene.regions(), home.data());
    EXPECT_EQ(scene.regions()->record(0).kind, "grid");
    EXPECT_TRUE(scene.regions()->record(0).has_more);
    EXPECT_EQ(card_titles(scene.regions(), 0), std::vector<std::string>{"Title tt7"});
    EXPECT_TRUE(process_until([&] { return home.isNull(); })) << "the page left behind lets go of its model";

    // Back on For you: the page is shown anew, with a model of its own again.
    QPointer<PageRegionModel> discover = scene.regions();
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() == 3; }));
    EXPECT_TRUE(process_until([&] { return discover.isNull(); }));
    EXPECT_EQ(card_titles(scene.regions(), 1).size(), 3U);
}

TEST(PageRegions, AStaleAnswerNeverReachesTheModel) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() == 3; }));

    // A reload of For you is still on its way when the user opens Discover.
    scene.for_you->hold(true);
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == 2; }));
    scene.show("discover", "Discover");
    QPointer<PageRegionModel> discover = scene.regions();
    ASSERT_TRUE(discover);
    QSignalSpy inserted(discover.data(), &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(discover.data(), &QAbstractItemModel::dataChanged);
    scene.for_you->release_load(1);
    settle();
    EXPECT_EQ(scene.regions(), discover.data());
    EXPECT_EQ(discover->count(), 0) << "For you's regions never reach Discover's model";
    EXPECT_EQ(inserted.count() + changed.count(), 0);
    EXPECT_TRUE(scene.controller->shown_page().cards.row_items.empty()) << "nor its card tables";
    EXPECT_EQ(scene.text("pageTitle"), "Discover");
}

// Another account comes in while one account's page is shown and a reload of it is still on its
// way: the window shows For you for the new account, Back leads nowhere, and nothing of the first
// account's page reaches the screen or its models, however late its answer comes.
TEST(PageLoads, AnotherAccountStartsAfreshOnForYou) {
    Scene scene;
    const IdentityState first = IdentityState::account(AccountId{0xA11, 0x1});
    const IdentityState second = IdentityState::account(AccountId{0xB22, 0x2});
    scene.controller->host().identity()->set_identity(first);
    scene.discover->answer([](const PageRequest& request) {
        PageContent content = home_with_cards();
        content.title = "Discover";
        auto& row = std::get<RowRegion>(content.regions[1]);
        row.items[0].title.title = request.identity == IdentityState::account(AccountId{0xA11, 0x1}) ? "First's title"
                                                                                                       : "Second's title";
        return ServiceOutcome<PageContent>(content);
    });
    scene.for_you->answer([](const PageRequest& request) {
        PageContent content;
        content.title = request.identity == IdentityState::account(AccountId{0xB22, 0x2}) ? "For you, second" : "For you";
        return ServiceOutcome<PageContent>(content);
    });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == "For you"; }));
    scene.show("discover", "Discover");
    ASSERT_EQ(card_titles(scene.regions(), 1).front(), "First's title");
    // A reload for the first account is held on its way.
    scene.discover->hold(true);
    scene.screen<BrowseScreen>().reload_page();
    const std::size_t held = scene.discover->load_count() - 1;
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == held + 1; }));

    scene.controller->host().identity()->set_identity(second);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == "For you, second"; }))
        << scene.text("pageTitle").toStdString() << " loading " << scene.loading() << " route "
        << scene.controller->route().page_index().value_or(99) << " for-you loads " << scene.for_you->load_count();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    EXPECT_EQ(scene.controller->routes().size(), 0U) << "the way back is empty";
    EXPECT_EQ(scene.text("pageId"), "for-you");
    EXPECT_EQ(scene.for_you->load(scene.for_you->load_count() - 1).identity, second);

    // The first account's answer lands late: it reaches nothing.
    QPointer<PageRegionModel> shown = scene.regions();
    scene.discover->release_load(held);
    settle();
    EXPECT_EQ(scene.regions(), shown.data());
    EXPECT_EQ(scene.text("pageTitle"), "For you, second");
    EXPECT_TRUE(scene.controller->shown_page().cards.row_items.empty()) << "nothing of the first account's page";
    for (int row = 0; shown && row < shown->count(); ++row)
        for (const std::string& title : card_titles(shown, static_cast<std::size_t>(row)))
            EXPECT_NE(title, "First's title");

    // Back goes nowhere: the first account's Discover is not on the way back.
    scene.raise("goBack");
    settle();
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    EXPECT_EQ(scene.text("pageTitle"), "For you, second");
}

TEST(PageRegions, AnEmptyAnswerShowsNothingHereYet) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->count() == 3; }));
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>::empty(); });
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions()->count() == 1; }));
    const PageRegionData notice = scene.regions()->record(0);
    EXPECT_EQ(notice.kind, "notice");
    EXPECT_EQ(notice.title, "Nothing here yet");
    EXPECT_EQ(notice.description, "There is nothing to show on this page right now.");
    EXPECT_EQ(scene.text("pageTitle"), "For you");
    EXPECT_EQ(scene.text("pageMessage"), "") << "a page, not the error page";
    const ConvertedPage& page = scene.controller->shown_page().cards;
    EXPECT_TRUE(page.card_links.empty());
    EXPECT_EQ(page.row_items, std::vector<std::vector<MediaRef>>(1));
    // The cards of the page before are gone with it.
    scene.raise("activateCard", 1, 0);
    scene.raise("activateCard", 0, 0);
    settle(50ms);
    EXPECT_EQ(scene.controller->route(), Route::page(0));
}

TEST(PageRegions, TypedSearchTextReachesTheSearchFieldAtOnce) {
    Scene scene;
    scene.search->answer([](const PageRequest& request) {
        PageContent content;
        content.title = "Search";
        content.regions.emplace_back(SearchRegion{request.query.value_or(""), {"dune"}, {}});
        return ServiceOutcome<PageContent>(content);
    });
    scene.show("search", "Search");
    ASSERT_TRUE(process_until([&] { return scene.regions() && scene.regions()->count() == 1; }));
    PageRegionModel* regions = scene.regions();
    scene.raise("applySearchQuery", QStringLiteral("ab"));
    EXPECT_EQ(regions->record(0).query, "ab") << "before the page reloads";
    EXPECT_EQ(regions->record(0).recent_searches, std::vector<std::string>{"dune"});
    ASSERT_TRUE(scene.screen<BrowseScreen>().state().search_timer.fire());
    ASSERT_TRUE(process_until([&] { return scene.search->load_count() == 2 && !scene.loading(); }));
    EXPECT_EQ(scene.regions(), regions) << "the search page keeps its model while its results change";
    EXPECT_EQ(regions->record(0).query, "ab");
}

TEST(PageLoads, OnlyTheNewestOfQuickReloadsIsApplied) {
    Scene scene;
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == "For you"; }));

    int n = 0;
    scene.for_you->answer([&n](const PageRequest&) -> ServiceOutcome<PageContent> {
        PageContent content;
        content.title = "answer " + std::to_string(++n);
        return content;
    });
    scene.for_you->hold(true);
    // Two reloads in flight at once; the first has reached the service before the second starts
    // (a load cancelled before it starts never reaches it at all).
    scene.screen<BrowseScreen>().reload_page(); // load 1: "answer 1"
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == 2; }));
    scene.screen<BrowseScreen>().reload_page(); // load 2: "answer 2"
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == 3; }));
    EXPECT_TRUE(scene.loading());

    scene.for_you->release_load(2);
    ASSERT_TRUE(process_until([&] { return scene.text("pageTitle") == "answer 2"; }));
    EXPECT_FALSE(scene.loading());
    // The first answer arrives last: it was cancelled, and even finished it changes nothing.
    EXPECT_TRUE(process_until([&] { return scene.for_you->load_saw_cancel(1); }));
    scene.for_you->release_load(1);
    settle();
    EXPECT_EQ(scene.text("pageTitle"), "answer 2");
    EXPECT_FALSE(scene.loading());

    // No reload under the title menu, nor while the player is the route.
    scene.for_you->hold(false);
    ASSERT_TRUE(QQmlProperty::write(scene.root(), "titleMenuOpen", true));
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(QQmlProperty::write(scene.root(), "titleMenuOpen", false));
    scene.controller->push_route(Route::of(Route::Kind::Player), true);
    scene.screen<BrowseScreen>().reload_page();
    settle(50ms);
    EXPECT_EQ(scene.for_you->load_count(), 3u);
}

TEST(PageLoads, AFailingLoadShowsTheErrorPageAndRetryLoadsAgain) {
    Scene scene;
    scene.for_you->fail(true);
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.text("pageMessage").isEmpty(); }));
    EXPECT_FALSE(scene.loading()) << "no endless spinner";
    EXPECT_TRUE(scene.text("pageMessage").startsWith("A background task failed: "));

    scene.for_you->fail(false);
    scene.raise("retryRoute");
    ASSERT_TRUE(process_until([&] { return scene.text("pageTitle") == "For you" && !scene.loading(); }));
    EXPECT_EQ(scene.text("pageMessage"), "");

    // Answers that are not content become the page's message.
    struct Case {
        ServiceOutcome<PageContent> answer;
        QString message;
    };
    std::vector<Case> cases;
    cases.push_back({ServiceOutcome<PageContent>(make_service_error(ServiceErrorKind::Unavailable, "The shelf is down.")),
                     "The shelf is down."});
    cases.push_back({ServiceOutcome<PageContent>::signed_out(), "Sign in to see this page."});
    cases.push_back({ServiceOutcome<PageContent>(MissingCapability{*parse_capability_key("LibraryPage@1")}),
                     "The For you module failed to start."});
    for (const auto& c : cases) {
        scene.for_you->answer([&c](const PageRequest&) { return c.answer; });
        scene.screen<BrowseScreen>().reload_page();
        EXPECT_TRUE(process_until([&] { return scene.text("pageMessage") == c.message; })) << c.message.toStdString();
        EXPECT_FALSE(scene.loading());
    }
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>::empty(); });
    scene.screen<BrowseScreen>().reload_page();
    EXPECT_TRUE(process_until([&] { return scene.text("pageMessage").isEmpty() && !scene.loading(); }));
    EXPECT_EQ(scene.text("pageTitle"), "For you") << "the empty page is titled with the page's name";
    EXPECT_EQ(scene.controller->shown_page().first_region_kind, "notice");
}

// For you with nothing but "Couldn't load catalogs": the notice holds the focus, and the remote's
// OK on it loads the page again, which shows the rows once the catalogues answer.
TEST(PageLoads, OkOnTheOnlyNoticeLoadsThePageAgain) {
    Scene scene;
    scene.root()->show();
    scene.for_you->answer([](const PageRequest&) -> ServiceOutcome<PageContent> {
        PageContent content;
        content.title = "For you";
        content.regions.emplace_back(MessageRegion{"Couldn't load catalogs", "Could not reach the catalogue."});
        return content;
    });
    scene.focus()->setProperty("keyboardActive", true);
    scene.focus()->setProperty("zone", QStringLiteral("content"));
    scene.show("for-you", "For you");
    ASSERT_TRUE(process_until([&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        return item && item->objectName() == QStringLiteral("focusScope") && item->parentItem() &&
               item->parentItem()->objectName() == QStringLiteral("card");
    })) << "the notice has the keys";

    scene.for_you->answer([](const PageRequest&) -> ServiceOutcome<PageContent> {
        PageContent content;
        content.title = "For you";
        RowRegion row;
        row.title = "Top Movies";
        row.items = {PageItem{}};
        row.items.front().title = title_of("tt1");
        content.regions.emplace_back(row);
        return content;
    });
    const std::size_t loads = scene.for_you->load_count();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_F13, Qt::NoModifier); // the remote's OK
        QCoreApplication::sendEvent(scene.root(), &key);
    }
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() > loads && !scene.loading(); }));
    ASSERT_TRUE(process_until([&] { return scene.regions() && scene.regions()->count() == 1; }));
    EXPECT_EQ(scene.regions()->record(0).kind, "row");
}

namespace {
// Whether the keys are on a notice's card (the notice under a page's rows).
bool a_notice_has_the_keys(Scene& scene) {
    QQuickItem* item = scene.root()->activeFocusItem();
    return item && item->objectName() == QStringLiteral("focusScope") && item->parentItem() &&
           item->parentItem()->objectName() == QStringLiteral("card");
}
} // namespace

// For you whose catalogues could not be reached, under the rows that came from the household's
// own lists: Down from the last row reaches "Couldn't load catalogs", and the remote's OK on it
// loads the page again, which shows the catalogues' rows once they answer.
TEST(PageLoads, OkOnTheNoticeUnderTheRowsLoadsThePageAgain) {
    Scene scene;
    scene.root()->show();
    const auto saved_row = [](const char* title) {
        RowRegion row;
        row.title = title;
        row.items = {PageItem{}};
        row.items.front().title = title_of("tt1");
        return row;
    };
    scene.for_you->answer([&](const PageRequest&) -> ServiceOutcome<PageContent> {
        PageContent content;
        content.title = "For you";
        content.regions.emplace_back(saved_row("From your library"));
        content.regions.emplace_back(
            MessageRegion{"Couldn't load catalogs", "No catalog add-on could be reached. Check your connection."});
        return content;
    });
    scene.focus()->setProperty("keyboardActive", true);
    scene.focus()->setProperty("zone", QStringLiteral("content"));
    scene.show("for-you", "For you");
    const auto notice_has_the_keys = [&] { return a_notice_has_the_keys(scene); };
    ASSERT_TRUE(process_until([&] { return scene.focus()->property("focusGroup").toInt() == 0; }));
    EXPECT_FALSE(notice_has_the_keys()) << "the page opens on its row";
    const auto press = [&](Qt::Key code) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, code, Qt::NoModifier);
            QCoreApplication::sendEvent(scene.root(), &key);
        }
    };
    press(Qt::Key_F21); // the remote's Down
    ASSERT_TRUE(process_until(notice_has_the_keys)) << "Down from the last row reaches the notice";

    scene.for_you->answer([&](const PageRequest&) -> ServiceOutcome<PageContent> {
        PageContent content;
        content.title = "For you";
        content.regions.emplace_back(saved_row("From your library"));
        content.regions.emplace_back(saved_row("Top Movies"));
        return content;
    });
    const std::size_t loads = scene.for_you->load_count();
    press(Qt::Key_F13); // the remote's OK
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() > loads && !scene.loading(); }));
    ASSERT_TRUE(process_until([&] { return scene.regions() && scene.regions()->count() == 2; }));
    EXPECT_EQ(scene.regions()->record(1).kind, "row");
}

// OK on "Couldn't load catalogs" under the household's own rows loads the page again in place:
// the ring stays on the notice while the page loads and when the catalogues fail again (it does
// not jump to a row's "Move up"), and once they come it is on the first card of the row that
// stands where the notice stood.
TEST(PageLoads, OkOnTheNoticeKeepsTheRingThereUntilTheCataloguesCome) {
    Scene scene;
    scene.root()->show();
    const auto own_row = [](const char* title, const char* id, const char* title_id) {
        RowRegion row;
        row.title = title;
        row.row_id = id;
        row.items = {PageItem{}};
        row.items.front().title = title_of(title_id);
        return row;
    };
    const auto page_with = [&](std::optional<RowRegion> catalogue) {
        return [=](const PageRequest&) -> ServiceOutcome<PageContent> {
            PageContent content;
            content.title = "For you";
            content.regions.emplace_back(own_row("Continue watching", "continue", "tt1"));
            content.regions.emplace_back(own_row("From your library", "library", "tt2"));
            if (catalogue) content.regions.emplace_back(*catalogue);
            else content.regions.emplace_back(MessageRegion{"Couldn't load catalogs", "Could not reach the catalogue."});
            return content;
        };
    };
    scene.for_you->answer(page_with(std::nullopt));
    scene.focus()->setProperty("keyboardActive", true);
    scene.focus()->setProperty("zone", QStringLiteral("content"));
    scene.show("for-you", "For you");
    const auto notice_has_the_keys = [&] { return a_notice_has_the_keys(scene); };
    const auto press = [&](Qt::Key code) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, code, Qt::NoModifier);
            QCoreApplication::sendEvent(scene.root(), &key);
        }
    };
    const auto spot = [&] {
        return FocusPosition{scene.focus()->property("focusGroup").toInt(), scene.focus()->property("focusRow").toInt(),
                             scene.focus()->property("focusIndex").toInt()};
    };
    for (int i = 0; i < 6 && !notice_has_the_keys(); ++i) {
        press(Qt::Key_F21); // the remote's Down
        process_until(notice_has_the_keys, 500ms);
    }
    ASSERT_TRUE(notice_has_the_keys()) << "Down from the last row reaches the notice";
    const FocusPosition on_notice = spot();
    ASSERT_EQ(on_notice.region, 2);

    // The catalogues fail again: the page is loaded again under the ring, which stays.
    scene.for_you->hold(true);
    std::size_t loads = scene.for_you->load_count();
    press(Qt::Key_F13); // the remote's OK
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() > loads; }));
    EXPECT_TRUE(notice_has_the_keys()) << "the page stays while it loads";
    ASSERT_TRUE(scene.regions() && scene.regions()->count() == 3) << "the page is not taken down";
    scene.for_you->hold(false);
    scene.for_you->release_load(loads);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && !scene.controller->focus().timers().write.active(); }));
    EXPECT_TRUE(notice_has_the_keys());
    EXPECT_EQ(spot(), on_notice);

    // They come: the ring is on the first card of the row in the notice's place.
    RowRegion top = own_row("Top Movies", "catalog-top", "tt3");
    scene.for_you->answer(page_with(top));
    loads = scene.for_you->load_count();
    press(Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() > loads && !scene.loading(); }));
    ASSERT_TRUE(process_until([&] { return scene.regions() && scene.regions()->record(2).kind == "row"; }));
    ASSERT_TRUE(process_until([&] { return spot() == FocusPosition{2, 1, 0}; })) << spot().region << "/" << spot().row
                                                                                 << "/" << spot().column;
}

TEST(PageLoads, UnavailablePagesSayWhy) {
    Scene scene;
    struct Case {
        const char* id;
        const char* title;
        const char* message;
        const char* marked;
    };
    const std::vector<Case> cases{
        {"library", "Library isn't available", "The Library module failed to start: the shelf is missing.", "library"},
        {"calendar", "Calendar isn't available", "The Calendar module isn't installed in this build.", "calendar"},
        // Retro games mark the game zone's entry of the chrome.
        {"retro-games", "Retro Games isn't available", "The Retro Games module isn't installed in this build.",
         "game-zone"},
        {"anime", "Anime isn't available", "The Anime module isn't installed in this build.", "anime"},
    };
    for (const auto& c : cases) {
        scene.raise("openPage", QString::fromUtf8(c.id));
        EXPECT_EQ(scene.text("view"), "unavailable") << c.id;
        EXPECT_EQ(scene.text("unavailableTitle"), c.title) << c.id;
        EXPECT_EQ(scene.text("unavailableMessage"), c.message) << c.id;
        EXPECT_EQ(scene.text("unavailableHint"), "Other sections still work.") << c.id;
        EXPECT_EQ(scene.text("pageId"), c.marked) << c.id;
    }
}

TEST(SearchTyping, ReloadsOnceAfterTheLastKeyAndNeverAfterLeaving) {
    Scene scene;
    scene.show("search", "Search");
    const std::size_t before = scene.search->load_count();

    scene.raise("applySearchQuery", QStringLiteral("a"));
    scene.raise("applySearchQuery", QStringLiteral("ab"));
    scene.screen<BrowseScreen>().type_search_key(QStringLiteral("c"));
    TimerSlot& timer = scene.screen<BrowseScreen>().state().search_timer;
    ASSERT_TRUE(timer.active());
    EXPECT_EQ(timer.interval(), 260);
    EXPECT_EQ(scene.search->load_count(), before) << "nothing loads while typing";
    ASSERT_TRUE(timer.fire());
    ASSERT_TRUE(process_until([&] { return scene.text("pageTitle") == "Search abc" && !scene.loading(); }));
    EXPECT_EQ(scene.search->load_count(), before + 1) << "one load for three keys";

    // Typed, then gone to Discover before the delay ran out: Discover loads and stays loaded.
    scene.discover->hold(true);
    scene.raise("applySearchQuery", QStringLiteral("abcd"));
    ASSERT_TRUE(timer.active());
    scene.raise("openPage", QStringLiteral("discover"));
    EXPECT_FALSE(timer.active()) << "a route change stops the typing delay";
    EXPECT_FALSE(timer.fire());
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 1; }));
    scene.discover->release_load(0);
    ASSERT_TRUE(process_until([&] { return scene.text("pageTitle") == "Discover" && !scene.loading(); }));
    EXPECT_EQ(scene.search->load_count(), before + 1) << "the search page was not reloaded";

    // Typing elsewhere is dropped.
    scene.raise("applySearchQuery", QStringLiteral("zzz"));
    EXPECT_FALSE(timer.active());
}

TEST(SearchTyping, SubmitLoadsAtOnceTrimmedAndRemembers) {
    Scene scene;
    scene.show("search", "Search");
    scene.raise("applySearchQuery", QStringLiteral("du"));
    scene.raise("openSearchPage", QStringLiteral("  dune  "));
    EXPECT_FALSE(scene.screen<BrowseScreen>().state().search_timer.active()) << "submitting stops the typing delay";
    ASSERT_TRUE(process_until([&] { return scene.text("pageTitle") == "Search dune"; }));
    ASSERT_TRUE(process_until([&] { return scene.search->action_ids() == std::vector<std::string>{"remember"}; }));
}

TEST(PageActions, FiltersActionsAndNegativeIndexes) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));
    const std::size_t loads = scene.for_you->load_count();

    // Negative positions do nothing at all: no action, no route, no load.
    scene.raise("activateCard", -1, 0);
    scene.raise("activateCard", 1, -1);
    scene.raise("refreshPageAt", 2, -1);
    scene.raise("refreshPageAt", -1, 2);
    scene.raise("loadHome", -1, QStringLiteral("hide"));
    scene.raise("openMenuEntry", -1);
    settle();
    EXPECT_TRUE(scene.for_you->action_ids().empty());
    EXPECT_EQ(scene.controller->route(), Route::page(0));
    EXPECT_EQ(scene.for_you->load_count(), loads);

    // A value the page offers is a filter even when it begins "action:".
    scene.raise("choosePageOption", QStringLiteral("genre"), QStringLiteral("action:hide"));
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == loads + 1 && !scene.loading(); }));
    EXPECT_EQ(scene.for_you->load(loads).filters.at("genre"), "action:hide");
    EXPECT_TRUE(scene.for_you->action_ids().empty());

    // One it does not offer runs the page action and reloads the page.
    scene.raise("choosePageOption", QStringLiteral("genre"), QStringLiteral("action:refresh"));
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == loads + 2 && !scene.loading(); }));
    EXPECT_EQ(scene.for_you->action_ids(), std::vector<std::string>{"refresh"});
    EXPECT_EQ(scene.screen<BrowseScreen>().state().page_states.at("for-you").selections.at("genre"), "action:hide");

    scene.raise("refreshPageAt", 1, 2);
    scene.raise("loadHome", 1, QStringLiteral("hide"));
    ASSERT_TRUE(process_until([&] { return scene.for_you->action_ids().size() == 3; }));
    std::vector<std::string> sent = scene.for_you->action_ids();
    std::sort(sent.begin() + 1, sent.end()); // the two run at once
    EXPECT_EQ(sent, (std::vector<std::string>{"refresh", "fav:ch1", "hide:continue"}));

    // A refused action is a notice.
    scene.for_you->refuse_actions(make_service_error(ServiceErrorKind::Invalid, "This page can't be customized."));
    scene.raise("loadHome", 1, QStringLiteral("up"));
    EXPECT_TRUE(process_until([&] { return scene.text("noticeText") == "This page can't be customized."; }));
}

TEST(PageActions, ContinuationsReloadOnlyAPageStillShown) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));
    const std::size_t loads = scene.for_you->load_count();

    scene.for_you->hold_actions(true);
    scene.raise("refreshPageAt", 1, 2);
    scene.raise("loadHome", 1, QStringLiteral("wide"));
    ASSERT_TRUE(process_until([&] { return scene.for_you->action_ids().size() == 2; }));
    scene.discover->hold(true);
    scene.raise("openPage", QStringLiteral("discover"));
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 1; }));
    scene.for_you->release_action(0);
    scene.for_you->release_action(1);
    ASSERT_TRUE(process_until([&] { return scene.for_you->actions_done() == 2; }));
    settle(); // their continuations reach the UI thread
    scene.discover->release_load(0);
    EXPECT_TRUE(process_until([&] { return !scene.loading(); }, 3s)) << "the page the user went to is not left loading";
    EXPECT_EQ(scene.for_you->load_count(), loads) << "the page left behind is not reloaded";
}

TEST(CardActivation, CardsOpenPagesDetailsAndGames) {
    Scene scene;
    scene.for_you->answer([](const PageRequest&) { return ServiceOutcome<PageContent>(home_with_cards()); });
    scene.controller->navigate();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));

    // A game card: the notice, no route change.
    scene.raise("activateCard", 1, 1);
    EXPECT_EQ(scene.text("noticeText"), "This game can't be played: no installed module supports it.");
    EXPECT_EQ(scene.controller->route(), Route::page(0));

    // A genre link from another page opens Discover with the genre set.
    scene.raise("activateCard", 0, 0);
    EXPECT_EQ(scene.controller->route(), Route::page(2));
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 1; }));
    EXPECT_EQ(scene.discover->load(0).filters.at("genre"), "Drama");
    ASSERT_TRUE(process_until([&] { return !scene.loading(); }));

    // Back home, a plain link opens Discover fresh.
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));
    scene.raise("activateCard", 0, 1);
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 2; }));
    EXPECT_TRUE(scene.discover->load(1).filters.empty());
    EXPECT_EQ(scene.discover->load(1).page, 0u);

    // A title card opens its details; without a details module they say so.
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().first_region_kind == "navigation"; }));
    scene.raise("activateCard", 1, 0);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt1")));
    EXPECT_EQ(scene.text("view"), "details");
    EXPECT_FALSE(scene.property("detailsLoading").toBool());
    EXPECT_EQ(scene.text("detailsMessage"), "The Media details module isn't installed in this build.");
}

TEST(CardActivation, TheAppliedTablesDecide) {
    Scene scene;
    // Discover links to itself with a genre, and shows a hero and a channel to play at once.
    std::atomic<int> answers{0};
    scene.discover->answer([&answers](const PageRequest&) {
        PageContent content;
        content.title = "Discover";
        NavigationRegion links;
        links.entries = {{"Drama", "discover?genre=Drama", {}}, {"Home", "for-you", {}}};
        content.regions.emplace_back(links);
        HeroRegion hero;
        hero.title = title_of("tt9", 1);
        content.regions.emplace_back(hero);
        PageItem channel;
        channel.title = title_of("ch" + std::to_string(++answers), kPlayAtOnceKind);
        PageItem film;
        film.title = title_of("tt" + std::to_string(answers));
        content.regions.emplace_back(TitlesRegion{{channel, film}, std::nullopt, false});
        return ServiceOutcome<PageContent>(content);
    });
    scene.show("discover", "Discover");
    QPointer<PageRegionModel> regions = scene.regions();
    ASSERT_TRUE(regions);
    const std::size_t loads = scene.discover->load_count();

    // A link with a selection to the page shown: the filter joins it, no route is pushed, and
    // the reload updates the same model.
    scene.raise("activateCard", 0, 0);
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == loads + 1 && !scene.loading(); }));
    EXPECT_EQ(scene.controller->route(), Route::page(2));
    EXPECT_EQ(scene.controller->routes().size(), 1U) << "nothing to go back to but For you";
    EXPECT_EQ(scene.discover->load(loads).filters.at("genre"), "Drama");
    EXPECT_EQ(scene.regions(), regions.data());

    // A title played at once changes no route; the title read is the reloaded page's.
    scene.raise("activateCard", 2, 0);
    EXPECT_EQ(scene.controller->route(), Route::page(2));
    EXPECT_EQ(scene.controller->shown_page().cards.row_items.at(2).at(0).id.value, "ch2");

    // A grid card of the reloaded page opens its own title.
    scene.raise("activateCard", 2, 1);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt2")));

    // The hero's "More info" sends its region's index (1) and opens its details.
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->route() == Route::page(2); }));
    ASSERT_TRUE(process_until([&] { return scene.controller->shown_page().cards.item_routes.count(0) == 1; }));
    scene.raise("openMenuEntry", 1);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt9", 1)));

    // A plain link opens its page with a fresh state.
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->shown_page().cards.item_routes.count(0) == 1; }));
    scene.raise("activateCard", 0, 1);
    EXPECT_EQ(scene.controller->route(), Route::page(0));
}

TEST(PageLoads, LoadMoreCountsAndAFilterStartsOver) {
    Scene scene;
    scene.show("discover", "Discover");
    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 2 && !scene.loading(); }));
    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 3 && !scene.loading(); }));
    EXPECT_EQ(scene.discover->load(1).page, 1u);
    EXPECT_EQ(scene.discover->load(2).page, 2u) << "the page host's Load more asks for the next step";
    scene.raise("choosePageOption", QStringLiteral("type"), QStringLiteral("series"));
    ASSERT_TRUE(process_until([&] { return scene.discover->load_count() == 4 && !scene.loading(); }));
    EXPECT_EQ(scene.discover->load(3).page, 0u);
}

// Progress stored while a page is shown (after a title played from it): the page loads again in
// place, once for the writes that come together; on the player or details route, nothing loads.
TEST(PageLoads, StoredProgressLoadsThePageShownAgain) {
    Scene scene;
    scene.show("for-you", "For you");
    const std::size_t before = scene.for_you->load_count();
    const MediaId film{MediaIdKind::Imdb, "tt1"};
    for (int i = 0; i < 2; ++i)
        scene.host().event_bus()->publish(HostEvent(ProgressRecorded{IdentityState::anonymous(), film, std::nullopt}));
    ASSERT_TRUE(process_until([&] { return scene.for_you->load_count() == before + 1 && !scene.loading(); }));
    process_until([] { return false; }, 400ms);
    EXPECT_EQ(scene.for_you->load_count(), before + 1) << "the writes of one ending are read once";
    EXPECT_TRUE(scene.controller->focus().page_refresh_pending() || scene.regions()) << "loaded in place";

    scene.controller->push_route(Route::of(Route::Kind::Player), true);
    scene.host().event_bus()->publish(HostEvent(ProgressRecorded{IdentityState::anonymous(), film, std::nullopt}));
    process_until([] { return false; }, 400ms);
    EXPECT_EQ(scene.for_you->load_count(), before + 1) << "no page is shown under the player";
}

TEST(Notices, ANewerNoticeGetsItsFullTime) {
    Scene scene;
    scene.controller->show_notice(QStringLiteral("first"));
    scene.controller->show_notice(QStringLiteral("second"));
    TimerSlot& timer = scene.controller->notice_timer();
    EXPECT_EQ(timer.interval(), 4000);
    ASSERT_TRUE(timer.fire());
    EXPECT_EQ(scene.text("noticeText"), "");
    scene.controller->show_notice(QStringLiteral("third"));
    EXPECT_EQ(scene.text("noticeText"), "third");
}

} // namespace nortavine::desktop
