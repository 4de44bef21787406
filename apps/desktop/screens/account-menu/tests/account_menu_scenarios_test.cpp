// The account and power menu against the real root window (offscreen) and a real module host
// whose accounts service is a fake: the menu opens with the accounts and the lock, each choice
// closes it and acts on the account its row showed, the notices, no accounts module, the power
// actions with a refusing system, and the menu steered by keys.
#include "app/account_tasks.hpp"
#include "app/controller.hpp"
#include "focus/focus_engine.hpp"
#include "function_module.hpp"
#include "screens/account-menu/account_menu_screen.hpp"
#include "testing/qt_scene.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/host/event_bus.hpp"

#include <QKeyEvent>
#include <QTest>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

// The QML module's plugin is imported once for this test program, by page_scenarios_test.cpp.

namespace nortavine::desktop::account_menu_scenarios {
namespace {

using scene_support::process_until;
using testing_support::module_of;

AccountSummary account(std::uint64_t id, std::string name, bool password, bool master) {
    AccountSummary summary;
    summary.id = AccountId{0, id};
    summary.name = std::move(name);
    summary.avatar = "a";
    summary.has_password = password;
    summary.master = master;
    return summary;
}

class Accounts final : public AccountsService {
public:
    Task<ServiceOutcome<std::vector<AccountSummary>>> list_accounts() override {
        std::lock_guard lock(mutex_);
        co_return list_;
    }
    Task<ServiceResult<AccountSummary>> create_account(std::string name, std::optional<std::string> password) override {
        std::lock_guard lock(mutex_);
        created_.push_back(name + (password ? "/" + *password : ""));
        if (name.empty()) co_return std::unexpected(ServiceError{"Enter a name for the account.", false, ServiceErrorKind::Invalid});
        AccountSummary made = account(100 + list_.size(), name, false, list_.empty());
        list_.push_back(made);
        co_return made;
    }
    Task<ServiceResult<void>> delete_account(AccountId) override { co_return ServiceResult<void>{}; }
    Task<ServiceResult<void>> sign_in_account(AccountId id, std::optional<std::string> password) override {
        std::lock_guard lock(mutex_);
        signed_in_.push_back(std::to_string(id.low) + ":" + password.value_or("<none>"));
        if (password && *password == "wrong") co_return std::unexpected(ServiceError{"That password isn't right.", false, ServiceErrorKind::Invalid});
        co_return ServiceResult<void>{};
    }
    void sign_out_account() override {}
    Task<ServiceResult<void>> unlock_settings(std::string) override { co_return ServiceResult<void>{}; }
    Task<bool> settings_unlocked() override {
        lock_asks.fetch_add(1);
        co_return unlocked.load();
    }
    std::vector<std::string> account_avatars() const override { return {}; }
    Task<ServiceResult<AccountSummary>> edit_account(AccountId, std::string, std::string) override {
        co_return std::unexpected(ServiceError{"no", false, ServiceErrorKind::Invalid});
    }

    void set(std::vector<AccountSummary> list) {
        std::lock_guard lock(mutex_);
        list_ = std::move(list);
    }
    std::vector<std::string> signed_in() {
        std::lock_guard lock(mutex_);
        return signed_in_;
    }
    std::vector<std::string> created() {
        std::lock_guard lock(mutex_);
        return created_;
    }

    std::atomic<bool> unlocked{true};
    // How often the lock was asked: once for each opening of the menu (the settings, not shown in
    // these scenes, ask it too).
    std::atomic<int> lock_asks{0};

private:
    std::mutex mutex_;
    std::vector<AccountSummary> list_;
    std::vector<std::string> signed_in_;
    std::vector<std::string> created_;
};

// Answers every request at once, as the test set it.
class FakePower final : public SystemPower {
public:
    explicit FakePower(std::vector<std::string>& calls, std::optional<PowerFailure> refuse)
        : calls_(calls), refuse_(std::move(refuse)) {}
    void restart(Done done) override {
        calls_.push_back("restart");
        done(refuse_);
    }
    void power_off(Done done) override {
        calls_.push_back("power off");
        done(refuse_);
    }

private:
    std::vector<std::string>& calls_;
    std::optional<PowerFailure> refuse_;
};

const std::vector<CompositionEntry>& with_accounts() {
    static const std::vector<CompositionEntry> entries{{"accounts", "Accounts", "1.0.0", {"Accounts@1"}, {}, {}, {}}};
    return entries;
}

class Scene : public scene_support::ShellScene {
public:
    explicit Scene(bool with_service = true) : ShellScene("nortavine-account-menu-") {
        accounts->set({account(1, "Ada", true, true), account(2, "Bea", false, false), account(3, "cy", false, false)});
        LinkedModules modules;
        if (with_service) modules.emplace_back("accounts", module_of(capability_accounts(), accounts));
        static const std::vector<CompositionEntry> none;
        start(with_service ? with_accounts() : none, std::move(modules));
        auto& menu = screen<AccountMenuScreen>();
        menu.use_power(std::make_unique<FakePower>(power_calls, refuse));
        menu.use_quit([this] { ++quits; });
    }

    template <class... Args>
    void raise(const char* signal, Args... args) {
        ASSERT_TRUE(QMetaObject::invokeMethod(root(), signal, QGenericArgument(QMetaType::fromType<Args>().name(), &args)...))
            << signal;
    }
    bool menu_open() const { return property("accountMenuOpen").toBool(); }
    void open_menu() {
        raise("openPage", QStringLiteral("accounts"));
        ASSERT_TRUE(process_until([&] { return menu_open(); }));
    }
    QStringList names() const {
        QStringList out;
        for (const QVariant& row : property("accountMenuItems").toList()) out.push_back(row.toMap().value("name").toString());
        return out;
    }
    QQuickItem* menu_item() const { return root()->findChild<QQuickItem*>("menuKeyArea"); }
    // Whether the item with the keys lies in the slot named `slot_name`.
    bool keys_in(const char* slot_name) const {
        auto* slot = root()->findChild<QQuickItem*>(slot_name);
        for (QQuickItem* p = root()->activeFocusItem(); p && slot; p = p->parentItem())
            if (p == slot) return true;
        return false;
    }
    void press(int key) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(root(), &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(root(), &up);
    }
    // Text typed on a keyboard, a key event a character.
    void type(const char* text) {
        for (const char* c = text; *c != '\0'; ++c) {
            const QString letter = QString(QChar::fromLatin1(*c));
            QKeyEvent down(QEvent::KeyPress, Qt::Key_A + (QChar::fromLatin1(*c).toLower().unicode() - 'a'),
                           Qt::NoModifier, letter);
            QCoreApplication::sendEvent(root(), &down);
            QKeyEvent up(QEvent::KeyRelease, down.key(), Qt::NoModifier, letter);
            QCoreApplication::sendEvent(root(), &up);
        }
    }
    QObject* menu() const {
        auto* slot = root()->findChild<QObject*>(QStringLiteral("accountMenuSlot"));
        return slot ? slot->property("item").value<QObject*>() : nullptr;
    }
    bool notice_is(const QString& text) {
        return process_until([&] { return property("noticeText").toString() == text; });
    }

    std::shared_ptr<Accounts> accounts = std::make_shared<Accounts>();
    std::vector<std::string> power_calls;
    std::optional<PowerFailure> refuse;
    int quits = 0;
};

} // namespace

TEST(AccountMenuScenes, OpensWithTheAccountsTheSignedInRowAndTheLock) {
    Scene scene;
    scene.host().identity()->set_identity(IdentityState::account(AccountId{0, 2}));
    scene.open_menu();
    EXPECT_EQ(scene.names(), (QStringList{"Ada", "Bea", "cy"}));
    EXPECT_EQ(scene.property("currentAccountIndex").toInt(), 1);
    EXPECT_TRUE(scene.property("canAddUsers").toBool());
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));

    // Locked settings: "Add user" goes to the settings instead.
    scene.root()->setProperty("accountMenuOpen", false);
    scene.accounts->unlocked = false;
    scene.open_menu();
    EXPECT_FALSE(scene.property("canAddUsers").toBool());

    // No master account: nobody may add users from here either.
    scene.root()->setProperty("accountMenuOpen", false);
    scene.accounts->unlocked = true;
    scene.accounts->set({account(2, "Bea", false, false)});
    scene.open_menu();
    EXPECT_FALSE(scene.property("canAddUsers").toBool());
    EXPECT_EQ(scene.property("currentAccountIndex").toInt(), 0);
}

TEST(AccountMenuScenes, WithoutAnAccountsModuleTheMenuOpensEmpty) {
    Scene scene(false);
    scene.open_menu();
    EXPECT_TRUE(scene.names().isEmpty());
    EXPECT_EQ(scene.property("currentAccountIndex").toInt(), -1);
    EXPECT_FALSE(scene.property("canAddUsers").toBool());
    scene.raise("addUser", QStringLiteral("Dan"));
    EXPECT_FALSE(scene.menu_open());
    EXPECT_TRUE(scene.notice_is("The Accounts module isn't installed."));
    // "Settings" stays usable: the menu closes and the settings page shows.
    scene.open_menu();
    scene.raise("accountMenuSettings");
    EXPECT_FALSE(scene.menu_open());
    EXPECT_TRUE(process_until([&] { return scene.text("view") == "settings"; }));
}

TEST(AccountMenuScenes, SwitchingSignsInToTheAccountTheRowShowed) {
    Scene scene;
    scene.open_menu();
    // The stored list changes while the menu is open: row 1 still means Bea.
    scene.accounts->set({account(1, "Ada", true, true), account(7, "Ann", false, false), account(2, "Bea", false, false)});
    scene.raise("switchUser", 1, QString());
    EXPECT_FALSE(scene.menu_open());
    EXPECT_TRUE(scene.notice_is("Signed in as Bea"));
    EXPECT_EQ(scene.accounts->signed_in(), (std::vector<std::string>{"2:<none>"}));

    // The master's password as typed; a refusal is the notice.
    scene.open_menu();
    scene.raise("switchUser", 0, QStringLiteral("wrong"));
    EXPECT_TRUE(scene.notice_is("That password isn't right."));

    // A row outside the list, a negative one included, signs nobody in.
    scene.open_menu();
    scene.raise("switchUser", -1, QString());
    scene.raise("switchUser", 9, QString());
    EXPECT_FALSE(scene.menu_open());
    process_until([] { return false; }, std::chrono::milliseconds(100));
    EXPECT_EQ(scene.accounts->signed_in().size(), 2u);
}

TEST(AccountMenuScenes, AddingAUserSaysWhatTheServiceMadeOfIt) {
    Scene scene;
    scene.open_menu();
    scene.raise("addUser", QStringLiteral("Dan"));
    EXPECT_TRUE(scene.notice_is("Added the user account Dan."));
    EXPECT_FALSE(scene.menu_open()) << "the menu closes once the account is made";
    scene.open_menu();
    scene.raise("addUser", QString());
    EXPECT_TRUE(scene.notice_is("Enter a name for the account."));
    EXPECT_TRUE(scene.menu_open()) << "a refused name is mended in the menu";
    EXPECT_EQ(scene.accounts->created(), (std::vector<std::string>{"Dan", ""}));
    scene.root()->setProperty("accountMenuOpen", false);

    // The very first account is the master, signed in at once with its password.
    scene.accounts->set({});
    create_account_task(*scene.controller, "Eve", std::string("secret"));
    EXPECT_TRUE(scene.notice_is("Welcome, Eve! This is the master account."));
    ASSERT_FALSE(scene.accounts->signed_in().empty());
    EXPECT_EQ(scene.accounts->signed_in().back(), "100:secret");
}

// The menu's "Enter a name for the account." ends as the menu closes, however it closes (Back, or
// the application closing it); a notice that replaced it stays.
TEST(AccountMenuScenes, TheNameErrorEndsWithTheMenu) {
    Scene scene;
    scene.open_menu();
    scene.raise("addUser", QString());
    ASSERT_TRUE(scene.notice_is("Enter a name for the account."));
    ASSERT_TRUE(scene.menu_open());
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    scene.press(Qt::Key_Escape);
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.property("noticeText").toString(), QString()) << "the error closed with the menu";

    scene.open_menu();
    scene.raise("addUser", QString());
    ASSERT_TRUE(scene.notice_is("Enter a name for the account."));
    scene.root()->setProperty("accountMenuOpen", false);
    EXPECT_EQ(scene.property("noticeText").toString(), QString());

    scene.open_menu();
    scene.raise("addUser", QString());
    ASSERT_TRUE(scene.notice_is("Enter a name for the account."));
    scene.controller->show_notice(QStringLiteral("Downloading Harbor Lights."));
    scene.root()->setProperty("accountMenuOpen", false);
    EXPECT_EQ(scene.property("noticeText").toString(), QStringLiteral("Downloading Harbor Lights."));
}

// A refusal that comes after its menu closed is not shown (it goes to the log): nobody is left to
// mend the name, and the notice would outlive the menu by its 4 s. With the menu still open it
// shows, as before; so does a notice of nobody's.
TEST(AccountMenuScenes, ARefusalAfterTheMenuClosedIsNotShown) {
    Scene scene;
    const auto refused_name = [&](bool close_first) {
        bool ended = false;
        create_account_task(*scene.controller, std::string(), std::nullopt, {}, [&](bool) { ended = true; },
                            kAccountMenuNotices);
        // The answer comes through the event loop, after the menu has closed.
        if (close_first) scene.root()->setProperty("accountMenuOpen", false);
        EXPECT_TRUE(process_until([&] { return ended; }));
    };
    scene.open_menu();
    refused_name(false);
    EXPECT_EQ(scene.property("noticeText").toString(), QStringLiteral("Enter a name for the account."));
    scene.root()->setProperty("accountMenuOpen", false);
    ASSERT_EQ(scene.property("noticeText").toString(), QString());

    scene.open_menu();
    refused_name(true);
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.property("noticeText").toString(), QString()) << "no error for a menu that is gone";
    EXPECT_FALSE(scene.controller->notice_timer().active());

    // A notice already up stays as it was.
    scene.controller->show_notice(QStringLiteral("Downloading Harbor Lights."));
    refused_name(false);
    EXPECT_EQ(scene.property("noticeText").toString(), QStringLiteral("Downloading Harbor Lights."));
}

// By keys: "Add" with no name typed is refused and the menu stays with its cursor on the name
// field and the keys; the name typed there on a keyboard ("h" a letter, not the way home) and
// Return add the user and close the menu.
TEST(AccountMenuScenes, ARefusedNameIsMendedInTheMenuByKeyboard) {
    Scene scene;
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    for (int n = 0; n < 3; ++n) scene.press(Qt::Key_Down);
    scene.press(Qt::Key_Return); // Add user
    scene.press(Qt::Key_Right);  // Add
    scene.press(Qt::Key_Return);
    EXPECT_TRUE(scene.notice_is("Enter a name for the account."));
    ASSERT_TRUE(scene.menu_open());
    QObject* menu = scene.menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(menu->property("addingUser").toBool());
    EXPECT_EQ(menu->property("focusRow").toInt(), 4);
    EXPECT_EQ(menu->property("focusColumn").toInt(), 0);
    EXPECT_TRUE(scene.menu_item()->hasActiveFocus());

    scene.type("hal");
    EXPECT_TRUE(scene.menu_open());
    scene.press(Qt::Key_Return);
    EXPECT_TRUE(scene.notice_is("Added the user account hal."));
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.accounts->created(), (std::vector<std::string>{"", "hal"}));
}

// The same by a keyboard as the window's system delivers it (the shortcut step first): Return in
// the name field does what its "Add" does, an empty name (typed and taken off again) keeps the
// menu with the cursor on the field and the keys there, and a typed name is added.
TEST(AccountMenuScenes, ReturnInTheNameFieldAddsAsTheWindowDeliversIt) {
    Scene scene;
    scene.root()->show();
    scene.root()->requestActivate();
    ASSERT_TRUE(process_until([&] { return scene.root()->isActive(); }));
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    for (int n = 0; n < 3; ++n) QTest::keyClick(scene.root(), Qt::Key_Down);
    QTest::keyClick(scene.root(), Qt::Key_Return); // Add user
    QTest::keyClick(scene.root(), Qt::Key_A, Qt::NoModifier);
    QTest::keyClick(scene.root(), Qt::Key_Backspace);
    QTest::keyClick(scene.root(), Qt::Key_Return);
    EXPECT_TRUE(scene.notice_is("Enter a name for the account."));
    ASSERT_TRUE(scene.menu_open());
    QObject* menu = scene.menu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->property("focusRow").toInt(), 4);
    EXPECT_EQ(menu->property("focusColumn").toInt(), 0);
    EXPECT_TRUE(scene.keys_in("newUserSlot")) << "the keys stay in the name field";

    for (const char letter : {'h', 'a', 'l'}) QTest::keyClick(scene.root(), letter);
    QTest::keyClick(scene.root(), Qt::Key_Return);
    EXPECT_TRUE(scene.notice_is("Added the user account hal."));
    EXPECT_FALSE(scene.menu_open());
    EXPECT_EQ(scene.accounts->created(), (std::vector<std::string>{"", "hal"}));
}

// The menu holds the keys from the moment it shows: opened while the pointer was in use, its first
// arrow brings the keys into use, and the chrome's entry the focus names (which takes the keys
// whenever keys are in use) takes them not even for a moment.
TEST(AccountMenuScenes, NothingBeneathTakesTheKeysAtTheMenusFirstArrow) {
    Scene scene;
    scene.root()->show();
    scene.root()->requestActivate();
    ASSERT_TRUE(process_until([&] { return scene.root()->isActive(); }));
    scene.focus()->setProperty("keyboardActive", true);
    scene.controller->focus().focus_navigation(0);
    const auto in_slot = [&](const char* name) {
        auto* slot = scene.root()->findChild<QQuickItem*>(QString::fromUtf8(name));
        QQuickItem* item = scene.root()->activeFocusItem();
        return slot && item && slot->isAncestorOf(item);
    };
    ASSERT_TRUE(process_until([&] { return in_slot("sidebarSlot") || in_slot("topBarSlot"); })) << "the chrome has the keys";
    scene.focus()->setProperty("keyboardActive", false);
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return in_slot("accountMenuSlot"); })) << "the menu has the keys";

    std::vector<QString> beneath;
    QObject::connect(scene.root(), &QQuickWindow::activeFocusItemChanged, scene.root(), [&] {
        QQuickItem* item = scene.root()->activeFocusItem();
        if (!in_slot("accountMenuSlot")) beneath.push_back(item ? item->objectName() : QStringLiteral("none"));
    });
    scene.press(Qt::Key_Down);
    EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());
    ASSERT_TRUE(scene.menu());
    EXPECT_EQ(scene.menu()->property("focusRow").toInt(), 1);
    EXPECT_TRUE(in_slot("accountMenuSlot"));
    for (const QString& item : beneath) ADD_FAILURE() << "the keys went beneath the menu to " << item.toStdString();
}

TEST(AccountMenuScenes, PowerActions) {
    {
        Scene scene;
        scene.open_menu();
        scene.raise("powerAction", QStringLiteral("close"));
        EXPECT_FALSE(scene.menu_open());
        EXPECT_EQ(scene.quits, 1);
        EXPECT_TRUE(scene.power_calls.empty());
        scene.raise("powerAction", QStringLiteral("restart"));
        scene.raise("powerAction", QStringLiteral("shutdown"));
        EXPECT_EQ(scene.power_calls, (std::vector<std::string>{"restart", "power off"}));
        EXPECT_EQ(scene.quits, 3);
        // An id the menu never sends does nothing at all.
        scene.open_menu();
        scene.raise("powerAction", QStringLiteral("reboot"));
        EXPECT_FALSE(scene.menu_open());
        EXPECT_EQ(scene.power_calls.size(), 2u);
        EXPECT_EQ(scene.quits, 3);
    }
    {
        // A refusal keeps Nortavine open and says, in the household's words, which action failed;
        // the login manager's own words go to the log only.
        struct Case {
            const char* action;
            PowerFailure failure;
            const char* notice;
        };
        const Case cases[] = {
            {"shutdown", {PowerProblem::NotAllowed, "Interactive authentication required."},
             "This computer can't be shut down from Nortavine."},
            {"restart", {PowerProblem::Unreachable, kNoSystemBusText}, "This computer can't be restarted from Nortavine."},
            {"restart", {PowerProblem::Failed, "Timeout was reached"}, "The computer couldn't be restarted. Try again."},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.action);
            Scene scene;
            scene.screen<AccountMenuScreen>().use_power(std::make_unique<FakePower>(scene.power_calls, c.failure));
            scene.raise("powerAction", QString::fromLatin1(c.action));
            EXPECT_TRUE(scene.notice_is(c.notice));
            EXPECT_EQ(scene.quits, 0);
        }
    }
}

TEST(AccountMenuScenes, TheMenuSteeredByKeys) {
    Scene scene;
    scene.host().identity()->set_identity(IdentityState::account(AccountId{0, 2}));
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    // The cursor starts on Bea (signed in): Down to cy, Return switches at once.
    scene.press(Qt::Key_Down);
    scene.press(Qt::Key_Return);
    ASSERT_TRUE(process_until([&] { return !scene.menu_open(); }));
    EXPECT_TRUE(scene.notice_is("Signed in as cy"));

    // Ada has a password: Return opens the sign-in; its button sends what the field holds.
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    scene.press(Qt::Key_Up);
    scene.press(Qt::Key_Return);
    ASSERT_TRUE(process_until([&] { return scene.root()->findChild<QQuickItem*>("signInSlot") &&
                                            scene.root()->findChild<QQuickItem*>("signInSlot")->height() > 0; }));
    EXPECT_TRUE(scene.menu_open());
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Return);
    ASSERT_TRUE(process_until([&] { return !scene.menu_open(); }));
    ASSERT_TRUE(process_until([&] { return scene.accounts->signed_in().size() == 2; }));
    EXPECT_EQ(scene.accounts->signed_in().back(), "1:<none>");

    // Down to the power row, Right twice to "Close", Return asks, Left to "Yes", Return closes.
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    for (int i = 0; i < 3; ++i) scene.press(Qt::Key_Down);
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Right);
    scene.press(Qt::Key_Return);
    EXPECT_TRUE(scene.menu_open());
    EXPECT_EQ(scene.quits, 0);
    scene.press(Qt::Key_Left);
    scene.press(Qt::Key_Return);
    ASSERT_TRUE(process_until([&] { return scene.quits == 1; }));
    EXPECT_FALSE(scene.menu_open());

    // A Return still held from the account button (its auto-repeat) chooses nothing; a new
    // press does.
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    scene.press(Qt::Key_Down);
    QKeyEvent held(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    QCoreApplication::sendEvent(scene.root(), &held);
    EXPECT_TRUE(scene.menu_open());
    const std::size_t before = scene.accounts->signed_in().size();
    scene.press(Qt::Key_Return);
    EXPECT_FALSE(scene.menu_open());
    ASSERT_TRUE(process_until([&] { return scene.accounts->signed_in().size() == before + 1; }));

    // Escape closes without a choice.
    scene.open_menu();
    ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
    scene.press(Qt::Key_Escape);
    EXPECT_FALSE(scene.menu_open());
}

// The remote's menu key (F19, Start or Guide on a controller) while an overlay drawn over the menu
// shows (the source picker, the title menu, the bug report): the menu would open beneath it out of
// reach of the keys, which stay in the overlay. It does nothing then; once the overlay is closed
// the same key opens the menu, which takes the keys.
TEST(AccountMenuScenes, TheMenuKeyDoesNothingUnderAnOverlayThatHoldsTheKeys) {
    const struct {
        const char* open;
        const char* slot;
    } overlays[] = {{"sourcePickerOpen", "sourcePickerSlot"}, {"titleMenuOpen", "titleMenuSlot"},
                    {"bugReportOpen", "bugReportSlot"}};
    for (const auto& overlay : overlays) {
        SCOPED_TRACE(overlay.open);
        Scene scene;
        scene.host().identity()->set_identity(IdentityState::account(AccountId{0, 2}));
        // The window settled on its first page (no page module here: the unavailable view).
        ASSERT_TRUE(process_until([&] { return scene.text("view") == "unavailable"; }));
        scene.root()->setProperty(overlay.open, true);
        ASSERT_TRUE(scene_support::process_until_steady([&] { return scene.keys_in(overlay.slot); }));

        scene.press(Qt::Key_F19);
        EXPECT_FALSE(process_until([&] { return scene.menu_open(); }, std::chrono::milliseconds(500)));
        EXPECT_EQ(scene.accounts->lock_asks.load(), 0) << "the menu was not even asked for";
        EXPECT_TRUE(scene.keys_in(overlay.slot)) << "the overlay keeps the keys";

        scene.root()->setProperty(overlay.open, false);
        scene.press(Qt::Key_F19);
        ASSERT_TRUE(process_until([&] { return scene.menu_open(); }));
        ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
        EXPECT_EQ(scene.accounts->lock_asks.load(), 1);
    }
}

} // namespace nortavine::desktop::account_menu_scenarios

namespace nortavine::desktop::account_menu_scenarios {
namespace {

QQuickItem* focused_item(const Scene& scene) { return scene.root()->activeFocusItem(); }

bool inside(QQuickItem* item, const char* slot_name, const Scene& scene) {
    auto* slot = scene.root()->findChild<QQuickItem*>(slot_name);
    for (QQuickItem* p = item; p && slot; p = p->parentItem())
        if (p == slot) return true;
    return false;
}

} // namespace

// Whatever closes the menu, the focus comes back, visible, to the control that opened it: the
// account button (the chrome) or a control of the settings (a free-form screen), after a sign-in
// with the on-screen keyboard's Done and after Escape on the "Shut down" question.
TEST(AccountMenuScenes, ClosingGivesTheFocusBackToItsOpener) {
    enum class Opener { AccountButton, SettingsControl };
    enum class Closer { KeyboardDone, EscapeOnQuestion };
    for (const Opener opener_kind : {Opener::AccountButton, Opener::SettingsControl}) {
        for (const Closer closer : {Closer::KeyboardDone, Closer::EscapeOnQuestion}) {
            SCOPED_TRACE(testing::Message() << "opener " << static_cast<int>(opener_kind) << ", closer "
                                            << static_cast<int>(closer));
            Scene scene;
            scene.host().identity()->set_identity(IdentityState::account(AccountId{0, 2}));
            scene.focus()->setProperty("keyboardActive", true);
            QQuickItem* opener = nullptr;
            const int account_place = static_cast<int>(scene.controller->focus().shown_pages().size());
            if (opener_kind == Opener::AccountButton) {
                scene.controller->focus().focus_navigation(account_place);
                opener = scene.root()->findChild<QQuickItem*>("accountButton");
                // Held there once the window has settled (its first page applied).
                ASSERT_TRUE(scene_support::process_until_steady([&] { return opener && focused_item(scene) == opener; }));
            } else {
                scene.raise("openPage", QStringLiteral("settings"));
                // A control of the page has the keys (not the anchor the page is entered by).
                ASSERT_TRUE(scene_support::process_until_steady([&] {
                    return inside(focused_item(scene), "settingsSlot", scene) &&
                           focused_item(scene)->objectName() != QStringLiteral("contentAnchor");
                }));
                opener = focused_item(scene);
            }
            scene.open_menu();
            ASSERT_TRUE(process_until([&] { return scene.menu_item() && scene.menu_item()->hasActiveFocus(); }));
            if (closer == Closer::KeyboardDone) {
                scene.press(Qt::Key_Up);     // Ada, who has a password
                scene.press(Qt::Key_Return); // the sign-in opens on its field
                scene.press(Qt::Key_Return); // the on-screen keyboard
                QObject* entry = scene.engine().singletonInstance<QObject*>(qmlTypeId("Nortavine", 1, 0, "TextEntry"));
                ASSERT_NE(entry, nullptr);
                ASSERT_TRUE(process_until([&] { return inside(focused_item(scene), "textEntrySlot", scene); }));
                QMetaObject::invokeMethod(entry, "setText", Q_ARG(QString, QStringLiteral("pw")));
                QMetaObject::invokeMethod(entry, "closeTextEntry", Q_ARG(bool, true)); // Done
                ASSERT_TRUE(process_until([&] { return !scene.accounts->signed_in().empty(); }));
                EXPECT_EQ(scene.accounts->signed_in().back(), "1:pw");
            } else {
                for (int i = 0; i < 3; ++i) scene.press(Qt::Key_Down); // from Bea to the power row
                scene.press(Qt::Key_Right);                             // "Shut down"
                scene.press(Qt::Key_Return);
                ASSERT_TRUE(scene.menu_open());
                scene.press(Qt::Key_Escape);
                EXPECT_TRUE(scene.power_calls.empty());
            }
            ASSERT_TRUE(process_until([&] { return !scene.menu_open(); }));
            // The chrome may be made anew meanwhile (the account's skin applied late): its account
            // button is the opener then.
            const auto opener_focused = [&] {
                QQuickItem* item = focused_item(scene);
                return item == opener || (opener_kind == Opener::AccountButton && item &&
                                          item->objectName() == QStringLiteral("accountButton"));
            };
            EXPECT_TRUE(process_until(opener_focused)) << "the opener has the keys again; they are on "
                << (focused_item(scene) ? focused_item(scene)->objectName().toStdString() : std::string("nothing")) << ", zone "
                << scene.focus()->property("zone").toString().toStdString() << " " << scene.focus()->property("navIndex").toInt()
                << " view " << scene.text("view").toStdString();
            EXPECT_TRUE(scene.focus()->property("keyboardActive").toBool());
            if (opener_kind == Opener::AccountButton) {
                EXPECT_EQ(scene.focus()->property("zone").toString(), QStringLiteral("nav"));
                EXPECT_EQ(scene.focus()->property("navIndex").toInt(), account_place);
            } else {
                EXPECT_EQ(scene.focus()->property("zone").toString(), QStringLiteral("other"));
                // Down moves inside the settings, not onto the chrome.
                scene.press(Qt::Key_Down);
                process_until([] { return false; }, std::chrono::milliseconds(100));
                EXPECT_NE(scene.focus()->property("zone").toString(), QStringLiteral("nav"));
            }
        }
    }
}

} // namespace nortavine::desktop::account_menu_scenarios
