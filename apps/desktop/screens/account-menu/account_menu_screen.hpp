// The account and power menu over the window: the accounts of this device to switch to, adding a
// user, the settings, and restarting, shutting down or closing Nortavine. The account button asks
// for it; the accounts are listed in the background and the menu opens with them. Every choice
// closes the menu first; a sign-in acts on the account the row showed when the menu opened.
#pragma once

#include "app/screen.hpp"
#include "screens/account-menu/system_power.hpp"

#include "nortavine/contracts/services/accounts.hpp"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace nortavine::desktop {

class AccountMenuScreen final : public Screen {
    Q_OBJECT

public:
    explicit AccountMenuScreen(Controller& app);
    ~AccountMenuScreen() override;

    void bind() override;
    bool owns_form_errors(std::string_view owner) const override;

    // Lists the accounts, then opens the menu with them (at once and empty without an accounts
    // module). Nothing while a picker, the title menu or the bug report shows: they are drawn
    // over the menu and keep the keys, so it would open out of reach beneath them.
    void open_account_menu();
    void switch_user(int row, const QString& password);
    void add_user(const QString& name);
    void open_settings();
    void power_action(const QString& action);

    // The accounts the open menu shows, in its order.
    const std::vector<AccountSummary>& menu_accounts() const { return accounts_; }

    // What restarts and shuts down the computer (the login manager unless a test gives another),
    // and what ends the application (the event loop's quit unless a test gives another).
    void use_power(std::unique_ptr<SystemPower> power) { power_ = std::move(power); }
    void use_quit(std::function<void()> quit) { quit_ = std::move(quit); }

public slots:
    void on_switch_user(int row, const QString& password);
    void on_add_user(const QString& name);
    void on_account_menu_settings();
    void on_power_action(const QString& action);
    // The menu opened or closed, whatever closed it: closed, its form's error goes with it.
    void on_account_menu_open_changed();

private:
    void show_menu(std::vector<AccountSummary> accounts, bool unlocked);
    void close_menu();
    // The name the menu sent was refused: the menu stays up with its cursor on the name field.
    void keep_menu_for_name();
    // Stops the player and ends the event loop.
    void close_application();

    std::vector<AccountSummary> accounts_;
    std::uint64_t opening_ = 0; // a listing answered after a newer opening is dropped
    std::unique_ptr<SystemPower> power_;
    std::function<void()> quit_;
};

} // namespace nortavine::desktop
