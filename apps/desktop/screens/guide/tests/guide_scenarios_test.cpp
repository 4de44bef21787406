// Live TV on the real root window (offscreen) with a real module host whose Live TV page, sources
// and player are fakes: Watch twice (the preview, then the player without a new stream request),
// finished programmes with and without catch-up, From start's notices, the missing services and
// failed lookups, channel steps (three within 450 ms play the third, the banner shows each), the
// player's channel list, answers that come late (another request, another page, a closed
// player), leaving the player for the preview, favourites and "More channels", a channel card's
// Play from another page, negative indices, the inline video fitted into the preview box, the
// player's sentence in the preview box when a previewed stream fails, and the no-provider notice's
// way to the Live TV card in Settings, behind the settings lock too.
#include "app/controller.hpp"
#include "content/page_models.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "frame/globals.hpp"
#include "function_module.hpp"
#include "local_server.hpp"
#include "screens/guide/guide_screen.hpp"
#include "testing/qt_scene.hpp"
#include "testing/test_door.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/families.hpp"
#include "nortavine/contracts/services/page.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/sources.hpp"

#include <QBuffer>
#include <QImage>
#include <QJSValue>
#include <QKeyEvent>
#include <QQuickItem>
#include <QVariantMap>

#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::guide_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::closed_door;
using scene_support::Door;
using scene_support::process_until;
using testing_support::FunctionModule;
using testing_support::module_of;

std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

MediaRef channel_ref(const std::string& id, const std::string& name) {
    MediaRef ref;
    ref.id = MediaId{MediaIdKind::Channel, id};
    ref.title = name;
    ref.kind = MediaKind::Other;
    return ref;
}

GuideProgramme programme(const std::string& title, std::int64_t start, std::int64_t stop,
                         std::optional<MediaRef> replay = std::nullopt) {
    GuideProgramme shown;
    shown.title = title;
    shown.start_unix = static_cast<std::uint64_t>(start);
    shown.stop_unix = static_cast<std::uint64_t>(stop);
    shown.catchup = replay.has_value();
    shown.replay = std::move(replay);
    return shown;
}

const MediaRef kReplay = channel_ref("news-replay", "Early news");

// A QML `var` property holding a record, as a map.
QVariantMap map_of(QVariant value) {
    if (value.canConvert<QJSValue>() && value.metaType() == QMetaType::fromType<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    return value.toMap();
}

long stops(const std::vector<std::string>& commands) { return std::count(commands.begin(), commands.end(), "stop"); }

// The Live TV page: a guide of four channels around the present. News (1, catch-up): "Early
// news" finished with a replay, "Weather" finished without, "Headlines" on air, "Late news" to
// come; Films (no number, no catch-up): no programmes; Sport (3): "Match"; Kids (4):
// "Cartoons". Requests and actions are recorded.
class LiveTvPage final : public PageService {
public:
    Task<ServiceOutcome<PageContent>> page_content(PageRequest request) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        std::string logos;
        std::vector<GuideCategory> categories;
        bool night_news = false;
        {
            std::lock_guard lock(mutex_);
            logos = logos_;
            categories = categories_;
            night_news = night_news_;
        }
        PageContent page = content(request.page);
        auto& guide = std::get<GuideRegion>(page.regions.front());
        // A search lists the same channels here; the region says what it searched.
        guide.query = request.query.value_or("");
        if (night_news) {
            const std::int64_t now = static_cast<std::int64_t>(guide.now_unix);
            guide.channels.front().programmes.push_back(programme("Night news", now + 5400, now + 7200));
        }
        if (!categories.empty()) guide.categories = std::move(categories);
        // A category chosen ("group") is marked and lists the channels from the one it names on.
        if (const auto chosen = request.filters.find("group"); chosen != request.filters.end() && !chosen->second.empty()) {
            guide.selected = chosen->second;
            const auto first = std::find_if(guide.channels.begin(), guide.channels.end(),
                                            [&](const GuideChannel& c) { return c.channel.id.value == chosen->second; });
            guide.channels.erase(guide.channels.begin(), first);
        }
        if (!logos.empty()) {
            auto& channels = std::get<GuideRegion>(page.regions.front()).channels;
            channels[2].logo = logos + "sport.png";
            channels[3].logo = logos + "kids.png";
        }
        co_return page;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string action) override {
        std::lock_guard lock(mutex_);
        actions_.push_back(std::move(action));
        co_return ServiceResult<void>{};
    }

    // Each step of "More channels" (`more`) lists two channels more ("Extra 1", ...), on air.
    static PageContent content(std::uint64_t more = 0) {
        const std::int64_t now = unix_now();
        const std::int64_t anchor = now - (now % 1800);
        GuideRegion guide;
        guide.window_start_unix = static_cast<std::uint64_t>(anchor - 1800);
        guide.window_end_unix = static_cast<std::uint64_t>(anchor + 12600);
        guide.now_unix = static_cast<std::uint64_t>(now);
        guide.categories = {GuideCategory{"", "All channels", 4}};
        guide.more = true;
        GuideChannel news;
        news.channel = channel_ref("news", "News");
        news.logo = "file:///etc/passwd";
        news.number = 1;
        news.catch_up_days = 2;
        news.programmes = {programme("Early news", anchor - 1800, now - 120, kReplay),
                           programme("Weather", now - 120, now - 60), programme("Headlines", now - 60, now + 1800),
                           programme("Late news", now + 1800, now + 3600)};
        GuideChannel films;
        films.channel = channel_ref("films", "Films");
        GuideChannel sport;
        sport.channel = channel_ref("sport", "Sport");
        sport.number = 3;
        sport.programmes = {programme("Match", now - 600, now + 600)};
        GuideChannel kids;
        kids.channel = channel_ref("kids", "Kids");
        kids.number = 4;
        kids.programmes = {programme("Cartoons", now - 600, now + 600)};
        guide.channels = {news, films, sport, kids};
        for (std::uint64_t i = 1; i <= 2 * more; ++i) {
            GuideChannel extra;
            extra.channel = channel_ref("extra-" + std::to_string(i), "Extra " + std::to_string(i));
            extra.programmes = {programme("Show", now - 600, now + 600)};
            guide.channels.push_back(extra);
        }
        PageContent page;
        page.title = "Live TV";
        page.regions.emplace_back(std::move(guide));
        return page;
    }

    std::vector<PageRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Sport's and Kids' logos under `base` from the next answer on ("": none).
    void set_logos(std::string base) {
        std::lock_guard lock(mutex_);
        logos_ = std::move(base);
    }
    std::vector<std::string> actions() {
        std::lock_guard lock(mutex_);
        return actions_;
    }
    // The category column of the next answers (none: "All channels" alone).
    void set_categories(std::vector<GuideCategory> categories) {
        std::lock_guard lock(mutex_);
        categories_ = std::move(categories);
    }
    // News ends with "Night news" in the next answers, from 90 minutes after now: two hours and
    // more into the window.
    void add_night_news() {
        std::lock_guard lock(mutex_);
        night_news_ = true;
    }

private:
    std::mutex mutex_;
    std::vector<PageRequest> requests_;
    std::vector<std::string> actions_;
    std::string logos_;
    std::vector<GuideCategory> categories_;
    bool night_news_ = false;
};

// For you: one row holding a channel card (Sport).
class ForYouPage final : public PageService {
public:
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        PageItem card;
        card.title = channel_ref("sport", "Sport");
        RowRegion row;
        row.title = "Channels";
        row.items = {card};
        PageContent page;
        page.title = "For you";
        page.regions.emplace_back(std::move(row));
        co_return page;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }
};

// Records what it was asked to play and the commands it was sent ("stop", "area on", ...).
class FakePlayer final : public PlayerService {
public:
    std::expected<void, std::string> play(IdentityState, PlayRequest request) override {
        std::lock_guard lock(mutex_);
        if (!refusal_.empty()) return std::unexpected(refusal_);
        plays_.push_back(std::move(request));
        status_.state = PlayerState::Playing;
        status_.error.clear();
        return {};
    }
    // Says when its state changes, as the real player does: `fail` and `recover` tell it from a
    // thread of their own.
    bool watch_state(std::function<void()> changed) override {
        std::lock_guard lock(watch_mutex_);
        watch_ = std::move(changed);
        return true;
    }
    // The stream stops with the player's sentence.
    void fail(std::string sentence) { change(PlayerState::Error, std::move(sentence)); }
    // The stream plays again.
    void recover() { change(PlayerState::Playing, ""); }
    // The stream reaches its end.
    void end() { change(PlayerState::Ended, ""); }
    void command(PlayerCommand command) override {
        std::optional<PlayerState> toggled;
        {
            std::lock_guard lock(mutex_);
            if (std::holds_alternative<player_command::Stop>(command)) {
                commands_.emplace_back("stop");
            } else if (const auto* area = std::get_if<player_command::SetVideoArea>(&command)) {
                commands_.emplace_back(area->area.enabled ? "area on" : "area off");
                last_area_ = area->area;
            } else if (std::holds_alternative<player_command::TogglePause>(command)) {
                commands_.emplace_back("toggle pause");
                if (status_.state == PlayerState::Playing || status_.state == PlayerState::Paused)
                    toggled = status_.state == PlayerState::Playing ? PlayerState::Paused : PlayerState::Playing;
            }
        }
        // Paused or playing again, told as the real player tells it.
        if (toggled) change(*toggled, "");
    }
    PlayerState state() const {
        std::lock_guard lock(mutex_);
        return status_.state;
    }
    PlayerStatus status() const override {
        std::lock_guard lock(mutex_);
        return status_;
    }
    std::vector<TrackEntry> subtitle_tracks() const override { return {}; }
    std::vector<TrackEntry> audio_tracks() const override { return {}; }

    void refuse(std::string sentence) {
        std::lock_guard lock(mutex_);
        refusal_ = std::move(sentence);
    }
    // The addresses played, in order.
    std::vector<std::string> urls() const {
        std::lock_guard lock(mutex_);
        std::vector<std::string> played;
        for (const PlayRequest& request : plays_) played.push_back(request.url);
        return played;
    }
    std::size_t play_count() const {
        std::lock_guard lock(mutex_);
        return plays_.size();
    }
    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    nortavine::VideoArea last_area() const {
        std::lock_guard lock(mutex_);
        return last_area_;
    }
    void forget_commands() {
        std::lock_guard lock(mutex_);
        commands_.clear();
    }

private:
    void change(PlayerState state, std::string sentence) {
        {
            std::lock_guard lock(mutex_);
            status_.state = state;
            status_.error = std::move(sentence);
        }
        std::thread([this] {
            std::lock_guard lock(watch_mutex_);
            if (watch_) watch_();
        }).join();
    }

    mutable std::mutex mutex_;
    std::mutex watch_mutex_;
    std::function<void()> watch_;
    std::string refusal_;
    PlayerStatus status_;
    std::vector<PlayRequest> plays_;
    std::vector<std::string> commands_;
    nortavine::VideoArea last_area_;
};

// Streams by media id value ("http://127.0.0.1:9/<id>.m3u8" unless set otherwise); an answer may
// wait behind a door. Counts the lookups that began and the answers that left.
class FakeSources final : public SourcesService {
public:
    Task<ServiceOutcome<std::vector<SourceEntry>>> find_streams(IdentityState, MediaRef,
                                                                std::optional<EpisodeRef>) override {
        co_return ServiceOutcome<std::vector<SourceEntry>>::empty();
    }
    Task<ServiceOutcome<RankedSources>> rank_streams(IdentityState, MediaRef title, std::optional<EpisodeRef>) override {
        const std::string key = title.id.value;
        std::shared_ptr<Door> door;
        std::optional<ServiceOutcome<RankedSources>> answer;
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(key);
            if (auto found = doors_.find(key); found != doors_.end()) door = found->second;
            if (auto found = answers_.find(key); found != answers_.end()) answer = found->second;
        }
        if (door) co_await door->pass();
        if (!answer) {
            RankedSources ranked;
            ranked.entries = {SourceEntry{key, "Live TV", key, "", url_of(key), {}},
                              SourceEntry{key + "-b", "Live TV", key, "", url_of(key) + "?backup", {}}};
            answer = ServiceOutcome<RankedSources>(std::move(ranked));
        }
        co_return *answer;
    }
    Task<void> remember_stream_choice(IdentityState, MediaRef, SourceEntry) override { co_return; }

    static std::string url_of(const std::string& key) { return "http://127.0.0.1:9/" + key + ".m3u8"; }
    void set(const std::string& key, ServiceOutcome<RankedSources> answer) {
        std::lock_guard lock(mutex_);
        answers_.insert_or_assign(key, std::move(answer));
    }
    void hold(const std::string& key, std::shared_ptr<Door> door) {
        std::lock_guard lock(mutex_);
        doors_[key] = std::move(door);
    }
    long asked(const std::string& key) {
        std::lock_guard lock(mutex_);
        return std::count(asked_.begin(), asked_.end(), key);
    }
    std::size_t asked_total() {
        std::lock_guard lock(mutex_);
        return asked_.size();
    }

private:
    std::mutex mutex_;
    std::map<std::string, ServiceOutcome<RankedSources>> answers_;
    std::map<std::string, std::shared_ptr<Door>> doors_;
    std::vector<std::string> asked_;
};

const std::vector<CompositionEntry>& table() {
    static const std::vector<CompositionEntry> entries{
        {"live-tv", "Live TV", "1.0.0", {"LiveTvPage@1"}, {}, {"live-tv"}, {}},
        {"for-you", "For you", "1.0.0", {"ForYouPage@1"}, {}, {"for-you"}, {}},
        {"media-player", "Player", "1.0.0", {"Player@1"}, {}, {}, {}},
        {"sources", "Sources", "1.0.0", {"Sources@1"}, {}, {}, {}},
    };
    return entries;
}

struct Parts {
    bool player = true;
    bool sources = true;
};

// Where each channel's programmes sit: News' four, then Films' placeholder, Sport's and Kids' one.
constexpr int kNews = 0, kFilms = 1, kSport = 2, kKids = 3;
constexpr int kEarlyNews = 0, kWeather = 1, kHeadlines = 2, kLateNews = 3;

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(Parts parts = {}) : ShellScene("nortavine-guide-") {
        LinkedModules modules;
        modules.emplace_back("live-tv", std::make_unique<FunctionModule>([page = page](ModuleContext& context) {
            return context.provide(capability_live_tv_page(), page);
        }));
        modules.emplace_back("for-you", std::make_unique<FunctionModule>([page = for_you](ModuleContext& context) {
            return context.provide(capability_for_you_page(), page);
        }));
        if (parts.player) modules.emplace_back("media-player", module_of(capability_player(), player));
        if (parts.sources) modules.emplace_back("sources", module_of(capability_sources(), sources));
        start(table(), std::move(modules), [this](ModuleHost&) {
            for (auto [name, value] : {std::pair<const char*, QVariant>{"zone", QStringLiteral("content")},
                                       {"focusGroup", 3}, {"focusRow", 0}, {"focusIndex", 0}, {"navIndex", 4},
                                       {"keyboardActive", false}, {"holdRect", false}})
                focus()->setProperty(name, value);
        });
        controller->appearance().refresh_navigation();
        PreviewArea* area = PreviewArea::instance();
        area->set_active(false);
        area->set_x(0);
        area->set_y(0);
        area->set_width(0);
        area->set_height(0);
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    // Opens the Live TV page and waits for its guide.
    void open_guide() {
        const std::size_t before = page->requests().size();
        raise("openPage", QStringLiteral("live-tv"));
        ASSERT_TRUE(process_until([&] {
            return page->requests().size() > before && !loading() && regions() && regions()->rowCount() == 1 &&
                   guide().channels.size() == 4;
        }));
        controller->focus().timers().write.fire();
    }
    // The focus at (group, row, index) of the guide, by keys.
    void keys_at(int group, int row, int index) {
        focus()->setProperty("keyboardActive", true);
        focus()->setProperty("focusGroup", group);
        focus()->setProperty("focusRow", row);
        focus()->setProperty("focusIndex", index);
    }
    PageRegionData guide() const { return regions() ? regions()->record(0) : PageRegionData{}; }
    void watch(int channel, int programme) { raise("liveCatchUp", channel, programme); }
    void from_start(int channel, int programme) { raise("liveWatchFromStart", channel, programme); }
    bool plays(std::size_t count) { return process_until([&] { return player->play_count() == count; }); }
    Route::Kind route() const { return controller->route().kind; }
    LiveState& live() { return screen<GuideScreen>().state(); }
    QString notice() const { return text("noticeText"); }
    // What the play screen says plays now.
    std::optional<MediaRef> playing() const { return controller->serve().playing_media(); }
    // News playing in the preview, then in the player.
    void watch_news_in_player() {
        open_guide();
        watch(kNews, kHeadlines);
        ASSERT_TRUE(plays(1));
        watch(kNews, kHeadlines);
        ASSERT_EQ(route(), Route::Kind::Player);
    }
    QObject* guide_item(const char* name) const { return root()->findChild<QObject*>(QString::fromUtf8(name)); }
    // The preview pane's primary action: its label and the programme its Watch names.
    QVariantMap primary() const {
        QObject* actions = guide_item("guidePreviewActions");
        return actions ? map_of(actions->property("primary")) : QVariantMap{};
    }
    // The grid's focus on `channel`'s `programme`, by keys, with the pane describing it.
    void select(int channel, int programme) {
        keys_at(3, channel, programme);
        ASSERT_TRUE(process_until([&] {
            QObject* shown = guide_item("guidePage");
            return shown && shown->property("selectedChannel").toInt() == channel &&
                   shown->property("selectedProgramme").toInt() == programme;
        }));
    }
    static void settle(std::chrono::milliseconds time = 200ms) {
        process_until([] { return false; }, time);
    }

    std::shared_ptr<LiveTvPage> page = std::make_shared<LiveTvPage>();
    std::shared_ptr<ForYouPage> for_you = std::make_shared<ForYouPage>();
    std::shared_ptr<FakePlayer> player = std::make_shared<FakePlayer>();
    std::shared_ptr<FakeSources> sources = std::make_shared<FakeSources>();
};

TEST(GuideScenarios, WatchTwicePreviewsThenOpensThePlayerAndBackReturnsToThePreview) {
    Scene scene;
    scene.open_guide();
    EXPECT_EQ(scene.property("guideIndex").toInt(), -1);

    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(scene.plays(1));
    EXPECT_EQ(scene.player->urls(), std::vector<std::string>{FakeSources::url_of("news")}) << "the first stream";
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv) << "the preview plays inside the page";
    EXPECT_TRUE(PreviewArea::instance()->active());
    EXPECT_TRUE(scene.property("videoCutout").toBool());
    EXPECT_EQ(scene.text("nowPlayingTitle"), "News");
    EXPECT_EQ(scene.property("guideIndex").toInt(), kNews);
    EXPECT_EQ(scene.playing(), channel_ref("news", "News"));

    // The second Watch: the same playback becomes the player, no new lookup, no new play.
    scene.watch(kNews, kLateNews);
    EXPECT_EQ(scene.route(), Route::Kind::Player);
    EXPECT_EQ(scene.text("view"), "player");
    EXPECT_FALSE(PreviewArea::instance()->active());
    Scene::settle(100ms);
    EXPECT_EQ(scene.player->play_count(), 1U);
    EXPECT_EQ(scene.sources->asked("news"), 1);
    EXPECT_TRUE(scene.property("playerState").toMap().value("live").toBool()) << "a guide channel: the channel keys";

    // Back: the channel goes on in the preview of the guide shown again.
    scene.player->forget_commands();
    scene.raise("closePlayer");
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
    EXPECT_TRUE(PreviewArea::instance()->active());
    EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
    EXPECT_EQ(stops(scene.player->commands()), 0) << "playback goes on";
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    EXPECT_EQ(scene.property("guideIndex").toInt(), kNews);
    EXPECT_EQ(scene.player->play_count(), 1U);

    // Another page: the preview stops.
    scene.raise("openPage", QStringLiteral("for-you"));
    EXPECT_FALSE(PreviewArea::instance()->active());
    EXPECT_FALSE(scene.live().live_preview);
    EXPECT_FALSE(scene.playing());
    EXPECT_EQ(stops(scene.player->commands()), 1);
}

void tap_remote(QQuickWindow* window, int key) {
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window, &event);
    }
}

// Paused in the player and Back to the guide: the preview says it is paused and how to go on (its
// Fullscreen still takes it full screen), and the remote's Play/Pause over the guide resumes it,
// and pauses it again.
TEST(GuideScenarios, APausedPreviewSaysSoAndPlayPauseResumesItInTheGuide) {
    Scene scene;
    scene.root()->show();
    scene.watch_news_in_player();
    tap_remote(scene.root(), Qt::Key_F15); // the remote's Play/Pause
    ASSERT_TRUE(process_until([&] { return scene.player->state() == PlayerState::Paused; }));

    scene.raise("closePlayer");
    ASSERT_EQ(scene.route(), Route::Kind::LiveTv);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
    EXPECT_EQ(scene.text("previewMessage"), "Paused. Press Play/Pause to resume.");
    EXPECT_TRUE(scene.property("previewPaused").toBool());
    ASSERT_TRUE(process_until([&] {
        QObject* shown = scene.guide_item("guidePreviewMessage");
        return shown && shown->property("text").toString() == "Paused. Press Play/Pause to resume.";
    })) << "the preview box says it";
    scene.select(kNews, kHeadlines);
    EXPECT_EQ(scene.primary().value("label").toString(), "Fullscreen") << "a paused channel is still there";

    scene.player->forget_commands();
    tap_remote(scene.root(), Qt::Key_F15);
    ASSERT_TRUE(process_until([&] { return scene.player->state() == PlayerState::Playing; }))
        << "Play/Pause over the guide resumes the preview";
    EXPECT_EQ(scene.player->commands(), std::vector<std::string>{"toggle pause"});
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage").isEmpty(); }));
    EXPECT_FALSE(scene.property("previewPaused").toBool());
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv) << "the guide stays";

    tap_remote(scene.root(), Qt::Key_F15);
    ASSERT_TRUE(process_until([&] { return scene.player->state() == PlayerState::Paused; }));
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage") == "Paused. Press Play/Pause to resume."; }));

    // Another page: the preview stops, and with it what it said.
    scene.raise("openPage", QStringLiteral("for-you"));
    EXPECT_FALSE(PreviewArea::instance()->active());
    EXPECT_EQ(scene.text("previewMessage"), "");
    EXPECT_FALSE(scene.property("previewPaused").toBool());
}

TEST(GuideScenarios, AStreamThatFailsInThePreviewSaysThePlayersSentenceUntilAnotherChannelPlays) {
    const QString sentence = QStringLiteral("This video couldn't be opened.");
    Scene scene;
    scene.open_guide();
    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(scene.plays(1));
    EXPECT_EQ(scene.text("previewMessage"), "") << "it plays";

    // The player finds the stream can't be opened: the preview says so in the player's words.
    scene.player->fail(sentence.toStdString());
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage") == sentence; }));
    EXPECT_EQ(scene.text("nowPlayingTitle"), "News") << "the status line still names the channel";

    // The same channel plays again: the sentence goes.
    scene.player->recover();
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage").isEmpty(); }));
    scene.player->fail(sentence.toStdString());
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage") == sentence; }));

    // Another channel chosen: the sentence goes at once, while its stream is looked up, and stays
    // gone once it plays.
    auto sport = closed_door();
    scene.sources->hold("sport", sport);
    scene.watch(kSport, 0);
    EXPECT_EQ(scene.text("previewMessage"), "");
    sport->open();
    ASSERT_TRUE(scene.plays(2));
    Scene::settle(100ms);
    EXPECT_EQ(scene.text("previewMessage"), "");
    EXPECT_EQ(scene.live().live_preview, channel_ref("sport", "Sport"));

    // A failure in the full-screen player is the player's to show, not the preview's; Back hands
    // the failed channel to the preview, which says why it is black.
    scene.watch(kSport, 0);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    scene.player->fail(sentence.toStdString());
    ASSERT_TRUE(process_until([&] { return scene.property("playerState").toMap().value("error").toString() == sentence; }));
    EXPECT_EQ(scene.text("previewMessage"), "");
    scene.raise("closePlayer");
    ASSERT_EQ(scene.route(), Route::Kind::LiveTv);
    EXPECT_EQ(scene.text("previewMessage"), sentence);

    // Another page: the preview stops and its sentence goes with it.
    scene.raise("openPage", QStringLiteral("for-you"));
    EXPECT_FALSE(scene.live().live_preview);
    EXPECT_EQ(scene.text("previewMessage"), "");
}

// A stream that ends, or fails without a sentence of its own, in the preview says so in the box;
// the pane then offers the channel live again (not Fullscreen), which plays it in the preview anew.
TEST(GuideScenarios, AStreamThatEndsInThePreviewSaysSoAndOffersTheChannelAgain) {
    Scene scene;
    scene.open_guide();
    scene.select(kNews, kHeadlines);
    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(scene.plays(1));
    ASSERT_TRUE(process_until([&] { return scene.primary().value("label").toString() == "Fullscreen"; }));

    scene.player->end();
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage") == "This stream has ended."; }));
    ASSERT_TRUE(process_until([&] { return scene.primary().value("label").toString() == "Watch live"; }))
        << "nothing to take full screen";
    EXPECT_EQ(scene.primary().value("programme").toInt(), kHeadlines);

    // Watch live: the channel plays again in the preview, not a stopped stream in the player.
    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(scene.plays(2));
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage").isEmpty(); }));
    EXPECT_EQ(scene.primary().value("label").toString(), "Fullscreen");

    // A failure the player gave no sentence for still says why the box is black.
    scene.player->fail("");
    ASSERT_TRUE(process_until([&] { return scene.text("previewMessage") == "Playback stopped because of an error."; }));
    EXPECT_EQ(scene.primary().value("label").toString(), "Watch live");
}

// While the guide stays open it keeps time by its clock: the next move is timed for the next
// minute at the latest, and then the now line, the axis, the on-air and finished marks and the
// preview pane's action follow the clock, with the focus and the scroll where they were.
TEST(GuideScenarios, TheGuideKeepsTimeWhileItStaysOpen) {
    Scene scene;
    scene.open_guide();
    ASSERT_TRUE(scene.live().live_channels);
    std::int64_t now = scene.live().live_channels->now; // the page's own now
    scene.screen<GuideScreen>().set_clock([&now] { return now; });
    ASSERT_TRUE(scene.live().guide_clock.active());
    EXPECT_GT(scene.live().guide_clock.interval(), 0);
    EXPECT_LE(scene.live().guide_clock.interval(), 60'000) << "at least each minute";

    scene.select(kNews, kHeadlines);
    const PageRegionData before = scene.guide();
    ASSERT_TRUE(before.channels[kNews].programmes[kHeadlines].on_air);
    EXPECT_EQ(scene.primary().value("programme").toInt(), kHeadlines) << "on air: Watch names it";
    const FocusSnapshot focus = scene.controller->focus().snapshot();
    QObject* view = scene.guide_item("channelView");
    ASSERT_TRUE(view);
    const double scroll = view->property("contentY").toDouble();

    // Half an hour on: Headlines has ended, Late news is on, Match and Cartoons are over.
    now += 1800;
    ASSERT_TRUE(scene.live().guide_clock.fire());
    const PageRegionData after = scene.guide();
    EXPECT_FLOAT_EQ(after.now_offset_minutes, before.now_offset_minutes + 30.0F);
    const GuideProgrammeData& headlines = after.channels[kNews].programmes[kHeadlines];
    EXPECT_FALSE(headlines.on_air);
    EXPECT_TRUE(headlines.finished);
    EXPECT_TRUE(after.channels[kNews].programmes[kLateNews].on_air);
    EXPECT_TRUE(after.channels[kSport].programmes[0].finished);
    EXPECT_EQ(scene.live().live_channels->now, now);
    ASSERT_TRUE(process_until([&] { return scene.primary().value("programme").toInt() == 4; }))
        << "finished without a replay: Watch names the channel live";
    EXPECT_EQ(scene.primary().value("label").toString(), "Watch live");
    QObject* page = scene.guide_item("guidePage");
    ASSERT_TRUE(page);
    EXPECT_TRUE(map_of(page->property("selectedProgrammeData")).value("finished").toBool());
    EXPECT_EQ(scene.controller->focus().snapshot(), focus) << "the focus stays";
    EXPECT_EQ(page->property("selectedProgramme").toInt(), kHeadlines);
    EXPECT_EQ(view->property("contentY").toDouble(), scroll) << "the scroll stays";
    EXPECT_EQ(scene.guide().channels.size(), 4U);

    // Timed again; leaving the page stops the clock.
    ASSERT_TRUE(scene.live().guide_clock.active());
    EXPECT_LE(scene.live().guide_clock.interval(), 60'000);
    scene.raise("openPage", QStringLiteral("for-you"));
    EXPECT_FALSE(scene.live().guide_clock.active());
}

TEST(GuideScenarios, FinishedProgrammesCatchUpAndTheirNotices) {
    Scene scene;
    scene.open_guide();

    // Finished without catch-up: the notice, nothing plays.
    scene.watch(kNews, kWeather);
    EXPECT_EQ(scene.notice(), "This programme has finished, and this channel has no catch-up.");
    // From start: which notice depends on the channel's catch-up days.
    scene.from_start(kNews, kHeadlines);
    EXPECT_EQ(scene.notice(), "This programme can't be watched from the start.");
    scene.from_start(kFilms, 0);
    EXPECT_EQ(scene.notice(), "This channel has no catch-up from your provider.");
    scene.from_start(kSport, 0);
    EXPECT_EQ(scene.notice(), "This channel has no catch-up from your provider.");
    Scene::settle(100ms);
    EXPECT_EQ(scene.player->play_count(), 0U);
    EXPECT_EQ(scene.sources->asked_total(), 0U);

    // Finished with catch-up: the replay plays in the player.
    scene.watch(kNews, kEarlyNews);
    ASSERT_TRUE(scene.plays(1));
    EXPECT_EQ(scene.player->urls().back(), FakeSources::url_of("news-replay"));
    EXPECT_EQ(scene.route(), Route::Kind::Player);
    ASSERT_TRUE(process_until([&] { return !scene.property("playerState").toMap().isEmpty(); }));
    EXPECT_FALSE(scene.property("playerState").toMap().value("live").toBool()) << "a replay has no channel keys";
    // Leaving a replay stops it: it is no channel of the guide.
    scene.player->forget_commands();
    scene.raise("closePlayer");
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
    EXPECT_EQ(stops(scene.player->commands()), 1);
    EXPECT_FALSE(PreviewArea::instance()->active());
    EXPECT_FALSE(scene.live().live_preview);

    // From start with a catch-up programme plays it too.
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    scene.from_start(kNews, kEarlyNews);
    ASSERT_TRUE(scene.plays(2));
    EXPECT_EQ(scene.player->urls().back(), FakeSources::url_of("news-replay"));
    EXPECT_EQ(scene.route(), Route::Kind::Player);
}

TEST(GuideScenarios, MissingServicesAndFailedLookupsSayWhy) {
    {
        Scene scene(Parts{false, true});
        scene.open_guide();
        scene.watch(kNews, kHeadlines);
        EXPECT_EQ(scene.notice(), "Playback isn't available.");
    }
    {
        Scene scene(Parts{true, false});
        scene.open_guide();
        scene.watch(kNews, kHeadlines);
        EXPECT_EQ(scene.notice(), "The Sources module isn't installed, so channels can't be played.");
    }
    Scene scene;
    scene.open_guide();
    scene.sources->set("news", make_service_error(ServiceErrorKind::Unavailable, "The provider refused the login."));
    scene.sources->set("sport", RankedSources{});
    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(process_until([&] { return scene.notice() == "The provider refused the login."; }));
    scene.watch(kSport, 0);
    ASSERT_TRUE(process_until([&] { return scene.notice() == "This channel isn't available right now."; }));
    scene.player->refuse("That stream can't be played.");
    scene.watch(kKids, 0);
    ASSERT_TRUE(process_until([&] { return scene.notice() == "That stream can't be played."; }));
    // A failed play changes nothing: no preview, the same route.
    EXPECT_FALSE(scene.live().live_preview);
    EXPECT_FALSE(PreviewArea::instance()->active());
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
    EXPECT_EQ(scene.player->play_count(), 0U);
}

TEST(GuideScenarios, ThreeStepsWithinTheDelayPlayTheThirdWithTheBannerOnEach) {
    Scene scene;
    scene.watch_news_in_player();
    EXPECT_EQ(scene.property("liveChannelIndex").toInt(), kNews);
    auto* rows = dynamic_cast<RecordListModel*>(scene.property("liveChannels").value<QObject*>());
    ASSERT_NE(rows, nullptr);
    ASSERT_EQ(rows->count(), 4);
    EXPECT_EQ(rows->get(0).value("name").toString(), "News");
    EXPECT_EQ(rows->get(0).value("number").toString(), "1");
    EXPECT_EQ(rows->get(0).value("programmeTitle").toString(), "Headlines");
    EXPECT_EQ(rows->get(1).value("number").toString(), "");
    EXPECT_EQ(rows->get(1).value("programmeTitle").toString(), "");

    scene.raise("liveStepChannel", 1);
    EXPECT_EQ(scene.text("liveChannelText"), "Films");
    EXPECT_EQ(scene.property("liveChannelIndex").toInt(), kFilms) << "the switcher opens on the channel switched to";
    EXPECT_EQ(scene.live().zap_timer.interval(), 450);
    scene.raise("liveStepChannel", 1);
    EXPECT_EQ(scene.text("liveChannelText"), "3  Sport  \u00b7  Match");
    scene.raise("liveStepChannel", 1);
    EXPECT_EQ(scene.text("liveChannelText"), "4  Kids  \u00b7  Cartoons");
    EXPECT_EQ(scene.sources->asked_total(), 1U) << "nothing plays while the steps go on";

    ASSERT_TRUE(scene.live().zap_timer.fire());
    ASSERT_TRUE(scene.plays(2));
    EXPECT_EQ(scene.player->urls().back(), FakeSources::url_of("kids"));
    EXPECT_EQ(scene.sources->asked("films") + scene.sources->asked("sport"), 0);
    EXPECT_EQ(scene.route(), Route::Kind::Player);
    EXPECT_FALSE(PreviewArea::instance()->active());
    ASSERT_TRUE(process_until([&] { return scene.property("liveChannelIndex").toInt() == kKids; }));
    EXPECT_EQ(dynamic_cast<RecordListModel*>(scene.property("liveChannels").value<QObject*>()), rows)
        << "one model, changed in place";

    // Down from the first channel wraps to the last; the banner clears 3 s after the last one.
    scene.raise("liveSelectChannel", kNews);
    ASSERT_TRUE(scene.plays(3));
    scene.raise("liveStepChannel", -1);
    EXPECT_EQ(scene.text("liveChannelText"), "4  Kids  \u00b7  Cartoons");
    EXPECT_EQ(scene.live().banner_timer.interval(), 3000);
    ASSERT_TRUE(scene.live().banner_timer.fire());
    EXPECT_EQ(scene.text("liveChannelText"), "");
}

TEST(GuideScenarios, OnlyTheNewestRequestPlaysWhateverOrderTheAnswersCome) {
    {
        Scene scene;
        scene.open_guide();
        auto news = closed_door();
        scene.sources->hold("news", news);
        scene.watch(kNews, kHeadlines);
        scene.watch(kSport, 0);
        ASSERT_TRUE(scene.plays(1));
        news->open();
        Scene::settle();
        EXPECT_EQ(scene.player->urls(), std::vector<std::string>{FakeSources::url_of("sport")});
        EXPECT_EQ(scene.text("nowPlayingTitle"), "Sport");
    }
    Scene scene;
    scene.open_guide();
    auto sport = closed_door();
    auto news = closed_door();
    scene.sources->hold("sport", sport);
    scene.sources->hold("news", news);
    scene.watch(kSport, 0);
    scene.watch(kNews, kHeadlines);
    news->open();
    ASSERT_TRUE(scene.plays(1));
    sport->open();
    Scene::settle();
    EXPECT_EQ(scene.player->urls(), std::vector<std::string>{FakeSources::url_of("news")});
    EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
}

TEST(GuideScenarios, AHeldReturnAsksOnceAndNeverOpensThePlayer) {
    Scene scene;
    scene.open_guide();
    auto news = closed_door();
    scene.sources->hold("news", news);
    scene.watch(kNews, kHeadlines);
    scene.watch(kNews, kHeadlines);
    scene.watch(kNews, kLateNews);
    news->open();
    ASSERT_TRUE(scene.plays(1));
    Scene::settle();
    EXPECT_EQ(scene.sources->asked("news"), 1);
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv) << "the repeats did not promote the preview";
    EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
}

TEST(GuideScenarios, LateAnswersStartNothingAfterTheGuideOrThePlayerWasLeft) {
    {
        // A preview on its way when another page opens.
        Scene scene;
        scene.open_guide();
        auto news = closed_door();
        scene.sources->hold("news", news);
        scene.watch(kNews, kHeadlines);
        scene.raise("openPage", QStringLiteral("for-you"));
        news->open();
        Scene::settle();
        EXPECT_EQ(scene.player->play_count(), 0U);
        EXPECT_FALSE(PreviewArea::instance()->active());
        EXPECT_FALSE(scene.live().live_preview);
    }
    {
        // A channel change on its way when the player is closed: the preview stays as it was.
        Scene scene;
        scene.watch_news_in_player();
        auto sport = closed_door();
        scene.sources->hold("sport", sport);
        scene.raise("liveSelectChannel", kSport);
        scene.raise("closePlayer");
        EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
        sport->open();
        Scene::settle();
        EXPECT_EQ(scene.player->play_count(), 1U);
        EXPECT_EQ(scene.route(), Route::Kind::LiveTv) << "no player reopened";
        EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
    }
    {
        // A step still waiting when the player is closed never plays.
        Scene scene;
        scene.watch_news_in_player();
        scene.raise("liveStepChannel", 1);
        ASSERT_TRUE(scene.live().zap_timer.active());
        scene.raise("closePlayer");
        EXPECT_FALSE(scene.live().zap_timer.active());
        EXPECT_FALSE(scene.live().zap_target);
        Scene::settle(600ms);
        EXPECT_EQ(scene.player->play_count(), 1U);
        EXPECT_EQ(scene.sources->asked("films"), 0);
        // Outside the player a channel choice plays nothing either.
        scene.raise("liveSelectChannel", kSport);
        Scene::settle(100ms);
        EXPECT_EQ(scene.sources->asked("sport"), 0);
    }
}

TEST(GuideScenarios, NegativeIndicesDoNothing) {
    Scene scene;
    scene.open_guide();
    const std::size_t requests = scene.page->requests().size();
    scene.watch(-1, 0);
    scene.watch(0, -1);
    scene.from_start(-1, 0);
    scene.from_start(0, -2);
    scene.raise("liveToggleFavourite", -1);
    scene.raise("liveToggleFavourite", 4);
    scene.watch(4, 0);
    Scene::settle();
    EXPECT_EQ(scene.sources->asked_total(), 0U);
    EXPECT_EQ(scene.player->play_count(), 0U);
    EXPECT_EQ(scene.notice(), "");
    EXPECT_TRUE(scene.page->actions().empty());
    EXPECT_EQ(scene.page->requests().size(), requests);
    // In the player too: a negative choice is no channel 0.
    scene.watch(kSport, 0);
    ASSERT_TRUE(scene.plays(1));
    scene.watch(kSport, 0);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    scene.raise("liveSelectChannel", -1);
    Scene::settle(100ms);
    EXPECT_EQ(scene.sources->asked("news"), 0);
}

TEST(GuideScenarios, FavouritesKeepTheFocusAndMoreChannelsAsksTheNextStep) {
    Scene scene;
    scene.open_guide();
    EXPECT_EQ(scene.page->requests().back().page, 0U);

    // "More channels": the next step.
    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return scene.page->requests().back().page == 1U && !scene.loading(); }));

    // A favourite: the page's action for that channel, then the same channels again, the focus
    // where it was.
    scene.focus()->setProperty("zone", QStringLiteral("content"));
    scene.focus()->setProperty("focusGroup", 3);
    scene.focus()->setProperty("focusRow", kFilms);
    scene.focus()->setProperty("focusIndex", 0);
    const std::size_t before = scene.page->requests().size();
    scene.raise("liveToggleFavourite", kFilms);
    ASSERT_TRUE(process_until([&] { return scene.page->requests().size() > before && !scene.loading(); }));
    EXPECT_EQ(scene.page->actions(), std::vector<std::string>{"fav:films"});
    EXPECT_EQ(scene.page->requests().back().page, 1U) << "the channels listed stay the same";
    Scene::settle(100ms);
    EXPECT_EQ(scene.focus()->property("focusGroup").toInt(), 3);
    EXPECT_EQ(scene.focus()->property("focusRow").toInt(), kFilms);

    // In the player a favourite does nothing.
    scene.watch(kSport, 0);
    ASSERT_TRUE(scene.plays(1));
    scene.watch(kSport, 0);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    scene.raise("liveToggleFavourite", kSport);
    Scene::settle(100ms);
    EXPECT_EQ(scene.page->actions().size(), 1U);
}

// By keys: Down from the last channel to "More channels", Return: the next channels arrive and
// the focus is back on the row they continue from, where it was, not on the button now far below.
TEST(GuideScenarios, AfterMoreChannelsTheFocusIsOnTheRowTheListContinuesFrom) {
    Scene scene;
    scene.open_guide();
    scene.keys_at(3, kSport, 0);
    FocusEngine& focus = scene.controller->focus();
    focus.move_focus(QStringLiteral("down"), 4);
    focus.move_focus(QStringLiteral("down"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 4, 0, 0})) << "on More channels";

    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 6; }));
    Scene::settle(100ms);
    EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kKids, 0})) << "Kids' programme, the row before the new ones";
    focus.move_focus(QStringLiteral("down"), 4);
    EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kKids + 1, 0})) << "Down: the first new channel";

    // Up from the button the second time, while the next ones load: they arrive, the focus stays.
    focus.move_focus(QStringLiteral("down"), 4);
    focus.move_focus(QStringLiteral("down"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 4, 0, 0}));
    scene.raise("reloadCurrentPage", 0);
    focus.move_focus(QStringLiteral("up"), 4);
    focus.move_focus(QStringLiteral("up"), 4);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 8; }));
    Scene::settle(100ms);
    EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kKids + 1, 0})) << "where the user took it";
}

// By keys on a category, Return: the page comes back with "Recently watched" above it (something
// was watched meanwhile), and the focus is still on the category chosen, not on the one above.
TEST(GuideScenarios, TheFocusStaysOnTheCategoryChosenWhenARowComesAboveIt) {
    Scene scene;
    const GuideCategory all{"", "All channels", 4}, sports{"sports", "Sports", 1}, kids{"kids", "Kids", 1};
    scene.page->set_categories({all, sports, kids});
    scene.open_guide();
    scene.keys_at(1, 2, 0);
    FocusEngine& focus = scene.controller->focus();
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 1, 2, 0})) << "on Kids";

    scene.page->set_categories({all, GuideCategory{"recent", "Recently watched", 1}, sports, kids});
    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().categories.size() == 4; }));
    Scene::settle(100ms);
    EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 1, 3, 0})) << "still on Kids";
}

// By keys on the last channel of all, Left to the categories, "Sport" chosen: its two channels
// show, and Right goes into the first of them, not to the last row (the row kept from the list
// before); back on "All channels" the grid starts at its first row again too.
TEST(GuideScenarios, RightFromTheCategoriesAfterChoosingOneEntersItsFirstChannel) {
    Scene scene;
    const GuideCategory all{"", "All channels", 4}, sport{"sport", "Sport", 2};
    scene.page->set_categories({all, sport});
    scene.open_guide();
    FocusEngine& focus = scene.controller->focus();
    scene.keys_at(3, kSport, 0);
    focus.move_focus(QStringLiteral("down"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kKids, 0})) << "on the last channel";
    focus.move_focus(QStringLiteral("left"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 1, 0, 0})) << "on All channels";
    focus.move_focus(QStringLiteral("down"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 1, 1, 0})) << "on Sport";

    scene.raise("choosePageOption", QStringLiteral("group"), QStringLiteral("sport"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().selected_category == "sport"; }));
    ASSERT_EQ(scene.guide().channels.size(), 2u) << "Sport and Kids";
    Scene::settle(100ms);
    focus.move_focus(QStringLiteral("right"), 4);
    EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, 0, 0})) << "the first channel of Sport";

    focus.move_focus(QStringLiteral("down"), 4);
    ASSERT_EQ(focus.snapshot().row, 1);
    focus.move_focus(QStringLiteral("left"), 4);
    focus.move_focus(QStringLiteral("up"), 4);
    ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 1, 0, 0})) << "on All channels";
    scene.raise("choosePageOption", QStringLiteral("group"), QString());
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().selected_category.empty(); }));
    Scene::settle(100ms);
    focus.move_focus(QStringLiteral("right"), 4);
    EXPECT_EQ(focus.snapshot().row, 0) << "the first channel of all";
}

// Full screen from the preview, a channel change there, Back: the preview goes on with the new
// channel, and the guide's focus and its selected programme follow it.
TEST(GuideScenarios, AfterAChannelChangeInThePlayerTheGuideFollowsTheChannelWatched) {
    Scene scene;
    scene.open_guide();
    scene.keys_at(3, kSport, 0);
    scene.watch(kSport, 0);
    ASSERT_TRUE(scene.plays(1));
    scene.watch(kSport, 0);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    scene.raise("liveStepChannel", -2);
    scene.live().zap_timer.fire();
    ASSERT_TRUE(scene.plays(2));
    ASSERT_EQ(scene.playing(), channel_ref("news", "News"));

    scene.raise("closePlayer");
    EXPECT_EQ(scene.route(), Route::Kind::LiveTv);
    EXPECT_EQ(scene.live().live_preview, channel_ref("news", "News"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    ASSERT_TRUE(process_until([&] {
        return scene.controller->focus().snapshot() == FocusSnapshot{"content", 3, kNews, kHeadlines};
    })) << "on News' programme on air";
    EXPECT_EQ(scene.controller->focus().guide_memory(), (GuideMemory{kNews, kHeadlines}));
    ASSERT_TRUE(process_until([&] {
        QObject* page = scene.root()->findChild<QObject*>(QStringLiteral("guidePage"));
        return page && page->property("selectedChannel").toInt() == kNews &&
               page->property("selectedProgramme").toInt() == kHeadlines;
    })) << "the header shows News";

    // Full screen and back without a change: the focus stays where the user had it.
    scene.focus()->setProperty("focusGroup", 0);
    scene.focus()->setProperty("focusRow", 0);
    scene.focus()->setProperty("focusIndex", 0);
    scene.watch(kNews, kHeadlines);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    scene.raise("closePlayer");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    Scene::settle(100ms);
    EXPECT_EQ(scene.controller->focus().snapshot(), (FocusSnapshot{"content", 0, 0, 0}));
}

TEST(GuideScenarios, AChannelCardsPlayOpensThePlayerAndBackStopsIt) {
    Scene scene;
    scene.raise("openPage", QStringLiteral("for-you"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->rowCount() == 1; }));
    scene.raise("activateCard", 0, 0);
    ASSERT_TRUE(scene.plays(1));
    EXPECT_EQ(scene.player->urls(), std::vector<std::string>{FakeSources::url_of("sport")});
    EXPECT_EQ(scene.route(), Route::Kind::Player);
    scene.player->forget_commands();
    scene.raise("closePlayer");
    EXPECT_EQ(scene.route(), Route::Kind::Page);
    EXPECT_EQ(stops(scene.player->commands()), 1) << "not opened from the guide: playback stops";
    EXPECT_FALSE(scene.playing());
}

TEST(GuideScenarios, TheHerosChannelPlaysBehindThePageAndStopsWithIt) {
    Scene scene;
    scene.raise("openPage", QStringLiteral("for-you"));
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.regions() && scene.regions()->rowCount() == 1; }));
    PreviewArea* area = PreviewArea::instance();
    area->set_width(420);
    area->set_height(236);
    const ScreenAsks& asks = scene.controller->serve();

    asks.play_live_channel(channel_ref("sport", "Sport"), false);
    ASSERT_TRUE(scene.plays(1));
    EXPECT_EQ(scene.route(), Route::Kind::Page) << "it plays behind the page";
    EXPECT_TRUE(area->active());
    EXPECT_EQ(scene.text("nowPlayingTitle"), "Sport");
    const std::vector<std::string> commands = scene.player->commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "area on"), 0) << "only the guide's box fits the video";

    asks.stop_live_preview();
    EXPECT_EQ(stops(scene.player->commands()), 1);
    EXPECT_FALSE(area->active());
    EXPECT_FALSE(scene.playing());
    asks.stop_live_preview();
    EXPECT_EQ(stops(scene.player->commands()), 1) << "nothing to stop the second time";

    // A title chosen in the source picker over the page ends the channel before it plays.
    asks.play_live_channel(channel_ref("sport", "Sport"), false);
    ASSERT_TRUE(scene.plays(2));
    ASSERT_TRUE(area->active());
    MediaRef film;
    film.id = MediaId{MediaIdKind::Imdb, "tt1"};
    film.title = "Dune";
    PlaybackRequest request;
    request.title = film;
    scene.controller->start_playback(request);
    ASSERT_TRUE(process_until([&] { return scene.property("sourcePickerOpen").toBool() && !scene.property("sourcesLoading").toBool(); }));
    scene.player->forget_commands();
    scene.raise("playSource", 0);
    ASSERT_TRUE(scene.plays(3));
    EXPECT_EQ(scene.player->urls().back(), FakeSources::url_of("tt1"));
    EXPECT_EQ(stops(scene.player->commands()), 1) << "the channel stopped first";
    EXPECT_FALSE(scene.live().live_preview);
    EXPECT_EQ(scene.route(), Route::Kind::Player);
    EXPECT_EQ(scene.playing(), film);
    scene.raise("closePlayer");

    // A channel still on its way when the hero lets go of it never starts.
    auto kids = closed_door();
    scene.sources->hold("kids", kids);
    asks.play_live_channel(channel_ref("kids", "Kids"), false);
    asks.stop_live_preview();
    kids->open();
    Scene::settle();
    EXPECT_EQ(scene.player->play_count(), 3U);
    EXPECT_FALSE(area->active());
}

TEST(GuideScenarios, TheInlineVideoFitsThePreviewBoxWhileThePageShowsIt) {
    Scene scene;
    scene.open_guide();
    // A window wide enough for the guide's full layout, with its 420 × 236 box.
    scene.root()->resize(1600, 900);
    // The guide page's preview box says where it is once laid out.
    PreviewArea* area = PreviewArea::instance();
    Scene::settle();
    ASSERT_EQ(area->width(), 420);
    ASSERT_EQ(area->height(), 236);
    scene.watch(kNews, kHeadlines);
    ASSERT_TRUE(scene.plays(1));
    ASSERT_TRUE(process_until([&] { return !scene.player->commands().empty(); }));
    Scene::settle();
    EXPECT_EQ(scene.player->commands().back(), "area on");
    const nortavine::VideoArea fitted = scene.player->last_area();
    EXPECT_FLOAT_EQ(fitted.left, static_cast<float>(area->x()) / static_cast<float>(scene.root()->width()));
    EXPECT_FLOAT_EQ(fitted.top, static_cast<float>(area->y()) / static_cast<float>(scene.root()->height()));
    EXPECT_FLOAT_EQ(fitted.right, static_cast<float>(1600 - area->x() - 420) / 1600.0F);
    EXPECT_FLOAT_EQ(fitted.bottom, static_cast<float>(900 - area->y() - 236) / 900.0F);

    // The same box again sends nothing; a moved one is sent.
    scene.player->forget_commands();
    scene.screen<GuideScreen>().sync_inline_video_area();
    EXPECT_TRUE(scene.player->commands().empty());
    area->set_y(area->y() + 10);
    EXPECT_EQ(scene.player->commands(), std::vector<std::string>{"area on"});

    // Another view over the page: the video fills the window; back, it fits the box again.
    scene.player->forget_commands();
    scene.root()->setProperty("view", QStringLiteral("details"));
    scene.root()->setProperty("view", QStringLiteral("page"));
    EXPECT_EQ(scene.player->commands(), (std::vector<std::string>{"area off", "area on"}));

    // The player: the whole window.
    scene.player->forget_commands();
    scene.watch(kNews, kHeadlines);
    ASSERT_EQ(scene.route(), Route::Kind::Player);
    const std::vector<std::string> commands = scene.player->commands();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "area off"), commands.end());

    // Back from the player: the box again, kept while the guide loads again.
    scene.player->forget_commands();
    scene.raise("closePlayer");
    ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().channels.size() == 4; }));
    Scene::settle(100ms);
    // The page is made anew: the area may be sent again as its box takes its place, but the
    // video never fills the window on the way.
    const std::vector<std::string> back = scene.player->commands();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.back(), "area on");
    EXPECT_EQ(std::find(back.begin(), back.end(), "area off"), back.end());
}

TEST(GuideScenarios, ChannelLogosLandRowByRowForTheirOwnPageOnly) {
    QImage logo(40, 40, QImage::Format_RGB32);
    logo.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(logo.save(&buffer, "PNG"));
    const std::string png = bytes.toStdString();
    std::atomic<bool> kids_may_come = false;
    std::atomic<bool> kids_served = false;
    testing_support::LocalServer server;
    server.server().Get(R"(/logo/(\w+)\.png)", [&](const httplib::Request& request, httplib::Response& response) {
        // Kids' logo waits until the page has been loaded again (generous for a loaded machine).
        const bool kids = request.matches[1] == "kids";
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (kids && !kids_may_come && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content(png, "image/png");
        if (kids) kids_served = true;
    });
    server.start();

    Scene scene;
    scene.page->set_logos(server.url("/logo/"));
    scene.open_guide();
    ASSERT_TRUE(process_until([&] { return !scene.guide().channels[kSport].logo.empty(); }));
    EXPECT_EQ(scene.guide().channels[kNews].logo, "") << "a file address from a playlist is refused";
    EXPECT_EQ(scene.guide().channels[kKids].logo, "");

    // The page loads again without logos; the old page's late logo is dropped.
    scene.page->set_logos("");
    const std::size_t before = scene.page->requests().size();
    scene.raise("reloadCurrentPage", 0);
    ASSERT_TRUE(process_until([&] { return scene.page->requests().size() > before && !scene.loading(); }));
    kids_may_come = true;
    // The late logo has left the server: give it time to reach the page that no longer wants it.
    ASSERT_TRUE(process_until([&] { return kids_served.load(); }));
    Scene::settle(600ms);
    EXPECT_EQ(scene.guide().channels[kKids].logo, "") << "a logo of an older page is not written";
    EXPECT_EQ(scene.guide().channels[kKids].name, "Kids");
}

} // namespace
} // namespace nortavine::desktop::guide_scenarios

namespace nortavine::desktop::guide_scenarios {
namespace {

// The guide's control holding the keys: the item with the keys or the first above it that draws
// a focus ring (a category row's keys are on its inner scope).
QQuickItem* guide_control_with_keys(const Scene& scene) {
    for (QQuickItem* item = scene.root()->activeFocusItem(); item; item = item->parentItem())
        if (item->metaObject()->indexOfProperty("ringShown") >= 0) return item;
    return nullptr;
}

} // namespace

// By keys on a programme, a category or the time bar's "Now", the account menu opened over the
// guide and closed again (Escape, or the remote's back): the control that had the keys has them
// again, its ring shown, not only the focus position written back (the guide's areas are no page
// map for the return to clamp the position in).
TEST(GuideScenarios, ClosingTheAccountMenuGivesTheGuidesControlItsKeysAndRingBack) {
    const struct {
        const char* name;
        int group, row, index;
    } places[] = {{"a programme", 3, kNews, kWeather}, {"a category", 1, 0, 0}, {"Now", 2, 0, 1}};
    for (const auto& place : places) {
        for (const int closer : {int(Qt::Key_Escape), int(Qt::Key_F14)}) {
            SCOPED_TRACE(testing::Message() << place.name << ", closed by " << (closer == Qt::Key_Escape ? "Escape" : "F14"));
            Scene scene;
            const GuideCategory all{"", "All channels", 4}, kids{"kids", "Kids", 1};
            scene.page->set_categories({all, kids});
            scene.open_guide();
            scene.keys_at(place.group, place.row, place.index);
            QQuickItem* control = nullptr;
            ASSERT_TRUE(scene_support::process_until_steady([&] {
                control = guide_control_with_keys(scene);
                return control && control->property("ringShown").toBool();
            })) << "the control takes the keys";

            scene.raise("openPage", QStringLiteral("accounts"));
            ASSERT_TRUE(process_until([&] { return scene.property("accountMenuOpen").toBool(); }));
            ASSERT_TRUE(process_until([&] { return guide_control_with_keys(scene) != control; }));
            QKeyEvent down(QEvent::KeyPress, closer, Qt::NoModifier);
            QCoreApplication::sendEvent(scene.root(), &down);
            QKeyEvent up(QEvent::KeyRelease, closer, Qt::NoModifier);
            QCoreApplication::sendEvent(scene.root(), &up);
            ASSERT_TRUE(process_until([&] { return !scene.property("accountMenuOpen").toBool(); }));

            EXPECT_TRUE(process_until([&] { return guide_control_with_keys(scene) == control; }))
                << "the keys are on " << (scene.root()->activeFocusItem() ? scene.root()->activeFocusItem()->metaObject()->className() : "nothing");
            EXPECT_TRUE(control->property("ringShown").toBool()) << "its ring shows";
            EXPECT_EQ(scene.controller->focus().snapshot(), (FocusSnapshot{"content", place.group, place.row, place.index}));
        }
    }
}

// Right along News to its last programme: in a large window the guide shows four hours and Night
// news is a stop; in a small one it shows two, and Right on Late news stays where the ring shows
// (it went on to Night news, drawn out of sight).
TEST(GuideScenarios, RightStopsAtTheLastProgrammeTheWindowShows) {
    const struct {
        int width, height;
        int last;
    } windows[] = {{1920, 1080, kLateNews + 1}, {860, 560, kLateNews}};
    for (const auto& window : windows) {
        SCOPED_TRACE(testing::Message() << window.width << " x " << window.height);
        Scene scene;
        scene.page->add_night_news();
        scene.root()->resize(window.width, window.height);
        scene.open_guide();
        ASSERT_TRUE(process_until([&] { return scene.property("windowWidth").toInt() == window.width; }));
        scene.keys_at(3, kNews, kHeadlines);
        FocusEngine& focus = scene.controller->focus();
        for (int i = 0; i < 4; ++i) focus.move_focus(QStringLiteral("right"), 4);
        EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kNews, window.last}));
    }
}

// By keys on Kids' programme, then a channel search, then another: each lists other channels
// (the page says what it searched), so Right from the search field enters the first channel's
// programme on air, not the row remembered from the list before.
TEST(GuideScenarios, ASearchEntersTheGridAtItsFirstChannel) {
    Scene scene;
    scene.open_guide();
    FocusEngine& focus = scene.controller->focus();
    for (const char* text : {"s", "sp"}) {
        SCOPED_TRACE(text);
        scene.keys_at(3, kSport, 0);
        focus.move_focus(QStringLiteral("down"), 4); // Kids' programme, remembered
        ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, kKids, 0}));
        focus.move_focus(QStringLiteral("left"), 4);
        focus.move_focus(QStringLiteral("up"), 4);
        ASSERT_EQ(focus.snapshot(), (FocusSnapshot{"content", 5, 0, 0})) << "on the search field";
        scene.raise("openSearchPage", QString::fromUtf8(text));
        ASSERT_TRUE(process_until([&] { return !scene.loading() && scene.guide().search_text == text; }));
        Scene::settle(100ms);
        focus.move_focus(QStringLiteral("right"), 4);
        EXPECT_EQ(focus.snapshot(), (FocusSnapshot{"content", 3, 0, kHeadlines})) << "News' programme on air";
    }
}

// ---------------------------------------------------------------- no provider yet, and Settings

// Live TV with no provider: the page is one notice that leads to the Live TV card of Settings'
// Services section, its target as the Live TV module writes it.
class NoProviderPage final : public PageService {
public:
    Task<ServiceOutcome<PageContent>> page_content(PageRequest) override {
        ++loads;
        PageContent page;
        page.title = "Live TV";
        page.regions.emplace_back(MessageRegion{"No IPTV provider", "Add your playlist in Settings, under Services.",
                                                std::string("settings?section=services&card=ConnectionIptv@1")});
        co_return page;
    }
    Task<ServiceResult<void>> page_action(PageRequest, std::string) override { co_return ServiceResult<void>{}; }
    std::atomic<int> loads{0};
};

// A connection card with a field per label and a main action. Settings list the cards by their
// service keys, so Calendar, Collections and For you stand above the Live TV card, which then
// begins below the fold of a small window, as in the app.
class FieldsCard final : public ConnectionService {
public:
    FieldsCard(std::string title, std::vector<std::string> labels) : title_(std::move(title)), labels_(std::move(labels)) {}
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        ConnectionCard card;
        card.title = title_;
        card.description = "Connect " + title_ + ".";
        for (std::size_t i = 0; i < labels_.size(); ++i)
            card.fields.push_back(CardField{"field" + std::to_string(i), labels_[i], "", labels_[i], false});
        card.actions.push_back(CardAction{"connect", "Connect", true, std::nullopt});
        co_return card;
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }

private:
    std::string title_;
    std::vector<std::string> labels_;
};

const AccountId kParent{0, 1};
const AccountId kChild{0, 2};
constexpr const char* kMasterPassword = "nortavine";

// A master account, Parent, and a user account, Child, signed in: the settings stay locked until
// the master password is given.
class LockedHousehold final : public AccountsService {
public:
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override {
        co_return std::vector<AccountSummary>{AccountSummary{kParent, "Parent", "a", true, true},
                                              AccountSummary{kChild, "Child", "b", false, false}};
    }
    Task<ServiceResult<AccountSummary>> create_account(std::string, std::optional<std::string>) override {
        co_return std::unexpected(make_request_error("not here"));
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return std::unexpected(make_request_error("not here")); }
    Task<ServiceResult<void>> sign_in_account(AccountId, std::optional<std::string>) override {
        co_return std::unexpected(make_request_error("not here"));
    }
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string password) override {
        if (password != kMasterPassword) co_return std::unexpected(make_request_error("That password isn't right."));
        unlocked = true;
        co_return ServiceResult<void>{};
    }
    Task<bool> settings_unlocked() override { co_return unlocked.load(); }
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(make_request_error("not here"));
    }
    std::atomic<bool> unlocked{false};
};

enum class Household { NoAccounts, Locked };

class SettingsScene : public scene_support::ShellScene {
public:
    explicit SettingsScene(Household household = Household::NoAccounts) : ShellScene("nortavine-guide-settings-") {
        LinkedModules modules;
        modules.emplace_back("live-tv", std::make_unique<FunctionModule>([page = page](ModuleContext& context)
                                                                             -> std::expected<void, std::string> {
            if (auto provided = context.provide(capability_live_tv_page(), page); !provided) return provided;
            return context.provide(typed_capability<ConnectionService>(*parse_capability_key("ConnectionIptv@1")),
                                   std::make_shared<FieldsCard>("Live TV", std::vector<std::string>{
                                                                               "M3U playlist", "Guide address"}));
        }));
        const auto card = [&](const char* module, const char* key, const char* title) {
            modules.emplace_back(module, module_of(typed_capability<ConnectionService>(*parse_capability_key(key)),
                                                   std::make_shared<FieldsCard>(title, std::vector<std::string>{
                                                                                           "Key", "Name", "Region"})));
        };
        card("calendar", "ConnectionCalendar@1", "Calendar: sports");
        card("collections", "ConnectionCollections@1", "Collections");
        card("for-you", "ConnectionHome@1", "For you");
        if (household == Household::Locked) modules.emplace_back("accounts", module_of(capability_accounts(), accounts));
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            if (household == Household::Locked) host.identity()->set_identity(IdentityState::account(kChild));
        });
        focus()->setProperty("keyboardActive", true);
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void press(Qt::Key key) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, key, Qt::NoModifier);
            QCoreApplication::sendEvent(root(), &event);
        }
    }
    // The section list of the frame, by id.
    int section_index(const QString& id) const {
        const QVariantList rows = map_of(property("settingsState")).value("sections").toList();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).toMap().value("id").toString() == id) return i;
        return -1;
    }
    // Live TV shown with the keys on its notice.
    void open_live_tv() {
        focus()->setProperty("zone", QStringLiteral("content"));
        raise("openPage", QStringLiteral("live-tv"));
        ASSERT_TRUE(process_until([&] {
            QQuickItem* item = root()->activeFocusItem();
            return item && item->objectName() == QStringLiteral("focusScope") && item->parentItem() &&
                   item->parentItem()->objectName() == QStringLiteral("card");
        })) << "the notice has the keys";
    }
    // Where the keys are in Settings: "<service key> <stop> <index>" on a connection card ("field
    // 0" its first field), "unlock" on the settings lock's password field, else the control's name.
    QString keys_at() const {
        QQuickItem* item = root()->activeFocusItem();
        for (QQuickItem* p = item; p; p = p->parentItem()) {
            if (p->objectName() == QStringLiteral("unlockField")) return QStringLiteral("unlock");
            if (p->objectName() != QStringLiteral("serviceCard")) continue;
            QVariant stop;
            QMetaObject::invokeMethod(p, "currentStop", Q_RETURN_ARG(QVariant, stop));
            const QVariantMap at = stop.value<QJSValue>().toVariant().toMap();
            return p->property("service").toMap().value("service").toString() + ' ' + at.value("part").toString() + ' ' +
                   at.value("index").toString();
        }
        return item ? item->objectName() : QStringLiteral("(nothing)");
    }
    // The ring stands over the control with the keys, whole inside the settings page's scroll area.
    bool ring_shown_on_keys() const {
        QQuickItem* item = root()->activeFocusItem();
        QQuickItem* area = frame() ? frame()->findChild<QQuickItem*>(QStringLiteral("scroller")) : nullptr;
        if (!item || !area) return false;
        const QRectF ring(focus()->property("shownX").toDouble(), focus()->property("shownY").toDouble(),
                          focus()->property("shownWidth").toDouble(), focus()->property("shownHeight").toDouble());
        const QRectF shown = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        const QRectF control = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return ring.width() > 0 && ring.height() > 0 && shown.contains(ring) && ring.intersects(control);
    }
    QString where() const {
        return QStringLiteral("section %1, keys on %2, ring %3")
            .arg(section(), keys_at(), ring_shown_on_keys() ? QStringLiteral("shown") : QStringLiteral("not shown"));
    }

    std::shared_ptr<NoProviderPage> page = std::make_shared<NoProviderPage>();
    std::shared_ptr<LockedHousehold> accounts = std::make_shared<LockedHousehold>();
};

const QString kLiveTvCardFirstField = QStringLiteral("ConnectionIptv@1 field 0");

// OK on "No IPTV provider" (the page's one stop, with the ring) opens Settings on Services with the
// ring on the Live TV card's first field, the page scrolled to it, in a large and a small window
// of either layout: not on the first card's, ten Downs above. The notice no longer reloads a page
// that can only say the same.
TEST(GuideNoProvider, OkOnTheNoticeOpensSettingsOnTheLiveTvCard) {
    struct Window {
        int width, height;
        const char* layout;
    };
    for (const Window window : {Window{1920, 1080, "sidebar"}, Window{860, 560, "sidebar"}, Window{1920, 1080, "top-bar"},
                                Window{860, 560, "top-bar"}}) {
        SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " " << window.layout);
        SettingsScene scene;
        scene.root()->setWidth(window.width);
        scene.root()->setHeight(window.height);
        scene.root()->setProperty("navLayout", QString::fromLatin1(window.layout));
        scene.root()->show();
        scene.open_live_tv();
        ASSERT_NE(scene.regions(), nullptr);
        EXPECT_EQ(scene.regions()->record(0).target, "settings?section=services&card=ConnectionIptv@1");

        const int loads = scene.page->loads.load();
        scene.press(Qt::Key_F13); // the remote's OK
        ASSERT_TRUE(process_until([&] { return scene.text("view") == "settings" && scene.frame(); }));
        EXPECT_EQ(scene.controller->route().kind, Route::Kind::Settings);
        ASSERT_TRUE(process_until([&] {
            return scene.section() == "services" && scene.keys_at() == kLiveTvCardFirstField && scene.ring_shown_on_keys();
        })) << scene.where().toStdString();
        EXPECT_EQ(scene.text("navLayout"), QString::fromLatin1(window.layout));
        EXPECT_EQ(scene.page->loads.load(), loads) << "the page is not asked again";
        if (window.height == 560) {
            EXPECT_GT(scene.frame()->findChild<QQuickItem*>(QStringLiteral("scroller"))->property("contentY").toDouble(), 0.0)
                << "the page scrolled down to the card";
        }

        // Back returns to Live TV; Settings opened there from the chrome start on their first
        // section, at its top.
        scene.controller->go_back();
        ASSERT_TRUE(process_until([&] { return scene.controller->route().kind == Route::Kind::LiveTv; }));
        scene.raise("openPage", QStringLiteral("settings"));
        ASSERT_TRUE(process_until([&] { return scene.text("view") == "settings" && scene.frame(); }));
        ASSERT_TRUE(process_until([&] { return scene.section_index("services") > 0; }));
        EXPECT_EQ(scene.section(), "account");
    }
}

// With Settings locked (Child signed in, a master account there), OK on the notice lands on the
// lock's "Master password" field; a wrong password keeps the way on, and the unlock goes on to
// Services with the ring on the Live TV card's first field.
TEST(GuideNoProvider, WhileSettingsAreLockedOkLandsOnTheUnlockAndTheUnlockGoesOnToTheLiveTvCard) {
    SettingsScene scene(Household::Locked);
    scene.root()->setWidth(860);
    scene.root()->setHeight(560);
    scene.root()->show();
    scene.open_live_tv();

    scene.press(Qt::Key_F13);
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "settings" && scene.frame(); }));
    ASSERT_TRUE(process_until([&] {
        return scene.section() == "account" && scene.keys_at() == "unlock" && scene.ring_shown_on_keys();
    })) << scene.where().toStdString();
    EXPECT_EQ(scene.section_index("services"), -1);

    scene.raise("unlockSettings", QStringLiteral("wrong"));
    ASSERT_TRUE(process_until([&] { return scene.text("noticeText") == "That password isn't right."; }));
    ASSERT_TRUE(process_until([&] { return scene.keys_at() == "unlock"; })) << scene.where().toStdString();

    scene.raise("unlockSettings", QString::fromLatin1(kMasterPassword));
    ASSERT_TRUE(process_until([&] {
        return scene.section() == "services" && scene.keys_at() == kLiveTvCardFirstField && scene.ring_shown_on_keys();
    })) << scene.where().toStdString();
    EXPECT_EQ(scene.text("noticeText"), "Settings unlocked until you sign out or switch accounts.");
}

// The player started over Settings (on About) and left with Back: Settings show About again, not
// their first section.
TEST(GuideNoProvider, BackFromThePlayerStartedOverSettingsShowsTheSectionItWasStartedFrom) {
    SettingsScene scene;
    scene.raise("openPage", QStringLiteral("settings"));
    ASSERT_TRUE(process_until([&] { return scene.frame() && scene.section_index("about") > 0; }));
    scene.frame()->setProperty("requestedSectionIndex", scene.section_index("about"));
    ASSERT_EQ(scene.section(), "about");

    scene.controller->push_route(Route::of(Route::Kind::Player), true); // as a playback starts
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    EXPECT_EQ(scene.frame(), nullptr);
    scene.controller->go_back();
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "settings" && scene.frame(); }));
    ASSERT_TRUE(process_until([&] { return scene.section() == "about"; })) << scene.section().toStdString();

    // Another section chosen there is the one the next Back from the player returns to.
    scene.frame()->setProperty("requestedSectionIndex", scene.section_index("appearance"));
    scene.controller->push_route(Route::of(Route::Kind::Player), true);
    ASSERT_TRUE(process_until([&] { return scene.text("view") == "player"; }));
    scene.controller->go_back();
    ASSERT_TRUE(process_until([&] { return scene.frame() && scene.section() == "appearance"; }))
        << scene.section().toStdString();
}

} // namespace nortavine::desktop::guide_scenarios
