// The settings: the view model every settings page reads (`settingsState`), gathered from the
// household's modules, and the tasks the pages ask for.
//
// The settings are gathered when Settings is shown, every 5 s while it stays shown and a
// connection card waits for a sign-in (every second while a card's action runs), after an
// identity change and at the end of the tasks that change what they show. One gathering runs at
// a time; asked again meanwhile, the one running is dropped when it ends and one more follows, so
// only the newest is applied. Leaving Settings stops the refresh at once, and whatever arrives
// later (a gathering, a focus step) changes nothing. The state is set on the root in one
// assignment, and not at all when nothing in it changed, so the pages keep their delegates,
// their focus and what is typed in them.
//
// A place asked for from elsewhere (a notice's card, a page's way on) is shown as the gathering
// after the ask finds it (settings_landing): its section and anchor go to the frame; behind the
// lock the frame shows the lock and the place waits for the gathering after an unlock. Leaving
// Settings and an identity change end the wait.
//
// Accounts and profiles are chosen by their row in the last gathering. A negative row or one past
// the end does nothing (a negative profile row is the account's default scope). The profile
// waiting for its PIN is kept by its id: choosing another chip or the default scope, or any
// identity change, ends the wait.
//
// Add-ons are chosen by their row, connection cards by their place in the full card list of the
// last gathering, and a negative place or one past the end does nothing. What is typed into a
// card's fields is kept by the card's service and the field (ConnectionFormValues), resolved from
// the place at each call, and dropped when the card's form is submitted, when the card leaves the
// list, on an identity change and when Settings closes. A link or a sync of the add-on sync is
// busy until its answer arrives, whatever the answer (a failure and a task that never finished
// too); while one runs no second link or sync, and no unlink, starts. The tasks of these pages ask
// for no focus step: the page keeps the focus on the control that was used.
//
// The playback, subtitles and appearance choices (settings_screen_preferences.cpp) show at once
// and are stored through the settings module one write at a time, in the order they were made
// (PreferenceWrites): a write's value stays shown over any gathering that began before the write
// ended, and a failed write shows the stored value again with the module's message. Choosing
// what is shown already, a skin row outside the list shown, an unknown choice or a value the
// choice does not take writes nothing. Skins are chosen by their row in the list last shown.
#pragma once

#include "app/screen.hpp"
#include "app/timer_slot.hpp"
#include "screens/settings/core/connection_form_values.hpp"
#include "screens/settings/core/preferences.hpp"
#include "screens/settings/core/settings_model.hpp"

#include "nortavine/runtime/runtime.hpp"

#include <QString>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nortavine::desktop {

class SettingsScreen final : public Screen {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kFocusDelay{50};

    explicit SettingsScreen(Controller& app);
    ~SettingsScreen() override;

    void bind() override;
    void route_leaving(bool record) override;
    void route_shown(const Route& route) override;
    // The section shown goes with the route left, and Back to Settings opens on it again.
    void remember(FocusSnapshot& snapshot) const override;
    bool owns_form_errors(std::string_view owner) const override;
    void going_back(const BackPlan& plan) override;
    // Settings open on `place`: its section, with the keys on its anchor, once a gathering says
    // the section is listed; while the settings lock hides it, on the lock, and on the place once
    // the lock opens; on the first section when nothing brings it. One place is waited for at a
    // time; it ends when Settings are left or the identity changes.
    void open_place(const SettingsPlace& place);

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

    // ---- add-ons, the add-on sync and the connection cards
    void install_addon(const QString& kind, const QString& address);
    void remove_addon(const QString& kind, int row);
    void link_addon_sync(const QString& email, const QString& password);
    void sync_addons_now();
    void unlink_addon_sync();
    void connection_action(int card, const QString& action_id);
    void set_connection_field(const QString& field, int card, const QString& value);
    void save_connection(int card);

    // ---- the playback, subtitles and appearance choices
    void toggle_autoplay();
    void settings_changed(const QString& key, const QString& value);
    void save_languages(const QString& audio, const QString& subtitles);
    void choose_skin(int row);
    void choose_card_size(const QString& id);

    // ---- what tests read
    const SettingsSnapshot& settings_data() const { return data_; }
    bool shown() const { return shown_; }
    // The section the frame says it shows ("" before it has said).
    const std::string& shown_section() const { return shown_section_; }
    // The place asked for that Settings still wait to show (behind the lock).
    const std::optional<SettingsPlace>& place_waiting() const { return place_asked_; }
    bool gathering() const { return gathering_; }
    QTimer& refresh_timer() { return refresh_timer_; }
    TimerSlot& focus_timer() { return focus_timer_; }
    // How many times `settingsState` was assigned.
    int assignments() const { return assignments_; }
    bool addon_sync_busy() const { return addon_sync_busy_; }
    const std::vector<std::string>& cards_busy() const { return cards_busy_; }
    const ConnectionFormValues& form_values() const { return form_values_; }
    const PreferenceWrites& preference_writes() const { return writes_; }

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
    void on_install_addon(const QString& kind, const QString& address);
    void on_remove_addon(const QString& kind, int row);
    void on_link_addon_sync(const QString& email, const QString& password);
    void on_sync_addons_now();
    void on_unlink_addon_sync();
    void on_connection_action(int card, const QString& action_id);
    void on_set_connection_field(const QString& field, int card, const QString& value);
    void on_save_connection(int card);
    void on_toggle_autoplay();
    void on_settings_changed(const QString& key, const QString& value);
    void on_save_language_preferences(const QString& audio, const QString& subtitles);
    void on_choose_skin(int row);
    void on_choose_card_size(const QString& id);
    void on_section_shown(const QString& section);

private:
    void start_gathering();
    void leave();
    void identity_changed() override;
    // Builds the state from the last gathering and sets it on the root.
    void rebuild();
    SettingsViewContext context_now() const;
    // The place asked for, as the settings just built show it (SettingsLanding).
    void show_place_asked(const SettingsView& view);
    void set_place(const SettingsPlace& place);
    // The add-on sync's busy flag, on the screen at once.
    void set_addon_sync_busy(bool busy);
    // Whether a link or a sync may start now: not while one runs.
    bool addon_sync_idle() const { return !addon_sync_busy_; }
    // The kind of add-on being installed ("" when none), on the screen at once: one install runs
    // at a time.
    void set_addon_installing(const QString& kind);
    // The connection service of the card at that place of the last gathering, or null.
    std::shared_ptr<ConnectionService> connection_service_at(int card) const;
    // The image://qr address of each card's QR code; a picture goes into the store only when it
    // changed, so an unchanged rebuild gives the same addresses.
    std::vector<QString> card_pictures(const SettingsView& view);
    void drop_card_pictures();
    // The values shown now: the last gathering's with the screen's writes over them.
    SettingsPreferences shown_preferences() const { return writes_.shown(data_.preferences); }
    // Asks for a write (shown at once) and starts it when none runs.
    void write_preferences(std::vector<PreferenceSet> sets, PreferenceWrites::Reply reply = PreferenceWrites::Reply::Quiet);
    void start_write(PreferenceWrites::Write write);

    bool shown_ = false;
    std::string shown_section_;     // the section the frame shows
    std::optional<SettingsPlace> place_asked_; // until Settings show it
    bool place_gathered_ = false;   // a gathering was applied since it was asked for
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

    ConnectionFormValues form_values_;
    bool addon_sync_busy_ = false;
    QString addon_installing_;
    std::vector<std::string> cards_busy_; // the services whose card action runs, by capability key
    struct CardPicture {
        QrImage image;
        QString address;
    };
    std::map<std::string, CardPicture> card_pictures_; // by the card's service

    PreferenceWrites writes_;
    bool gathered_once_ = false;         // `data_` holds a gathering
    std::uint64_t gathering_mark_ = 0;   // of the gathering running
    std::vector<std::string> shown_skins_; // the skin ids of the state last shown, by row

    QVariantMap applied_;
    bool applied_once_ = false;
    int assignments_ = 0;
};

} // namespace nortavine::desktop
