// The application controller: what every screen shares. It owns the module host, the screens,
// the focus engine and the artwork loader; keeps the route and its history and the notice;
// reads and writes the root window and the UI globals; connects root-window signals through
// tables; runs service calls on the runtime and hands their results to the UI thread; and
// passes the asks of one screen to the screen that answers them. Each screen is a class of its
// own (app/screen.hpp) in its room under screens/.
#pragma once

#include "app/screen.hpp"
#include "app/screen_asks.hpp"
#include "app/timer_slot.hpp"
#include "content/shown_page.hpp"
#include "focus/core/routes.hpp"
#include "frame/core/notices.hpp"
#include "input/core/navigation.hpp"

#include "nortavine/host/host.hpp"
#include "nortavine/runtime/runtime.hpp"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

class QQmlEngine;

namespace nortavine::desktop {

class Appearance;
class ArtworkLoader;
class FocusEngine;
class InputDriver;
class QrImageStore;
class ScreenAwake;
class UpdateCheck;

class Controller final : public QObject {
    Q_OBJECT

public:
    Controller(QQuickWindow* root, QQmlEngine* engine, std::unique_ptr<ModuleHost> host);
    ~Controller() override;

    ModuleHost& host() { return *host_; }
    QQuickWindow* root() const { return root_; }
    FocusEngine& focus() { return *focus_; }
    Appearance& appearance() { return *appearance_; }
    UpdateCheck& update_check() { return *update_check_; }
    // Every picture the screens show; null only while the controller is made.
    ArtworkLoader* artwork() const { return artwork_.get(); }
    // The QR code pictures behind image://qr addresses: the phone panel's and the connection
    // cards' alike, one store and one provider for the whole window.
    QrImageStore& qr_images() { return *qr_images_; }

    // ---- the screens (app/screens.cpp adds them all)
    void add_screen(std::unique_ptr<Screen> screen);
    // The screen of that class, or null.
    template <class S>
    S* screen() const;
    // Calls `tell` with every screen, in the order they were added.
    void tell(const std::function<void(Screen&)>& tell);

    // ---- start and end
    // What runs beside the UI: the 16 ms key-repeat timer, the game-controller thread with its
    // 16 ms drain, holding the display awake during playback, and the update check.
    void start_input();
    // Stops them again, joining their threads; the destructor does it too.
    void stop_input();
    // Identity changes reload the preferences; restored data shows the route again; stored
    // progress and the player's state changes are told to the screens.
    void subscribe_to_events();
    // Gives the player its one state listener, which the display hold shares and which tells the
    // screens (`Screen::player_state_changed`); `subscribe_to_events` does it.
    void watch_player();
    // Connects the frame's rows of the root window's signals, then every screen's.
    void bind_root_signals();
    // Applies the stored appearance (layout, skin, window mode) and shows the first route.
    void apply_settings_and_load();

    // ---- the root window
    // On the UI thread with the window still there.
    bool ui_ready() const;
    void set_root(const char* name, const QVariant& value);
    QVariant root_value(const char* name) const;
    // A UI global by its QML name ("FocusState", "TextEntry", ...), or null.
    QObject* global(const char* name) const;
    // A root-window signal and the slot of `receiver` that answers it (both as SIGNAL()/SLOT()
    // give them); a signal the root lacks is logged and skipped.
    struct RootSignalBinding {
        const char* signal;
        const char* slot;
    };
    void connect_root_signals(QObject* receiver, std::span<const RootSignalBinding> bindings);

    // ---- work in the background
    // Runs `work` on the runtime and `then` with its value on the UI thread, unless the
    // controller is gone by then. A task that fails shows "A background task failed: ".
    template <class T>
    void run_ui_task(Task<T> work, std::function<void(T)> then);
    // The same under `cancel`, handing `then` every outcome but a cancelled one, so that the
    // caller decides what a failed task changes.
    template <class T>
    void run_ui_task_outcome(Task<T> work, CancelSource cancel, std::function<void(TaskOutcome<T>)> then);
    // Cancelled when the controller goes: the writes that must run to their end use it.
    const CancelSource& lifetime() const { return cancel_; }
    // One view loads at a time, a page or a title's details: starting a load makes every answer
    // of the one before stale (its number is old) and cancels its reads; what it wrote stays.
    std::uint64_t start_view_load();
    std::uint64_t view_generation() const { return view_generation_; }
    const CancelSource& view_reads() const { return view_reads_; }

    // ---- the notice
    void show_notice(const QString& text);
    // A form's error, owned by the screen or menu it was typed in (kSettingsNotices,
    // kAccountMenuNotices): `end_owned_notice` as that owner closes takes it off at once, and one
    // that comes while its owner is closed is only logged.
    void show_form_error(const QString& text, std::string_view owner);
    void end_owned_notice(std::string_view owner);
    // A notice of work under way ("Finding a source…"): it stays until `end_notice` with the
    // number this answers, when the work ends, or until another notice takes its place.
    std::uint64_t show_progress_notice(const QString& text);
    void end_notice(std::uint64_t shown);
    const NoticeBoard& notices() const { return notices_; }
    TimerSlot& notice_timer() { return notice_timer_; }

    // ---- routes
    const Route& route() const { return routes_.current(); }
    RouteHistory& routes() { return routes_; }
    // A page by its id ("for-you", "search", ...), the account menu or the bug report.
    void open_page(const QString& page_id);
    // Hands a web address to the desktop's browser, off the UI thread; an address that is no
    // well-formed http or https address with a host is refused (and logged without itself), a
    // browser that cannot be started is a notice.
    void open_in_browser(const QString& address);
    // Shows `route`; `record` keeps the current one (with its focus) for Back.
    void push_route(Route route, bool record);
    // Shows the current route again.
    void navigate();
    // Another account or profile is in (the host's identity event, on the UI thread).
    void identity_changed();
    void go_back();
    void dispatch_navigation_command(NavigationCommand command);

    // ---- between screens
    // The page on screen, as the browse screen applied it last.
    ShownPage& shown_page() { return shown_page_; }
    // The asks one screen makes of another, each answered by the screen that serves it; an ask
    // nobody serves does nothing. Screens set their answers in `serve()` when they are made.
    ScreenAsks& serve() { return asks_; }
    // Something is about to play (a route that plays, a list of sources, a hero's preview): the
    // player gets ready meanwhile, without waiting.
    void prepare_player();
    // The one way into playback: every Play of the details page, its menus and the hero.
    void start_playback(PlaybackRequest request);
    const std::optional<PlaybackRequest>& last_playback() const { return last_playback_; }
    void open_episode_menu(const EpisodeMenuAsk& ask);
    void open_title_menu(const MediaRef& title);
    void run_page_action(std::size_t page, std::string action_id);
    void reload_page_keeping_focus();
    std::optional<std::vector<EpisodeInfo>> shown_episodes(const MediaId& series);
    // A page's content, or a title's details, has reached the UI thread and is about to be
    // applied.
    void content_arrived() { emit pageContentArrived(); }

signals:
    // What a measurement of the page's first paint starts from.
    void pageContentArrived();

public slots:
    void on_go_back();
    void on_open_page(const QString& page_id);
    void on_retry_route();
    void on_open_in_browser(const QString& address);

private:
    FocusSnapshot focus_snapshot() const;
    bool text_entry_open() const;

    QPointer<QQuickWindow> root_;
    QQmlEngine* engine_ = nullptr;
    std::unique_ptr<ModuleHost> host_;
    std::thread::id ui_thread_;
    CancelSource cancel_; // cancelled when the controller goes, so late work stops
    RouteHistory routes_;
    NoticeBoard notices_;
    TimerSlot notice_timer_;
    std::uint64_t view_generation_ = 0;
    CancelSource view_reads_;
    ShownPage shown_page_;
    ScreenAsks asks_;
    std::optional<PlaybackRequest> last_playback_;
    std::unique_ptr<InputDriver> input_;
    std::unique_ptr<ScreenAwake> screen_awake_;
    // The player's one state listener, which the display hold and the screens share.
    struct PlayerListeners;
    std::shared_ptr<PlayerListeners> player_listeners_;
    std::unique_ptr<FocusEngine> focus_;
    std::unique_ptr<Appearance> appearance_;
    std::unique_ptr<UpdateCheck> update_check_;
    // The screens go after the artwork loader (whose answers call into them) and before the host.
    std::vector<std::unique_ptr<Screen>> screens_;
    // Goes before the host, whose runtime its loads run on.
    std::unique_ptr<ArtworkLoader> artwork_;
    std::shared_ptr<QrImageStore> qr_images_;
};

template <class S>
S* Controller::screen() const {
    for (const auto& screen : screens_)
        if (auto* found = dynamic_cast<S*>(screen.get())) return found;
    return nullptr;
}

} // namespace nortavine::desktop

#include "app/ui_tasks.hpp"
