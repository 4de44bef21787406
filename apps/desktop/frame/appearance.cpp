#include "frame/appearance.hpp"

#include "app/controller.hpp"
#include "frame/core/account_label.hpp"
#include "focus/focus_engine.hpp"
#include "frame/skin_apply.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/log/log.hpp"

#include <QPointer>
#include <QQuickWindow>

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr const char* kGuestLabel = "Guest \u00B7 Sign in";

// One appearance preference, read in the background; absent and failed both give none.
Task<std::optional<std::string>> read_preference(std::shared_ptr<PreferencesService> preferences,
                                                 IdentityState identity, std::string key) {
    auto value = co_await preferences->get_preference(std::move(identity), std::move(key));
    if (!value.is_ready()) co_return std::nullopt;
    co_return value.value();
}

// The signed-in account's picture and name, or none when the list has no such account.
Task<std::optional<AccountButtonLabel>> account_button_label(std::shared_ptr<AccountsService> accounts, AccountId id) {
    auto listed = co_await accounts->list_accounts();
    if (!listed.is_ready()) co_return std::nullopt;
    for (const auto& account : listed.value()) {
        if (account.id != id) continue;
        AccountButtonLabel label{account.avatar, account.name};
        co_return label;
    }
    co_return std::nullopt;
}

} // namespace

Appearance::Appearance(Controller& app)
    : app_(app), skins_(load_builtin_skins()), skin_(select_skin(skins_.valid, std::nullopt)) {
    log_rejected_skins(skins_);
}

void Appearance::bind() {
    static const Controller::RootSignalBinding kBindings[] = {
        {SIGNAL(setFullscreen(bool)), SLOT(on_set_fullscreen(bool))},
    };
    app_.connect_root_signals(this, kBindings);
}

void Appearance::on_set_fullscreen(bool on) { set_display_mode(on, true); }

void Appearance::set_display_mode(bool full_screen, bool store) {
    if (!app_.ui_ready()) return;
    // Asked for the mode the window is in already (the page's current choice again): nothing to
    // apply and nothing to store.
    const bool window_full_screen = app_.root()->visibility() == QWindow::FullScreen;
    if (store && full_screen == display_full_screen_ && full_screen == window_full_screen) return;
    display_full_screen_ = full_screen;
    app_.set_root("fullscreenEnabled", full_screen);
    if (full_screen) {
        app_.root()->showFullScreen();
    } else if (!app_.root()->property("fullscreenView").toBool()) {
        app_.root()->showMaximized();
    }
    // While the player's own full-screen view is on, the window stays full screen under the
    // video; the windowed mode chosen meanwhile applies when that view ends.
    emit looks_changed();
    if (!store) return;
    const IdentityState identity = app_.host().current_session();
    if (identity.is_anonymous()) return;
    store_display_mode(DisplayModeWrite{identity, full_screen});
}

void Appearance::store_display_mode(DisplayModeWrite write) {
    // One write at a time, in the order asked: two quick presses of F11 store the second, whichever
    // write the store would have finished first.
    if (display_write_running_) {
        display_write_next_ = std::move(write);
        return;
    }
    auto preferences = require_service(*app_.host().capabilities(), capability_preferences());
    if (!preferences) return;
    display_write_running_ = true;
    std::shared_ptr<PreferencesService> service = std::move(*preferences);
    auto task = [](std::shared_ptr<PreferencesService> prefs, IdentityState who, bool on) -> Task<std::string> {
        auto stored = co_await prefs->set_preference(std::move(who), "appearance.fullscreen", on ? "on" : "off");
        co_return stored ? std::string() : stored.error().message;
    }(service, write.identity, write.full_screen);
    QPointer<Appearance> self(this);
    app_.run_ui_task<std::string>(std::move(task), [self](std::string failure) {
        if (!failure.empty()) kLog.warning("the window mode could not be saved");
        if (!self) return;
        self->display_write_running_ = false;
        if (!failure.empty()) self->app_.show_notice(QString::fromStdString(failure));
        if (auto next = std::exchange(self->display_write_next_, std::nullopt)) self->store_display_mode(std::move(*next));
    });
}

void Appearance::load_preferences() {
    // A newer load (another account or profile) supersedes this one; page loads do not.
    ++preferences_generation_;
    load_account_label();
    ModuleHost& host = app_.host();
    auto found = require_service(*host.capabilities(), capability_preferences());
    if (!found) return;
    std::shared_ptr<PreferencesService> preferences = std::move(*found);
    const IdentityState identity = host.current_session();
    const std::uint64_t generation = preferences_generation_;
    QPointer<Appearance> self(this);
    // Three reads, each applied as it arrives: the window mode, the card size, the skin. After a
    // sign-out only the skin is read: the window mode and the card size stay as they are (a TV
    // stays full screen).
    if (identity.account_id()) {
        auto full_screen = read_preference(preferences, identity, "appearance.fullscreen");
        app_.run_ui_task<std::optional<std::string>>(std::move(full_screen), [self, generation](std::optional<std::string> value) {
            if (!self || self->preferences_generation_ != generation) return;
            const bool on = value && *value == "on";
            if (on != self->display_full_screen_) self->set_display_mode(on, false);
        });
        auto card_size = read_preference(preferences, identity, "appearance.card-size");
        app_.run_ui_task<std::optional<std::string>>(std::move(card_size), [self, generation](std::optional<std::string> value) {
            if (!self || self->preferences_generation_ != generation) return;
            self->set_card_size(value.value_or("medium"));
        });
    }
    auto skin = read_preference(preferences, identity, "appearance.skin");
    app_.run_ui_task<std::optional<std::string>>(std::move(skin), [self, generation](std::optional<std::string> value) {
        if (!self || self->preferences_generation_ != generation) return;
        self->choose_skin(std::move(value));
    });
}

void Appearance::load_account_label() {
    ModuleHost& host = app_.host();
    const IdentityState identity = host.current_session();
    auto account = identity.account_id();
    // A lookup still on its way for someone signed in before says nothing over this one.
    ++account_label_generation_;
    if (!account) {
        show_account_label({"", std::string(kGuestLabel)});
        return;
    }
    auto found = require_service(*host.capabilities(), capability_accounts());
    if (!found) {
        show_account_label({"", std::string(kUnknownAccountLabel)});
        return;
    }
    std::shared_ptr<AccountsService> accounts = std::move(*found);
    QPointer<Appearance> self(this);
    const std::uint64_t generation = account_label_generation_;
    app_.run_ui_task<std::optional<AccountButtonLabel>>(account_button_label(accounts, *account),
                                                        [self, generation](std::optional<AccountButtonLabel> label) {
        if (!self || self->account_label_generation_ != generation) return;
        self->show_account_label(label.value_or(AccountButtonLabel{"", std::string(kUnknownAccountLabel)}));
    });
}

void Appearance::show_account_label(const AccountButtonLabel& label) {
    app_.set_root("userPicture", QString::fromStdString(label.picture));
    app_.set_root("userName", QString::fromStdString(label.name));
}

void Appearance::refresh_navigation() {
    if (!app_.ui_ready()) return;
    ModuleHost& host = app_.host();
    PageAvailability pages;
    pages.main_page_ready = [&host](std::uint8_t index) { return host.surface_status_by_index(index).ready; };
    pages.page_ready = [&host](std::string_view page_id) { return host.surface_status(page_id).ready; };
    apply_skin(app_.root(), applied_skin(skin_, pages));
    // The entries were replaced: a focused entry takes the focus again.
    if (QObject* focus = app_.global("FocusState"); focus && focus->property("zone").toString() == QStringLiteral("nav"))
        app_.focus().focus_navigation(-1);
}

void Appearance::choose_skin(std::optional<std::string> id) {
    std::optional<std::string_view> requested;
    if (id) requested = *id;
    Skin chosen = select_skin(skins_.valid, requested);
    if (chosen.id == skin_.id && chosen.layout == skin_.layout) return;
    skin_ = std::move(chosen);
    refresh_navigation();
    emit looks_changed();
}

void Appearance::set_card_size(const std::string& id) {
    static constexpr std::pair<std::string_view, double> kSizes[] = {
        {"extra-small", 0.7}, {"small", 0.85}, {"medium", 1.0}, {"large", 1.15}};
    for (const auto& [name, scale] : kSizes) {
        if (name != id) continue;
        const bool changed = card_size_ != id;
        card_size_ = id;
        if (QObject* theme = app_.global("Theme")) theme->setProperty("cardScale", scale);
        if (changed) emit looks_changed();
    }
}

} // namespace nortavine::desktop
