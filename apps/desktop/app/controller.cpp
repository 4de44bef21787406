#include "app/controller.hpp"

#include "artwork/artwork_loader.hpp"

#include "frame/screen_awake.hpp"
#include "frame/skin_apply.hpp"
#include "input/core/keys.hpp"
#include "input/gamepad_thread.hpp"
#include "input/key_input.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/accounts.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/contracts/services/preferences.hpp"
#include "nortavine/log/log.hpp"

#include <QCoreApplication>
#include <QQmlEngine>
#include <QTimer>

#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr int kNoticeMilliseconds = static_cast<int>(kNoticeLifetime.count());
constexpr const char* kGuestLabel = "Guest \u00B7 Sign in";

ModuleStatus status_of(UnavailableReason reason) { return static_cast<ModuleStatus>(reason); }

// One appearance preference, read in the background; absent and failed both give none.
Task<std::optional<std::string>> read_preference(std::shared_ptr<PreferencesService> preferences,
                                                 IdentityState identity, std::string key) {
    auto value = co_await preferences->get_preference(std::move(identity), std::move(key));
    if (!value.is_ready()) co_return std::nullopt;
    co_return value.value();
}

// The signed-in account's name, or none.
Task<std::optional<std::string>> account_name(std::shared_ptr<AccountsService> accounts, AccountId id) {
    auto listed = co_await accounts->list_accounts();
    if (!listed.is_ready()) co_return std::nullopt;
    for (const auto& account : listed.value())
        if (account.id == id) co_return account.name;
    co_return std::nullopt;
}

} // namespace

Controller::Controller(QQuickWindow* root, QQmlEngine* engine, std::unique_ptr<ModuleHost> host,
                       std::span<const CompositionEntry> composition)
    : root_(root), engine_(engine), host_(std::move(host)), composition_(composition),
      ui_thread_(std::this_thread::get_id()), skins_(load_builtin_skins()),
      skin_(select_skin(skins_.valid, std::nullopt)) {
    log_rejected_skins(skins_);
    ArtworkLoaderOptions pictures;
    pictures.data_folder = host_->data_folder();
    pictures.resolve = host_artwork_resolver(*host_);
    artwork_ = std::make_unique<ArtworkLoader>(host_->runtime(), std::move(pictures));
    // Before any screen asks for image://artwork/<key>.
    if (engine_) artwork_->install_image_provider(*engine_);
}

Controller::~Controller() {
    stop_input(); // the update check too
    // Work still running for this controller stops; its results would find nobody.
    cancel_.cancel();
    state_.page_reads.cancel();
}

void Controller::start_input() {
    key_repeat_timer_ = new QTimer(this);
    key_repeat_timer_->setInterval(static_cast<int>(kKeyRepeatTickInterval.count()));
    connect(key_repeat_timer_, &QTimer::timeout, this, [this] {
        if (auto command = key_repeat_tick(key_repeat_, std::chrono::steady_clock::now()))
            dispatch_navigation_command(*command);
    });
    key_repeat_timer_->start();

    gamepad_ = GamepadThread::start();
    if (gamepad_) {
        gamepad_timer_ = new QTimer(this);
        gamepad_timer_->setInterval(16);
        connect(gamepad_timer_, &QTimer::timeout, this, [this] {
            if (!gamepad_) return;
            for (NavigationCommand command : gamepad_->drain()) dispatch_navigation_command(command);
        });
        gamepad_timer_->start();
    }

    // The display is held while the player loads or plays; without a player, never.
    std::function<bool()> is_playing;
    if (auto player = require_service(*host_->capabilities(), capability_player())) {
        is_playing = [player = std::move(*player)] {
            const PlayerState state = player->status().state;
            return state == PlayerState::Loading || state == PlayerState::Playing;
        };
    }
    screen_awake_ = std::make_unique<ScreenAwake>(std::move(is_playing));
    start_update_checks();
}

void Controller::stop_input() {
    if (gamepad_timer_) gamepad_timer_->stop();
    if (key_repeat_timer_) key_repeat_timer_->stop();
    gamepad_.reset();      // joins the controller thread
    screen_awake_.reset(); // releases a display hold and joins its monitor
    stop_update_checks();
}

// ---------------------------------------------------------------- the root window

bool Controller::ui_ready() const { return std::this_thread::get_id() == ui_thread_ && root_; }

void Controller::set_root(const char* name, const QVariant& value) {
    if (!ui_ready()) return;
    if (!root_->setProperty(name, value)) kLog.debug("the root window has no property {}", name);
}

QVariant Controller::root_value(const char* name) const {
    if (!ui_ready()) return {};
    return root_->property(name);
}

QObject* Controller::global(const char* name) const {
    if (!engine_) return nullptr;
    const int type = qmlTypeId("Nortavine", 1, 0, name);
    if (type < 0) return nullptr;
    return engine_->singletonInstance<QObject*>(type);
}

void Controller::post_to_ui(std::function<void()> step) {
    QPointer<Controller> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, step = std::move(step)] {
            if (self && self->ui_ready()) step();
        },
        Qt::QueuedConnection);
}

void Controller::subscribe_to_events() {
    // Runs on the publisher's thread: it only posts the work to the UI thread.
    QPointer<Controller> self(this);
    host_->event_bus()->subscribe([self](const HostEvent& event) {
        if (std::holds_alternative<IdentityChanged>(event)) {
            QMetaObject::invokeMethod(
                qApp, [self] { if (self && self->ui_ready()) self->load_preferences(); }, Qt::QueuedConnection);
        } else if (std::holds_alternative<DataRestored>(event)) {
            QMetaObject::invokeMethod(
                qApp, [self] { if (self && self->ui_ready()) self->navigate(); }, Qt::QueuedConnection);
        }
    });
}

void Controller::connect_root_signals(std::span<const RootSignalBinding> bindings) {
    for (const auto& binding : bindings) {
        const QByteArray signature = QMetaObject::normalizedSignature(binding.signal + 1);
        if (root_->metaObject()->indexOfSignal(signature.constData()) < 0) {
            kLog.warning("the root window has no signal {}", signature.constData());
            continue;
        }
        QObject::connect(root_, binding.signal, this, binding.slot);
    }
}

void Controller::bind_root_signals() {
    if (!root_) return;
    // Signals the frame answers; the screens that raise the others come with their own work.
    static const RootSignalBinding kBindings[] = {
        {SIGNAL(remoteKey(QString, bool)), SLOT(on_remote_key(QString, bool))},
        {SIGNAL(goBack()), SLOT(on_go_back())},
        {SIGNAL(moveFocus(QString, int)), SLOT(on_move_focus(QString, int))},
        {SIGNAL(openPage(QString)), SLOT(on_open_page(QString))},
        {SIGNAL(setFullscreen(bool)), SLOT(on_set_fullscreen(bool))},
        {SIGNAL(focusCurrentLater()), SLOT(on_focus_current_later())},
        {SIGNAL(focusNavigation()), SLOT(on_focus_navigation())},
        {SIGNAL(focusNextFrame(bool)), SLOT(on_focus_next_frame(bool))},
        {SIGNAL(settingsFocusRequest(bool)), SLOT(on_focus_next_frame(bool))},
        {SIGNAL(retryRoute()), SLOT(on_retry_route())},
        {SIGNAL(reloadCurrentPage(int)), SLOT(on_reload_current_page(int))},
        {SIGNAL(activateCard(int, int)), SLOT(on_activate_card(int, int))},
        {SIGNAL(refreshPageAt(int, int)), SLOT(on_refresh_page_at(int, int))},
        {SIGNAL(choosePageOption(QString, QString)), SLOT(on_choose_page_option(QString, QString))},
        {SIGNAL(loadHome(int, QString)), SLOT(on_load_home(int, QString))},
        {SIGNAL(applySearchQuery(QString)), SLOT(on_apply_search_query(QString))},
        {SIGNAL(openSearchPage(QString)), SLOT(on_open_search_page(QString))},
        {SIGNAL(pageForRoute(QString)), SLOT(on_page_for_route(QString))},
        {SIGNAL(pageForRoute2(QString)), SLOT(on_page_for_route(QString))},
        {SIGNAL(openMenuEntry(int)), SLOT(on_open_menu_entry(int))},
    };
    connect_root_signals(kBindings);
    bind_hero_signals();
    bind_browse_signals();
    bind_details_signals();
    bind_title_menu_signals();
    bind_player_signals();
    bind_calendar_signals();
}

// ---------------------------------------------------------------- notices

void Controller::show_notice(const QString& text) {
    if (!ui_ready()) return;
    const std::uint64_t generation = state_.notices.show(text.toStdString());
    set_root("noticeText", text);
    // A newer notice replaces this clear step with its own, so it always gets its full 4 s.
    QPointer<Controller> self(this);
    state_.notice_timer.start(this, std::chrono::milliseconds(kNoticeMilliseconds), [self, generation] {
        if (self && self->state_.notices.clear_if_current(generation)) self->set_root("noticeText", QString());
    });
}

// ---------------------------------------------------------------- routes

void Controller::push_route(Route route, bool record) {
    // Any change of route ends the typing delay: its reload belongs to the search page alone.
    state_.search_timer.stop();
    // And all hero work: a card focused just before must not load into the next page.
    clear_hero_preview();
    if (record) {
        state_.page_refresh_pending = false;
        state_.calendar_day_pending.reset();
    }
    state_.routes.push(std::move(route), record, focus_snapshot());
    navigate();
}

void Controller::navigate() {
    if (!ui_ready()) return;
    const Route current = route();
    if (auto marked = current.marked_page_id()) set_root("pageId", QString::fromUtf8(marked->data(), static_cast<int>(marked->size())));
    if (current.kind != Route::Kind::Details) close_details();
    if (auto index = current.page_index()) {
        show_page(*index);
        return;
    }
    switch (current.kind) {
    case Route::Kind::Player: set_root("view", QStringLiteral("player")); break;
    case Route::Kind::Settings: set_root("view", QStringLiteral("settings")); break;
    case Route::Kind::Details:
        set_root("view", QStringLiteral("details"));
        open_details();
        break;
    default: break;
    }
}

void Controller::show_page(std::size_t index) {
    if (!ui_ready()) return;
    const PageInfo& page = page_info(index);
    std::optional<std::string> text;
    const SurfaceStatus surface = host_->surface_status(page.id);
    if (!surface.ready) {
        text = unavailable_text(page.display_name, status_of(surface.reason), surface.failure);
    } else if (auto key = parse_capability_key(page.service); !key || !host_->capabilities()->get(*key)) {
        const UnavailableReason reason = key ? host_->capability_status(*key) : UnavailableReason::NotInstalled;
        text = unavailable_text(page.display_name, status_of(reason));
    }
    if (!text) {
        set_root("pageIsHome", index == 0);
        set_root("pageTitle", QString::fromUtf8(page.display_name.data(), static_cast<int>(page.display_name.size())));
        set_root("pageSubtitle", QString());
        set_root("view", QStringLiteral("page"));
        // The page is shown anew: its regions and the links and card lists that point into them go.
        set_root("pageRegions", QVariantList());
        state_.page_regions_shown = false;
        state_.first_region_kind.clear();
        state_.cards.card_links.clear();
        state_.cards.row_cards.clear();
        load_page(index);
        return;
    }
    const QString name = QString::fromUtf8(page.display_name.data(), static_cast<int>(page.display_name.size()));
    set_root("unavailableTitle", name + QStringLiteral(" isn't available"));
    set_root("unavailableMessage", QString::fromStdString(*text));
    set_root("unavailableHint", QStringLiteral("Other sections still work."));
    set_root("view", QStringLiteral("unavailable"));
}

void Controller::open_page(const QString& page_id) {
    const std::string id = page_id.toStdString();
    if (auto next = route_for_page_id(id)) {
        push_route(std::move(*next), true);
        return;
    }
    if (id == "accounts") {
        // The account menu arrives with its own issue; the chrome already offers the button.
        set_root("accountMenuOpen", true);
        return;
    }
    if (id == "report-bug") {
        set_root("bugReportStatus", QString());
        set_root("bugReportSending", false);
        set_root("bugReportOpen", true);
    }
}

void Controller::open_menu_entry(std::int64_t item_id) {
    // A negative id opens nothing (it never stands for item 0).
    if (item_id < 0) return;
    const auto found = state_.cards.item_routes.find(static_cast<std::uint64_t>(item_id));
    if (found == state_.cards.item_routes.end()) return;
    Route next = found->second;
    push_route(std::move(next), true);
}

// ---------------------------------------------------------------- appearance and account

void Controller::set_display_mode(bool full_screen, bool store) {
    if (!ui_ready()) return;
    display_full_screen_ = full_screen;
    set_root("fullscreenEnabled", full_screen);
    if (full_screen) {
        root_->showFullScreen();
    } else {
        root_->showMaximized();
    }
    if (!store) return;
    auto preferences = require_service(*host_->capabilities(), capability_preferences());
    const IdentityState identity = host_->current_session();
    if (!preferences || identity.is_anonymous()) return;
    std::shared_ptr<PreferencesService> service = std::move(*preferences);
    auto write = [](std::shared_ptr<PreferencesService> prefs, IdentityState who, bool on) -> Task<bool> {
        auto stored = co_await prefs->set_preference(std::move(who), "appearance.fullscreen", on ? "on" : "off");
        co_return stored.has_value();
    }(service, identity, full_screen);
    QPointer<Controller> self(this);
    run_ui_task<bool>(std::move(write), [self](bool stored) {
        if (self && !stored) kLog.warning("the window mode could not be saved");
    });
}

void Controller::load_preferences() {
    // A newer load (another account or profile) supersedes this one; page loads do not.
    ++preferences_generation_;
    load_account_label();
    auto found = require_service(*host_->capabilities(), capability_preferences());
    if (!found) return;
    std::shared_ptr<PreferencesService> preferences = std::move(*found);
    const IdentityState identity = host_->current_session();
    const std::uint64_t generation = preferences_generation_;
    QPointer<Controller> self(this);
    // Three reads, each applied as it arrives: the window mode, the card size, the skin.
    auto full_screen = read_preference(preferences, identity, "appearance.fullscreen");
    run_ui_task<std::optional<std::string>>(std::move(full_screen), [self, generation](std::optional<std::string> value) {
        if (!self || self->preferences_generation_ != generation) return;
        const bool on = value && *value == "on";
        if (on != self->display_full_screen_) self->set_display_mode(on, false);
    });
    auto card_size = read_preference(preferences, identity, "appearance.card-size");
    run_ui_task<std::optional<std::string>>(std::move(card_size), [self, generation](std::optional<std::string> value) {
        if (!self || self->preferences_generation_ != generation) return;
        self->set_card_size(value.value_or("medium"));
    });
    auto skin = read_preference(preferences, identity, "appearance.skin");
    run_ui_task<std::optional<std::string>>(std::move(skin), [self, generation](std::optional<std::string> value) {
        if (!self || self->preferences_generation_ != generation) return;
        self->choose_skin(std::move(value));
    });
}

void Controller::load_account_label() {
    const IdentityState identity = host_->current_session();
    auto account = identity.account_id();
    if (!account) {
        set_root("userName", QString::fromUtf8(kGuestLabel));
        return;
    }
    auto found = require_service(*host_->capabilities(), capability_accounts());
    if (!found) {
        set_root("userName", QString::fromUtf8(kGuestLabel));
        return;
    }
    std::shared_ptr<AccountsService> accounts = std::move(*found);
    QPointer<Controller> self(this);
    run_ui_task<std::optional<std::string>>(account_name(accounts, *account), [self](std::optional<std::string> name) {
        if (!self) return;
        self->set_root("userName", name ? QString::fromStdString(*name) : QString::fromUtf8(kGuestLabel));
    });
}

void Controller::refresh_navigation() {
    if (!ui_ready()) return;
    PageAvailability pages;
    pages.main_page_ready = [this](std::uint8_t index) { return host_->surface_status_by_index(index).ready; };
    pages.page_ready = [this](std::string_view page_id) { return host_->surface_status(page_id).ready; };
    apply_skin(root_, applied_skin(skin_, pages));
    // The entries were replaced: a focused entry takes the focus again.
    if (QObject* focus = global("FocusState"); focus && focus->property("zone").toString() == QStringLiteral("nav"))
        focus_navigation(-1);
}

void Controller::choose_skin(std::optional<std::string> id) {
    std::optional<std::string_view> requested;
    if (id) requested = *id;
    Skin chosen = select_skin(skins_.valid, requested);
    if (chosen.id == skin_.id && chosen.layout == skin_.layout) return;
    skin_ = std::move(chosen);
    refresh_navigation();
}

void Controller::set_card_size(const std::string& id) {
    static constexpr std::pair<std::string_view, double> kSizes[] = {
        {"extra-small", 0.7}, {"small", 0.85}, {"medium", 1.0}, {"large", 1.15}};
    for (const auto& [name, scale] : kSizes)
        if (name == id)
            if (QObject* theme = global("Theme")) theme->setProperty("cardScale", scale);
}

void Controller::apply_settings_and_load() {
    refresh_navigation();
    load_preferences();
    navigate();
}

// ---------------------------------------------------------------- signal handlers

void Controller::on_remote_key(const QString& key, bool pressed) {
    if (auto command = remote_key(key_repeat_, key, pressed)) dispatch_navigation_command(*command);
}

void Controller::on_open_page(const QString& page_id) { open_page(page_id); }

void Controller::on_set_fullscreen(bool on) { set_display_mode(on, true); }

void Controller::on_retry_route() { navigate(); }

// The page host's "Load more".
void Controller::on_reload_current_page(int) { load_more(); }

void Controller::on_activate_card(int row, int column) { activate_card(row, column); }

void Controller::on_refresh_page_at(int row, int column) { run_card_action(row, column); }

void Controller::on_choose_page_option(const QString& key, const QString& value) { set_page_filter(key, value); }

void Controller::on_load_home(int row, const QString& action) { run_row_action(row, action); }

void Controller::on_apply_search_query(const QString& text) { apply_search_query(text); }

void Controller::on_open_search_page(const QString& text) {
    state_.search_timer.stop();
    submit_page_query(text);
}

void Controller::on_page_for_route(const QString& route_id) {
    state_.search_timer.stop();
    open_page(route_id);
}

} // namespace nortavine::desktop
