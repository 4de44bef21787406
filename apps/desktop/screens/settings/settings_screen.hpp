// The settings: the view model every settings page reads (`settingsState`), gathered from the
// household's modules, and the tasks the pages ask for.
//
// The settings are gathered when Settings is shown, every 5 s while it stays shown and a
// connection card waits for a sign-in, after an
// identity change and at the end of the tasks that change what they show. One gathering runs at
// a time; asked again meanwhile, the one running is dropped when it ends and one more follows, so
// only the newest is applied. Leaving Settings stops the refresh at once, and whatever arrives
// later (a gathering, a focus step) changes nothing. The state is set on the root in one
// assignment, and not at all when nothing in it changed, so the pages keep their delegates,
// their focus and what is typed in them.
//
// Accounts and profiles are chosen by their row in the last gathering. A negative row or one past
// the end does nothing (a negative profile row is the account's default scope). The profile
// waiting for its PIN is kept by its id: choosing another chip or the default scope, or any
// identity change, ends the wait.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "screens/settings/core/settings_model.hpp"

#include "nortavine/runtime/runtime.hpp"

#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <optional>

namespace nortavine::desktop {

class SettingsScreen final : public Screen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kRefreshInterval{5000};
    static constexpr std::chrono::milliseconds kFocusDelay{50};

    explicit SettingsScreen(Controller& app);
    ~SettingsScreen() override;

    void bind() override;
    void route_leaving(bool record) override;
    void route_shown(const Route& route) override;

    // Gathers the settings in the background and rebuilds `settingsState`; nothing while
    // Settings is not shown.
    void refresh_settings();
    // The next rebuild hands the keyboard focus back to the settings content.
    void request_content_focus() { focus_pending_ = true; }

    // ---- the household's tasks
    void sign_in(int row, const QString& password);
    void sign_out();
    void create_account(const QString& name, const QString& password);
    void delete_account(int row);
    void unlock_settings(const QString& password);
    void create_profile(const QString& name, bool kids);
    void select_profile(int row);
    void unlock_profile(const QString& pin);
    void set_profile_pin(const QString& pin);
    void edit_account(const QString& name, const QString& icon);

    // ---- what tests read
    const SettingsSnapshot& settings_data() const { return data_; }
    bool shown() const { return shown_; }
    bool gathering() const { return gathering_; }
    QTimer& refresh_timer() { return refresh_timer_; }
    TimerSlot& focus_timer() { return focus_timer_; }
    // How many times `settingsState` was assigned.
    int assignments() const { return assignments_; }

public slots:
    void on_sign_in(int row, const QString& password);
    void on_sign_out();
    void on_create_account(const QString& name, const QString& password);
    void on_delete_account(int row);
    void on_unlock_settings(const QString& password);
    void on_create_profile(const QString& name, bool kids);
    void on_select_profile(int row);
    void on_unlock_profile(const QString& pin);
    void on_set_profile_pin(const QString& pin);
    void on_save_user(const QString& name, const QString& icon);

private:
    void start_gathering();
    void leave();
    void identity_changed();
    // Builds the state from the last gathering and sets it on the root.
    void rebuild();
    SettingsViewContext context_now() const;

    bool shown_ = false;
    bool gathering_ = false;
    bool again_ = false;            // asked again while a gathering ran
    std::uint64_t generation_ = 0;  // moves on with every gathering and when Settings is left
    CancelSource gathering_reads_;
    QTimer refresh_timer_;

    SettingsSnapshot data_;         // the last gathering applied
    SettingsViewContext gathered_;  // what it was gathered with (identity, modules present)
    std::optional<ProfileId> pin_waiting_;

    bool focus_pending_ = false;
    TimerSlot focus_timer_;

    QVariantMap applied_;
    bool applied_once_ = false;
    int assignments_ = 0;
};

} // namespace nortavine::desktop
