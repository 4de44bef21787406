// The add-ons and services pages' tasks against the real root window (offscreen): the catalogue
// and source add-on modules on a data folder of the test's own, fed by add-on servers on 127.0.0.1
// (the official add-on SDK's, and scripted ones for broken, slow and stream add-ons); a scripted
// add-on sync; scripted connection services standing for the website account, Plex, TMDB and
// Trakt; and the Live TV module's own card with a saved guide link. Installing and removing by row, addresses refused before anything is stored, the busy
// flag of the add-on sync on every outcome, typed card values kept by service across a card that
// fails above, an identity change and a submit, the cards' rows and QR pictures, and the 5 s
// refresh while a code shows.
#include "app/controller.hpp"
#include "fake_addon.hpp"
#include "function_module.hpp"
#include "kit/qr_image_provider.hpp"
#include "screens/settings/settings_screen.hpp"
#include "sdk_addon_server.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/addon_sync.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QQuickImageProvider>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <stdexcept>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::settings_services_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;
using testing_support::FakeAddon;

// Waits, on the runtime, while `held` is set.
Task<void> hold_while(const std::atomic<bool>& held) {
    while (held.load()) {
        asio::steady_timer wait(co_await asio::this_coro::executor);
        wait.expires_after(2ms);
        co_await wait.async_wait(asio::use_awaitable);
    }
}

ServiceError refusal(std::string message) { return ServiceError{std::move(message), false, ServiceErrorKind::Invalid}; }

// ---------------------------------------------------------------- a scripted add-on sync

// Linking fails, throws or succeeds as the test sets it; every call can be held.
class ScriptedSync final : public AddonSyncService {
public:
    enum class Link : std::uint8_t { Succeeds, Refused, Throws };

    std::string display_name() const override { return "Stremio"; }
    Task<ServiceOutcome<LinkStatus>> link_status(IdentityState) override {
        std::lock_guard lock(mutex_);
        co_return status_;
    }
    Task<ServiceResult<LinkStatus>> link_account(IdentityState, std::string email, std::string) override {
        ++links;
        co_await hold_while(held);
        if (link.load() == Link::Throws) throw std::runtime_error("the sync module broke");
        if (link.load() == Link::Refused) co_return std::unexpected(refusal("That email or password isn't right."));
        std::lock_guard lock(mutex_);
        status_ = LinkStatus{std::move(email), std::nullopt, 0};
        co_return status_;
    }
    Task<ServiceResult<void>> unlink_account(IdentityState) override {
        ++unlinks;
        std::lock_guard lock(mutex_);
        status_ = LinkStatus{};
        co_return ServiceResult<void>{};
    }
    Task<ServiceResult<SyncReport>> sync_now(IdentityState) override {
        ++syncs;
        co_await hold_while(held);
        std::lock_guard lock(mutex_);
        co_return report_;
    }
    void set_report(SyncReport report) {
        std::lock_guard lock(mutex_);
        report_ = report;
    }

    std::atomic<Link> link{Link::Succeeds};
    std::atomic<bool> held{false};
    std::atomic<int> links{0};
    std::atomic<int> syncs{0};
    std::atomic<int> unlinks{0};

private:
    std::mutex mutex_;
    LinkStatus status_;
    SyncReport report_{2, 3, 1, 4, 0};
};

// ---------------------------------------------------------------- scripted connection services

class ScriptedConnection final : public ConnectionService {
public:
    explicit ScriptedConnection(ConnectionCard card) : card_(std::move(card)) {}

    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        ++cards;
        if (failing.load()) co_return std::unexpected(refusal("The server didn't answer."));
        std::lock_guard lock(mutex_);
        co_return card_;
    }
    Task<ServiceResult<std::string>> submit(IdentityState, FieldValues values) override {
        std::lock_guard lock(mutex_);
        submitted_.push_back(std::move(values));
        co_return reply_;
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string action_id) override {
        {
            std::lock_guard lock(mutex_);
            actions_.push_back(action_id);
        }
        co_await hold_while(holding_actions);
        std::lock_guard lock(mutex_);
        if (action_id == "broken") co_return std::unexpected(refusal("That didn't work."));
        co_return action_reply_;
    }

    void set_card(ConnectionCard card) {
        std::lock_guard lock(mutex_);
        card_ = std::move(card);
    }
    void set_replies(std::string submit, std::string action) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(submit);
        action_reply_ = std::move(action);
    }
    std::vector<FieldValues> submitted() const {
        std::lock_guard lock(mutex_);
        return submitted_;
    }
    std::vector<std::string> actions() const {
        std::lock_guard lock(mutex_);
        return actions_;
    }

    std::atomic<bool> failing{false};
    std::atomic<int> cards{0};
    std::atomic<bool> holding_actions{false}; // actions answer only once it is cleared

private:
    mutable std::mutex mutex_;
    ConnectionCard card_;
    std::string reply_ = "Saved.";
    std::string action_reply_;
    std::vector<FieldValues> submitted_;
    std::vector<std::string> actions_;
};

ConnectionCard form_card(std::string title, std::vector<CardField> fields) {
    ConnectionCard card;
    card.title = std::move(title);
    card.description = "Connect " + card.title + ".";
    card.status = "Not connected";
    card.fields = std::move(fields);
    card.actions = {CardAction{"connect", "Connect", true}, CardAction{"broken", "Broken", false}};
    return card;
}

CardField secret_field(std::string id, std::string saved) { return CardField{std::move(id), "Password", std::move(saved), "Your password", true}; }
CardField plain_field(std::string id, std::string value) { return CardField{std::move(id), "Name", std::move(value), "", false}; }

struct CardModule {
    std::string module;     // a module of the composition that declares the capability
    std::string capability;
    std::shared_ptr<ScriptedConnection> service;
};

// The website account, Plex, TMDB and Trakt, in the order the settings list them (by name).
struct FourCards {
    std::shared_ptr<ScriptedConnection> account =
        std::make_shared<ScriptedConnection>(form_card("Nortavine website", {plain_field("code", "")}));
    std::shared_ptr<ScriptedConnection> plex = std::make_shared<ScriptedConnection>(
        form_card("Plex", {plain_field("server", "http://plex.local"), plain_field("user", ""), secret_field("password", "")}));
    std::shared_ptr<ScriptedConnection> tmdb =
        std::make_shared<ScriptedConnection>(form_card("TMDB", {secret_field("api-key", "saved-key-123")}));
    std::shared_ptr<ScriptedConnection> trakt =
        std::make_shared<ScriptedConnection>(form_card("Trakt", {plain_field("user", ""), secret_field("password", "")}));

    std::vector<CardModule> modules() const {
        return {{"norta-account", "ConnectionNortaAccount@1", account},
                {"plex", "ConnectionPlex@1", plex},
                {"tmdb", "ConnectionTmdb@1", tmdb},
                {"trakt", "ConnectionTrakt@1", trakt}};
    }
};

// ---------------------------------------------------------------- the scene

struct SceneParts {
    std::optional<std::string> builtin_catalog; // the catalogue and source add-on modules, with this built-in
    std::shared_ptr<ScriptedSync> sync;
    std::vector<CardModule> cards;
    bool live_tv = false; // the Live TV module with its card, and an account signed in
};

const IdentityState kSignedIn = IdentityState::account(AccountId{0x43, 0x1});

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(SceneParts parts) : ShellScene("nortavine-settings-services-") {
        LinkedModules modules;
        if (parts.builtin_catalog) {
            modules.emplace_back("catalogs", new_catalogs_module(*parts.builtin_catalog));
            modules.emplace_back("sources", new_sources_module());
        }
        if (parts.sync) modules.emplace_back("stremio-sync", testing_support::module_of(capability_addon_sync(), parts.sync));
        for (const CardModule& card : parts.cards)
            modules.emplace_back(card.module, testing_support::module_of(typed_capability<ConnectionService>(
                                                                             *parse_capability_key(card.capability)),
                                                                         card.service));
        if (parts.live_tv) {
            modules.emplace_back("live-tv", new_live_tv_module(std::make_shared<MemoryCredentialStore>()));
            modules.emplace_back("profiles", new_profiles_module());
        }
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            if (parts.live_tv) host.identity()->set_identity(kSignedIn);
        });
    }

    SettingsScreen& settings() { return screen<SettingsScreen>(); }
    QVariantMap state() const { return property("settingsState").toMap(); }
    QVariantList list(const char* name) const { return state().value(QString::fromLatin1(name)).toList(); }
    bool flag(const char* name) const { return state().value(QString::fromLatin1(name)).toBool(); }
    QString state_text(const char* name) const { return state().value(QString::fromLatin1(name)).toString(); }
    QString notice() const { return text("noticeText"); }
    QStringList addon_names(const char* list_name) const {
        QStringList out;
        for (const QVariant& row : list(list_name)) out << row.toMap().value("name").toString();
        return out;
    }
    QVariantMap card(int index) const { return list("serviceCards").value(index).toMap(); }
    QStringList card_services() const {
        QStringList out;
        for (const QVariant& row : list("serviceCards")) out << row.toMap().value("service").toString();
        return out;
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    void open_settings() {
        raise("openPage", QStringLiteral("settings"));
        ASSERT_TRUE(process_until([&] { return settings().assignments() > 0 && !settings().gathering(); }));
    }
    void settle() {
        ASSERT_TRUE(process_until([&] { return !settings().gathering(); }));
        process_until([] { return false; }, 60ms);
        ASSERT_TRUE(process_until([&] { return !settings().gathering(); }));
    }
    bool wait_for(const std::function<bool()>& done) { return process_until(done, 20s); }
    // Waits for a notice other than `before` (a task's answer).
    bool wait_for_notice_after(const QString& before) {
        return wait_for([&] { return notice() != before; });
    }
};

// Whether `text` is anywhere in the value, maps and lists searched through.
bool holds_text(const QVariant& value, const QString& text) {
    if (value.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            if (holds_text(it.value(), text)) return true;
        return false;
    }
    if (value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList) {
        for (const QVariant& item : value.toList())
            if (holds_text(item, text)) return true;
        return false;
    }
    return value.toString().contains(text);
}

std::string source_manifest(const std::string& name) {
    return R"({"id":"org.test.)" + name + R"(","version":"1.0.0","name":")" + name + R"(","description":"Streams of )" +
           name + R"(","resources":["stream"],"types":["movie","series"],"catalogs":[],"idPrefixes":["tt"]})";
}

} // namespace

// ---------------------------------------------------------------- add-ons

TEST(SettingsAddons, ACatalogFromTheSdkServerIsInstalledAndRemovedByRow) {
    if (testing_support::node_tests_skipped()) GTEST_SKIP() << "NORTAVINE_SKIP_NODE_TESTS=1";
    auto started = testing_support::SdkAddonServer::start(NORTAVINE_ADDON_SERVER_SCRIPT, 15s);
    ASSERT_TRUE(started) << started.error();
    const std::string builtin = (*started)->manifest_url();
    const std::string browse = "http://127.0.0.1:" + std::to_string((*started)->port()) + "/browse/manifest.json";
    Scene scene({builtin, nullptr, {}});
    scene.open_settings();
    EXPECT_TRUE(scene.flag("catalogAddonsAvailable"));
    EXPECT_TRUE(scene.flag("sourceAddonsAvailable"));
    const QStringList before = scene.addon_names("catalogAddons");
    ASSERT_EQ(before.size(), 1) << "the built-in catalogue only";
    EXPECT_FALSE(scene.list("catalogAddons").at(0).toMap().value("removable").toBool());

    // Only white space: nothing installed, and the notice says what to type.
    scene.raise("installAddon", QStringLiteral("catalog"), QStringLiteral("  \t "));
    EXPECT_EQ(scene.notice(),
              QStringLiteral("Paste the add-on's address first (it ends in manifest.json)."));
    scene.settle();
    EXPECT_EQ(scene.addon_names("catalogAddons"), before);

    // Spaces around the address are the module's to strip.
    scene.raise("installAddon", QStringLiteral("catalog"), QString::fromStdString(" " + browse + " "));
    ASSERT_TRUE(scene.wait_for([&] { return scene.addon_names("catalogAddons").size() == 2; }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Installed Browse Catalog"));
    const QVariantMap installed = scene.list("catalogAddons").at(1).toMap();
    EXPECT_EQ(installed.value("address").toString().toStdString(), browse);
    EXPECT_TRUE(installed.value("removable").toBool());
    scene.settle();

    // Rows outside the list, a negative one included, remove nothing; the built-in refuses.
    for (const int row : {-1, 2, 7}) scene.raise("removeAddon", QStringLiteral("catalog"), row);
    scene.settle();
    EXPECT_EQ(scene.notice(), QStringLiteral("Installed Browse Catalog"));
    scene.raise("removeAddon", QStringLiteral("catalog"), 0);
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("The built-in catalog can't be removed."); }));
    EXPECT_EQ(scene.addon_names("catalogAddons").size(), 2);

    // The row the page showed: the installed one.
    scene.raise("removeAddon", QStringLiteral("catalog"), 1);
    ASSERT_TRUE(scene.wait_for([&] { return scene.addon_names("catalogAddons").size() == 1; }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Add-on removed"));
    EXPECT_EQ(scene.addon_names("catalogAddons"), before);
}

TEST(SettingsAddons, AnAddressIsCheckedBeforeAnythingIsStoredAndTheListStays) {
    FakeAddon broken;
    broken.serve("/manifest.json", "{\"id\": \"org.test.broken\", \"name\": ");
    FakeAddon streams;
    streams.serve("/manifest.json", source_manifest("Streams"));
    FakeAddon wrong;
    wrong.serve("/manifest.json", "{\"hello\": \"this is no add-on\"}");
    FakeAddon missing; // answers 404 to everything
    Scene scene({testing_support::unreachable_url(), nullptr, {}});
    scene.open_settings();
    const QStringList catalogs = scene.addon_names("catalogAddons");

    struct Case {
        const char* what;
        QString kind;
        std::string address;
        QString notice;
    };
    const Case cases[] = {
        {"another scheme", "source", "ftp://127.0.0.1/manifest.json", "That doesn't look like an add-on address."},
        {"a script address", "source", "javascript:alert(1)", "That doesn't look like an add-on address."},
        {"a file address", "catalog", "file:///etc/passwd", "That doesn't look like an add-on address."},
        // The household's words, never the reader's or the client's.
        {"a manifest that does not parse", "source", broken.url(), "That address isn't an add-on."},
        {"JSON that is no manifest", "catalog", wrong.url(), "That address isn't an add-on."},
        {"no page there", "catalog", missing.url(), "There's no add-on at that address."},
        {"nothing listening", "source", testing_support::unreachable_url(),
         "The add-on's server couldn't be reached. Check the address and your connection."},
        // "Source" is not "source": the catalogue list, which wants catalogues.
        {"a stream add-on as a catalogue", "Source", streams.url(),
         "This add-on has no movie or series catalogs. Stream add-ons go under Sources."},
    };
    for (const Case& c : cases) {
        scene.controller->show_notice(QStringLiteral("before ") + QString::fromLatin1(c.what));
        const QString marked = scene.notice();
        scene.raise("installAddon", c.kind, QString::fromStdString(c.address));
        ASSERT_TRUE(scene.wait_for_notice_after(marked)) << c.what;
        EXPECT_EQ(scene.notice(), c.notice) << c.what;
        EXPECT_FALSE(scene.notice().startsWith(QStringLiteral("Installed"))) << c.what;
        scene.settle();
        EXPECT_EQ(scene.addon_names("catalogAddons"), catalogs) << c.what;
        EXPECT_TRUE(scene.list("sourceAddons").isEmpty()) << c.what;
    }
}

TEST(SettingsAddons, ASlowSourceAddonIsListedWhenItsManifestArrives) {
    FakeAddon slow;
    slow.serve("/manifest.json", source_manifest("Slow Streams"));
    slow.delay_replies(700ms);
    Scene scene({testing_support::unreachable_url(), nullptr, {}});
    scene.open_settings();
    EXPECT_EQ(scene.state_text("addonInstalling"), QString());

    scene.raise("installAddon", QStringLiteral("source"), QString::fromStdString(slow.url()));
    EXPECT_EQ(scene.state_text("addonInstalling"), QStringLiteral("source")) << "the busy sign shows at once";
    // Install pressed again, on either list, while the add-on's server is still asked: nothing more.
    scene.raise("installAddon", QStringLiteral("source"), QString::fromStdString(slow.url()));
    scene.raise("installAddon", QStringLiteral("catalog"), QString::fromStdString(slow.url()));
    process_until([] { return false; }, 300ms);
    EXPECT_TRUE(scene.list("sourceAddons").isEmpty()) << "nothing is listed before the manifest is there";
    EXPECT_EQ(scene.state_text("addonInstalling"), QStringLiteral("source"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.addon_names("sourceAddons") == QStringList{"Slow Streams"}; }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Installed Slow Streams"));
    EXPECT_EQ(scene.state_text("addonInstalling"), QString());
    EXPECT_EQ(slow.hits("/manifest.json"), 1) << "one install asked the add-on once";
    EXPECT_TRUE(scene.list("sourceAddons").at(0).toMap().value("removable").toBool());

    scene.raise("removeAddon", QStringLiteral("source"), 0);
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("sourceAddons").isEmpty(); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Add-on removed"));
}

TEST(SettingsAddons, AnAddonThatNeverAnswersSaysItsServerDidNotAnswerAndTheFormWaitsTillThen) {
    // Longer than the HTTP client's whole-request time-out (25 s), so the client gives up first.
    FakeAddon silent;
    silent.serve("/manifest.json", source_manifest("Silent Streams"));
    silent.delay_replies(27s);
    Scene scene({testing_support::unreachable_url(), nullptr, {}});
    scene.open_settings();
    const QString marked = scene.notice();

    scene.raise("installAddon", QStringLiteral("catalog"), QString::fromStdString(silent.url()));
    EXPECT_EQ(scene.state_text("addonInstalling"), QStringLiteral("catalog"));
    ASSERT_TRUE(process_until([&] { return scene.state_text("addonInstalling").isEmpty(); }, 40s));
    EXPECT_NE(scene.notice(), marked);
    EXPECT_EQ(scene.notice(), QStringLiteral("The add-on's server didn't answer."));
    EXPECT_EQ(scene.addon_names("catalogAddons").size(), 1) << "the built-in catalogue only";
    // The form takes an install again.
    scene.raise("installAddon", QStringLiteral("catalog"), QString::fromStdString(testing_support::unreachable_url()));
    EXPECT_EQ(scene.state_text("addonInstalling"), QStringLiteral("catalog"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.state_text("addonInstalling").isEmpty(); }));
}

// ---------------------------------------------------------------- the add-on sync

TEST(SettingsAddonSync, BusyClearsOnEveryOutcomeAndNothingStartsWhileItRuns) {
    auto sync = std::make_shared<ScriptedSync>();
    Scene scene({std::nullopt, sync, {}});
    scene.open_settings();
    EXPECT_TRUE(scene.flag("addonSyncAvailable"));
    EXPECT_FALSE(scene.flag("addonSyncBusy"));

    // A refused link: busy while it runs, nothing else starts meanwhile, busy gone after.
    sync->link = ScriptedSync::Link::Refused;
    sync->held = true;
    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("wrong"));
    EXPECT_TRUE(scene.flag("addonSyncBusy")) << "on the screen at once";
    ASSERT_TRUE(process_until([&] { return sync->links.load() == 1; }));
    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("again"));
    scene.raise("syncAddonsNow");
    scene.raise("unlinkAddonSync");
    process_until([] { return false; }, 100ms);
    EXPECT_EQ(sync->links.load(), 1);
    EXPECT_EQ(sync->syncs.load(), 0);
    EXPECT_EQ(sync->unlinks.load(), 0);
    sync->held = false;
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("addonSyncBusy"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("That email or password isn't right."));
    EXPECT_EQ(sync->syncs.load(), 0) << "a failed link starts no sync";
    EXPECT_FALSE(scene.flag("addonSyncLinked"));

    // A link whose task breaks: the failure is told and the buttons work again.
    sync->link = ScriptedSync::Link::Throws;
    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("pw"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice().startsWith(QStringLiteral("A background task failed: ")); }));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("addonSyncBusy"); }));
    EXPECT_FALSE(scene.settings().addon_sync_busy());

    // A link that works mirrors at once; its notice gives the first two counts.
    sync->link = ScriptedSync::Link::Succeeds;
    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("right"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("addonSyncLinked"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Linked. Imported 2 catalog and 3 source add-on(s)."));
    EXPECT_EQ(sync->syncs.load(), 1);
    EXPECT_FALSE(scene.flag("addonSyncBusy"));
    EXPECT_TRUE(scene.state().value("addonSyncStatus").toString().startsWith(QStringLiteral("Linked as me@example.org. ")));

    scene.raise("syncAddonsNow");
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice().startsWith(QStringLiteral("Sync complete")); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Sync complete: 5 added, 1 removed, 4 unchanged or skipped."));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("addonSyncBusy"); }));

    scene.raise("unlinkAddonSync");
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("addonSyncLinked"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Stremio account unlinked. Imported add-ons were kept."));
    EXPECT_EQ(scene.state().value("addonSyncStatus").toString(), QString());

    // Linked again: the add-ons the first link brought are all there, and the notice says so.
    sync->set_report(SyncReport{0, 0, 0, 5, 5});
    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("right"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("addonSyncLinked") && !scene.flag("addonSyncBusy"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Linked. Your Stremio add-ons are already installed and up to date."));
}

TEST(SettingsAddonSync, TasksOfThesePagesAskForNoFocusStep) {
    auto sync = std::make_shared<ScriptedSync>();
    FourCards four;
    Scene scene({std::nullopt, sync, four.modules()});
    scene.focus()->setProperty("keyboardActive", true);
    scene.open_settings();
    // Opened by keys: one focus step, as ever.
    ASSERT_TRUE(scene.settings().focus_timer().fire());
    const int tick = scene.focus()->property("tick").toInt();

    scene.raise("linkAddonSync", QStringLiteral("me@example.org"), QStringLiteral("pw"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("addonSyncLinked"); }));
    scene.raise("syncAddonsNow");
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice().startsWith(QStringLiteral("Sync complete")); }));
    scene.raise("connectionAction", 2, QStringLiteral("connect"));
    ASSERT_TRUE(scene.wait_for([&] { return four.tmdb->actions().size() == 1; }));
    scene.raise("saveConnection", 2);
    ASSERT_TRUE(scene.wait_for([&] { return four.tmdb->submitted().size() == 1; }));
    scene.raise("unlinkAddonSync");
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("addonSyncLinked"); }));
    scene.settle();
    EXPECT_FALSE(scene.settings().focus_timer().active()) << "the page keeps the focus on the control used";
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick);
}

// ---------------------------------------------------------------- connection cards

TEST(SettingsCards, RowsCarryTheServiceThePageAndNoSavedSecret) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();
    EXPECT_EQ(scene.card_services(),
              (QStringList{"ConnectionNortaAccount@1", "ConnectionPlex@1", "ConnectionTmdb@1", "ConnectionTrakt@1"}));
    QStringList sections;
    for (int i = 0; i < 4; ++i) sections << scene.card(i).value("section").toString();
    EXPECT_EQ(sections, (QStringList{"addons", "services", "services", "services"}));

    const QVariantMap tmdb = scene.card(2);
    EXPECT_EQ(tmdb.value("title").toString(), QStringLiteral("TMDB"));
    EXPECT_EQ(tmdb.value("qrCode").toString(), QString()) << "no sign-in, no picture";
    const QVariantMap field = tmdb.value("formRows").toList().at(0).toMap();
    EXPECT_EQ(field.value("id").toString(), QStringLiteral("api-key"));
    EXPECT_TRUE(field.value("secret").toBool());
    EXPECT_EQ(field.value("value").toString(), QString()) << "the saved key never reaches the screen";
    EXPECT_EQ(field.value("placeholder").toString(), QStringLiteral("Your password"));
    const QVariantMap phone = tmdb.value("phoneRows").toList().at(0).toMap();
    EXPECT_EQ(phone.value("id").toString(), QStringLiteral("TMDB/api-key"));
    EXPECT_EQ(phone.value("value").toString(), QString());
    const QVariantList actions = tmdb.value("actionRows").toList();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions.at(0).toMap().value("main").toBool());
    EXPECT_EQ(scene.card(1).value("formRows").toList().at(0).toMap().value("value").toString(),
              QStringLiteral("http://plex.local")) << "a plain value is shown";
    EXPECT_FALSE(holds_text(scene.state(), QStringLiteral("saved-key-123"))) << "nowhere in the settings state";
}

TEST(SettingsCards, ATypedPasswordStaysWithItsServiceWhenACardAboveFails) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();
    ASSERT_EQ(scene.card_services().at(3), QStringLiteral("ConnectionTrakt@1"));

    // Typed into Trakt (fourth) and TMDB (third); Plex, second, is left alone.
    scene.raise("setConnectionField", QStringLiteral("user"), 3, QStringLiteral("ada"));
    scene.raise("setConnectionField", QStringLiteral("password"), 3, QStringLiteral("trakt-secret"));
    scene.raise("setConnectionField", QStringLiteral("api-key"), 2, QStringLiteral("new-tmdb-key"));

    // Plex's card fails on the next gathering: every card below it moves up one place.
    four.plex->failing = true;
    scene.settings().refresh_settings();
    ASSERT_TRUE(scene.wait_for([&] { return scene.card_services().size() == 3; }));
    ASSERT_EQ(scene.card_services(),
              (QStringList{"ConnectionNortaAccount@1", "ConnectionTmdb@1", "ConnectionTrakt@1"}));

    // The page's Save of Trakt names its new place.
    scene.raise("saveConnection", 2);
    ASSERT_TRUE(scene.wait_for([&] { return four.trakt->submitted().size() == 1; }));
    EXPECT_EQ(four.trakt->submitted().at(0), (FieldValues{{"password", "trakt-secret"}, {"user", "ada"}}));
    // The service has the values before the reply reaches the notice line.
    EXPECT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Saved."); }));
    EXPECT_TRUE(four.tmdb->submitted().empty());
    EXPECT_TRUE(four.plex->submitted().empty());

    scene.raise("saveConnection", 1);
    ASSERT_TRUE(scene.wait_for([&] { return four.tmdb->submitted().size() == 1; }));
    EXPECT_EQ(four.tmdb->submitted().at(0), (FieldValues{{"api-key", "new-tmdb-key"}}));

    // The submit took Trakt's values out: a second Save sends nothing typed.
    scene.settle();
    scene.raise("saveConnection", 2);
    ASSERT_TRUE(scene.wait_for([&] { return four.trakt->submitted().size() == 2; }));
    EXPECT_EQ(four.trakt->submitted().at(1), FieldValues{});
}

TEST(SettingsCards, OnlyFieldsOfACardInTheListAreKeptAndANegativePlaceRunsNothing) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();

    // Negative places, places past the end and fields the card lacks keep, save and run nothing.
    for (const int card : {-1, -4, 4, 9}) {
        scene.raise("setConnectionField", QStringLiteral("server"), card, QStringLiteral("http://evil.example"));
        scene.raise("saveConnection", card);
        scene.raise("connectionAction", card, QStringLiteral("connect"));
    }
    scene.raise("setConnectionField", QStringLiteral("api-key"), 1, QStringLiteral("not a Plex field"));
    scene.settle();
    EXPECT_TRUE(scene.settings().form_values().empty());
    for (const auto& card : four.modules()) {
        EXPECT_TRUE(card.service->submitted().empty()) << card.capability;
        EXPECT_TRUE(card.service->actions().empty()) << card.capability;
    }

    // An untouched field is not submitted: Plex's saved server stays as the service has it.
    scene.raise("setConnectionField", QStringLiteral("user"), 1, QStringLiteral("ada"));
    scene.raise("saveConnection", 1);
    ASSERT_TRUE(scene.wait_for([&] { return four.plex->submitted().size() == 1; }));
    EXPECT_EQ(four.plex->submitted().at(0), (FieldValues{{"user", "ada"}}));
}

TEST(SettingsCards, TypedValuesGoWithAnIdentityChangeAndWhenSettingsClose) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();

    scene.raise("setConnectionField", QStringLiteral("password"), 1, QStringLiteral("typed-by-ada"));
    ASSERT_FALSE(scene.settings().form_values().empty());
    scene.host().identity()->set_identity(IdentityState::account(AccountId{0, 7}));
    ASSERT_TRUE(scene.wait_for([&] { return scene.settings().form_values().empty(); }));
    scene.settle();
    scene.raise("saveConnection", 1);
    ASSERT_TRUE(scene.wait_for([&] { return four.plex->submitted().size() == 1; }));
    EXPECT_EQ(four.plex->submitted().at(0), FieldValues{}) << "never submitted for the next identity";

    scene.raise("setConnectionField", QStringLiteral("password"), 1, QStringLiteral("typed-then-left"));
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_TRUE(scene.settings().form_values().empty());
    scene.raise("setConnectionField", QStringLiteral("password"), 1, QStringLiteral("typed-while-away"));
    EXPECT_TRUE(scene.settings().form_values().empty()) << "nothing is kept outside Settings";
    scene.open_settings();
    scene.raise("saveConnection", 1);
    ASSERT_TRUE(scene.wait_for([&] { return four.plex->submitted().size() == 2; }));
    EXPECT_EQ(four.plex->submitted().at(1), FieldValues{});
}

TEST(SettingsCards, RepliesOfFormsAndActionsAreTheNotices) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();
    const auto mark = [&](const char* text) {
        scene.controller->show_notice(QString::fromLatin1(text));
        return scene.notice();
    };

    // An action's empty reply shows nothing, but the settings are gathered again.
    QString marked = mark("marker 1");
    const int cards = four.tmdb->cards.load();
    scene.raise("connectionAction", 2, QStringLiteral("connect"));
    ASSERT_TRUE(scene.wait_for([&] { return four.tmdb->cards.load() > cards; }));
    scene.settle();
    EXPECT_EQ(scene.notice(), marked);
    EXPECT_EQ(four.tmdb->actions(), std::vector<std::string>{"connect"});

    four.tmdb->set_replies("", "Disconnected.");
    scene.raise("connectionAction", 2, QStringLiteral("connect"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Disconnected."); }));
    scene.raise("connectionAction", 2, QStringLiteral("broken"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("That didn't work."); }));

    // A form's empty reply empties the notice line.
    marked = mark("marker 2");
    scene.raise("saveConnection", 2);
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() != marked; }));
    EXPECT_EQ(scene.notice(), QString());
}

TEST(SettingsCards, ACardWhoseActionRunsIsBusyShowsItsProgressAndTakesNoSecondPress) {
    FourCards four;
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();
    EXPECT_FALSE(scene.settings().refresh_timer().isActive());
    four.tmdb->holding_actions = true;
    four.tmdb->set_replies("Saved.", "The update installer has started.");
    scene.raise("connectionAction", 2, QStringLiteral("connect"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.card(2).value("busy").toBool(); }));
    for (int other : {0, 1, 3}) EXPECT_FALSE(scene.card(other).value("busy").toBool()) << other;

    // Pressed again, or another of its buttons: nothing more is asked while it runs.
    scene.raise("connectionAction", 2, QStringLiteral("connect"));
    scene.raise("connectionAction", 2, QStringLiteral("broken"));
    scene.settle();
    EXPECT_EQ(four.tmdb->actions(), std::vector<std::string>{"connect"});
    // What the service says meanwhile shows as it goes, read again every second (an update's
    // download tells its share: some 8 s of it must not show its first line throughout).
    ASSERT_TRUE(scene.settings().refresh_timer().isActive());
    EXPECT_EQ(scene.settings().refresh_timer().interval(), 1000);
    ConnectionCard going = form_card("TMDB", {secret_field("api-key", "")});
    going.status = "Downloading update: 40%";
    four.tmdb->set_card(going);
    QMetaObject::invokeMethod(&scene.settings().refresh_timer(), "timeout", Qt::DirectConnection);
    ASSERT_TRUE(scene.wait_for([&] { return scene.card(2).value("status").toString() == "Downloading update: 40%"; }));
    EXPECT_TRUE(scene.card(2).value("busy").toBool());

    four.tmdb->holding_actions = false;
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("The update installer has started."); }));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.card(2).value("busy").toBool(); }));
    scene.settle();
    EXPECT_FALSE(scene.settings().refresh_timer().isActive()) << "nothing runs or waits any more";
    scene.raise("connectionAction", 2, QStringLiteral("broken"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("That didn't work."); }));
    EXPECT_EQ(four.tmdb->actions(), (std::vector<std::string>{"connect", "broken"}));
    EXPECT_FALSE(scene.card(2).value("busy").toBool()) << "a failure ends it too";
}

TEST(SettingsCards, AnActionThatOpensATitleGoesToItsPageAndAsksNoService) {
    const MediaRef show{*parse_media_id("imdb:tt0903747"), "Breaking Bad", std::nullopt, std::nullopt, MediaKind::Series};
    const EpisodeRef second{show.id, 1, 2};
    ConnectionCard listed;
    listed.title = "Downloads";
    listed.status = "Breaking Bad S01E02: ready offline";
    CardAction open{"open:4", "Open Breaking Bad S01E02", false};
    open.opens = CardTitleLink{show, second};
    listed.actions = {open, CardAction{"delete:4", "Delete Breaking Bad S01E02", false}};
    auto downloads = std::make_shared<ScriptedConnection>(listed);
    Scene scene({std::nullopt, nullptr, {{"downloads", "ConnectionDownloads@1", downloads}}});
    scene.open_settings();
    ASSERT_EQ(scene.card_services(), QStringList{QStringLiteral("ConnectionDownloads@1")});

    scene.raise("connectionAction", 0, QStringLiteral("open:4"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.controller->route().kind == Route::Kind::Details; }));
    EXPECT_EQ(scene.controller->route().title, show);
    EXPECT_EQ(scene.controller->route().episode, std::optional<EpisodeRef>(second));
    EXPECT_TRUE(downloads->actions().empty());
    // Back comes to the settings, where the card's other button asks its service as before.
    scene.raise("goBack");
    ASSERT_TRUE(scene.wait_for([&] { return scene.controller->route().kind == Route::Kind::Settings; }));
    scene.settle();
    scene.raise("connectionAction", 0, QStringLiteral("delete:4"));
    ASSERT_TRUE(scene.wait_for([&] { return downloads->actions() == std::vector<std::string>{"delete:4"}; }));
    EXPECT_EQ(scene.controller->route().kind, Route::Kind::Settings);
}

// ---------------------------------------------------------------- the refresh while a code shows

TEST(SettingsRefresh, ACodeShowingKeepsAskingUntilItTurnsIntoConnected) {
    FourCards four;
    ConnectionCard code = form_card("Trakt", {});
    code.status = "Enter the code on trakt.tv";
    code.sign_in = DeviceSignIn{"http://127.0.0.1:9/activate", "WXYZ-1234"};
    code.waiting = false; // Trakt's way: the code itself is the signal
    four.trakt->set_card(code);
    Scene scene({std::nullopt, nullptr, four.modules()});
    scene.open_settings();
    ASSERT_TRUE(scene.settings().refresh_timer().isActive());
    EXPECT_EQ(scene.settings().refresh_timer().interval(), 5000);

    const QVariantMap trakt = scene.card(3);
    EXPECT_EQ(trakt.value("signInCode").toString(), QStringLiteral("WXYZ-1234"));
    EXPECT_EQ(trakt.value("signInAddress").toString(), QStringLiteral("http://127.0.0.1:9/activate"));
    const QString picture = trakt.value("qrCode").toString();
    ASSERT_TRUE(picture.startsWith(QStringLiteral("image://qr/"))) << picture.toStdString();
    auto* provider = dynamic_cast<QQuickImageProvider*>(scene.engine().imageProvider(QStringLiteral("qr")));
    ASSERT_NE(provider, nullptr);
    const QString id = picture.mid(QStringLiteral("image://qr/").size());
    QSize size;
    const QImage served = provider->requestImage(id, &size, QSize());
    const auto expected = qr_code_image("http://127.0.0.1:9/activate", 4);
    ASSERT_TRUE(expected);
    EXPECT_EQ(served.width(), expected->side);
    EXPECT_EQ(served, qr_picture(*expected));

    // A tick with nothing changed assigns nothing and keeps the picture's address.
    const int assigned = scene.settings().assignments();
    const int asked = four.trakt->cards.load();
    QMetaObject::invokeMethod(&scene.settings().refresh_timer(), "timeout", Qt::DirectConnection);
    ASSERT_TRUE(scene.wait_for([&] { return four.trakt->cards.load() > asked; }));
    scene.settle();
    EXPECT_EQ(scene.settings().assignments(), assigned);
    EXPECT_EQ(scene.card(3).value("qrCode").toString(), picture);
    EXPECT_TRUE(scene.settings().refresh_timer().isActive());

    // Confirmed on the phone: the next tick shows "Connected" and the asking stops.
    ConnectionCard connected = form_card("Trakt", {});
    connected.status = "Connected";
    connected.connected = true;
    four.trakt->set_card(connected);
    QMetaObject::invokeMethod(&scene.settings().refresh_timer(), "timeout", Qt::DirectConnection);
    ASSERT_TRUE(scene.wait_for([&] { return scene.card(3).value("connected").toBool(); }));
    scene.settle();
    EXPECT_FALSE(scene.settings().refresh_timer().isActive());
    EXPECT_EQ(scene.card(3).value("status").toString(), QStringLiteral("Connected"));
    EXPECT_EQ(scene.card(3).value("qrCode").toString(), QString());
    EXPECT_TRUE(provider->requestImage(id, &size, QSize()).isNull()) << "the old picture left the store";
}

// ---------------------------------------------------------------- the Live TV card on screen

TEST(SettingsCards, SavedGuideLinksShowMaskedAndAnUntouchedFieldKeepsThem) {
    Scene scene({std::nullopt, nullptr, {}, true});
    scene.open_settings();
    ASSERT_EQ(scene.card_services(), QStringList{"ConnectionIptv@1"});
    const auto field_value = [&](const char* rows, const char* id) {
        for (const QVariant& row : scene.card(0).value(QString::fromLatin1(rows)).toList()) {
            const QVariantMap map = row.toMap();
            if (map.value("id").toString().endsWith(QString::fromLatin1(id))) return map.value("value").toString();
        }
        return QStringLiteral("<no such field>");
    };
    ASSERT_EQ(field_value("formRows", "guides"), QString());

    scene.raise("setConnectionField", QStringLiteral("guides"), 0,
                QStringLiteral("http://ada:pw123@127.0.0.1:9/guide.xml?token=tok456"));
    scene.raise("saveConnection", 0);
    ASSERT_TRUE(scene.wait_for([&] { return field_value("formRows", "guides").contains(QStringLiteral("127.0.0.1:9")); }))
        << scene.notice().toStdString();
    const QString shown = field_value("formRows", "guides");
    EXPECT_FALSE(shown.contains(QStringLiteral("pw123"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("tok456"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("ada"))) << shown.toStdString();
    EXPECT_EQ(field_value("phoneRows", "guides"), shown) << "the phone gets the masked form only";
    EXPECT_FALSE(holds_text(scene.state(), QStringLiteral("pw123")));
    EXPECT_FALSE(holds_text(scene.state(), QStringLiteral("tok456")));

    // Saving another field leaves the guide link untouched: it is not sent, so the module keeps
    // the stored link (not its masked form, which it could not read back).
    scene.settle();
    scene.raise("setConnectionField", QStringLiteral("countries"), 0, QStringLiteral("Canada"));
    scene.raise("saveConnection", 0);
    ASSERT_TRUE(scene.wait_for([&] { return !field_value("formRows", "countries").isEmpty(); }))
        << scene.notice().toStdString();
    scene.settle();
    EXPECT_EQ(field_value("formRows", "guides"), shown);
}

} // namespace nortavine::desktop::settings_services_scenarios
