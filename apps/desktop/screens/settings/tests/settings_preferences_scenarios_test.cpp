// The playback, subtitles and appearance choices against the real root window (offscreen): the
// accounts and settings modules on a data folder of the test's own, with a second app on the same
// folder for what a restart finds, and a scripted preferences service where a write must be held
// or refused. Choices show at once, reach the next Play, survive a restart; a write racing a
// gathering is never reverted; rows outside the list and the current choice write nothing.
#include "app/controller.hpp"
#include "app/screens.hpp"
#include "frame/appearance.hpp"
#include "function_module.hpp"
#include "screens/settings/settings_screen.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/host/host.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::settings_preferences_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;

// ---------------------------------------------------------------- a scripted preferences service

// Keeps the values in memory (one scope for everyone); a write waits while `held` is set and is
// refused while `refuse` is set; every write asked for is logged in order.
class ScriptedPreferences final : public PreferencesService {
public:
    Task<ServiceOutcome<std::optional<std::string>>> get_preference(IdentityState, std::string key) override {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        std::optional<std::string> value;
        if (found != values_.end()) value = found->second;
        co_return value;
    }
    Task<ServiceResult<void>> set_preference(IdentityState, std::string key, std::string value) override {
        {
            std::lock_guard lock(mutex_);
            asked_.push_back(key + "=" + value);
        }
        while (held.load() || holding(key + "=" + value)) {
            asio::steady_timer wait(co_await asio::this_coro::executor);
            wait.expires_after(2ms);
            co_await wait.async_wait(asio::use_awaitable);
        }
        if (refuse.load()) co_return std::unexpected(ServiceError{"That value is too long.", false, ServiceErrorKind::Invalid});
        std::lock_guard lock(mutex_);
        values_[key] = value;
        co_return ServiceResult<void>{};
    }

    std::optional<std::string> stored(const std::string& key) {
        std::lock_guard lock(mutex_);
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::vector<std::string> asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

    // Holds only the write of that "key=value" until it is set to something else.
    void hold_only(std::string write) {
        std::lock_guard lock(mutex_);
        held_write_ = std::move(write);
    }

    std::atomic<bool> held{false};
    std::atomic<bool> refuse{false};

private:
    bool holding(const std::string& write) {
        std::lock_guard lock(mutex_);
        return write == held_write_;
    }

    std::string held_write_;
    std::mutex mutex_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> asked_;
};

// ---------------------------------------------------------------- the app on a data folder

std::filesystem::path fresh_folder() {
    std::random_device random;
    auto path = std::filesystem::temp_directory_path() / ("nortavine-preferences-" + std::to_string(random()));
    std::filesystem::create_directories(path);
    return path;
}

// One run of the app: a host on `folder`, the root window, the controller with every screen,
// the stored appearance applied as at start-up.
class App {
public:
    App(const std::filesystem::path& folder, LinkedModules modules) {
        auto host = ModuleHost::start(composition(), std::move(modules), folder, RuntimeOptions{2, 4});
        if (!host) throw std::runtime_error("the host did not start: " + host.error());
        engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine_.load(QUrl(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml")));
        root_ = engine_.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
        if (!root_) throw std::runtime_error("the root window did not load");
        controller = std::make_unique<Controller>(root_, &engine_, std::move(*host));
        add_screens(*controller);
        // As at start-up: a sign-in that lands after the first read reads the preferences again.
        controller->subscribe_to_events();
        controller->bind_root_signals();
        controller->apply_settings_and_load();
    }
    ~App() { controller.reset(); }
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    SettingsScreen& settings() { return *controller->screen<SettingsScreen>(); }
    QVariantMap state() const { return root_->property("settingsState").toMap(); }
    QVariant value(const char* name) const { return state().value(QString::fromLatin1(name)); }
    QString notice() const { return root_->property("noticeText").toString(); }
    QString layout() const { return root_->property("navLayout").toString(); }
    double card_scale() { return controller->global("Theme")->property("cardScale").toDouble(); }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root_, signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void open_settings() {
        raise("openPage", QStringLiteral("settings"));
        ASSERT_TRUE(process_until([&] { return settings().assignments() > 0 && !settings().gathering(); }));
    }
    // Every write stored and the gathering after it applied.
    void settle() {
        ASSERT_TRUE(process_until([&] {
            return !settings().preference_writes().running() && !settings().gathering();
        }, 20s));
        process_until([] { return false; }, 60ms);
        ASSERT_TRUE(process_until([&] { return !settings().gathering(); }));
    }
    // The skin row that is not the one applied.
    int other_skin_row() const { return value("skinIndex").toInt() == 0 ? 1 : 0; }

    std::unique_ptr<Controller> controller;

private:
    QGuiApplication& app_ = scene_support::scene_app();
    QQmlApplicationEngine engine_;
    QQuickWindow* root_ = nullptr;
};

LinkedModules household(const std::shared_ptr<MemoryCredentialStore>& credentials) {
    LinkedModules modules;
    modules.emplace_back("accounts", new_accounts_module(credentials));
    modules.emplace_back("settings", new_settings_module());
    return modules;
}

LinkedModules scripted(const std::shared_ptr<ScriptedPreferences>& preferences) {
    LinkedModules modules;
    if (preferences) modules.emplace_back("settings", testing_support::module_of(capability_preferences(), preferences));
    return modules;
}

class Folder {
public:
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    const std::filesystem::path path = fresh_folder();
};

} // namespace

// By keys a user sets what Play does, the best match, the languages, a subtitle style, the card
// size and the skin: each shows at once, the next Play reads them, and a restart finds them.
TEST(SettingsPreferences, ChoicesShowAtOnceReachTheNextPlayAndSurviveARestart) {
    Folder folder;
    auto credentials = std::make_shared<MemoryCredentialStore>();
    QString chosen_layout;
    {
        App app(folder.path, household(credentials));
        app.open_settings();
        app.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
        ASSERT_TRUE(process_until([&] { return app.value("isMaster").toBool(); }, 20s));
        app.settle();
        ASSERT_TRUE(app.value("autoplay").toBool()); // nothing stored: play automatically
        EXPECT_EQ(app.value("appearanceNotice").toString(), QString());

        // Each choice shows the moment it is made, before anything is stored.
        app.raise("toggleAutoplay");
        EXPECT_FALSE(app.value("autoplay").toBool());
        app.raise("settingsChanged", QStringLiteral("best-size"), QStringLiteral("2048"));
        EXPECT_EQ(app.value("bestMatchMb").toString(), QStringLiteral("2048"));
        app.raise("settingsChanged", QStringLiteral("stream-language"), QStringLiteral("any"));
        app.raise("settingsChanged", QStringLiteral("anime-dub"), QStringLiteral("off"));
        app.raise("settingsChanged", QStringLiteral("size"), QStringLiteral("large"));
        app.raise("settingsChanged", QStringLiteral("background"), QStringLiteral("on"));
        app.raise("saveLanguagePreferences", QStringLiteral("  en,eng "), QStringLiteral("de\t"));
        app.raise("chooseCardSize", QStringLiteral("large"));
        EXPECT_DOUBLE_EQ(app.card_scale(), 1.15);
        EXPECT_EQ(app.value("cardSize").toString(), QStringLiteral("large"));
        const QString layout_before = app.layout();
        const int skin_row = app.other_skin_row();
        app.raise("chooseSkin", skin_row);
        chosen_layout = app.layout();
        EXPECT_NE(chosen_layout, layout_before);
        EXPECT_EQ(app.value("skinIndex").toInt(), skin_row);
        app.settle();

        EXPECT_EQ(app.notice(), QStringLiteral("Language preferences saved."));
        EXPECT_FALSE(app.value("autoplay").toBool());
        EXPECT_EQ(app.value("bestMatchMb").toString(), QStringLiteral("2048"));
        EXPECT_FALSE(app.value("englishStreamsFirst").toBool());
        EXPECT_FALSE(app.value("animeDubFirst").toBool());
        EXPECT_EQ(app.value("subtitleSize").toString(), QStringLiteral("large"));
        EXPECT_TRUE(app.value("subtitleBackground").toBool());
        EXPECT_EQ(app.value("audioLanguages").toString(), QStringLiteral("en,eng"));
        EXPECT_EQ(app.value("subtitleLanguages").toString(), QStringLiteral("de"));

        // What the next Play plays with: the languages and the subtitle style as chosen, and
        // "Choose each time" as the stored text the picker reads.
        std::optional<PlaybackSettings> next;
        ASSERT_TRUE(app.controller->serve().read_playback_settings);
        app.controller->run_ui_task<PlaybackSettings>(app.controller->serve().read_playback_settings(),
                                                      [&](PlaybackSettings read) { next = std::move(read); });
        ASSERT_TRUE(process_until([&] { return next.has_value(); }));
        EXPECT_EQ(next->audio_languages, "en,eng");
        EXPECT_EQ(next->subtitle_languages, "de");
        EXPECT_EQ(next->subtitle_size, "large");
        EXPECT_TRUE(next->subtitle_background);
        auto preferences = *require_service(*app.controller->host().capabilities(), capability_preferences());
        std::optional<std::string> autoplay;
        app.controller->run_ui_task<std::optional<std::string>>(
            [](std::shared_ptr<PreferencesService> service, IdentityState who) -> Task<std::optional<std::string>> {
                auto read = co_await service->get_preference(std::move(who), "playback.autoplay");
                co_return read.is_ready() ? read.value() : std::nullopt;
            }(preferences, app.controller->host().current_session()),
            [&](std::optional<std::string> read) { autoplay = read.value_or("(none)"); });
        ASSERT_TRUE(process_until([&] { return autoplay.has_value(); }));
        EXPECT_EQ(*autoplay, "off");
    }

    // A restart on the same data folder: the remembered master is signed in again and finds
    // every choice.
    App again(folder.path, household(credentials));
    ASSERT_TRUE(process_until([&] { return again.controller->host().current_session().account_id().has_value(); }, 20s));
    ASSERT_TRUE(process_until([&] { return again.card_scale() == 1.15 && again.layout() == chosen_layout; }, 20s));
    again.open_settings();
    again.settle();
    EXPECT_FALSE(again.value("autoplay").toBool());
    EXPECT_EQ(again.value("bestMatchMb").toString(), QStringLiteral("2048"));
    EXPECT_FALSE(again.value("englishStreamsFirst").toBool());
    EXPECT_FALSE(again.value("animeDubFirst").toBool());
    EXPECT_EQ(again.value("subtitleSize").toString(), QStringLiteral("large"));
    EXPECT_TRUE(again.value("subtitleBackground").toBool());
    EXPECT_EQ(again.value("audioLanguages").toString(), QStringLiteral("en,eng"));
    EXPECT_EQ(again.value("subtitleLanguages").toString(), QStringLiteral("de"));
    EXPECT_EQ(again.value("cardSize").toString(), QStringLiteral("large"));
}

// A gathering that reads the values while a write is still on its way never puts the old value
// back; writes run in the order made, so two quick toggles store "off" then "on"; a refused
// write shows the stored value again with the module's message.
TEST(SettingsPreferences, AWriteRacingAGatheringIsNeverReverted) {
    Folder folder;
    auto preferences = std::make_shared<ScriptedPreferences>();
    App app(folder.path, scripted(preferences));
    app.open_settings();
    ASSERT_TRUE(app.value("autoplay").toBool());

    preferences->held = true;
    app.raise("toggleAutoplay");
    EXPECT_FALSE(app.value("autoplay").toBool());
    // The gathering reads "on" (nothing stored yet) and is applied while the write waits.
    const int assigned = app.settings().assignments();
    app.settings().refresh_settings();
    ASSERT_TRUE(process_until([&] { return !app.settings().gathering(); }));
    EXPECT_FALSE(app.value("autoplay").toBool());
    EXPECT_EQ(app.settings().assignments(), assigned); // nothing changed on screen

    // A second toggle while the first is held waits for it.
    app.raise("toggleAutoplay");
    EXPECT_TRUE(app.value("autoplay").toBool());
    app.raise("settingsChanged", QStringLiteral("size"), QStringLiteral("small"));
    preferences->held = false;
    app.settle();
    EXPECT_EQ(preferences->asked(), (std::vector<std::string>{"playback.autoplay=off", "playback.autoplay=on",
                                                              "playback.subtitle-size=small"}));
    EXPECT_EQ(preferences->stored("playback.autoplay"), "on");
    EXPECT_TRUE(app.value("autoplay").toBool());
    EXPECT_EQ(app.value("subtitleSize").toString(), QStringLiteral("small"));

    // Refused: the message, and the stored choice shown again.
    preferences->refuse = true;
    app.raise("settingsChanged", QStringLiteral("size"), QStringLiteral("large"));
    EXPECT_EQ(app.value("subtitleSize").toString(), QStringLiteral("large"));
    app.settle();
    EXPECT_EQ(app.notice(), QStringLiteral("That value is too long."));
    EXPECT_EQ(app.value("subtitleSize").toString(), QStringLiteral("small"));
    EXPECT_EQ(preferences->stored("playback.subtitle-size"), "small");
}

// Two quick presses of F11 store the second choice, even when the store would finish the first
// write last.
TEST(SettingsPreferences, TwoQuickWindowModeChoicesStoreTheLast) {
    Folder folder;
    auto preferences = std::make_shared<ScriptedPreferences>();
    App app(folder.path, scripted(preferences));
    app.controller->host().identity()->set_identity(IdentityState::account(AccountId{0, 0x7}));
    ASSERT_TRUE(process_until([&] { return app.controller->host().current_session().account_id().has_value(); }));

    preferences->hold_only("appearance.fullscreen=on");
    app.raise("setFullscreen", true);
    app.raise("setFullscreen", false);
    EXPECT_FALSE(app.controller->appearance().full_screen_mode());
    process_until([] { return false; }, 100ms);
    preferences->hold_only("");
    ASSERT_TRUE(process_until([&] { return preferences->asked().size() == 2; }));
    process_until([] { return false; }, 100ms);
    EXPECT_EQ(preferences->asked(), (std::vector<std::string>{"appearance.fullscreen=on", "appearance.fullscreen=off"}));
    EXPECT_EQ(preferences->stored("appearance.fullscreen"), "off");
}

// A skin row outside the list (a negative one included), the skin, card size or choice shown
// already, an unknown choice or a value it does not take: nothing applied, nothing written. A
// guest's card size and window mode apply but are not kept; the skin is kept for a guest too.
TEST(SettingsPreferences, RowsOutsideTheListAndTheCurrentChoiceWriteNothing) {
    Folder folder;
    auto preferences = std::make_shared<ScriptedPreferences>();
    App app(folder.path, scripted(preferences));
    app.open_settings();
    const QVariantMap before = app.state();
    const QString layout = app.layout();
    const QString notice = app.notice();
    const int current = app.value("skinIndex").toInt();
    const double scale = app.card_scale();
    for (const int row : {-1, -2, 2, 99, current}) app.raise("chooseSkin", row);
    for (const char* id : {"Medium", "", "huge", "medium"}) app.raise("chooseCardSize", QString::fromLatin1(id));
    const std::pair<const char*, const char*> choices[] = {
        {"best-size", "5120"}, {"stream-language", "en"}, {"anime-dub", "on"}, {"size", "medium"},
        {"background", "off"}, {"volume", "50"}, {"size", "huge"}, {"best-size", "-1"}, {"Background", "on"}};
    for (const auto& [key, value] : choices)
        app.raise("settingsChanged", QString::fromLatin1(key), QString::fromLatin1(value));
    app.settle();
    EXPECT_EQ(preferences->asked(), std::vector<std::string>{});
    EXPECT_EQ(app.state(), before);
    EXPECT_EQ(app.layout(), layout);
    EXPECT_DOUBLE_EQ(app.card_scale(), scale);
    EXPECT_EQ(app.notice(), notice);

    app.raise("chooseCardSize", QStringLiteral("small"));
    EXPECT_DOUBLE_EQ(app.card_scale(), 0.85);
    EXPECT_EQ(app.value("cardSize").toString(), QStringLiteral("small"));
    app.raise("chooseSkin", app.other_skin_row());
    // A guest's full screen: the window and the page follow, nothing is kept.
    app.raise("setFullscreen", true);
    EXPECT_TRUE(app.value("displayFullScreen").toBool());
    app.settle();
    const std::vector<std::string> asked = preferences->asked();
    ASSERT_EQ(asked.size(), 1U);
    EXPECT_TRUE(asked[0].starts_with("appearance.skin=")) << asked[0];
}

// Without the settings module nothing can be kept: the appearance page says so, what Play does
// stays as it is, and the card size still applies.
TEST(SettingsPreferences, WithoutTheSettingsModuleChoicesAreNotKept) {
    Folder folder;
    App app(folder.path, scripted(nullptr));
    app.open_settings();
    EXPECT_EQ(app.value("appearanceNotice").toString(),
              QStringLiteral("Install the Settings module to remember these choices."));
    EXPECT_FALSE(app.value("autoplay").toBool());
    app.raise("toggleAutoplay");
    app.raise("settingsChanged", QStringLiteral("size"), QStringLiteral("large"));
    app.raise("saveLanguagePreferences", QStringLiteral("en"), QStringLiteral("en"));
    app.settle();
    EXPECT_FALSE(app.value("autoplay").toBool());
    EXPECT_EQ(app.value("subtitleSize").toString(), QStringLiteral("medium"));
    EXPECT_EQ(app.value("audioLanguages").toString(), QString());
    app.raise("chooseCardSize", QStringLiteral("extra-small"));
    EXPECT_DOUBLE_EQ(app.card_scale(), 0.7);
}

} // namespace nortavine::desktop::settings_preferences_scenarios
