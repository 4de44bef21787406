// The settings view model and the household's tasks against the real root window (offscreen):
// the accounts, profiles and settings modules on a data folder of the test's own (secrets in
// memory), and a scripted accounts service where a failure or a slow answer must be forced.
// First master and the lock, rows chosen by index (negative ones included), the PIN wait kept by
// profile, the gathering against its one-after-another form, a stale gathering, the master whose
// automatic sign-in failed, the 5 s refresh and the focus step ending with Settings.
#include "app/account_tasks.hpp"
#include "app/controller.hpp"
#include "function_module.hpp"
#include "screens/settings/settings_screen.hpp"
#include "screens/settings/settings_screen_gathering.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/downloads.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/runtime/wait.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QRegularExpression>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlextensionplugin.h>

#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/this_coro.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string_view>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

namespace nortavine::desktop::settings_scenarios {
namespace {

using namespace std::chrono_literals;
using scene_support::process_until;

// ---------------------------------------------------------------- a scripted accounts service

AccountSummary summary(std::uint64_t id, std::string name, bool master) {
    AccountSummary a;
    a.id = AccountId{0, id};
    a.name = std::move(name);
    a.avatar = "🦊";
    a.has_password = master;
    a.master = master;
    return a;
}

// Lists what the test set; listing can be held until the test lets it go; the master's sign-in
// is refused while `refuse_sign_in` is set.
class ScriptedAccounts final : public AccountsService {
public:
    explicit ScriptedAccounts(std::shared_ptr<IdentityService> identity) : identity_(std::move(identity)) {}

    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override {
        ++listings;
        while (held.load()) {
            asio::steady_timer wait(co_await asio::this_coro::executor);
            wait.expires_after(2ms);
            co_await wait.async_wait(asio::use_awaitable);
        }
        std::lock_guard lock(mutex_);
        co_return list_;
    }
    Task<ServiceResult<AccountSummary>> create_account(std::string name, std::optional<std::string> password) override {
        std::lock_guard lock(mutex_);
        AccountSummary made = summary(10 + list_.size(), std::move(name), list_.empty() && password.has_value());
        list_.push_back(made);
        co_return made;
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> sign_in_account(AccountId id, std::optional<std::string>) override {
        if (refuse_sign_in.load())
            co_return std::unexpected(ServiceError{"Your data could not be read or saved.", true, ServiceErrorKind::Failed});
        identity_->set_identity(IdentityState::account(id));
        co_return ServiceResult<void>{};
    }
    void sign_out_account() override {
        unlocked = false;
        identity_->set_identity(IdentityState::anonymous());
    }
    Task<ServiceResult<void>> unlock_settings(std::string) override { co_return ServiceResult<void>{}; }
    Task<bool> settings_unlocked() override {
        const bool open = unlocked.load();
        ++lock_reads;
        co_return open;
    }
    std::vector<std::string> account_avatars() const override { return {"🦊", "🐼"}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(ServiceError{"no", false, ServiceErrorKind::Invalid});
    }

    void set(std::vector<AccountSummary> list) {
        std::lock_guard lock(mutex_);
        list_ = std::move(list);
    }

    std::atomic<bool> unlocked{true};
    std::atomic<bool> held{false};
    std::atomic<bool> refuse_sign_in{false};
    std::atomic<int> listings{0};
    std::atomic<int> lock_reads{0};

private:
    std::shared_ptr<IdentityService> identity_;
    std::mutex mutex_;
    std::vector<AccountSummary> list_;
};

// Hands the host's identity to the scripted accounts once the host is there.
class LateAccounts final : public AccountsService {
public:
    std::shared_ptr<ScriptedAccounts> inner;
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override { return inner->list_accounts(); }
    Task<ServiceResult<AccountSummary>> create_account(std::string n, std::optional<std::string> p) override {
        return inner->create_account(std::move(n), std::move(p));
    }
    Task<ServiceResult<void>> delete_account(AccountId id) override { return inner->delete_account(id); }
    Task<ServiceResult<void>> sign_in_account(AccountId id, std::optional<std::string> p) override {
        return inner->sign_in_account(id, std::move(p));
    }
    void sign_out_account() override { inner->sign_out_account(); }
    Task<ServiceResult<void>> unlock_settings(std::string p) override { return inner->unlock_settings(std::move(p)); }
    Task<bool> settings_unlocked() override { return inner->settings_unlocked(); }
    std::vector<std::string> account_avatars() const override { return inner->account_avatars(); }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId id, std::string n, std::string a) override {
        return inner->edit_account(id, std::move(n), std::move(a));
    }
};

// A connection card that waits for a device sign-in while `waiting` is set.
class WaitingCard final : public ConnectionService {
public:
    Task<ServiceResult<ConnectionCard>> card(IdentityState) override {
        ++cards;
        ConnectionCard card;
        card.title = "Test service";
        card.waiting = waiting.load();
        co_return card;
    }
    Task<ServiceResult<std::string>> action(IdentityState, std::string) override { co_return std::string(); }

    std::atomic<bool> waiting{true};
    std::atomic<int> cards{0};
};

// ---------------------------------------------------------------- the scene

class Scene : public scene_support::ShellScene {
public:
    enum class Accounts { Real, Scripted };

    explicit Scene(Accounts accounts = Accounts::Real, std::shared_ptr<WaitingCard> card = nullptr,
                   bool downloads = false)
        : ShellScene("nortavine-settings-") {
        LinkedModules modules;
        if (downloads) modules.emplace_back("downloads", new_downloads_module());
        if (card)
            modules.emplace_back("calendar", testing_support::module_of(typed_capability<ConnectionService>(
                                                                         *parse_capability_key("ConnectionCalendar@1")),
                                                                     card));
        auto late = std::make_shared<LateAccounts>();
        if (accounts == Accounts::Real)
            modules.emplace_back("accounts", new_accounts_module(std::make_shared<MemoryCredentialStore>()));
        else
            modules.emplace_back("accounts", testing_support::module_of(capability_accounts(), late));
        modules.emplace_back("profiles", new_profiles_module());
        modules.emplace_back("settings", new_settings_module());
        start(composition(), std::move(modules), [&](ModuleHost& host) {
            if (accounts == Accounts::Scripted) {
                scripted = std::make_shared<ScriptedAccounts>(host.identity());
                late->inner = scripted;
            }
        });
    }

    SettingsScreen& settings() { return screen<SettingsScreen>(); }
    QVariantMap state() const { return property("settingsState").toMap(); }
    QVariantList list(const char* name) const { return state().value(QString::fromLatin1(name)).toList(); }
    QStringList names() const {
        QStringList out;
        for (const QVariant& row : list("accounts")) out << row.toMap().value("name").toString();
        return out;
    }
    QStringList sections() const {
        QStringList out;
        for (const QVariant& row : list("sections")) out << row.toMap().value("id").toString();
        return out;
    }
    bool flag(const char* name) const { return state().value(QString::fromLatin1(name)).toBool(); }
    QString notice() const { return text("noticeText"); }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    // Shows Settings and waits for its first state.
    void open_settings() {
        raise("openPage", QStringLiteral("settings"));
        ASSERT_TRUE(process_until([&] { return settings().assignments() > 0 && !settings().gathering(); }));
    }
    // Waits until no gathering runs and nothing more arrives for a moment.
    void settle() {
        ASSERT_TRUE(process_until([&] { return !settings().gathering(); }));
        process_until([] { return false; }, 60ms);
        ASSERT_TRUE(process_until([&] { return !settings().gathering(); }));
    }
    bool wait_for(const std::function<bool()>& done) { return process_until(done, 20s); }
    // The household most of these scenes start from: the master account Ada ("correct horse"),
    // then the user account Bea, signed in (so Settings are locked).
    void sign_in_a_user_behind_the_master() {
        raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
        ASSERT_TRUE(wait_for([&] { return flag("isMaster"); }));
        raise("createAccount", QStringLiteral("Bea"), QString());
        ASSERT_TRUE(wait_for([&] { return names().size() == 2; }));
        raise("signIn", 1, QString());
        ASSERT_TRUE(wait_for([&] { return state().value("accountName").toString() == QStringLiteral("Bea"); }));
    }

    std::shared_ptr<ScriptedAccounts> scripted;
};

} // namespace

// ---------------------------------------------------------------- accounts

TEST(SettingsHousehold, FirstMasterThenUsersDeletedByRow) {
    Scene scene;
    scene.open_settings();
    EXPECT_EQ(scene.text("view"), QStringLiteral("settings"));
    EXPECT_TRUE(scene.flag("accountsAvailable"));
    EXPECT_FALSE(scene.flag("masterExists"));
    EXPECT_FALSE(scene.flag("signedIn"));
    // Nobody has a password yet, so nothing is locked.
    EXPECT_TRUE(scene.flag("lockOpen"));
    EXPECT_FALSE(scene.sections().contains("profiles"));

    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Welcome, Ada! This is the master account."));
    EXPECT_TRUE(scene.flag("signedIn"));
    EXPECT_TRUE(scene.flag("masterExists"));
    EXPECT_EQ(scene.state().value("accountName").toString(), QStringLiteral("Ada"));
    EXPECT_EQ(scene.sections(), (QStringList{"account", "edit-user", "profiles", "playback", "subtitles", "appearance", "about"}));
    EXPECT_EQ(scene.list("avatarRows").size(), 4); // 32 pictures, eight to a row

    scene.raise("createAccount", QStringLiteral("Cy"), QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.names().size() == 2; }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Added the user account Cy."));
    scene.raise("createAccount", QStringLiteral("Bea"), QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.names().size() == 3; }));
    EXPECT_EQ(scene.names(), (QStringList{"Ada", "Bea", "Cy"}));
    scene.settle();
    // Only the account in use is marked: its "Delete" asks first on the page.
    QList<bool> signed_in;
    for (const QVariant& row : scene.list("accounts")) signed_in << row.toMap().value("signedIn").toBool();
    EXPECT_EQ(signed_in, (QList<bool>{true, false, false}));

    // Rows outside the list, a negative one included, delete nothing and sign nobody in.
    const QString before = scene.notice();
    const IdentityState ada = scene.host().current_session();
    for (const int row : {-1, -2, 3}) {
        scene.raise("deleteAccount", row);
        scene.raise("signIn", row, QString());
    }
    scene.settle();
    EXPECT_EQ(scene.names(), (QStringList{"Ada", "Bea", "Cy"}));
    EXPECT_EQ(scene.notice(), before);
    EXPECT_EQ(scene.host().current_session(), ada);

    // The row is the one the page showed: Bea.
    scene.raise("deleteAccount", 1);
    ASSERT_TRUE(scene.wait_for([&] { return scene.names().size() == 2; }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Deleted the account Bea."));
    EXPECT_EQ(scene.names(), (QStringList{"Ada", "Cy"}));

    // The master can't be deleted: the module's refusal, nothing gone.
    scene.raise("deleteAccount", 0);
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("The master account can't be deleted."); }));
    scene.settle();
    EXPECT_EQ(scene.names(), (QStringList{"Ada", "Cy"}));
}

TEST(SettingsHousehold, SigningInAsAUserLocksAndTheMasterPasswordUnlocks) {
    Scene scene;
    scene.open_settings();
    ASSERT_NO_FATAL_FAILURE(scene.sign_in_a_user_behind_the_master());
    EXPECT_EQ(scene.notice(), QStringLiteral("Signed in as Bea"));
    EXPECT_FALSE(scene.flag("isMaster"));
    EXPECT_FALSE(scene.flag("lockOpen"));
    EXPECT_EQ(scene.sections(), (QStringList{"account", "edit-user"}));

    scene.raise("unlockSettings", QStringLiteral("wrong"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("That password isn't right."); }));
    EXPECT_FALSE(scene.flag("lockOpen"));
    scene.raise("unlockSettings", QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("lockOpen"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Settings unlocked until you sign out or switch accounts."));
    EXPECT_TRUE(scene.sections().contains("profiles"));

    scene.raise("signOut");
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("signedIn"); }));
    EXPECT_EQ(scene.notice(), QStringLiteral("Signed out"));
    EXPECT_FALSE(scene.flag("lockOpen"));
    EXPECT_EQ(scene.sections(), (QStringList{"account"}));
}

// A user account's own downloads stay in reach while the settings are locked: their section
// lists the card alone, whose Clear acts.
TEST(SettingsHousehold, AUserSeesAndClearsItsOwnDownloadsWhileTheSettingsAreLocked) {
    Scene scene(Scene::Accounts::Real, nullptr, true);
    scene.open_settings();
    ASSERT_NO_FATAL_FAILURE(scene.sign_in_a_user_behind_the_master());
    ASSERT_FALSE(scene.flag("lockOpen"));

    // Bea's download fails at once: nothing answers on that port of this machine.
    auto downloads = require_service(*scene.host().capabilities(), capability_downloads());
    ASSERT_TRUE(downloads);
    const MediaRef heat{*parse_media_id("imdb:tt0113277"), "Heat", std::nullopt, std::nullopt, MediaKind::Movie};
    auto started = wait_for_task(scene.host().runtime(), (*downloads)->start_download(scene.host().current_session(), heat,
                                                                                       std::nullopt, "http://127.0.0.1:1/heat.mkv"));
    ASSERT_TRUE(started) << started.error().message;
    const auto card = [&]() -> QVariantMap {
        for (const QVariant& row : scene.list("serviceCards"))
            if (row.toMap().value("service").toString() == QStringLiteral("ConnectionDownloads@1")) return row.toMap();
        return {};
    };
    const auto card_index = [&] {
        const QVariantList cards = scene.list("serviceCards");
        for (int i = 0; i < cards.size(); ++i)
            if (cards[i].toMap().value("service").toString() == QStringLiteral("ConnectionDownloads@1")) return i;
        return -1;
    };
    // The download is a row of the card with its own button; the card's status does not repeat it.
    const auto entry = [&]() -> QVariantMap {
        const QVariantList entries = card().value("entryRows").toList();
        return entries.size() == 1 ? entries[0].toMap() : QVariantMap();
    };
    ASSERT_TRUE(scene.wait_for([&] {
        if (!scene.settings().gathering()) scene.settings().refresh_settings();
        return entry().value("text").toString().startsWith(QStringLiteral("Heat: failed ("));
    })) << entry().value("text").toString().toStdString();
    scene.settle();
    EXPECT_EQ(card().value("status").toString(), QString());
    EXPECT_EQ(entry().value("id").toString(), QStringLiteral("download:1"));
    const QVariantList own = entry().value("actionRows").toList();
    ASSERT_EQ(own.size(), 1);
    EXPECT_EQ(own[0].toMap().value("id").toString(), QStringLiteral("delete:1"));
    EXPECT_EQ(own[0].toMap().value("label").toString(), QStringLiteral("Clear Heat"));
    EXPECT_TRUE(card().value("actionRows").toList().isEmpty());
    EXPECT_EQ(scene.sections(), (QStringList{"account", "edit-user", "downloads"}));
    EXPECT_EQ(card().value("section").toString(), QStringLiteral("downloads"));
    EXPECT_FALSE(scene.flag("lockOpen"));

    scene.raise("connectionAction", card_index(), QStringLiteral("delete:1"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Removed Heat."); }));
    ASSERT_TRUE(scene.wait_for([&] { return card().value("status").toString() == QStringLiteral("Nothing downloaded yet."); }));
    // Signed out, nobody has downloads: the section goes.
    scene.raise("signOut");
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("signedIn"); }));
    EXPECT_EQ(scene.sections(), (QStringList{"account"}));
}

// The unlock belongs to the session it was typed in: signing out, deleting the account in use
// and switching to another account each leave the settings locked for whoever follows, who may
// then add no account.
TEST(SettingsHousehold, EveryEndOfTheSessionLocksTheSettingsAgain) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> end;
        QString notice;
        QStringList sections;
        bool signed_in;
    };
    const Case cases[] = {
        {"sign-out", [](Scene& s) { s.raise("signOut"); }, QStringLiteral("Signed out"), {"account"}, false},
        {"the account in use deleted", [](Scene& s) { s.raise("deleteAccount", 2); },
         QStringLiteral("Deleted the account Temp."), {"account"}, false},
        {"switch to another user account", [](Scene& s) { s.raise("signIn", 1, QString()); },
         QStringLiteral("Signed in as Other"), {"account", "edit-user"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.open_settings();
        scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
        ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
        for (const QString& name : {QStringLiteral("Temp"), QStringLiteral("Other")}) {
            const auto before = scene.names().size();
            scene.raise("createAccount", name, QString());
            ASSERT_TRUE(scene.wait_for([&] { return scene.names().size() == before + 1; }));
        }
        ASSERT_EQ(scene.names(), (QStringList{"Ada", "Other", "Temp"}));
        scene.raise("signIn", 2, QString());
        ASSERT_TRUE(scene.wait_for([&] { return scene.state().value("accountName").toString() == QStringLiteral("Temp"); }));
        scene.raise("unlockSettings", QStringLiteral("correct horse"));
        ASSERT_TRUE(scene.wait_for([&] { return scene.flag("lockOpen"); }));

        c.end(scene);
        ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == c.notice; }));
        scene.settle();
        EXPECT_EQ(scene.flag("signedIn"), c.signed_in);
        EXPECT_FALSE(scene.flag("lockOpen"));
        EXPECT_EQ(scene.sections(), c.sections);

        scene.raise("createAccount", QStringLiteral("Intruder"), QString());
        ASSERT_TRUE(scene.wait_for([&] {
            return scene.notice() == QStringLiteral("Only the master account can do that. Enter the master password first.");
        }));
        scene.settle();
        EXPECT_FALSE(scene.names().contains(QStringLiteral("Intruder")));
    }
}

// A place asked for from outside Settings (a notice's card) while a user account has them locked
// lands on Account, where the lock is, and waits: the unlock goes on to it. Leaving Settings or
// the end of the session ends the wait, and a later unlock or the master's sign-in stays on
// Account.
TEST(SettingsHousehold, APlaceBehindTheLockWaitsForTheUnlockUntilSettingsOrTheSessionEnd) {
    struct Case {
        const char* what;
        std::function<void(Scene&)> between;
        std::function<void(Scene&)> unlock;
        const char* section_after;
    };
    const auto unlock = [](Scene& s) { s.raise("unlockSettings", QStringLiteral("correct horse")); };
    const Case cases[] = {
        {"the unlock", [](Scene&) {}, unlock, "services"},
        {"Settings left and opened again",
         [](Scene& s) {
             s.controller->go_back();
             ASSERT_TRUE(s.wait_for([&] { return s.controller->route().kind != Route::Kind::Settings; }));
             s.open_settings();
         },
         unlock, "account"},
        {"signed out, the master signs in", [](Scene& s) { s.raise("signOut"); },
         [](Scene& s) { s.raise("signIn", 0, QStringLiteral("correct horse")); }, "account"},
    };
    const SettingsPlace place{"services", "ConnectionCalendar@1"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto card = std::make_shared<WaitingCard>();
        card->waiting = false;
        Scene scene(Scene::Accounts::Real, card);
        scene.open_settings();
        ASSERT_NO_FATAL_FAILURE(scene.sign_in_a_user_behind_the_master());
        scene.controller->go_back();
        ASSERT_TRUE(scene.wait_for([&] { return scene.controller->route().kind != Route::Kind::Settings; }));

        scene.controller->serve().open_settings(place);
        ASSERT_TRUE(scene.wait_for([&] {
            return scene.controller->route().kind == Route::Kind::Settings && scene.settings().assignments() > 0 &&
                   !scene.settings().gathering() && scene.text("settingsAnchor") == QStringLiteral("unlock");
        }));
        EXPECT_EQ(scene.text("settingsSection"), QStringLiteral("account"));
        ASSERT_TRUE(scene.wait_for([&] { return scene.section() == QStringLiteral("account"); }));
        EXPECT_EQ(scene.settings().place_waiting(), place);

        c.between(scene);
        if (std::string_view(c.section_after) != "services") {
            ASSERT_TRUE(scene.wait_for([&] { return !scene.settings().place_waiting(); })) << "the wait ended";
        }
        c.unlock(scene);
        ASSERT_TRUE(scene.wait_for([&] { return scene.flag("lockOpen") && scene.sections().contains("services"); }));
        scene.settle();
        EXPECT_EQ(scene.section(), QString::fromLatin1(c.section_after));
        EXPECT_FALSE(scene.settings().place_waiting());
        if (std::string_view(c.section_after) == "services") {
            EXPECT_EQ(scene.text("settingsAnchor"), QStringLiteral("ConnectionCalendar@1"));
        }
    }
}

TEST(SettingsHousehold, RenameUpdatesTheAccountButtonAndLine) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    const QStringList avatars = scene.state().value("avatars").toStringList();
    ASSERT_GE(avatars.size(), 2);

    scene.raise("saveUser", QStringLiteral("Adeline"), avatars.at(1));
    ASSERT_TRUE(scene.wait_for([&] { return scene.state().value("accountName").toString() == QStringLiteral("Adeline"); }));
    EXPECT_EQ(scene.state().value("accountAvatar").toString(), avatars.at(1));
    // The account button shows the chosen picture and the name.
    ASSERT_TRUE(scene.wait_for([&] { return scene.text("userName") == QStringLiteral("Adeline"); }));
    EXPECT_EQ(scene.text("userPicture"), avatars.at(1));

    // A refused name changes nothing.
    const QString welcome = scene.notice();
    scene.raise("saveUser", QString(), avatars.at(0));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() != welcome && scene.notice() != QString(); }));
    scene.settle();
    EXPECT_EQ(scene.state().value("accountName").toString(), QStringLiteral("Adeline"));
}

// ---------------------------------------------------------------- profiles and PINs

TEST(SettingsHousehold, ThePinWaitIsKeptByProfileAndEndsWithAnotherChoice) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    auto labels = [&] {
        QStringList out;
        for (const QVariant& row : scene.list("profiles")) out << row.toMap().value("label").toString();
        return out;
    };
    auto pin_index = [&] { return scene.state().value("pinProfileIndex").toInt(); };

    scene.raise("createProfile", QStringLiteral("Kid"), true);
    ASSERT_TRUE(scene.wait_for([&] { return labels().size() == 1; }));
    EXPECT_TRUE(labels().at(0).endsWith(QStringLiteral(" Kid (Kids)"))) << labels().at(0).toStdString();
    EXPECT_TRUE(scene.notice().startsWith(QStringLiteral("Profile Kid created")));

    // Into the profile, a PIN on it, back to the account default.
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("defaultScope"); }));
    scene.raise("setProfilePin", QStringLiteral("4321"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("PIN set for this profile."); }));
    scene.raise("selectProfile", -1);
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("defaultScope"); }));
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("profiles").at(0).toMap().value("hasPin").toBool(); }));

    // Choosing it asks for the PIN and switches nothing.
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return pin_index() == 0; }));
    EXPECT_TRUE(scene.flag("defaultScope"));

    // Another profile and a new gathering: the wait stays with the profile.
    scene.raise("createProfile", QStringLiteral("Aaron"), false);
    ASSERT_TRUE(scene.wait_for([&] { return labels().size() == 2; }));
    const int kid = labels().indexOf(QRegularExpression(QStringLiteral(".* Kid \\(Kids\\)")));
    ASSERT_GE(kid, 0);
    EXPECT_EQ(pin_index(), kid);

    // Another choice (the account default) ends the wait.
    scene.raise("selectProfile", -1);
    ASSERT_TRUE(scene.wait_for([&] { return pin_index() == -1; }));
    scene.raise("unlockProfile", QStringLiteral("4321"));
    scene.settle();
    EXPECT_TRUE(scene.flag("defaultScope"));

    // A wrong PIN: the module's message and no wait left; the right one enters the profile.
    scene.raise("selectProfile", kid);
    ASSERT_TRUE(scene.wait_for([&] { return pin_index() == kid; }));
    const QString before = scene.notice();
    scene.raise("unlockProfile", QStringLiteral("0000"));
    EXPECT_EQ(pin_index(), -1) << "the form goes as soon as the PIN is sent";
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() != before && !scene.notice().isEmpty(); }));
    EXPECT_TRUE(scene.flag("defaultScope"));
    scene.raise("selectProfile", kid);
    ASSERT_TRUE(scene.wait_for([&] { return pin_index() == kid; }));
    scene.raise("unlockProfile", QStringLiteral("4321"));
    EXPECT_EQ(pin_index(), -1) << "the form goes as soon as the PIN is sent";
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("defaultScope"); }));
    EXPECT_EQ(pin_index(), -1);
    EXPECT_TRUE(scene.list("profiles").at(kid).toMap().value("active").toBool());
    // Its chip pressed again once in: the PIN is not asked again, the profile stays entered.
    scene.raise("selectProfile", kid);
    scene.settle();
    EXPECT_EQ(pin_index(), -1);
    EXPECT_FALSE(scene.flag("defaultScope"));

    // An empty PIN removes it.
    scene.raise("setProfilePin", QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("PIN removed."); }));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.list("profiles").at(kid).toMap().value("hasPin").toBool(); }));
}

// "Set PIN" and "Unlock" with nothing typed never remove a PIN or close the prompt without a word.
TEST(SettingsHousehold, NothingTypedAsksForTheDigits) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    scene.raise("createProfile", QStringLiteral("Kid"), true);
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("profiles").size() == 1; }));
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("defaultScope"); }));
    auto has_pin = [&] { return scene.list("profiles").at(0).toMap().value("hasPin").toBool(); };

    // No PIN yet: nothing to remove, and the notice asks for the digits.
    scene.raise("setProfilePin", QString());
    ASSERT_TRUE(scene.wait_for([&] {
        return scene.notice() == QStringLiteral("This profile has no PIN to remove. Type 4 to 12 digits first.");
    }));
    scene.settle();
    EXPECT_FALSE(has_pin());

    scene.raise("setProfilePin", QStringLiteral("4321"));
    ASSERT_TRUE(scene.wait_for(has_pin));
    scene.raise("selectProfile", -1);
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("defaultScope"); }));
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return scene.state().value("pinProfileIndex").toInt() == 0; }));

    // "Unlock" with nothing typed: the prompt stays and asks for the PIN; nothing is tried.
    scene.raise("unlockProfile", QString());
    EXPECT_EQ(scene.notice(), QStringLiteral("Type the PIN for Kid first."));
    scene.settle();
    EXPECT_EQ(scene.state().value("pinProfileIndex").toInt(), 0);
    EXPECT_TRUE(scene.flag("defaultScope"));
    // The PIN typed then enters the profile.
    scene.raise("unlockProfile", QStringLiteral("4321"));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("defaultScope"); }));
    EXPECT_EQ(scene.state().value("pinProfileIndex").toInt(), -1);
}

TEST(SettingsHousehold, AnIdentityChangeEndsThePinWait) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    scene.raise("createProfile", QStringLiteral("Kid"), true);
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("profiles").size() == 1; }));
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("defaultScope"); }));
    scene.raise("setProfilePin", QStringLiteral("4321"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("profiles").at(0).toMap().value("hasPin").toBool(); }));
    scene.raise("selectProfile", -1);
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("defaultScope"); }));
    scene.raise("selectProfile", 0);
    ASSERT_TRUE(scene.wait_for([&] { return scene.state().value("pinProfileIndex").toInt() == 0; }));

    scene.raise("signOut");
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("signedIn"); }));
    EXPECT_EQ(scene.state().value("pinProfileIndex").toInt(), -1);
    // Back in, the old wait does not come back: the PIN enters nothing.
    scene.raise("signIn", 0, QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("signedIn"); }));
    scene.raise("unlockProfile", QStringLiteral("4321"));
    scene.settle();
    EXPECT_TRUE(scene.flag("defaultScope"));
}

// ---------------------------------------------------------------- the gathering

TEST(SettingsGathering, AllAtOnceGivesTheOneAfterAnotherSnapshot) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    scene.raise("createProfile", QStringLiteral("Kid"), true);
    ASSERT_TRUE(scene.wait_for([&] { return scene.list("profiles").size() == 1; }));
    scene.settle();

    auto sources = [&] {
        ModuleHost& host = scene.host();
        auto reader = host.capabilities();
        SettingsSources s;
        s.identity = host.current_session();
        s.accounts = *require_service(*reader, capability_accounts());
        s.profiles = *require_service(*reader, capability_profiles());
        s.preferences = *require_service(*reader, capability_preferences());
        s.avatars = s.accounts->account_avatars();
        return s;
    };
    std::optional<SettingsSnapshot> at_once, in_turn;
    scene.controller->run_ui_task<SettingsSnapshot>(gather_settings(sources()), [&](SettingsSnapshot s) { at_once = std::move(s); });
    scene.controller->run_ui_task<SettingsSnapshot>(gather_settings_in_turn(sources()),
                                                    [&](SettingsSnapshot s) { in_turn = std::move(s); });
    ASSERT_TRUE(process_until([&] { return at_once && in_turn; }));
    EXPECT_EQ(*at_once, *in_turn);
    EXPECT_EQ(at_once->accounts.size(), 1U);
    EXPECT_EQ(at_once->profiles.size(), 1U);
    EXPECT_TRUE(at_once->preferences.autoplay);
    EXPECT_EQ(*at_once, scene.settings().settings_data());
}

TEST(SettingsGathering, AStaleGatheringIsNeverApplied) {
    Scene scene(Scene::Accounts::Scripted);
    scene.scripted->set({summary(1, "Ada", true), summary(2, "Bea", false)});
    scene.scripted->unlocked = true;
    scene.open_settings();
    ASSERT_TRUE(scene.flag("lockOpen"));

    // A gathering is held while the lock closes; the next one is asked meanwhile.
    scene.scripted->held = true;
    const int listed = scene.scripted->listings.load();
    const int lock_read = scene.scripted->lock_reads.load();
    scene.settings().refresh_settings();
    ASSERT_TRUE(process_until([&] {
        return scene.scripted->listings.load() > listed && scene.scripted->lock_reads.load() > lock_read;
    }));
    // Bea goes and the lock closes; the held gathering has read the lock open already.
    scene.scripted->set({summary(1, "Ada", true)});
    scene.scripted->unlocked = false;
    scene.settings().refresh_settings();
    const int assigned = scene.settings().assignments();
    scene.scripted->held = false;
    ASSERT_TRUE(scene.wait_for([&] { return !scene.flag("lockOpen"); }));
    scene.settle();
    // The held answer (Ada alone, still unlocked) was dropped: one assignment, the locked one.
    EXPECT_EQ(scene.settings().assignments(), assigned + 1);
    EXPECT_EQ(scene.names(), QStringList{"Ada"});
    EXPECT_EQ(scene.sections(), (QStringList{"account"}));
}

TEST(SettingsGathering, AnUnchangedRebuildAssignsNothing) {
    Scene scene(Scene::Accounts::Scripted);
    scene.scripted->set({summary(1, "Ada", true)});
    scene.open_settings();
    const int assigned = scene.settings().assignments();
    const QVariantMap before = scene.state();
    for (int i = 0; i < 3; ++i) {
        scene.settings().refresh_settings();
        scene.settle();
    }
    EXPECT_EQ(scene.settings().assignments(), assigned);
    EXPECT_EQ(scene.state(), before);
}

TEST(SettingsGathering, TheMasterIsShownEvenWhenItsSignInFailed) {
    Scene scene(Scene::Accounts::Scripted);
    scene.open_settings();
    EXPECT_FALSE(scene.flag("masterExists"));
    scene.scripted->refuse_sign_in = true;
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("secret"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("masterExists"); }));
    // The sign-in's failure, not the welcome.
    EXPECT_EQ(scene.notice(), QStringLiteral("Your data could not be read or saved."));
    EXPECT_FALSE(scene.flag("signedIn"));
    EXPECT_EQ(scene.names(), QStringList{"Ada"});
}

// ---------------------------------------------------------------- leaving Settings

TEST(SettingsRefresh, OnlyACardWaitingForASignInKeepsAskingAgain) {
    auto card = std::make_shared<WaitingCard>();
    card->waiting = false;
    Scene scene(Scene::Accounts::Scripted, card);
    scene.scripted->set({summary(1, "Ada", true)});
    scene.open_settings();
    EXPECT_EQ(card->cards.load(), 1);
    EXPECT_FALSE(scene.settings().refresh_timer().isActive()) << "nothing waits: no asking again";

    // The card starts a sign-in: the next gathering finds it waiting, and asks every 5 s.
    card->waiting = true;
    scene.settings().refresh_settings();
    scene.settle();
    EXPECT_TRUE(scene.settings().refresh_timer().isActive());
    EXPECT_EQ(scene.settings().refresh_timer().interval(), 5000);

    // The sign-in ends: the tick after it finds nothing waiting and the asking stops.
    card->waiting = false;
    QMetaObject::invokeMethod(&scene.settings().refresh_timer(), "timeout", Qt::DirectConnection);
    scene.settle();
    EXPECT_FALSE(scene.settings().refresh_timer().isActive());
}

// A form's error ends as the household leaves Settings, even before its 4 s; a notice that is no
// form's error (a download's, a sign-in's welcome) stays when Settings close.
TEST(SettingsLeaving, AFormsErrorEndsWithSettingsAndOtherNoticesStay) {
    Scene scene;
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Ada"), QStringLiteral("correct horse"));
    ASSERT_TRUE(scene.wait_for([&] { return scene.flag("isMaster"); }));
    scene.settle();

    scene.raise("createAccount", QString(), QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Enter a name for the account."); }));
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_FALSE(scene.settings().shown());
    EXPECT_EQ(scene.notice(), QString()) << "the form's error left with Settings";

    // A refused sign-in is a form's error too.
    scene.open_settings();
    scene.raise("signIn", 0, QStringLiteral("wrong"));
    ASSERT_TRUE(scene.wait_for([&] { return !scene.notice().isEmpty(); }));
    EXPECT_NE(scene.notice(), QStringLiteral("Signed in as Ada"));
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_EQ(scene.notice(), QString());

    // An error replaced by another notice before Settings close: that notice stays.
    scene.open_settings();
    scene.raise("createAccount", QString(), QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Enter a name for the account."); }));
    scene.controller->show_notice(QStringLiteral("Downloading Harbor Lights."));
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_EQ(scene.notice(), QStringLiteral("Downloading Harbor Lights."));

    // The welcome of a new account is nobody's form error: it outlives Settings.
    scene.open_settings();
    scene.raise("createAccount", QStringLiteral("Cy"), QString());
    ASSERT_TRUE(scene.wait_for([&] { return scene.notice() == QStringLiteral("Added the user account Cy."); }));
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_EQ(scene.notice(), QStringLiteral("Added the user account Cy."));
}

// A refusal that comes after the household left Settings is not shown at all (only logged): the
// form it would mend is gone.
TEST(SettingsLeaving, AFormsErrorThatComesAfterSettingsClosedIsNotShown) {
    Scene scene;
    scene.open_settings();
    scene.raise("openPage", QStringLiteral("search"));
    ASSERT_FALSE(scene.settings().shown());
    bool ended = false;
    create_account_task(*scene.controller, std::string(), std::nullopt, {}, [&](bool refused) {
        EXPECT_TRUE(refused);
        ended = true;
    }, kSettingsNotices);
    ASSERT_TRUE(process_until([&] { return ended; }));
    EXPECT_EQ(scene.notice(), QString());
    EXPECT_FALSE(scene.controller->notice_timer().active());
}

TEST(SettingsLeaving, TheRefreshStopsAtOnceAndLateAnswersChangeNothing) {
    Scene scene(Scene::Accounts::Scripted, std::make_shared<WaitingCard>());
    scene.scripted->set({summary(1, "Ada", true)});
    scene.focus()->setProperty("keyboardActive", true);
    scene.open_settings();
    EXPECT_TRUE(scene.settings().refresh_timer().isActive()) << "a card waits for its sign-in";
    EXPECT_EQ(scene.settings().refresh_timer().interval(), 5000);
    // Opened by keys: the content takes the focus 50 ms after the state is there.
    ASSERT_TRUE(scene.settings().focus_timer().active());
    EXPECT_EQ(scene.settings().focus_timer().interval(), 50);
    const int tick = scene.focus()->property("tick").toInt();
    ASSERT_TRUE(scene.settings().focus_timer().fire());
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick + 1);

    // The 5 s tick gathers again.
    const int listed = scene.scripted->listings.load();
    QMetaObject::invokeMethod(&scene.settings().refresh_timer(), "timeout", Qt::DirectConnection);
    ASSERT_TRUE(process_until([&] { return scene.scripted->listings.load() > listed; }));
    scene.settle();

    // A gathering and a focus step on their way when Settings is left.
    scene.scripted->held = true;
    scene.settings().request_content_focus();
    scene.settings().refresh_settings();
    ASSERT_TRUE(process_until([&] { return scene.scripted->listings.load() > listed + 1; }));
    scene.scripted->set({summary(1, "Ada", true), summary(2, "Bea", false)});
    const QVariantMap before = scene.state();
    const int assigned = scene.settings().assignments();
    scene.raise("openPage", QStringLiteral("search"));
    EXPECT_FALSE(scene.settings().refresh_timer().isActive());
    EXPECT_FALSE(scene.settings().shown());
    scene.scripted->held = false;
    process_until([] { return false; }, 200ms);
    EXPECT_EQ(scene.settings().assignments(), assigned);
    EXPECT_EQ(scene.state(), before);
    EXPECT_FALSE(scene.settings().focus_timer().active());
    EXPECT_EQ(scene.focus()->property("tick").toInt(), tick + 1);
    // Tasks that end with a refresh gather nothing outside Settings.
    const int listed_after = scene.scripted->listings.load();
    scene.settings().refresh_settings();
    process_until([] { return false; }, 50ms);
    EXPECT_EQ(scene.scripted->listings.load(), listed_after);
}

} // namespace nortavine::desktop::settings_scenarios
