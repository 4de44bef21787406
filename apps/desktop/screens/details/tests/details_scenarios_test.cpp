// The details page's controller on the real root window (offscreen) with a real module host and
// fake details, library, player and two episode-ratings providers: the error texts, the answer
// applied to `detailsData` with its persistent models, ratings from both providers at once with
// the earlier one winning, answers dropped once another title or season is shown, the library
// button, every Play, related titles and Back, and the pictures of the page and its rows.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "function_module.hpp"
#include "local_server.hpp"
#include "screens/details/details_screen.hpp"
#include "testing/qt_scene.hpp"
#include "testing/test_door.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/library.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/ratings.hpp"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQmlProperty>
#include <QVariantMap>


#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <tuple>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::details_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::FunctionModule;
using testing_support::module_of;

using scene_support::closed_door;
using scene_support::Door;

// Two calls with the same arguments give equal references, which the route comparisons rely on.
// The kind defaults to a movie, so tests that open a series must pass the kind.
MediaRef title_of(std::string id, std::string name, MediaKind kind = MediaKind::Movie) {
    MediaRef title;
    title.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    title.title = std::move(name);
    title.kind = kind;
    return title;
}

// The title id is fixed at tt9, also when series_details() builds a series under another id. Tests
// must therefore not tell two series apart by their episodes.
EpisodeInfo episode(std::uint32_t season, std::uint32_t number, std::string still = {}) {
    EpisodeInfo info;
    info.title = MediaId{MediaIdKind::Imdb, "tt9"};
    info.season = season;
    info.episode = number;
    info.name = "Episode " + std::to_string(number);
    // With no address the thumbnail stays unset, which is not the same as set to an empty text.
    if (!still.empty()) info.thumbnail = std::move(still);
    return info;
}

// A row watched to the end: 50 of 50 minutes, with the finished flag set as well. The episode
// reference takes its title id from the entry, so the two always agree.
ProgressEntry finished_row(std::uint32_t season, std::uint32_t number) {
    ProgressEntry entry;
    entry.title = title_of("tt9", "Dark", MediaKind::Series);
    entry.episode = EpisodeRef{entry.title.id, season, number};
    entry.position = 50min;
    entry.duration = 50min;
    entry.finished = true;
    return entry;
}

// A series: seasons 2, 1 and specials; S1E1 watched; cast, a trailer and two related titles.
DetailsPageContent series_details(std::string id = "tt9", std::string name = "Dark") {
    DetailsPageContent details;
    details.meta.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    details.meta.title = std::move(name);
    details.meta.kind = MediaKind::Series;
    details.meta.release = "2017";
    details.meta.genres = {"Drama", "Mystery"};
    // Tests count on this order: indexes 0 to 2 are season 1, 3 and 4 are season 2, and 5 is the
    // special in season 0. The picture test sets stills at 0, 1 and 3 by these positions.
    details.meta.episodes = {episode(1, 1), episode(1, 2), episode(1, 3), episode(2, 1), episode(2, 2), episode(0, 1)};
    // With episode 1 finished, episode 2 is the next one to watch, which is where the expected
    // label "Play S1 E2" comes from.
    details.episode_progress = {finished_row(1, 1)};
    details.library_status = LibraryStatus::NotSaved;
    TitleExtras extras;
    extras.cast = {CastCredit{"Louis", "Jonas", std::nullopt}};
    extras.trailers = {TrailerLink{"Official trailer", "https://video.example/dark"}};
    // Position matters: openRelated 0 leads to tt1 and openRelated 1 to tt2.
    extras.recommendations = {title_of("tt1", "Dune"), title_of("tt2", "1899", MediaKind::Series)};
    details.extras = extras;
    return details;
}

// Saved from the start, so the first press of the library button removes it. It has no extras; a
// test that needs related titles must set them first.
DetailsPageContent movie_details(std::string id, std::string name) {
    DetailsPageContent details;
    details.meta.id = MediaId{MediaIdKind::Imdb, std::move(id)};
    details.meta.title = std::move(name);
    details.library_status = LibraryStatus::Saved;
    return details;
}

// Answers by title id; an unknown title is not found. A title's answer may wait behind a door.
class FakeDetails final : public DetailsPageService {
public:
    // Copies the answer before it waits at the door. A set() made while a read is held changes the
    // next read, not the one in progress, and the test of progress stored during a read depends on
    // this.
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState, MediaRef title) override {
        std::shared_ptr<Door> door;
        std::optional<ServiceOutcome<DetailsPageContent>> answer;
        {
            // The lock ends with this block, before the wait. Held across the co_await it would
            // block set() and asked() in the test, and the coroutine might resume on another
            // thread, which may not unlock it.
            std::lock_guard lock(mutex_);
            ++asked_[title.id.value];
            if (auto found = doors_.find(title.id.value); found != doors_.end()) door = found->second;
            if (auto found = answers_.find(title.id.value); found != answers_.end()) answer = found->second;
        }
        if (door) co_await door->pass();
        // A title with no answer set gives an empty outcome, not an error.
        if (!answer) co_return ServiceOutcome<DetailsPageContent>::empty();
        co_return *answer;
    }
    void set(const std::string& id, ServiceOutcome<DetailsPageContent> answer) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(id, std::move(answer));
    }
    // A new door replaces the old one for later reads. A read already waiting keeps its own
    // pointer to the earlier door.
    void hold(const std::string& id, std::shared_ptr<Door> door) {
        std::lock_guard lock(mutex_);
        doors_[id] = std::move(door);
    }
    // How many reads of the title have begun (each took the answer set then).
    int asked(const std::string& id) {
        std::lock_guard lock(mutex_);
        // A title never asked for gets an entry of 0 here, so the count needs no separate check
        // for a missing key.
        return asked_[id];
    }

private:
    // Guards the maps below, since a test sets answers and reads counts while reads may be under
    // way.
    std::mutex mutex_;
    std::map<std::string, ServiceOutcome<DetailsPageContent>> answers_;
    std::map<std::string, std::shared_ptr<Door>> doors_;
    std::map<std::string, int> asked_;
};

// Ratings by series and season ("tt9:1"); an answer may wait behind a door.
class FakeEpisodeRatings final : public EpisodeRatingsService {
public:
    Task<ServiceResult<std::vector<EpisodeRating>>> episode_ratings(IdentityState, MediaId series,
                                                                   std::uint32_t season) override {
        // Season 1 of tt9 gives "tt9:1", the form that set(), hold(), asked() and answered()
        // expect.
        const std::string key = series.value + ":" + std::to_string(season);
        std::shared_ptr<Door> door;
        // A key without an answer gives a successful empty list. A provider the test leaves alone
        // therefore adds no ratings and raises no error.
        ServiceResult<std::vector<EpisodeRating>> answer = std::vector<EpisodeRating>{};
        {
            std::lock_guard lock(mutex_);
            // Noted before the door, while `answered_` is filled after it. A test can thus see
            // that a provider has been asked and is still working.
            asked_.push_back(key);
            if (auto found = doors_.find(key); found != doors_.end()) door = found->second;
            if (auto found = answers_.find(key); found != answers_.end()) answer = found->second;
        }
        if (door) co_await door->pass();
        {
            std::lock_guard lock(mutex_);
            // Written just before the answer is returned, so the page may not have it yet. Tests
            // that expect an answer to be dropped run the event loop a little longer after seeing
            // this count.
            answered_.push_back(key);
        }
        co_return answer;
    }
    void set(const std::string& key, ServiceResult<std::vector<EpisodeRating>> answer) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(key, std::move(answer));
    }
    // Affects reads that begin later. The test of dropped ratings uses this to hold a second read
    // of "tt9:1" behind a fresh door after the first has been opened.
    void hold(const std::string& key, std::shared_ptr<Door> door) {
        std::lock_guard lock(mutex_);
        doors_[key] = std::move(door);
    }
    bool asked(const std::string& key) {
        std::lock_guard lock(mutex_);
        return std::find(asked_.begin(), asked_.end(), key) != asked_.end();
    }
    // How many answers for `key` have left the provider.
    long answered(const std::string& key) {
        std::lock_guard lock(mutex_);
        return std::count(answered_.begin(), answered_.end(), key);
    }

private:
    std::mutex mutex_;
    std::map<std::string, ServiceResult<std::vector<EpisodeRating>>> answers_;
    std::map<std::string, std::shared_ptr<Door>> doors_;
    std::vector<std::string> asked_;
    std::vector<std::string> answered_;
};

// Notes the writes in the order they begin and always lets them succeed. The saved state a page
// starts with comes from its details answer, so the two queries here return fixed values.
class FakeLibrary final : public LibraryService {
public:
    Task<ServiceOutcome<std::vector<MediaRef>>> list_saved(IdentityState) override { co_return std::vector<MediaRef>{}; }
    Task<ServiceOutcome<bool>> is_saved(IdentityState, MediaId) override { co_return false; }
    Task<ServiceResult<void>> save(IdentityState, MediaRef title) override {
        // Recorded before the wait, so calls() shows a save that is still running. That is how a
        // test knows the write has started.
        record("save " + title.id.value);
        co_await door->pass();
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<void>> remove(IdentityState, MediaId title) override {
        record("remove " + title.value);
        co_await door->pass();
        co_return ServiceResult<void>{};
    }
    std::vector<std::string> calls() {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Shared by save and remove. It lets calls through until a test closes it; the first removal
    // in the library button test completes without the door being touched.
    std::shared_ptr<Door> door = std::make_shared<Door>();

private:
    void record(std::string call) {
        std::lock_guard lock(mutex_);
        calls_.push_back(std::move(call));
    }
    std::mutex mutex_;
    std::vector<std::string> calls_;
};

// Accepts playback without playing anything, so tests can look at the request the controller made.
class IdlePlayer final : public PlayerService {
public:
    // An empty brace makes a std::expected that holds success, so a request is never refused here.
    std::expected<void, std::string> play(IdentityState, PlayRequest) override { return {}; }
    void command(PlayerCommand) override {}
    PlayerStatus status() const override { return {}; }
    std::vector<TrackEntry> subtitle_tracks() const override { return {}; }
    std::vector<TrackEntry> audio_tracks() const override { return {}; }
};

// Lists the modules by id, with the capability each provides. A row stays even when Scene does not
// link its module, which is how a module that isn't installed is played out.
const std::vector<CompositionEntry>& full_table() {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"media-details", "Media details", "1.0.0", {"DetailsPage@1"}, {}, {}, {}},
        {"library", "Library", "1.0.0", {"Library@1"}, {}, {}, {}},
        {"media-player", "Player", "1.0.0", {"Player@1"}, {}, {}, {}},
        {"ratings-alpha", "Ratings A", "1.0.0", {"EpisodeRatingsAlpha@1"}, {}, {}, {}},
        {"ratings-beta", "Ratings B", "1.0.0", {"EpisodeRatingsBeta@1"}, {}, {}, {}},
    };
    return entries;
}

// The same with the household's catalogue add-ons, which Settings' Add-ons list.
const std::vector<CompositionEntry>& table_with_catalog_addons() {
    static const std::vector<CompositionEntry> entries = [] {
        // Starts from a copy, so the shared table stays unchanged. The lambda runs once, on the
        // first call, and later calls return the same list.
        std::vector<CompositionEntry> all = full_table();
        all.push_back({"catalog-addons", "Catalog add-ons", "1.0.0", {"CatalogAddons@1"}, {}, {}, {}});
        return all;
    }();
    return entries;
}

// Chooses the modules Scene links; the two ratings providers are linked whatever is set here. Some
// tests fill it by position, such as Parts{true, false, true} for "no library", so changing the
// order of the fields would change what those tests mean.
struct Parts {
    bool details = true;
    bool library = true;
    bool player = true;
    bool catalog_addons = false;
};

// The household's catalogue add-ons, as Settings' Add-ons list them: none beyond the built-in one.
class NoCatalogAddons final : public CatalogAddonsService {
public:
    // Succeeds with an empty list, so Settings can show its Add-ons section without an error.
    Task<ServiceResult<std::vector<AddonListing>>> list_catalog_addons(IdentityState) override {
        co_return std::vector<AddonListing>{};
    }
    Task<ServiceResult<AddonListing>> add_catalog_addon(IdentityState, std::string) override {
        // Changing the list is refused, here and in the removal below; no test in this program
        // part needs either to work.
        co_return std::unexpected(make_service_error(ServiceErrorKind::Unavailable, "not here"));
    }
    Task<ServiceResult<void>> remove_catalog_addon(IdentityState, std::string) override {
        co_return std::unexpected(make_service_error(ServiceErrorKind::Unavailable, "not here"));
    }
};

// Holds the whole page setup: the fakes, the modules that serve them and the root window. Tests
// set answers on the fakes, open a title, raise the window's signals as the QML would, and read
// the result from `detailsData` or the models.
class Scene : public scene_support::ShellScene {
public:
    explicit Scene(Parts parts = {}) : ShellScene("nortavine-details-") {
        LinkedModules modules;
        // A module left out still has its fake in the scene, but nothing reaches it through the
        // host.
        if (parts.details) modules.emplace_back("media-details", module_of(capability_details_page(), details));
        if (parts.library) modules.emplace_back("library", module_of(capability_library(), library));
        if (parts.player) modules.emplace_back("media-player", module_of(capability_player(), player));
        if (parts.catalog_addons)
            modules.emplace_back("catalog-addons",
                                 module_of(capability_catalog_addons(), std::make_shared<NoCatalogAddons>()));
        // Both providers offer the same service type under different capability names. The key is
        // dereferenced at once, so the text must parse, and it must match the one in the table's
        // row.
        modules.emplace_back("ratings-alpha", module_of(typed_capability<EpisodeRatingsService>(
                                                            *parse_capability_key("EpisodeRatingsAlpha@1")),
                                                        alpha));
        modules.emplace_back("ratings-beta", module_of(typed_capability<EpisodeRatingsService>(
                                                           *parse_capability_key("EpisodeRatingsBeta@1")),
                                                       beta));
        // The add-ons row and the add-ons module come and go together, so that module is never
        // listed without being linked.
        start(parts.catalog_addons ? table_with_catalog_addons() : full_table(), std::move(modules), [this](ModuleHost&) {
            // Puts the focus on the page content at a known place. When a test later finds the
            // zone to be "details", the page itself must have moved it there.
            for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")},
                                       {"focusGroup", 0}, {"focusRow", 0}, {"focusIndex", 0},
                                       {"keyboardActive", true}})
                focus()->setProperty(name, value);
        });
    }

    // Calls the signal by name, and the type of each argument is taken from the C++ value. The
    // types must match the signal's own, so a text is passed as QString, not as a plain literal. A
    // wrong name or type fails with the signal's name. The ASSERT leaves only this function, so
    // the test itself goes on.
    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    // A copy taken at the time of the call. Read it again after a change; the model pointers
    // inside it lead to the live objects.
    QVariantMap data() const { return property("detailsData").toMap(); }
    void press(Qt::Key key) {
        // Sends both halves of the key, since a press with no release would read as a key held
        // down. sendEvent delivers each one before it returns.
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(root(), &event);
        }
    }
    template <class Model>
    Model* model(const char* name) const {
        // Gives null when the entry is missing or is a model of another type, so tests check the
        // pointer before they use the rows.
        return dynamic_cast<Model*>(data().value(QString::fromUtf8(name)).value<QObject*>());
    }
    EpisodeRowModel* episodes() const { return model<EpisodeRowModel>("episodes"); }
    // Opens the title's details and waits for its answer (or its error text).
    void open(const MediaRef& title) {
        controller->push_route(Route::details(title), true);
        // Loading ends with an answer as well as with an error, so this suits the failure tests. A
        // test that goes on to read the content uses open_shown().
        ASSERT_TRUE(process_until([&] { return !property("detailsLoading").toBool(); })) << title.title;
    }
    void open_shown(const MediaRef& title) {
        open(title);
        // Waits for the name in the answer to equal the name in the reference. A test that renames
        // the answer must open it under the new name, as the picture test does with "Dune".
        ASSERT_TRUE(process_until([&] { return data().value("title").toString() == QString::fromStdString(title.title); }))
            << title.title;
    }
    std::vector<std::string> ratings() const {
        std::vector<std::string> texts;
        // One text per row of the shown season, in row order, and empty where an episode has no
        // rating. A title must be open, since the model is used without a check.
        for (const EpisodeRowData& row : episodes()->rows()) texts.push_back(row.rating);
        return texts;
    }
    // Runs the event loop for a while: answers that should be dropped have had their chance.
    static void settle(std::chrono::milliseconds time = 200ms) {
        // The condition never holds, so this runs for the full time. It suits checks that
        // something does not happen; for things that should happen, process_until ends sooner.
        process_until([] { return false; }, time);
    }

    // These initialisers run before the constructor's body, so the fakes exist when the modules
    // are made from them. Test and module share each object, so an answer set later is seen by the
    // next read.
    std::shared_ptr<FakeDetails> details = std::make_shared<FakeDetails>();
    std::shared_ptr<FakeLibrary> library = std::make_shared<FakeLibrary>();
    std::shared_ptr<IdlePlayer> player = std::make_shared<IdlePlayer>();
    std::shared_ptr<FakeEpisodeRatings> alpha = std::make_shared<FakeEpisodeRatings>();
    std::shared_ptr<FakeEpisodeRatings> beta = std::make_shared<FakeEpisodeRatings>();
};

// Encodes a small picture of one colour in memory. The buffer writes straight into `png`, and
// toStdString() keeps the full length, including zero bytes inside the data.
std::string picture_png(Qt::GlobalColor colour) {
    QImage picture(64, 36, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png.toStdString();
}

} // namespace

// Builds a new scene for each case, so the message of one failure cannot be left over for the
// next.
TEST(DetailsScenarios, EachFailureShowsItsTextWithLoadingOff) {
    struct Case {
        const char* what;
        std::optional<ServiceOutcome<DetailsPageContent>> answer;
        bool details_module;
        std::string text;
    };
    // A title none of the household's catalogue add-ons knows (an Anime title, say), however that
    // was said: the page says so and what would help, not "couldn't find it".
    const std::string unknown =
        "None of your catalogue add-ons knows this title yet. An add-on that covers it (for anime, an anime "
        "catalogue), installed in Settings under Add-ons, would let it open.";
    // The first three rows must end in the same text, whatever words came with "not found". A
    // timeout gets a fixed sentence, a missing capability names its module, and an Unavailable
    // error shows the service's own message.
    const Case cases[] = {
        {"nothing answered", ServiceOutcome<DetailsPageContent>::empty(), true, unknown},
        {"the details service found nothing",
         ServiceOutcome<DetailsPageContent>(
             make_service_error(ServiceErrorKind::NotFound, "Details for this title couldn't be found.")),
         true, unknown},
        {"the add-on answered 404",
         ServiceOutcome<DetailsPageContent>(
             make_service_error(ServiceErrorKind::NotFound, "the server answered with error 404")),
         true, unknown},
        {"the add-on did not answer",
         ServiceOutcome<DetailsPageContent>(make_service_error(ServiceErrorKind::TimedOut, "the server took too long to respond")),
         true, "The service didn't answer. Try again later."},
        {"no catalogue", ServiceOutcome<DetailsPageContent>(MissingCapability{capability_catalog()}), true,
         "The Catalogs module isn't installed in this build."},
        {"the service's message",
         ServiceOutcome<DetailsPageContent>(make_service_error(ServiceErrorKind::Unavailable, "The catalogue is down.")),
         true, "The catalogue is down."},
        {"no details module", std::nullopt, false, "The Media details module isn't installed in this build."},
    };
    for (const Case& c : cases) {
        Scene scene(Parts{c.details_module, true, true});
        // The row without a details module has no answer to set, since no service would give it.
        if (c.answer) scene.details->set("tt5", *c.answer);
        scene.open(title_of("tt5", "Gone"));
        EXPECT_FALSE(scene.property("detailsLoading").toBool()) << c.what;
        EXPECT_EQ(scene.text("detailsMessage").toStdString(), c.text) << c.what;
        // Only what the household's add-ons do not know has a way on: the Add-ons.
        EXPECT_EQ(scene.text("detailsWayOn").toStdString(), c.text == unknown ? "Open Add-ons" : "") << c.what;
        // An error must leave no content behind, or the page could show a title together with the
        // message.
        EXPECT_FALSE(scene.screen<DetailsScreen>().state().content) << c.what;
    }
}

// A title nothing the household has knows, by remote: "Open Add-ons" holds the keys with its ring,
// OK on it opens Settings on Add-ons, and Back returns to the page; Right reaches "Back", whose OK
// goes back to where the title was opened from.
TEST(DetailsScenarios, OkOnOpenAddOnsOpensSettingsOnTheAddOns) {
    // The add-ons module is linked here so that Settings has an Add-ons section to open.
    Scene scene(Parts{.catalog_addons = true});
    scene.root()->show();
    // Opens the search page first, so that Back from the details has a page to return to, which
    // the last check identifies.
    scene.controller->open_page(QStringLiteral("search"));
    ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Page; }));
    const MediaRef gone = title_of("tt404", "Sakura Nights", MediaKind::Series);
    scene.details->set("tt404", ServiceOutcome<DetailsPageContent>(
                                    make_service_error(ServiceErrorKind::NotFound, "the server answered with error 404")));
    // Climbs from the item with the focus, because that may be a child inside the button. Gives
    // the button's text when its ring shows, "(no ring)" when it has the focus without a ring, and
    // an empty text when neither button is above the item. One comparison thus checks both focus
    // and ring.
    const auto button_with_keys = [&]() -> QString {
        QQuickItem* item = scene.root()->activeFocusItem();
        for (QQuickItem* p = item; p; p = p->parentItem())
            if (p->objectName() == QStringLiteral("actionButton") || p->objectName() == QStringLiteral("secondButton"))
                return p->property("ringShown").toBool() ? p->property("text").toString() : QStringLiteral("(no ring)");
        return QString();
    };
    const auto open_gone = [&] {
        scene.open(gone);
        ASSERT_EQ(scene.text("detailsWayOn"), "Open Add-ons");
        ASSERT_TRUE(process_until([&] { return button_with_keys() == QStringLiteral("Open Add-ons"); }))
            << button_with_keys().toStdString();
        EXPECT_EQ(scene.focus()->property("zone").toString(), "details");
    };
    open_gone();

    scene.press(Qt::Key_F13); // the remote's OK
    ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Settings && scene.frame(); }));
    ASSERT_TRUE(process_until([&] { return scene.section() == QStringLiteral("addons"); }))
        << scene.section().toStdString();

    scene.controller->go_back();
    ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Details; }));
    // The page may load again on the way back, so the test waits for that to end before it looks
    // for the button.
    ASSERT_TRUE(process_until([&] { return !scene.property("detailsLoading").toBool(); }));
    ASSERT_TRUE(process_until([&] { return button_with_keys() == QStringLiteral("Open Add-ons"); }))
        << "the page again, its way on with the keys: " << button_with_keys().toStdString();

    scene.press(Qt::Key_Right);
    ASSERT_TRUE(process_until([&] { return button_with_keys() == QStringLiteral("Back"); }))
        << button_with_keys().toStdString();
    scene.press(Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::Page; }))
        << "Back still goes back";
    // Checks which page came back, as the wait above would accept any main page.
    EXPECT_EQ(scene.controller->route().main_page, 1U) << "the search page it was opened from";
}

TEST(DetailsScenarios, TheAnswerFillsTheRecordAndItsModelsAndTakesTheFocus) {
    Scene scene;
    scene.details->set("tt9", series_details());
    scene.open_shown(title_of("tt9", "Dark", MediaKind::Series));
    const QVariantMap data = scene.data();
    EXPECT_EQ(data.value("meta").toString(), QStringLiteral("Series  \u00b7  2017"));
    EXPECT_EQ(data.value("genresText").toString(), "Drama, Mystery");
    EXPECT_EQ(data.value("playLabel").toString(), "Play S1 E2") << "the next unwatched episode";
    EXPECT_EQ(data.value("libraryWord").toString(), "not-saved");
    EXPECT_TRUE(data.value("isSeries").toBool());
    // This is the position of the chip, not the number of the season: position 0 is "Season 1".
    EXPECT_EQ(data.value("selectedSeason").toInt(), 0);

    auto* seasons = scene.model<SeasonChipModel>("seasons");
    ASSERT_TRUE(seasons);
    // Each chip pairs its label with the season number. Specials have number 0 but stand last, so
    // positions and season numbers differ: position 2 is season 0.
    const std::vector<SeasonChipData> chips{{"Season 1", 1}, {"Season 2", 2}, {"Specials", 0}};
    EXPECT_EQ(seasons->rows(), chips);
    ASSERT_TRUE(scene.episodes());
    // The answer holds six episodes, and the model holds just the three of the selected season.
    ASSERT_EQ(scene.episodes()->rows().size(), 3U);
    EXPECT_TRUE(scene.episodes()->rows()[0].watched);
    EXPECT_EQ(scene.episodes()->rows()[2].label, "E3");
    auto* cast = scene.model<CastRowModel>("cast");
    // The pointer is tested before the size, so a missing model fails the check and does not crash
    // the program.
    ASSERT_TRUE(cast && cast->rows().size() == 1);
    EXPECT_EQ(cast->rows()[0].role, "Jonas");
    auto* trailers = scene.model<TrailerRowModel>("trailers");
    ASSERT_TRUE(trailers && trailers->rows().size() == 1);
    EXPECT_EQ(trailers->get(0).value("name").toString(), "Official trailer");
    EXPECT_FALSE(trailers->get(0).contains("address")) << "the address stays in C++";
    auto* related = scene.model<TitleCardModel>("related");
    ASSERT_TRUE(related && related->rows().size() == 2);
    EXPECT_EQ(related->rows()[1].title, "1899");

    // The Play button holds the focus.
    scene.controller->focus().timers().write.fire();
    EXPECT_EQ(scene.focus()->property("zone").toString(), "details");
    EXPECT_EQ(scene.focus()->property("focusGroup").toInt(), 0);
    EXPECT_EQ(scene.focus()->property("focusIndex").toInt(), 0);

    // Another season changes the rows of the same models; the record names it.
    EpisodeRowModel* before = scene.episodes();
    // Three chips allow positions 0 to 2, so 7 becomes 2, the Specials. They have one episode,
    // hence the single row "E1".
    scene.raise("selectSeason", 7);
    EXPECT_EQ(scene.data().value("selectedSeason").toInt(), 2) << "clamped to the last chip";
    EXPECT_EQ(scene.episodes(), before);
    ASSERT_EQ(before->rows().size(), 1U);
    EXPECT_EQ(before->rows()[0].label, "E1");
    EXPECT_EQ(scene.model<SeasonChipModel>("seasons"), seasons);
}

// A saved series walked by keys: Up from the episodes reaches the season chips, and Up from a chip
// the page's Play, never "In Library", which removes the series at once.
TEST(DetailsScenarios, UpFromTheSeasonChipsLandsOnPlay) {
    Scene scene;
    DetailsPageContent dark = series_details();
    // Saved, so that the second button removes the series and landing on it by accident would do
    // harm.
    dark.library_status = LibraryStatus::Saved;
    scene.details->set("tt9", dark);
    scene.open_shown(title_of("tt9", "Dark", MediaKind::Series));
    scene.controller->focus().timers().write.fire();
    // Reads zone, group and item together, so each step is compared as one place.
    const auto at = [&] {
        QObject* focus = scene.focus();
        return std::tuple{focus->property("zone").toString(), focus->property("focusGroup").toInt(),
                          focus->property("focusIndex").toInt()};
    };
    ASSERT_EQ(at(), std::tuple(QStringLiteral("details"), 0, 0)) << "on Play";
    // Group 0 is the buttons, 1 the season chips and 2 the episodes. The walk goes right to the
    // library button at (0, 1), down to chip (1, 1) and episode (2, 1), then up again. The second
    // "up" must end at (0, 0), Play, and not at (0, 1) where the walk came from.
    const struct {
        const char* key;
        int group;
        int item;
    } walk[] = {{"right", 0, 1}, {"down", 1, 1}, {"down", 2, 1}, {"up", 1, 1}, {"up", 0, 0}, {"down", 1, 0}, {"up", 0, 0}};
    for (const auto& step : walk) {
        scene.raise("moveFocus", QString::fromUtf8(step.key), 4);
        EXPECT_EQ(at(), std::tuple(QStringLiteral("details"), step.group, step.item)) << step.key;
    }
}

// Both providers are asked at once; the earlier one (by capability name) wins an episode both rate.
TEST(DetailsScenarios, EpisodeRatingsComeFromEveryProviderAtOnceTheEarlierWinning) {
    Scene scene;
    scene.details->set("tt9", series_details());
    // Episode 1 is rated by both, so Alpha's 8.8 beats Beta's 5.0. For episode 2 Alpha has just a
    // Metacritic value, and the row shows Beta's IMDb 7.5. Nobody rates episode 3, so it stays
    // empty.
    scene.alpha->set("tt9:1", std::vector<EpisodeRating>{{"IMDb", "8.8", 1}, {"Metacritic", "70", 2}});
    scene.beta->set("tt9:1", std::vector<EpisodeRating>{{"IMDb", "5.0", 1}, {"IMDb", "7.5", 2}});
    // Alpha answers only once Beta has been asked: asked one after the other, Beta would wait
    // for Alpha's whole time out.
    auto door = closed_door();
    scene.alpha->hold("tt9:1", door);
    scene.open_shown(title_of("tt9", "Dark", MediaKind::Series));
    ASSERT_TRUE(process_until([&] { return scene.beta->asked("tt9:1"); }, 3s)) << "Beta is asked while Alpha works";
    // Shows that Alpha was still waiting when Beta was asked, so the two reads overlapped.
    EXPECT_EQ(scene.alpha->answered("tt9:1"), 0);
    door->open();
    ASSERT_TRUE(process_until([&] { return scene.ratings() == std::vector<std::string>{"8.8", "7.5", ""}; }))
        << scene.ratings()[0] << " " << scene.ratings()[1];
}

TEST(DetailsScenarios, RatingsOfASeasonOrTitleNoLongerShownAreDropped) {
    Scene scene;
    scene.details->set("tt9", series_details());
    // The same episodes under another id. Ratings kept by episode number alone would fit both
    // series, which is what makes a mix-up visible.
    scene.details->set("tt2", series_details("tt2", "1899"));
    scene.alpha->set("tt9:1", std::vector<EpisodeRating>{{"IMDb", "9.9", 1}, {"IMDb", "9.8", 2}});
    auto door = closed_door();
    scene.alpha->hold("tt9:1", door);
    scene.open_shown(title_of("tt9", "Dark", MediaKind::Series));

    // Season 2 is shown before season 1's ratings come.
    scene.raise("selectSeason", 1);
    door->open();
    // First waits until the answer has left the provider, then gives it time to arrive. Checking
    // the rows at once could pass merely because the answer was still on its way.
    ASSERT_TRUE(process_until([&] { return scene.alpha->answered("tt9:1"); }));
    Scene::settle();
    EXPECT_EQ(scene.ratings(), (std::vector<std::string>{"", ""})) << "season 1's ratings on season 2's rows";

    // Back on season 1, another title opens before this one's ratings come.
    auto later = closed_door();
    // The first door is open by now. A new one is needed to hold the read that the return to
    // season 1 starts.
    scene.alpha->hold("tt9:1", later);
    scene.raise("selectSeason", 0);
    scene.raise("openRelated", 1); // 1899: a series whose season 1 has the same episode numbers
    // Waits for 1899's own ratings read too. Alpha has nothing for "tt2:1" and answers with an
    // empty list, so a rating seen afterwards could only be Dark's.
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "1899" &&
                                           scene.alpha->answered("tt2:1"); }));
    // Opening 1899 cancelled Dark's reads; whatever of them still comes changes nothing.
    later->open();
    Scene::settle(300ms);
    EXPECT_EQ(scene.ratings(), (std::vector<std::string>{"", "", ""})) << "Dark's ratings on 1899's rows";
}

TEST(DetailsScenarios, AnAnswerForATitleLeftIsDropped) {
    Scene scene;
    scene.details->set("tt1", movie_details("tt1", "Dune"));
    scene.details->set("tt2", movie_details("tt2", "Arrival"));
    auto door = closed_door();
    scene.details->hold("tt1", door);
    // Pushes the route without waiting: open() would wait for loading to end, and Dune's answer is
    // held back.
    scene.controller->push_route(Route::details(title_of("tt1", "Dune")), true);
    // Doors belong to one title, so Arrival's answer comes through while Dune's still waits.
    scene.open_shown(title_of("tt2", "Arrival"));
    door->open();
    Scene::settle(300ms);
    EXPECT_EQ(scene.data().value("title").toString(), "Arrival");
    // Checks the screen's own state next to the record, as a late answer could change one and not
    // the other.
    EXPECT_EQ(scene.screen<DetailsScreen>().state().content->meta.title, "Arrival");
}

TEST(DetailsScenarios, TheLibraryButtonChangesOnlyTheTitleItWasPressedFor) {
    Scene scene;
    DetailsPageContent dune = movie_details("tt1", "Dune");
    // movie_details() leaves the extras unset, so they are created before a related title can be
    // put in them.
    dune.extras = TitleExtras{};
    dune.extras->recommendations = {title_of("tt2", "Arrival")};
    scene.details->set("tt1", dune);
    DetailsPageContent arrival = movie_details("tt2", "Arrival");
    // Arrival begins as not saved, so a save of Dune that landed on it would change its word and
    // be seen.
    arrival.library_status = LibraryStatus::NotSaved;
    scene.details->set("tt2", arrival);
    scene.open_shown(title_of("tt1", "Dune"));

    // Saved: the press removes it.
    scene.raise("toggleLibrary");
    ASSERT_TRUE(process_until([&] { return scene.data().value("libraryWord").toString() == "not-saved"; }));
    EXPECT_EQ(scene.text("noticeText"), "Removed Dune from your library");
    EXPECT_EQ(scene.library->calls(), std::vector<std::string>{"remove tt1"});

    // A second press while the save runs does nothing; the answer lands on Dune only.
    scene.library->door->close();
    scene.raise("toggleLibrary");
    scene.raise("toggleLibrary");
    // The two calls are the earlier removal and one save. The last check of the test would show a
    // third if the second press had also got through.
    ASSERT_TRUE(process_until([&] { return scene.library->calls().size() == 2; }));
    scene.raise("openRelated", 0);
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "Arrival"; }));
    EXPECT_EQ(scene.data().value("libraryWord").toString(), "not-saved");
    scene.library->door->open();
    // The notice still names Dune although Arrival is on screen: the result belongs to the title
    // the button was pressed for.
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "Added Dune to your library"; }));
    EXPECT_EQ(scene.data().value("libraryWord").toString(), "not-saved") << "Arrival is not what was saved";
    EXPECT_EQ(scene.library->calls(), (std::vector<std::string>{"remove tt1", "save tt1"}));
}

TEST(DetailsScenarios, TheLibraryButtonWithoutALibraryOrSignedOut) {
    {
        // The inner block ends this scene, window and host included, before the second one is
        // built.
        Scene scene(Parts{true, false, true});
        scene.details->set("tt1", movie_details("tt1", "Dune"));
        scene.open_shown(title_of("tt1", "Dune"));
        scene.raise("toggleLibrary");
        // Read without waiting, since with no library there is no call whose answer could come
        // later.
        EXPECT_EQ(scene.text("noticeText"), "The Library module isn't installed.");
    }
    Scene scene;
    DetailsPageContent dune = movie_details("tt1", "Dune");
    dune.library_status = LibraryStatus::SignedOut;
    scene.details->set("tt1", dune);
    scene.open_shown(title_of("tt1", "Dune"));
    scene.raise("toggleLibrary");
    // Gives a call or a notice time to appear, as the checks below expect neither.
    Scene::settle();
    EXPECT_TRUE(scene.library->calls().empty());
    EXPECT_EQ(scene.text("noticeText"), "");
    EXPECT_EQ(scene.data().value("libraryWord").toString(), "signed-out");
}

// Back from playing episodes of season 2: that season opens, and once their progress is stored
// the page reads its details again in place (the same rows, the season and the focus kept).
TEST(DetailsScenarios, StoredProgressIsReadAgainAndTheSeasonPlayedOpens) {
    Scene scene;
    const MediaRef dark = title_of("tt9", "Dark", MediaKind::Series);
    scene.details->set("tt9", series_details());
    // Told before the page opens, so that the first answer already picks the season of the episode
    // played.
    scene.screen<DetailsScreen>().now_playing(dark, EpisodeRef{dark.id, 2, 1});
    scene.open_shown(dark);
    EXPECT_EQ(scene.data().value("selectedSeason").toInt(), 1) << "season 2 (seasons 1, 2, specials)";
    ASSERT_EQ(scene.episodes()->rows().size(), 2U);
    EXPECT_FALSE(scene.episodes()->rows()[0].watched);
    // Applies the focus write still waiting from the opening. Left pending, it could fire later
    // and overwrite the place set by hand below.
    scene.controller->focus().timers().write.fire();
    // Puts the focus on the second episode, a place the page would not choose by itself, so that
    // keeping it can be told from setting it anew.
    scene.focus()->setProperty("focusGroup", 2);
    scene.focus()->setProperty("focusRow", 0);
    scene.focus()->setProperty("focusIndex", 1);

    DetailsPageContent later = series_details();
    later.episode_progress = {finished_row(1, 1), finished_row(2, 1)};
    // Set before either event. Had the news about the other title caused a read, the first row
    // would turn to watched and the check after the wait would fail.
    scene.details->set("tt9", later);
    EpisodeRowModel* rows = scene.episodes();
    const MediaId other{MediaIdKind::Imdb, "tt1"};
    scene.host().event_bus()->publish(HostEvent(ProgressRecorded{IdentityState::anonymous(), other, std::nullopt}));
    Scene::settle(400ms);
    EXPECT_FALSE(scene.episodes()->rows()[0].watched) << "another title's progress reads nothing";
    scene.host().event_bus()->publish(HostEvent(ProgressRecorded{IdentityState::anonymous(), dark.id, EpisodeRef{dark.id, 2, 1}}));
    ASSERT_TRUE(process_until([&] { return scene.episodes()->rows()[0].watched; }));
    EXPECT_EQ(scene.data().value("selectedSeason").toInt(), 1) << "the season stays";
    EXPECT_EQ(scene.episodes(), rows) << "the same rows, changed in place";
    // Carries out any focus write the second read may have asked for, so that a moved focus would
    // show in the checks below.
    scene.controller->focus().timers().write.fire();
    EXPECT_EQ(scene.focus()->property("focusGroup").toInt(), 2) << "the focus stays";
    EXPECT_EQ(scene.focus()->property("focusIndex").toInt(), 1);
}

// Back from the player the page is read anew while the last position may still be on its way
// to the store: a position stored while that read runs is read again once the page has arrived,
// so that Play does not keep offering what the read saw before the write.
TEST(DetailsScenarios, ProgressStoredWhileThePageIsReadIsReadAgainOnceItArrives) {
    Scene scene;
    const MediaRef dune = title_of("tt1", "Dune");
    scene.details->set("tt1", movie_details("tt1", "Dune"));
    std::shared_ptr<Door> door = closed_door();
    scene.details->hold("tt1", door);
    scene.controller->push_route(Route::details(dune), true);
    // The first read must have taken its answer before a new one is set. Otherwise it could
    // already carry the progress, and no second read would be needed to pass.
    ASSERT_TRUE(process_until([&] { return scene.details->asked("tt1") == 1; }));

    DetailsPageContent stored = movie_details("tt1", "Dune");
    ProgressEntry resume;
    resume.title = dune;
    // 45 of 90 seconds gives the label "Resume from 0:45".
    resume.position = 45s;
    resume.duration = 90s;
    stored.resume_progress = resume;
    // Only a new read can see this, as the one in progress already holds the answer without
    // progress.
    scene.details->set("tt1", stored);
    scene.host().event_bus()->publish(HostEvent(ProgressRecorded{IdentityState::anonymous(), dune.id, std::nullopt}));
    QCoreApplication::sendPostedEvents(); // the store's news reaches the page while it still loads
    // Opened after the event has been delivered, so the news comes while the page is still
    // loading. In the other order this would be the plain case of a page already shown.
    door->open();
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "Dune"; }));
    EXPECT_TRUE(process_until([&] { return scene.data().value("playLabel").toString() == "Resume from 0:45"; }))
        << "Play reads \"" << scene.data().value("playLabel").toString().toStdString() << "\"";
    // One read for opening and one for the stored progress.
    EXPECT_EQ(scene.details->asked("tt1"), 2);
}

TEST(DetailsScenarios, EveryPlayEndsInOnePlaybackRequest) {
    Scene scene;
    scene.details->set("tt9", series_details());
    scene.open_shown(title_of("tt9", "Dark", MediaKind::Series));
    const MediaId series{MediaIdKind::Imdb, "tt9"};

    scene.raise("playItem");
    ASSERT_TRUE(scene.controller->last_playback());
    EXPECT_EQ(scene.controller->last_playback()->episode, (EpisodeRef{series, 1, 2})) << "what the label names";

    scene.raise("selectSeason", 1);
    // Counts rows from 0 within the shown season: with season 2 selected, row 1 is S2E2.
    scene.raise("playEpisode", 1);
    EXPECT_EQ(scene.controller->last_playback()->episode, (EpisodeRef{series, 2, 2}));
    EXPECT_FALSE(scene.controller->last_playback()->manual);

    scene.raise("playTrailer", 0);
    // The signal carries just the position of the trailer, and the address is looked up in C++.
    EXPECT_EQ(scene.controller->last_playback()->trailer, "https://video.example/dark");
    EXPECT_EQ(scene.controller->last_playback()->title.title, "Dark (trailer)");
    // The trailer plays in the player; leaving it shows the page again.
    scene.raise("closePlayer");
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "Dark"; }));

    // Past the last trailer nothing plays.
    scene.raise("playEpisode", 0);
    scene.raise("playTrailer", 3);
    EXPECT_TRUE(scene.controller->last_playback()->trailer.empty());

    // Without a player a trailer must end in the notice and leave no request behind.
    Scene without(Parts{true, true, false});
    without.details->set("tt9", series_details());
    without.open_shown(title_of("tt9", "Dark", MediaKind::Series));
    without.raise("playTrailer", 0);
    EXPECT_EQ(without.text("noticeText"), "Playback isn't available.");
    EXPECT_FALSE(without.controller->last_playback());
}

TEST(DetailsScenarios, ARelatedTitleOpensItsPageAndBackReturns) {
    Scene scene;
    scene.details->set("tt9", series_details());
    scene.details->set("tt1", movie_details("tt1", "Dune"));
    const MediaRef dark = title_of("tt9", "Dark", MediaKind::Series);
    scene.open_shown(dark);
    // Kept to compare later: the model must stay the same object through a movie and back.
    SeasonChipModel* seasons = scene.model<SeasonChipModel>("seasons");

    scene.raise("openRelated", -2); // counts as 0
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt1", "Dune")));
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "Dune"; }));
    EXPECT_EQ(scene.model<SeasonChipModel>("seasons"), seasons) << "the same model objects";
    // A movie has no seasons, so the rows of the series must be cleared, not merely hidden.
    EXPECT_EQ(seasons->rowCount(), 0);
    EXPECT_FALSE(scene.data().value("isSeries").toBool());

    scene.raise("goBack");
    EXPECT_EQ(scene.controller->route(), Route::details(dark));
    ASSERT_TRUE(process_until([&] { return scene.data().value("title").toString() == "Dark"; }));
    // The same model is filled again with Season 1, Season 2 and Specials.
    EXPECT_EQ(seasons->rowCount(), 3);
}

// Pictures: the page's at once, a row's when its card was made; a title of the same name does
// not inherit the pictures of the one shown before.
TEST(DetailsScenarios, PicturesLandInTheirRecordOrRowAndNeverMoveToAnotherTitle) {
    // Declared before the server, whose handler refers to it, so the picture outlives the last
    // request that could read it.
    const std::string png = picture_png(Qt::darkCyan);
    testing_support::LocalServer server;
    // One handler serves the same picture for every address under /p/, so the tests tell pictures
    // apart by their address and not by colour.
    server.server().Get(R"(/p/.+\.png)", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content(png, "image/png");
    });
    server.start();

    Scene scene;
    DetailsPageContent first = series_details();
    first.meta.title = "Dune";
    first.meta.background = server.url("/p/backdrop.png");
    first.meta.episodes[0].thumbnail = server.url("/p/still1.png");
    first.meta.episodes[1].thumbnail = server.url("/p/still2.png");
    // Index 3 is S2E1, which takes row 0 once season 2 is selected.
    first.meta.episodes[3].thumbnail = server.url("/p/still3.png");
    first.extras->cast[0].photo = server.url("/p/photo.png");
    // The title opened later shares its name with the first. Pictures kept by name would be
    // carried over, and the last checks would find them.
    first.extras->recommendations[1] = title_of("tt2", "Dune", MediaKind::Series); // the same name
    first.extras->recommendations[1].poster = server.url("/p/poster.png");
    scene.details->set("tt9", first);
    DetailsPageContent second = movie_details("tt2", "Dune");
    scene.details->set("tt2", second);
    // No page on screen: the test makes the cards' requests itself, one row at a time.
    QObject* slot = scene.root()->findChild<QObject*>(QStringLiteral("detailsSlot"));
    ASSERT_TRUE(slot);
    QQmlProperty::write(slot, QStringLiteral("active"), false);
    scene.open_shown(title_of("tt9", "Dune", MediaKind::Series));
    // The backdrop loads with the page and waits for no card.
    ASSERT_TRUE(process_until([&] { return scene.data().value("backdropLoaded").toBool(); }));
    EXPECT_FALSE(scene.data().value("backdrop").toUrl().isEmpty());

    // Rows load what their cards ask for.
    EpisodeRowModel* episodes = scene.episodes();
    auto* cast = scene.model<CastRowModel>("cast");
    auto* related = scene.model<TitleCardModel>("related");
    Scene::settle(100ms);
    EXPECT_FALSE(episodes->rows()[0].has_still || cast->rows()[0].has_photo || related->rows()[1].has_image)
        << "nothing before a card asks";
    // Stands for a card being made: want() is the request for that row's picture.
    episodes->want(0);
    cast->want(0);
    related->want(1);
    ASSERT_TRUE(process_until([&] { return episodes->rows()[0].has_still && cast->rows()[0].has_photo &&
                                           related->rows()[1].has_image; }));
    // This row has an address as well, so its picture is absent for want of a request and not of a
    // source.
    EXPECT_FALSE(episodes->rows()[1].has_still) << "row 1's card was never made";

    // Season 2 in place of season 1: the card made for row 0 stays, so its new still is asked for.
    scene.raise("selectSeason", 1);
    EXPECT_TRUE(scene.data().value("backdropLoaded").toBool()) << "the same title keeps its backdrop";
    ASSERT_TRUE(process_until([&] { return episodes->rows()[0].has_still; }));
    // Names the address behind the row, so a picture left from season 1's first episode would not
    // pass.
    EXPECT_EQ(episodes->rows()[0].still_source, server.url("/p/still3.png"));

    // Another title of the same name, without a backdrop.
    scene.raise("openRelated", 1);
    // Waits for the id, as the name is "Dune" before and after and would end the wait at once.
    ASSERT_TRUE(process_until([&] { return scene.screen<DetailsScreen>().state().content &&
                                           scene.screen<DetailsScreen>().state().content->meta.id.value == "tt2"; }));
    EXPECT_EQ(scene.data().value("title").toString(), "Dune");
    // The second title has no background, so the flag and the address must both be cleared, with
    // nothing left of the first title's picture.
    EXPECT_FALSE(scene.data().value("backdropLoaded").toBool());
    EXPECT_TRUE(scene.data().value("backdrop").toUrl().isEmpty());
}

} // namespace nortavine::desktop::details_scenarios
