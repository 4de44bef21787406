// The hero banner against the real root window (offscreen) and a real module host whose page
// services and player are fakes: a focused card previewed, its delays fired through their slots,
// the trailer behind the banner, a channel taking over the page's hero, the hero regions' Play and
// More info, and the end of hero work when the route changes or a page is applied.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "frame/globals.hpp"
#include "function_module.hpp"
#include "log_capture.hpp"
#include "screens/browse/browse_screen.hpp"
#include "screens/browse/core/card_activation.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/details_page.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"

#include <QVariantMap>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::hero_scenarios {
namespace {

using scene_support::process_until;
using testing_support::FunctionModule;
using testing_support::module_of;

constexpr auto kChannel = static_cast<MediaKind>(kPlayAtOnceKind);

MediaRef title_of(std::string id, MediaKind kind = MediaKind::Movie) {
    MediaRef title;
    title.id = MediaId{kind == kChannel ? MediaIdKind::Channel : MediaIdKind::Imdb, id};
    title.title = "Title " + id;
    title.kind = kind;
    return title;
}

PageItem card(std::string id, MediaKind kind = MediaKind::Movie) {
    PageItem item;
    item.title = title_of(std::move(id), kind);
    return item;
}

// A page whose content and hero answers the test sets; hero calls are counted.
class HeroPage final : public PageService {
public:
    using HeroAnswer = std::function<std::optional<HeroRegion>(const MediaRef&)>;

    explicit HeroPage(std::string title) { content_.title = std::move(title); }

    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        std::lock_guard lock(mutex_);
        co_return content_;
    }
    Task<std::optional<HeroRegion>> title_hero(PageRequest, MediaRef title) override {
        HeroAnswer answer;
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(title);
            answer = answer_;
        }
        co_return answer ? answer(title) : std::nullopt;
    }

    void set(PageContent content) {
        std::lock_guard lock(mutex_);
        content_ = std::move(content);
    }
    void answer(HeroAnswer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<MediaRef> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::mutex mutex_;
    PageContent content_;
    HeroAnswer answer_;
    std::vector<MediaRef> asked_;
};

class FakePlayer final : public PlayerService {
public:
    std::expected<void, std::string> play(IdentityState, PlayRequest request) override {
        std::lock_guard lock(mutex_);
        plays_.push_back(std::move(request));
        state_ = PlayerState::Loading;
        return {};
    }
    void command(PlayerCommand command) override {
        std::lock_guard lock(mutex_);
        if (std::holds_alternative<player_command::Stop>(command)) ++stops_;
    }
    PlayerStatus status() const override {
        std::lock_guard lock(mutex_);
        PlayerStatus status;
        status.state = state_;
        return status;
    }
    std::vector<TrackEntry> subtitle_tracks() const override { return {}; }
    std::vector<TrackEntry> audio_tracks() const override { return {}; }

    void set_state(PlayerState state) {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    std::vector<PlayRequest> plays() {
        std::lock_guard lock(mutex_);
        return plays_;
    }
    int stops() {
        std::lock_guard lock(mutex_);
        return stops_;
    }

private:
    mutable std::mutex mutex_;
    PlayerState state_ = PlayerState::Idle;
    std::vector<PlayRequest> plays_;
    int stops_ = 0;
};

// The details pages of the titles: each film with the resume point set for it; every read
// fails while `fail` is set.
class FakeDetails final : public DetailsPageService {
public:
    Task<ServiceOutcome<DetailsPageContent>> details_page(IdentityState, MediaRef title) override {
        std::optional<std::chrono::milliseconds> stopped;
        {
            std::lock_guard lock(mutex_);
            if (fail_) co_return make_service_error(ServiceErrorKind::Failed, "the catalogue is down");
            if (auto found = stopped_.find(title.id.value); found != stopped_.end()) stopped = found->second;
        }
        DetailsPageContent content;
        content.meta.id = title.id;
        content.meta.title = title.title;
        content.meta.kind = title.kind;
        if (stopped) {
            ProgressEntry entry;
            entry.title = title;
            entry.position = *stopped;
            content.resume_progress = entry;
        }
        co_return content;
    }
    void stopped_at(const std::string& id, std::chrono::milliseconds position) {
        std::lock_guard lock(mutex_);
        stopped_[id] = position;
    }
    void forget() {
        std::lock_guard lock(mutex_);
        stopped_.clear();
    }
    void fail(bool fail) {
        std::lock_guard lock(mutex_);
        fail_ = fail;
    }

private:
    std::mutex mutex_;
    std::map<std::string, std::chrono::milliseconds> stopped_;
    bool fail_ = false;
};

const std::vector<CompositionEntry>& table(bool details = false) {
    static const std::vector<CompositionEntry> entries{
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"discover", "Discover", "1.0.0", {"DiscoverPage@1"}, {}, {"discover"}, {}},
        {"media-player", "Player", "1.0.0", {"Player@1"}, {}, {}, {}},
    };
    static const std::vector<CompositionEntry> with_details = [] {
        std::vector<CompositionEntry> all = entries;
        all.push_back({"media-details", "Media details", "1.0.0", {"DetailsPage@1"}, {}, {}, {}});
        return all;
    }();
    return details ? with_details : entries;
}


// For you: a hero, then a row of a movie, a series and a channel. Discover: links, a row, a grid
// and its hero last (region 3).
PageContent home(MediaRef hero_title = title_of("hero")) {
    PageContent content;
    content.title = "For you";
    HeroRegion hero;
    hero.title = std::move(hero_title);
    content.regions.emplace_back(hero);
    RowRegion row;
    row.row_id = "picks";
    row.items = {card("m1"), card("s1", MediaKind::Series), card("ch1", kChannel)};
    content.regions.emplace_back(row);
    return content;
}

PageContent discover() {
    PageContent content;
    content.title = "Discover";
    NavigationRegion links;
    links.entries = {{"Home", "for-you", {}}};
    content.regions.emplace_back(links);
    RowRegion row;
    row.items = {card("d1"), card("d2")};
    content.regions.emplace_back(row);
    content.regions.emplace_back(TitlesRegion{{card("g1"), card("g2")}, std::nullopt, false});
    HeroRegion hero;
    hero.title = title_of("tt9", MediaKind::Series);
    content.regions.emplace_back(hero);
    return content;
}

class Scene : public scene_support::ShellScene {
public:
    // `with_details`: a details page service (FakeDetails) is installed.
    explicit Scene(bool with_details = false) : ShellScene("nortavine-hero-") {
        for_you->set(home());
        discover_page->set(discover());
        LinkedModules modules;
        modules.emplace_back("for-you", module_of(typed_capability<PageService>(*parse_capability_key("ForYouPage@1")), for_you));
        modules.emplace_back("discover",
                             module_of(typed_capability<PageService>(*parse_capability_key("DiscoverPage@1")), discover_page));
        modules.emplace_back("media-player", module_of(capability_player(), player));
        if (with_details)
            modules.emplace_back("media-details", module_of(capability_details_page(), details));
        start(table(with_details), std::move(modules));
        PreviewArea::instance()->set_active(false);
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
    BrowseState& state() { return screen<BrowseScreen>().state(); }
    QVariantMap hero_item() const { return property("heroItem").toMap(); }
    HeroItemData page_hero(std::size_t region = 0) const { return regions()->record(region).hero; }

    std::shared_ptr<HeroPage> for_you = std::make_shared<HeroPage>("For you");
    std::shared_ptr<HeroPage> discover_page = std::make_shared<HeroPage>("Discover");
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<FakeDetails> details = std::make_shared<FakeDetails>();
};

// The log lines of the controller's play hooks.
bool logged(const testing_support::LogCapture& capture, const std::string& line) {
    const auto lines = capture.lines();
    return std::find(lines.begin(), lines.end(), "[shell] " + line) != lines.end();
}

struct DebugLog {
    DebugLog() { log::set_minimum_level(log::Level::Debug); }
    ~DebugLog() { log::set_minimum_level(log::Level::Info); }
};

} // namespace

// A hero region's buttons send the region's index; the hero at index 3 acts on its own title,
// and index 0 (a navigation strip there) on nothing.
TEST(HeroButtons, PlayAndMoreInfoActOnTheHeroOfTheirRegion) {
    Scene scene;
    scene.show("discover", "Discover");
    const Route shown = scene.controller->route();

    scene.raise("openMenuEntry", 0);
    scene.raise("openPlayerForRoute", 0);
    scene.raise("openMenuEntry", 1);
    EXPECT_EQ(scene.controller->route(), shown) << "no hero at 0 or 1";

    scene.raise("openMenuEntry", 3);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt9", MediaKind::Series)));
    scene.raise("goBack");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.controller->route() == shown && scene.regions()->count() == 4; }));
    // A series' Play opens its details too.
    scene.raise("openPlayerForRoute", 3);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("tt9", MediaKind::Series)));

    // A movie hero's Play goes to its streams, not to a page.
    scene.show("for-you", "For you");
    const Route home_route = scene.controller->route();
    scene.raise("openPlayerForRoute", 0);
    ASSERT_TRUE(scene.controller->last_playback());
    EXPECT_EQ(scene.controller->last_playback()->title.title, "Title hero");
    EXPECT_FALSE(scene.controller->last_playback()->episode);
    EXPECT_EQ(scene.controller->route(), home_route);
}

// A film with progress played from the hero's Play or from the featured card's "Play Now" (the
// card grown from its row) resumes where the household stopped, as its details page's Play does,
// and the page stays; without progress, or when its details cannot be read, it plays from the start.
TEST(HeroButtons, AFilmsPlayResumesItAsItsDetailsPageWould) {
    using namespace std::chrono_literals;
    Scene scene(true);
    scene.details->stopped_at("hero", 3725s);
    scene.details->stopped_at("m1", 307s);
    scene.for_you->answer([](const MediaRef& title) {
        HeroRegion hero;
        hero.title = title;
        return hero;
    });
    scene.show("for-you", "For you");
    const Route home_route = scene.controller->route();
    auto played = [&](const std::string& id, std::optional<std::chrono::milliseconds> start) {
        return process_until([&] {
            const auto& last = scene.controller->last_playback();
            return last && last->title.id.value == id && last->start == start;
        });
    };
    auto grow_and_play = [&] {
        scene.raise("heroSelect", 1, 0);
        ASSERT_TRUE(scene.state().hero_preview_timer.fire());
        ASSERT_TRUE(process_until([&] { return scene.hero_item().value("title").toString() == "Title m1"; }));
        scene.raise("heroActivate");
    };

    scene.raise("openPlayerForRoute", 0);
    ASSERT_TRUE(played("hero", 3725s)) << "the hero's Play resumes at 1:02:05";
    EXPECT_FALSE(scene.controller->last_playback()->episode);
    EXPECT_EQ(scene.controller->route(), home_route);

    grow_and_play();
    ASSERT_TRUE(played("m1", 307s)) << "Play Now on the grown card resumes at 5:07";
    EXPECT_EQ(scene.controller->route(), home_route);

    scene.details->fail(true);
    scene.raise("openPlayerForRoute", 0);
    ASSERT_TRUE(played("hero", std::nullopt)) << "details that cannot be read: from the start";

    scene.details->fail(false);
    scene.details->forget();
    grow_and_play();
    ASSERT_TRUE(played("m1", std::nullopt)) << "no progress: from the start";
}

// A channel in the hero plays as its card would: at once, with no details page.
TEST(HeroButtons, AChannelHerosPlayPlaysTheChannel) {
    Scene scene;
    scene.for_you->set(home(title_of("ch9", kChannel)));
    DebugLog debug;
    testing_support::LogCapture capture;
    scene.show("for-you", "For you");
    const Route home_route = scene.controller->route();
    scene.raise("openPlayerForRoute", 0);
    EXPECT_TRUE(logged(capture, "play at once: Title ch9"));
    EXPECT_EQ(scene.controller->route(), home_route);

    // A channel card focused on a page with a film hero takes the hero over; Play then plays it.
    scene.for_you->set(home());
    scene.for_you->answer([](const MediaRef& title) {
        HeroRegion hero;
        hero.title = title;
        hero.subtitle = "On now: News";
        return hero;
    });
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.page_hero().title == "Title hero"; }));
    scene.raise("heroSelect", 1, 2);
    EXPECT_EQ(scene.property("heroRow").toInt(), -1) << "a channel is not previewed";
    ASSERT_TRUE(scene.state().hero_preview_timer.fire());
    ASSERT_TRUE(process_until([&] { return scene.page_hero().title == "Title ch1"; }));
    EXPECT_TRUE(scene.page_hero().no_backdrop) << "the channel plays behind the banner";
    EXPECT_EQ(scene.page_hero().meta, "On now: News");
    scene.raise("openPlayerForRoute", 0);
    EXPECT_TRUE(logged(capture, "play at once: Title ch1"));
    EXPECT_EQ(scene.controller->route(), home_route);
    scene.raise("openMenuEntry", 0);
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("ch1", kChannel))) << "More info on the channel shown";
}

// Leaving a page ends hero work even when no card was previewed: a channel focused just before
// neither loads into the next page's hero nor starts playing.
TEST(HeroLeaving, ARouteChangeOrANewPageEndsHeroWork) {
    Scene scene;
    scene.for_you->answer([](const MediaRef& title) {
        HeroRegion hero;
        hero.title = title;
        return hero;
    });
    DebugLog debug;
    testing_support::LogCapture capture;
    scene.show("for-you", "For you");

    // Focused, then the route changes before 450 ms.
    scene.raise("heroSelect", 1, 2);
    ASSERT_TRUE(scene.state().hero_preview_timer.active());
    const std::uint64_t before = scene.state().hero_generation;
    scene.raise("openPage", QStringLiteral("discover"));
    EXPECT_FALSE(scene.state().hero_preview_timer.active());
    EXPECT_GT(scene.state().hero_generation, before);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == "Discover"; }));
    EXPECT_TRUE(scene.for_you->asked().empty());
    EXPECT_TRUE(scene.discover_page->asked().empty());

    // Focused, loaded, and the answer still on its way when the route changes.
    scene.show("for-you", "For you");
    scene.raise("heroSelect", 1, 2);
    ASSERT_TRUE(scene.state().hero_preview_timer.fire());
    scene.raise("openPage", QStringLiteral("discover"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.text("pageTitle") == "Discover" && scene.regions()->count() == 4; }));
    ASSERT_TRUE(process_until([&] { return scene.for_you->asked().size() == 1; }));
    scene_support::settle();
    EXPECT_EQ(scene.page_hero(3).title, "Title tt9") << "Discover keeps its own hero";
    EXPECT_FALSE(logged(capture, "channel behind the hero: Title ch1"));

    // The same page applied again (a reload) ends a pending focus too.
    scene.show("for-you", "For you");
    scene.raise("heroSelect", 1, 2);
    scene.screen<BrowseScreen>().reload_page();
    ASSERT_TRUE(process_until([&] { return !scene.loading() && !scene.state().hero_preview_timer.active(); }));
}

// A title card previewed: its title at once, its details at 450 ms, shown without a picture that
// never comes after 1.5 s, expanded with its trailer at 2.5 s, the trailer watched every 500 ms.
TEST(HeroPreview, TimingThroughTheSlots) {
    Scene scene;
    scene.for_you->answer([](const MediaRef& title) {
        HeroRegion hero;
        hero.title = title;
        hero.subtitle = "2024";
        hero.description = "About " + title.title;
        hero.image = "ftp://img.example/never.jpg"; // refused: never arrives
        hero.trailer = "https://video.example/" + title.id.value + ".mp4";
        return hero;
    });
    scene.show("for-you", "For you");

    scene.raise("heroSelect", 1, 0);
    EXPECT_EQ(scene.property("heroRow").toInt(), 1);
    EXPECT_EQ(scene.property("heroColumn").toInt(), 0);
    EXPECT_EQ(scene.hero_item().value("title").toString(), "Title m1");
    EXPECT_EQ(scene.hero_item().value("meta").toString(), "");
    EXPECT_EQ(scene.state().hero_preview_timer.interval(), 450);
    const std::uint64_t generation = scene.state().hero_generation;
    scene.raise("heroSelect", 1, 0);
    EXPECT_EQ(scene.state().hero_generation, generation) << "the same card again restarts nothing";

    ASSERT_TRUE(scene.state().hero_preview_timer.fire());
    EXPECT_EQ(scene.state().hero_trailer_timer.interval(), 2500);
    ASSERT_TRUE(process_until([&] { return scene.state().hero_publish_timer.active(); }));
    EXPECT_EQ(scene.state().hero_publish_timer.interval(), 1500);
    EXPECT_EQ(scene.hero_item().value("meta").toString(), "") << "waits for its picture";
    ASSERT_TRUE(scene.state().hero_publish_timer.fire());
    EXPECT_EQ(scene.hero_item().value("meta").toString(), "2024");
    EXPECT_EQ(scene.hero_item().value("overview").toString(), "About Title m1");
    EXPECT_FALSE(scene.hero_item().value("backdropLoaded").toBool());
    EXPECT_EQ(scene.page_hero().title, "Title hero") << "the page's own hero stays";

    // Expanded: the trailer plays behind the transparent preview.
    ASSERT_TRUE(scene.state().hero_trailer_timer.fire());
    EXPECT_TRUE(scene.property("heroShown").toBool());
    ASSERT_EQ(scene.player->plays().size(), 1U);
    EXPECT_EQ(scene.player->plays()[0].title.title, "Title m1 (trailer)");
    EXPECT_EQ(scene.player->plays()[0].url, "https://video.example/m1.mp4");
    EXPECT_TRUE(PreviewArea::instance()->active());
    EXPECT_TRUE(scene.hero_item().value("noBackdrop").toBool());
    EXPECT_EQ(scene.state().hero_trailer_timer.interval(), 500);
    scene.player->set_state(PlayerState::Playing);
    ASSERT_TRUE(scene.state().hero_trailer_timer.fire());
    EXPECT_EQ(scene.state().hero_trailer_timer.interval(), 500) << "watched again";
    // At its end the banner shows its picture again; the preview stays.
    scene.player->set_state(PlayerState::Ended);
    ASSERT_TRUE(scene.state().hero_trailer_timer.fire());
    EXPECT_EQ(scene.player->stops(), 1);
    EXPECT_FALSE(PreviewArea::instance()->active());
    EXPECT_FALSE(scene.hero_item().value("noBackdrop").toBool());
    EXPECT_FALSE(scene.state().hero_trailer_timer.active());
    EXPECT_EQ(scene.property("heroRow").toInt(), 1);

    // The focus leaves the card: preview mode ends.
    scene.raise("heroSelectShow", 1, 0, false);
    EXPECT_EQ(scene.property("heroRow").toInt(), -1);
    EXPECT_FALSE(scene.property("heroShown").toBool());
}

// An answer for a card the focus has already left is dropped; the action on the previewed card
// plays a movie or opens a series.
TEST(HeroPreview, LateAnswersAndTheAction) {
    Scene scene;
    scene.for_you->answer([](const MediaRef& title) {
        HeroRegion hero;
        hero.title = title;
        hero.subtitle = "meta of " + title.title;
        return hero;
    });
    scene.show("for-you", "For you");
    scene.raise("heroSelect", 1, 0);
    ASSERT_TRUE(scene.state().hero_preview_timer.fire()); // m1's answer is on its way
    scene.raise("heroSelect", 1, 1);
    ASSERT_TRUE(process_until([&] { return scene.for_you->asked().size() == 1; }));
    scene_support::settle();
    EXPECT_EQ(scene.hero_item().value("title").toString(), "Title s1");
    EXPECT_EQ(scene.hero_item().value("meta").toString(), "") << "m1's answer came too late";

    ASSERT_TRUE(scene.state().hero_preview_timer.fire());
    ASSERT_TRUE(process_until([&] { return scene.hero_item().value("meta").toString() == "meta of Title s1"; }));

    scene.raise("heroActivate");
    EXPECT_EQ(scene.controller->route(), Route::details(title_of("s1", MediaKind::Series)));
    EXPECT_EQ(scene.property("heroRow").toInt(), -1);

    // Without a preview nothing happens.
    const Route details = scene.controller->route();
    scene.raise("heroActivate");
    EXPECT_EQ(scene.controller->route(), details);
}

} // namespace nortavine::desktop::hero_scenarios
