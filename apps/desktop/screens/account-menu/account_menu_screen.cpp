/*
 * Opens the account menu from a background listing and carries out what its QML half asks for.
 * Opening requests the accounts and the settings lock together, then publishes the rows, the
 * current index and the permission to add as root values, with the open flag after them. Choices
 * come back as root signals, through the slots bound in bind(), to the methods that sign in,
 * create an account, open the settings or run a power action. accounts_ keeps the listing the rows
 * were built from, so a row number from QML is looked up there.
 */
#include "screens/account-menu/account_menu_screen.hpp"

#include "app/account_tasks.hpp"
#include "app/controller.hpp"
#include "screens/account-menu/core/account_menu.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/runtime/gather.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <tuple>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

// The overlays drawn over the account menu, each holding the keys while it shows.
constexpr const char* kOverlaysOverTheMenu[] = {"sourcePickerOpen", "fileChooserOpen", "titleMenuOpen",
                                                "bugReportOpen"};

// An empty list stands both for a failed listing and for a device without accounts, so show_menu()
// treats the two alike.
struct MenuListing {
    std::vector<AccountSummary> accounts; // empty when the listing failed
    bool unlocked = false;
};

// The accounts and the settings lock, asked at once.
Task<MenuListing> list_for_menu(std::shared_ptr<AccountsService> accounts) {
    auto [listed, unlocked] = co_await gather_all(accounts->list_accounts(), accounts->settings_unlocked());
    MenuListing listing;
    // A result that is neither ready nor failed leaves the list empty without a log line.
    if (listed.is_ready()) listing.accounts = std::move(listed.value());
    else if (listed.is_failed()) kLog.warning("the accounts could not be listed for the menu: " + listed.error().message);
    // Kept even when the listing failed, where it has no effect: show_menu() also needs a master
    // account among the rows before it allows adding.
    listing.unlocked = unlocked;
    co_return listing;
}

} // namespace

AccountMenuScreen::AccountMenuScreen(Controller& app) : Screen(app) {
    // Installed at construction rather than in bind(), so open_account_menu() checks for itself
    // that the UI is ready.
    app.serve().open_account_menu = [this] { open_account_menu(); };
}

AccountMenuScreen::~AccountMenuScreen() = default;

void AccountMenuScreen::bind() {
    // SIGNAL and SLOT texts are matched at run time: a signature changed in QML or in the header
    // still compiles, and has to be changed here as well.
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(switchUser(int, QString)), SLOT(on_switch_user(int, QString))},
        {SIGNAL(addUser(QString)), SLOT(on_add_user(QString))},
        {SIGNAL(accountMenuSettings()), SLOT(on_account_menu_settings())},
        {SIGNAL(powerAction(QString)), SLOT(on_power_action(QString))},
        {SIGNAL(accountMenuOpenChanged()), SLOT(on_account_menu_open_changed())},
    };
    app_.connect_root_signals(this, kBindings);
}

void AccountMenuScreen::on_switch_user(int row, const QString& password) { switch_user(row, password); }
void AccountMenuScreen::on_add_user(const QString& name) { add_user(name); }
void AccountMenuScreen::on_account_menu_settings() { open_settings(); }
void AccountMenuScreen::on_power_action(const QString& action) { power_action(action); }
void AccountMenuScreen::on_account_menu_open_changed() {
    // The signal fires on opening and on closing, so the value is read back to act on closing
    // alone.
    if (!app_.root_value("accountMenuOpen").toBool()) app_.end_owned_notice(kAccountMenuNotices);
}

// Claims errors under the tag that add_user() hands to create_account_task(), and only while the
// menu is up to show them.
bool AccountMenuScreen::owns_form_errors(std::string_view owner) const {
    return owner == kAccountMenuNotices && app_.ui_ready() && app_.root_value("accountMenuOpen").toBool();
}

// ---------------------------------------------------------------- opening

void AccountMenuScreen::open_account_menu() {
    if (!app_.ui_ready()) return;
    // Tested before the opening number is raised, so a request turned away here leaves a listing
    // already under way valid.
    if (std::ranges::any_of(kOverlaysOverTheMenu, [this](const char* open) { return app_.root_value(open).toBool(); }))
        return;
    app_.tell([](Screen& screen) { screen.menu_opening(); });
    // With two quick requests, numbered 1 and 2, the answer to 1 finds opening_ at 2 and is
    // dropped. The number is raised before the service lookup, so an opening without accounts also
    // voids older listings.
    const std::uint64_t opening = ++opening_;
    auto found = require_service(*app_.host().capabilities(), capability_accounts());
    if (!found) {
        // The settings and the power actions stay usable without accounts.
        show_menu({}, false);
        return;
    }
    // The answer may arrive after this screen is destroyed; the QPointer is then null and the
    // callback returns.
    QPointer<AccountMenuScreen> self(this);
    app_.run_ui_task<MenuListing>(list_for_menu(std::move(*found)), [self, opening](MenuListing listing) {
        if (!self || opening != self->opening_) return;
        self->show_menu(std::move(listing.accounts), listing.unlocked);
    });
}

void AccountMenuScreen::show_menu(std::vector<AccountSummary> accounts, bool unlocked) {
    // Asked again because time may have passed since the check in open_account_menu().
    if (!app_.ui_ready()) return;
    const std::optional<AccountId> signed_in = app_.host().current_session().account_id();
    int current = -1;
    QVariantList rows;
    for (std::size_t i = 0; i < accounts.size(); ++i) {
        const AccountSummary& account = accounts[i];
        // The first match wins if an id appears twice. The index stays -1 when nobody is signed in
        // or the account is not in the list.
        if (signed_in && account.id == *signed_in && current < 0) current = static_cast<int>(i);
        rows.push_back(QVariantMap{{QStringLiteral("name"), QString::fromStdString(account.name)},
                                   {QStringLiteral("avatar"), QString::fromStdString(account.avatar)},
                                   {QStringLiteral("hasPassword"), account.has_password},
                                   {QStringLiteral("master"), account.master}});
    }
    // Has to be worked out before the move below takes the entries. An unlocked device without a
    // master account still gets canAddUsers false, and "Add user" then leads to the settings.
    const bool has_master = std::ranges::any_of(accounts, [](const AccountSummary& a) { return a.master; });
    // Replaced together with the published rows, so that row i in QML is accounts_[i] until the
    // next opening.
    accounts_ = std::move(accounts);
    // The contents first, the open flag last.
    app_.set_root("accountMenuItems", rows);
    app_.set_root("currentAccountIndex", current);
    app_.set_root("canAddUsers", unlocked && has_master);
    app_.set_root("accountMenuOpen", true);
}

// Clears the flag only. accounts_ keeps its entries, which switch_user() relies on: it closes the
// menu first and looks up the row afterwards.
void AccountMenuScreen::close_menu() {
    if (app_.ui_ready()) app_.set_root("accountMenuOpen", false);
}

// ---------------------------------------------------------------- choices

void AccountMenuScreen::switch_user(int row, const QString& password) {
    close_menu();
    // The row the menu showed: a row outside it (a negative one included) signs nobody in.
    if (row < 0 || static_cast<std::size_t>(row) >= accounts_.size()) return;
    sign_in_task(app_, accounts_[static_cast<std::size_t>(row)], password.toStdString());
}

void AccountMenuScreen::add_user(const QString& name) {
    // The menu stays up while the account is made: a name the service refuses ("Enter a name for
    // the account.") is mended where it was typed; any other outcome closes the menu.
    QPointer<AccountMenuScreen> self(this);
    create_account_task(
        app_, name.toStdString(), std::nullopt, {},
        [self](bool refused) {
            // The menu may have been closed while the account was being made: close_menu() then
            // sets a flag that is already false, and keep_menu_for_name() checks the flag itself.
            if (!self) return;
            if (refused) self->keep_menu_for_name();
            else self->close_menu();
        },
        kAccountMenuNotices);
}

void AccountMenuScreen::keep_menu_for_name() {
    if (!app_.ui_ready() || !app_.root_value("accountMenuOpen").toBool()) return;
    // The menu is reached by name: an object "accountMenuSlot" under the root whose `item`
    // property is the menu. If either is missing nothing happens, and because nameRefused is also
    // called by name, a rename in QML shows only at run time.
    auto* slot = app_.root()->findChild<QObject*>(QStringLiteral("accountMenuSlot"));
    QObject* menu = slot ? slot->property("item").value<QObject*>() : nullptr;
    if (menu) QMetaObject::invokeMethod(menu, "nameRefused");
}

void AccountMenuScreen::open_settings() {
    close_menu();
    app_.open_page(QStringLiteral("settings"));
}

void AccountMenuScreen::power_action(const QString& action) {
    close_menu();
    const std::optional<PowerRequest> request = power_request(action.toStdString());
    if (!request) {
        kLog.warning("the account menu asked for an unknown power action");
        return;
    }
    if (*request == PowerRequest::Close) {
        close_application();
        return;
    }
    // Made at the first restart or shutdown and then kept; one given through use_power()
    // beforehand is used instead. Closing the application returns above and never needs it.
    if (!power_) power_ = make_login_manager_power();
    QPointer<AccountMenuScreen> self(this);
    // Close has already returned, so whatever is not Restart counts as a power-off here and in the
    // call below. A new kind of request must be handled before this line.
    const PowerAction asked = *request == PowerRequest::Restart ? PowerAction::Restart : PowerAction::PowerOff;
    SystemPower::Done done = [self, asked](std::optional<PowerFailure> failure) {
        if (!self) return;
        if (failure) {
            // The computer stays on, and so does Nortavine; the login manager's words go to the log.
            kLog.warning(std::string(asked == PowerAction::Restart ? "the computer could not be restarted: "
                                                                   : "the computer could not be powered off: ") +
                         failure->detail);
            self->app_.show_notice(QString::fromStdString(power_failure_text(asked, failure->problem)));
            return;
        }
        // No failure means the request went through; the application then ends the same way as for
        // "close", player stop included.
        self->close_application();
    };
    if (*request == PowerRequest::Restart) power_->restart(std::move(done));
    else power_->power_off(std::move(done));
}

void AccountMenuScreen::close_application() {
    // The stop goes out before the quit. Without a player service it is skipped and the
    // application ends all the same.
    if (auto player = require_service(*app_.host().capabilities(), capability_player())) (*player)->command(player_command::Stop{});
    if (quit_) quit_();
    else QCoreApplication::quit();
}

} // namespace nortavine::desktop
