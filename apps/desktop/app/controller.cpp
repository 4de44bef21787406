#include "app/controller.hpp"

#include "app/controller_texts.hpp"
#include "app/queued_call.hpp"
#include "artwork/artwork_loader.hpp"
#include "focus/core/focus_back.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "frame/core/web_address.hpp"
#include "frame/screen_awake.hpp"
#include "frame/update_check.hpp"
#include "input/input_driver.hpp"
#include "input/key_input.hpp"
#include "kit/core/failure_texts.hpp"
#include "kit/qr_image_provider.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/events.hpp"
#include "nortavine/contracts/services/catalog.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/system/desktop_open.hpp"

#include <QQmlEngine>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <utility>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

constexpr int kNoticeMilliseconds = static_cast<int>(kNoticeLifetime.count());

// Hands `target` to the desktop on the blocking pool: "" once it is on its way, else why not.
Task<std::string> open_with_desktop_off_ui(RuntimeHandle runtime, std::string target) {
    auto open = [target = std::move(target)] { return open_with_desktop(target); };
    auto opened = co_await runtime.run_blocking(std::move(open));
    if (!opened) co_return opened.error();
    if (!*opened) co_return opened->error();
    co_return std::string();
}

} // namespace

Screen::Screen(Controller& app) : app_(app) {}

Screen::~Screen() = default;

Controller::Controller(QQuickWindow* root, QQmlEngine* engine, std::unique_ptr<ModuleHost> host)
    : root_(root), engine_(engine), host_(std::move(host)), ui_thread_(std::this_thread::get_id()) {
    input_ = std::make_unique<InputDriver>(*this, [this](NavigationCommand command) { dispatch_navigation_command(command); });
    focus_ = std::make_unique<FocusEngine>(*this);
    appearance_ = std::make_unique<Appearance>(*this);
    update_check_ = std::make_unique<UpdateCheck>(*this);
    ArtworkLoaderOptions pictures;
    pictures.data_folder = host_->data_folder();
    pictures.resolve = host_artwork_resolver(*host_);
    artwork_ = std::make_unique<ArtworkLoader>(host_->runtime(), std::move(pictures));
    // Before any screen asks for image://artwork/<key>.
    if (engine_) artwork_->install_image_provider(*engine_);
    // The provider keeps the store alive for the engine, which may outlive the controller.
    qr_images_ = std::make_shared<QrImageStore>();
    if (engine_) {
        if (engine_->imageProvider(QLatin1String(kQrImageProvider))) engine_->removeImageProvider(QLatin1String(kQrImageProvider));
        engine_->addImageProvider(QLatin1String(kQrImageProvider), new QrImageProvider(qr_images_));
    }
}

// The player takes one state listener (`watch_state`: a second one would replace the first), so
// the controller gives it this one and shares it: it wakes the display hold's monitor and posts
// one telling of the screens to the UI thread (at most one on its way: a burst of changes is told
// once, and the screens ask the player where it stands).
struct Controller::PlayerListeners {
    std::shared_ptr<PlayerService> player;
    bool told = false; // the player says when its state changes
    std::mutex mutex;
    std::function<void()> awake; // the display hold's; guarded by `mutex`
    std::atomic<bool> posted{false};
};

Controller::~Controller() {
    stop_input(); // the update check too
    // No call of the player's listener is running or to come once this returns.
    if (player_listeners_ && player_listeners_->told) player_listeners_->player->watch_state({});
    // Work still running for this controller stops; its results would find nobody.
    cancel_.cancel();
    view_reads_.cancel();
}

void Controller::add_screen(std::unique_ptr<Screen> screen) { screens_.push_back(std::move(screen)); }

void Controller::tell(const std::function<void(Screen&)>& tell) {
    for (const auto& screen : screens_) tell(*screen);
}

// ---------------------------------------------------------------- start and end

void Controller::start_input() {
    input_->start();

    // The display is held while the player loads or plays; without a player, never.
    // The player says when its state changes, so that nothing asks it while nothing plays.
    std::function<bool()> is_playing;
    PlayerStateWatch watch;
    if (auto player = require_service(*host_->capabilities(), capability_player())) {
        is_playing = [player = *player] {
            const PlayerState state = player->status().state;
            return state == PlayerState::Loading || state == PlayerState::Playing;
        };
        if (player_listeners_) {
            // The shared listener: the display hold's own comes and goes inside it.
            if (player_listeners_->told) {
                watch = [listeners = player_listeners_](std::function<void()> changed) {
                    const std::lock_guard lock(listeners->mutex);
                    listeners->awake = std::move(changed);
                    return true;
                };
            }
        } else {
            watch = [player = std::move(*player)](std::function<void()> changed) {
                return player->watch_state(std::move(changed));
            };
        }
    }
    screen_awake_ = std::make_unique<ScreenAwake>(std::move(is_playing), make_screensaver_inhibitor(), ScreenAwakeTiming{},
                                                  std::move(watch));
    update_check_->start();
}

void Controller::stop_input() {
    if (input_) input_->stop(); // joins the game-controller thread
    screen_awake_.reset();      // releases a hold and joins its monitor
    if (update_check_) update_check_->stop();
}

void Controller::subscribe_to_events() {
    watch_player();
    // Runs on the publisher's thread: it only posts the work to the UI thread.
    QPointer<Controller> self(this);
    host_->event_bus()->subscribe([self](const HostEvent& event) {
        if (std::holds_alternative<IdentityChanged>(event)) {
            post_to_ui_thread([self] { if (self && self->ui_ready()) self->identity_changed(); });
        } else if (std::holds_alternative<DataRestored>(event)) {
            post_to_ui_thread([self] { if (self && self->ui_ready()) self->navigate(); });
        } else if (const auto* recorded = std::get_if<ProgressRecorded>(&event)) {
            post_to_ui_thread([self, title = recorded->title] {
                if (self && self->ui_ready()) self->tell([&title](Screen& screen) { screen.progress_recorded(title); });
            });
        }
    });
}

void Controller::watch_player() {
    if (player_listeners_) return;
    auto player = require_service(*host_->capabilities(), capability_player());
    if (!player) return;
    auto listeners = std::make_shared<PlayerListeners>();
    listeners->player = std::move(*player);
    QPointer<Controller> self(this);
    // Runs on the player's thread: it wakes the monitor and only posts the rest.
    listeners->told = listeners->player->watch_state([self, weak = std::weak_ptr<PlayerListeners>(listeners)] {
        const std::shared_ptr<PlayerListeners> shared = weak.lock();
        if (!shared) return;
        {
            const std::lock_guard lock(shared->mutex);
            if (shared->awake) shared->awake();
        }
        if (shared->posted.exchange(true)) return;
        post_to_ui_thread([self, weak] {
            if (const auto again = weak.lock()) again->posted.store(false);
            if (self && self->ui_ready()) self->tell([](Screen& screen) { screen.player_state_changed(); });
        });
    });
    player_listeners_ = std::move(listeners);
}

void Controller::bind_root_signals() {
    if (!root_) return;
    // Signals the frame answers; each screen connects its own.
    static const RootSignalBinding kBindings[] = {
        {SIGNAL(goBack()), SLOT(on_go_back())},
        {SIGNAL(openPage(QString)), SLOT(on_open_page(QString))},
        {SIGNAL(retryRoute()), SLOT(on_retry_route())},
        {SIGNAL(openInBrowser(QString)), SLOT(on_open_in_browser(QString))},
    };
    connect_root_signals(this, kBindings);
    input_->bind();
    focus_->bind();
    appearance_->bind();
    for (const auto& screen : screens_) screen->bind();
}

void Controller::apply_settings_and_load() {
    appearance_->refresh_navigation();
    appearance_->load_preferences();
    navigate();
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

void Controller::connect_root_signals(QObject* receiver, std::span<const RootSignalBinding> bindings) {
    if (!root_) return;
    for (const auto& binding : bindings) {
        const QByteArray signature = QMetaObject::normalizedSignature(binding.signal + 1);
        if (root_->metaObject()->indexOfSignal(signature.constData()) < 0) {
            kLog.warning("the root window has no signal {}", signature.constData());
            continue;
        }
        QObject::connect(root_, binding.signal, receiver, binding.slot);
    }
}

bool Controller::text_entry_open() const {
    QObject* entry = global("TextEntry");
    return entry && entry->property("open").toBool();
}

// ---------------------------------------------------------------- work in the background

std::uint64_t Controller::start_view_load() {
    view_reads_.cancel();
    view_reads_ = CancelSource();
    return ++view_generation_;
}

// ---------------------------------------------------------------- the notice

void Controller::show_notice(const QString& text) { show_form_error(text, {}); }

void Controller::show_form_error(const QString& text, std::string_view owner) {
    if (!ui_ready()) return;
    // The answer to a form came after the menu or screen it was typed in closed: nobody is there
    // to mend it, so it goes only to the log.
    if (!owner.empty() &&
        std::ranges::none_of(screens_, [owner](const auto& screen) { return screen->owns_form_errors(owner); })) {
        kLog.info("a form's error came after its {} closed: {}", owner, text.toStdString());
        return;
    }
    const std::uint64_t generation = notices_.show(text.toStdString(), std::string(owner));
    set_root("noticeText", text);
    // A newer notice replaces this clear step with its own, so it always gets its full 4 s.
    QPointer<Controller> self(this);
    notice_timer_.start(this, std::chrono::milliseconds(kNoticeMilliseconds), [self, generation] {
        if (self && self->notices_.clear_if_current(generation)) self->set_root("noticeText", QString());
    });
}

std::uint64_t Controller::show_progress_notice(const QString& text) {
    if (!ui_ready()) return 0;
    const std::uint64_t generation = notices_.show(text.toStdString());
    set_root("noticeText", text);
    notice_timer_.stop(); // the notice before it is gone; this one waits for its work
    return generation;
}

void Controller::end_owned_notice(std::string_view owner) {
    if (!notices_.clear_owned_by(owner)) return;
    notice_timer_.stop();
    if (ui_ready()) set_root("noticeText", QString());
}

void Controller::end_notice(std::uint64_t shown) {
    if (shown != 0 && notices_.clear_if_current(shown)) set_root("noticeText", QString());
}

// ---------------------------------------------------------------- routes

FocusSnapshot Controller::focus_snapshot() const {
    FocusSnapshot snapshot = focus_->snapshot();
    if (!ui_ready()) return snapshot;
    for (const auto& screen : screens_) screen->remember(snapshot);
    return snapshot;
}

void Controller::identity_changed() {
    // Another account or profile: nothing of the one before stays on screen, in the screens or on
    // the way back, and an answer still on its way for it lands nowhere (the view load below makes
    // it stale). The player and the settings stay where they are; everything else starts on For
    // you.
    tell([](Screen& screen) { screen.identity_changed(); });
    routes_.clear();
    appearance().load_preferences();
    const Route::Kind kind = route().kind;
    if (kind != Route::Kind::Player && kind != Route::Kind::Settings) {
        if (auto home = route_for_page_id("for-you")) {
            push_route(std::move(*home), false);
            return;
        }
    }
    navigate();
}

void Controller::push_route(Route route, bool record) {
    // The screens end what belongs to the route left (the search delay, hero work ...).
    tell([record](Screen& screen) { screen.route_leaving(record); });
    if (record) focus_->set_page_refresh_pending(false);
    routes_.push(std::move(route), record, focus_snapshot());
    navigate();
}

void Controller::navigate() {
    if (!ui_ready()) return;
    const Route current = route();
    if (auto marked = current.marked_page_id()) {
        set_root("pageId", utf8_text(*marked));
        focus_->follow_shown_page();
    }
    if (!current.page_index()) {
        switch (current.kind) {
        case Route::Kind::Player: set_root("view", QStringLiteral("player")); break;
        case Route::Kind::Settings: set_root("view", QStringLiteral("settings")); break;
        case Route::Kind::Details: set_root("view", QStringLiteral("details")); break;
        default: break;
        }
    }
    if (route_may_play_soon(current)) prepare_player();
    tell([&current](Screen& screen) { screen.route_shown(current); });
}

void Controller::open_page(const QString& page_id) {
    const std::string id = page_id.toStdString();
    if (auto next = route_for_page_id(id)) {
        push_route(std::move(*next), true);
        return;
    }
    if (id == "accounts") {
        if (asks_.open_account_menu) asks_.open_account_menu();
        return;
    }
    if (id == "report-bug" && asks_.open_bug_report) asks_.open_bug_report();
}

void Controller::go_back() {
    BackInput input;
    input.window = ui_ready();
    input.hero_expanded = input.window && root_value("heroShown").toBool();
    input.hero_preview = input.window && root_value("heroRow").toInt() >= 0;
    BackPlan plan = desktop::go_back(routes_, input);
    tell([&plan](Screen& screen) { screen.going_back(plan); });
    if (plan.restore) {
        if (global("FocusState")) {
            focus_->set_focus(QString::fromStdString(plan.restore->zone),
                              {plan.restore->region, plan.restore->row, plan.restore->column});
            // The page shown next keeps this focus when its content is placed.
            focus_->set_page_refresh_pending(true);
            focus_->window_update();
        }
    }
    if (plan.show) push_route(std::move(*plan.show), false);
    switch (plan.after) {
    case BackPlan::After::Nothing: break;
    case BackPlan::After::FocusInitialIfNav:
        if (QObject* focus = global("FocusState"); focus && focus->property("zone").toString() == QStringLiteral("nav"))
            focus_->focus_initial();
        break;
    case BackPlan::After::FocusInitial: focus_->focus_initial(); break;
    }
}

void Controller::dispatch_navigation_command(NavigationCommand command) {
    if (!ui_ready()) return;
    if (QObject* focus = global("FocusState")) focus->setProperty("keyboardActive", true);
    const std::optional<std::string_view> marked = route().marked_page_id();
    const std::vector<std::string> pages = focus_->shown_pages();
    NavigationContext context{text_entry_open(), route().kind == Route::Kind::Player, marked.value_or(""), pages};
    context.inline_video = route().kind != Route::Kind::Player && asks_.live_preview_playing && asks_.live_preview_playing();
    const NavigationAction action = navigation_action(command, context);
    switch (action.kind) {
    case NavigationAction::Kind::Nothing: break;
    // Delivered on the next turn of the event loop, so that a command dispatched from inside a
    // key handler reaches the window after that handler has returned. Arrows end in move_focus,
    // Escape (Back) in go_back, through the root's key handler.
    case NavigationAction::Kind::PressKey: send_key_later(root_, action.key); break;
    case NavigationAction::Kind::OpenPage:
        open_page(utf8_text(action.page));
        // The chrome holding the keys moves its ring onto the page opened (search, the page steps),
        // so the ring never names another page than the one shown.
        if (QObject* focus = global("FocusState"); focus && focus->property("zone").toString() == QStringLiteral("nav"))
            focus_->focus_navigation(-1);
        break;
    case NavigationAction::Kind::TogglePause:
        if (auto player = require_service(*host_->capabilities(), capability_player()))
            (*player)->command(player_command::TogglePause{});
        break;
    }
}

// ---------------------------------------------------------------- the desktop's browser

void Controller::open_in_browser(const QString& address) {
    if (!ui_ready() || address.isEmpty()) return;
    std::optional<std::string> target = browser_address(address.toStdString());
    if (!target) {
        // What the address holds stays out of the log.
        kLog.info("an address that is no web page was not opened");
        return;
    }
    QPointer<Controller> self(this);
    run_ui_task<std::string>(open_with_desktop_off_ui(host_->runtime(), std::move(*target)), [self](std::string error) {
        if (!self || error.empty()) return;
        kLog.warning("the browser could not be opened: {}", error);
        self->show_notice(QString::fromStdString(browser_failure_text(error)));
    });
}

// ---------------------------------------------------------------- between screens

void Controller::prepare_player() {
    if (auto player = require_service(*host_->capabilities(), capability_player())) (*player)->prepare();
}

void Controller::start_playback(PlaybackRequest request) {
    kLog.debug("play {}{}", request.title.title, request.episode ? " (an episode)" : "");
    last_playback_ = request;
    if (asks_.start_playback) asks_.start_playback(std::move(request));
}

void Controller::open_episode_menu(const EpisodeMenuAsk& ask) {
    if (asks_.open_episode_menu) asks_.open_episode_menu(ask);
}

void Controller::open_title_menu(const MediaRef& title) {
    if (asks_.open_title_menu) asks_.open_title_menu(title);
}

void Controller::run_page_action(std::size_t page, std::string action_id) {
    if (asks_.run_page_action) asks_.run_page_action(page, std::move(action_id));
}

void Controller::reload_page_keeping_focus() {
    if (asks_.reload_page_keeping_focus) asks_.reload_page_keeping_focus();
}

std::optional<std::vector<EpisodeInfo>> Controller::shown_episodes(const MediaId& series) {
    if (!asks_.shown_episodes) return std::nullopt;
    return asks_.shown_episodes(series);
}

// ---------------------------------------------------------------- signal handlers

void Controller::on_go_back() {
    if (root_) QMetaObject::invokeMethod(root_.data(), "focusRoot");
    go_back();
}

void Controller::on_open_page(const QString& page_id) { open_page(page_id); }

void Controller::on_retry_route() {
    // The household asks now: add-ons that failed in the last minute are asked again, not
    // answered from the failure remembered.
    if (auto catalog = require_service(*host_->capabilities(), capability_catalog())) (*catalog)->ask_failed_addons_again();
    if (asks_.retry_page_in_place && asks_.retry_page_in_place()) return;
    navigate();
}

void Controller::on_open_in_browser(const QString& address) { open_in_browser(address); }

} // namespace nortavine::desktop
