// The browse page on the real root window (offscreen, shown) with a real module host and a fake
// catalogue page: a long grid makes only the cards near the screen, "Load more" moves the focus to
// the first card it adds, Back to a deep card brings its line back, and a card made on screen has
// its picture asked for before the pictures further down.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "function_module.hpp"
#include "local_server.hpp"
#include "screens/browse/browse_screen.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/page.hpp"

#include <QBuffer>
#include <QImage>
#include <QQuickItem>
#include <QQuickWindow>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <thread>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::browse_scenarios {
namespace {

using scene_support::process_until;
using scene_support::process_until_steady;
using testing_support::FunctionModule;

// A catalogue page whose grid holds `first` titles and `step` more per "Load more".
class CatalogPage final : public PageService {
public:
    CatalogPage(std::string title, std::size_t first, std::size_t step) : title_(std::move(title)), first_(first), step_(step) {}

    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        PageContent content;
        content.title = title_;
        TitlesRegion grid;
        const std::size_t count = first_ + step_ * request.page;
        std::string posters;
        {
            std::lock_guard lock(mutex_);
            posters = posters_;
        }
        for (std::size_t i = 0; i < count; ++i) {
            PageItem card;
            card.title.id = MediaId{MediaIdKind::Imdb, "tt" + std::to_string(i)};
            card.title.title = "Title " + std::to_string(i);
            if (!posters.empty()) card.title.poster = posters + std::to_string(i) + ".png";
            grid.items.push_back(std::move(card));
        }
        grid.has_more = step_ > 0;
        content.regions.emplace_back(std::move(grid));
        co_return content;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }

    // Cards get posters at this address prefix from now on.
    void set_posters(std::string prefix) {
        std::lock_guard lock(mutex_);
        posters_ = std::move(prefix);
    }

private:
    std::string title_;
    std::size_t first_;
    std::size_t step_;
    std::mutex mutex_;
    std::string posters_;
};

const std::vector<CompositionEntry>& browse_table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
    };
    return entries;
}

std::unique_ptr<Module> catalog_module(std::string_view key, std::shared_ptr<CatalogPage> page) {
    return std::make_unique<FunctionModule>([key = std::string(key), page](ModuleContext& context) {
        return context.provide(typed_capability<PageService>(*parse_capability_key(key)), page);
    });
}

// A small poster of one colour, as PNG bytes.
std::string poster_png(Qt::GlobalColor colour) {
    QImage poster(60, 90, QImage::Format_RGB32);
    poster.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!poster.save(&buffer, "PNG")) return {};
    return png.toStdString();
}

struct Spot {
    int region, row, column;
    friend bool operator==(const Spot&, const Spot&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Spot& s) {
        return out << "(" << s.region << ", " << s.row << ", " << s.column << ")";
    }
};

class BrowseScene : public scene_support::ShellScene {
public:
    BrowseScene(std::size_t first, std::size_t step) : ShellScene("nortavine-browse-") {
        discover = std::make_shared<CatalogPage>("Discover", first, step);
        LinkedModules modules;
        modules.emplace_back("for-you", catalog_module("ForYouPage@1", for_you));
        modules.emplace_back("discover", catalog_module("DiscoverPage@1", discover));
        start(browse_table(), std::move(modules), [this](ModuleHost&) {
            for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")},
                                       {"focusGroup", 0}, {"focusRow", 0}, {"focusIndex", 0}, {"navIndex", 0},
                                       {"keyboardActive", true}, {"holdRect", false}})
                focus()->setProperty(name, value);
        });
        controller->appearance().refresh_navigation();
        root()->resize(1280, 800);
        root()->show();
    }

    void open(const char* page_id, const char* title) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), "openPage", Q_ARG(QString, QString::fromUtf8(page_id))));
        wait_for(title);
    }
    void wait_for(const char* title) {
        ASSERT_TRUE(process_until([&] { return !loading() && text("pageTitle") == title && regions(); })) << title;
        controller->focus().timers().write.fire();
        settle();
    }
    // Lets the window lay out and draw what changed.
    void settle() {
        process_until([] { return false; }, std::chrono::milliseconds(60));
    }
    int columns() const { return property("gridColumns").toInt(); }
    Spot spot() const {
        return {focus()->property("focusGroup").toInt(), focus()->property("focusRow").toInt(),
                focus()->property("focusIndex").toInt()};
    }
    void set_spot(Spot to) {
        focus()->setProperty("zone", QStringLiteral("content"));
        focus()->setProperty("focusGroup", to.region);
        focus()->setProperty("focusRow", to.row);
        focus()->setProperty("focusIndex", to.column);
    }

    // The grid cards the page holds now.
    std::vector<QQuickItem*> grid_cards() const {
        std::vector<QQuickItem*> found;
        collect(root()->contentItem(), found);
        return found;
    }
    QQuickItem* card(int index) const {
        for (QQuickItem* item : grid_cards())
            if (item->property("cardIndex").toInt() == index) return item;
        return nullptr;
    }

    std::shared_ptr<CatalogPage> for_you = std::make_shared<CatalogPage>("For you", 3, 0);
    std::shared_ptr<CatalogPage> discover;

private:
    static void collect(QQuickItem* item, std::vector<QQuickItem*>& found) {
        if (!item) return;
        // A card the list keeps for reuse is hidden: only the cards the page shows count.
        if (!item->isVisible()) return;
        if (QByteArray(item->metaObject()->className()).startsWith("GridCard")) found.push_back(item);
        for (QQuickItem* child : item->childItems()) collect(child, found);
    }
};

} // namespace

TEST(BrowseScenarios, ALongGridMakesOnlyTheCardsNearTheScreen) {
    BrowseScene scene(2000, 0);
    scene.open("discover", "Discover");
    ASSERT_EQ(scene.regions()->cards(0)->rowCount(), 2000);
    const std::size_t made = scene.grid_cards().size();
    EXPECT_GT(made, 0U);
    EXPECT_LE(made, 12U * static_cast<std::size_t>(scene.columns())) << "a few screens of lines at most";
    EXPECT_TRUE(scene.card(0));
    EXPECT_FALSE(scene.card(1999));
}

TEST(BrowseScenarios, LoadMoreFocusesTheFirstNewCard) {
    BrowseScene scene(10, 10);
    scene.open("discover", "Discover");
    const int columns = scene.columns();
    ASSERT_GE(columns, 3);
    // The focus on "Load more", the row after the last line of cards.
    const Spot load_more{0, (10 + columns - 1) / columns, 0};
    scene.set_spot(load_more);
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "reloadCurrentPage", Q_ARG(int, 0)));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions()->cards(0)->rowCount() == 20; }));
    scene.controller->focus().timers().write.fire();
    EXPECT_EQ(scene.spot(), (Spot{0, 10 / columns, 10 % columns}));
    scene.settle();
    EXPECT_TRUE(scene.card(10)) << "its line was made";
}

TEST(BrowseScenarios, BackToADeepCardMakesItsLineAgain) {
    BrowseScene scene(2000, 0);
    scene.open("discover", "Discover");
    const int columns = scene.columns();
    const Spot deep{0, 150, 2};
    const int index = 150 * columns + 2;
    scene.set_spot(deep);
    scene.settle();
    ASSERT_TRUE(scene.card(index)) << "moving there made the line";

    scene.open("for-you", "For you");
    ASSERT_FALSE(scene.card(index));
    ASSERT_TRUE(QMetaObject::invokeMethod(scene.root(), "goBack"));
    scene.wait_for("Discover");
    ASSERT_TRUE(process_until([&] { return scene.spot() == deep && scene.card(index); }))
        << "focus " << scene.spot() << ", card made: " << (scene.card(index) != nullptr);
    // Scrolled to where the list shows it.
    QQuickItem* card = scene.card(index);
    const QPointF at = card->mapToScene(QPointF(0, 0));
    EXPECT_GE(at.y(), 0);
    EXPECT_LT(at.y(), scene.root()->height());
    // The keys never go nowhere: the card (once it takes focus) or the root's key area has them.
    QQuickItem* keys = scene.root()->activeFocusItem();
    ASSERT_TRUE(keys);
    EXPECT_TRUE(keys == card || keys->objectName() == "keyArea") << keys->metaObject()->className();
}

TEST(BrowseScenarios, ACardMadeOnScreenHasItsPictureAskedFirst) {
    const std::string png = poster_png(Qt::darkCyan);
    ASSERT_FALSE(png.empty());
    testing_support::LocalServer server;
    std::mutex served_mutex;
    std::map<std::string, int> served;
    server.server().Get(R"(/poster/(\d+)\.png)", [&](const httplib::Request& request, httplib::Response& response) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        {
            std::lock_guard lock(served_mutex);
            ++served[request.path];
        }
        response.set_content(png, "image/png");
    });
    server.start();

    BrowseScene scene(120, 0);
    scene.discover->set_posters(server.url("/poster/"));
    scene.open("discover", "Discover");
    TitleCardModel* cards = scene.regions()->cards(0);
    ASSERT_TRUE(cards);
    // A card far down whose picture waits behind the others.
    cards->want(115);
    ASSERT_TRUE(process_until([&] { return cards->rows()[115].has_image; }));
    int landed = 0;
    for (const TitleCardData& card : cards->rows()) landed += card.has_image ? 1 : 0;
    EXPECT_LT(landed, 60) << "it came before most of the pictures asked for first";
    // Cards the page never made were never asked for, and no picture was loaded twice.
    scene.settle();
    process_until([] { return false; }, std::chrono::milliseconds(500));
    std::lock_guard lock(served_mutex);
    EXPECT_LT(served.size(), 120u) << "cards the page never made are not loaded";
    for (const auto& [path, count] : served) EXPECT_EQ(count, 1) << path;
}

// A page shown again whose pictures are cached: they land while its first lines are being made,
// and every card on screen shows its picture, the first line's too.
TEST(BrowseScenarios, CachedPicturesShowOnTheFirstLineOfAPageShownAgain) {
    const std::string png = poster_png(Qt::darkMagenta);
    ASSERT_FALSE(png.empty());
    testing_support::LocalServer server;
    server.server().Get(R"(/poster/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    server.start();

    BrowseScene scene(40, 0);
    scene.discover->set_posters(server.url("/poster/"));
    scene.open("discover", "Discover");
    // Every card the page made has its picture (cards further down are not made, nor loaded).
    ASSERT_TRUE(process_until([&] {
        const std::vector<QQuickItem*> made = scene.grid_cards();
        return !made.empty() &&
               std::ranges::all_of(made, [](QQuickItem* card) { return card->property("hasImage").toBool(); });
    }));
    scene.open("for-you", "For you");
    scene.open("discover", "Discover");
    const std::vector<QQuickItem*> shown = scene.grid_cards();
    ASSERT_FALSE(shown.empty());
    for (QQuickItem* card : shown)
        EXPECT_TRUE(card->property("hasImage").toBool()) << "card " << card->property("cardIndex").toInt();
}

// A page loaded again in place (a filter, a reload) keeps its card delegates: the new pictures of
// the cards they show are asked for all the same, not only those of the first cards.
TEST(BrowseScenarios, AReloadInPlaceShowsTheNewPicturesOfEveryCardShown) {
    const std::string png = poster_png(Qt::darkYellow);
    ASSERT_FALSE(png.empty());
    testing_support::LocalServer server;
    server.server().Get(R"(/(a|b)/(\d+)\.png)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    server.start();

    BrowseScene scene(60, 0);
    scene.discover->set_posters(server.url("/a/"));
    scene.open("discover", "Discover");
    const auto all_shown_have_pictures = [&] {
        const std::vector<QQuickItem*> shown = scene.grid_cards();
        return !shown.empty() && std::ranges::all_of(shown, [](QQuickItem* card) { return card->property("hasImage").toBool(); });
    };
    ASSERT_TRUE(process_until_steady(all_shown_have_pictures, std::chrono::milliseconds(300), std::chrono::seconds(40)));
    const std::size_t made = scene.grid_cards().size();
    ASSERT_GT(made, 20u) << "more cards shown than the first ones asked for with the page";

    TitleCardModel* cards = scene.regions()->cards(0);
    ASSERT_TRUE(cards);
    scene.discover->set_posters(server.url("/b/"));
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return cards->rows().front().image_source.find("/b/") != std::string::npos; }))
        << "the page is loaded again in place, in the same card list";
    EXPECT_EQ(scene.grid_cards().size(), made) << "the delegates stay";
    EXPECT_TRUE(process_until_steady(all_shown_have_pictures, std::chrono::milliseconds(300), std::chrono::seconds(40))) << "every card shown gets its new picture";
}

} // namespace nortavine::desktop::browse_scenarios
