#include "app/application.hpp"

#include "app/controller.hpp"
#include "app/screens.hpp"
#include "focus/focus_engine.hpp"
#include "frame/appearance.hpp"
#include "app/core/startup.hpp"
#include "frame/video_view.hpp"

#include "nortavine/contracts/capabilities.hpp"
#include "nortavine/contracts/services/player.hpp"
#include "nortavine/log/log.hpp"
#include "nortavine/modules/about.hpp"
#include "nortavine/modules/accounts.hpp"
#include "nortavine/modules/anime.hpp"
#include "nortavine/modules/calendar.hpp"
#include "nortavine/modules/catalogs.hpp"
#include "nortavine/modules/collections.hpp"
#include "nortavine/modules/discover.hpp"
#include "nortavine/modules/downloads.hpp"
#include "nortavine/modules/for_you.hpp"
#include "nortavine/modules/imdb.hpp"
#include "nortavine/modules/library.hpp"
#include "nortavine/modules/live_tv.hpp"
#include "nortavine/modules/mdblist.hpp"
#include "nortavine/modules/media_details.hpp"
#include "nortavine/modules/media_player.hpp"
#include "nortavine/modules/media_server.hpp"
#include "nortavine/modules/norta_account.hpp"
#include "nortavine/modules/plex.hpp"
#include "nortavine/modules/profiles.hpp"
#include "nortavine/modules/search.hpp"
#include "nortavine/modules/settings.hpp"
#include "nortavine/modules/simkl.hpp"
#include "nortavine/modules/skip_intro.hpp"
#include "nortavine/modules/sources.hpp"
#include "nortavine/modules/stremio_sync.hpp"
#include "nortavine/modules/tmdb.hpp"
#include "nortavine/modules/trakt.hpp"
#include "nortavine/modules/watch_progress.hpp"
#include "nortavine/network/request.hpp"
#include "nortavine/storage/storage.hpp"
#include "nortavine/system/credential_store.hpp"

#include <QFont>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <unistd.h>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace nortavine::desktop {
namespace {

constexpr log::Logger kLog("shell");

// SIGINT and SIGTERM close the window the ordinary way, so that shutdown runs in order. The
// handler only writes to a pipe; the event loop reads it.
int g_signal_pipe[2] = {-1, -1};

void on_quit_signal(int) {
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[1], &byte, 1);
}

void install_quit_signals(QObject* owner) {
    if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char byte = 0;
        while (::read(g_signal_pipe[0], &byte, 1) == 1) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// What the window's first frame needs that does not depend on its QML: the scene graph's render
// loop (choosing it opens an OpenGL context to see what the driver can do) and the font database
// with the application's font. Made once for the process; the window made later uses them.
void ready_first_frame(const QFont& font) {
    { QQuickWindow unshown; }
    QFontMetricsF(font).height();
}

// The system credential store, opened on a thread of its own. Finding out whether the desktop's
// store answers is a D-Bus round trip, with the service started on demand (3 to 11 ms here, up to
// the probe's 2 s bound), and nothing before the first frame reads a secret. The first call
// waits for the opening; the later ones go straight to the store. The thread is joined when the
// opening is waited for or, at the latest, when this object goes.
class CredentialStoreOpening final : public CredentialStore {
public:
    CredentialStoreOpening() : opening_(std::async(std::launch::async, &CredentialStoreOpening::open)) {}

    std::expected<std::optional<std::string>, CredentialError> read(std::string_view name) override {
        return store().read(name);
    }
    std::expected<void, CredentialError> write(std::string_view name, std::string_view secret) override {
        return store().write(name, secret);
    }
    std::expected<void, CredentialError> remove(std::string_view name) override { return store().remove(name); }
    std::expected<std::vector<std::string>, CredentialError> list(std::string_view prefix) override {
        return store().list(prefix);
    }

private:
    static std::shared_ptr<CredentialStore> open() noexcept {
        try {
            return std::shared_ptr<CredentialStore>(open_credential_store());
        } catch (...) {
            kLog.warning("the system credential store could not be opened; secrets are kept in memory for this session");
            return std::make_shared<MemoryCredentialStore>();
        }
    }

    CredentialStore& store() {
        std::lock_guard lock(mutex_);
        if (!store_) store_ = opening_.get();
        return *store_;
    }

    std::mutex mutex_;
    std::future<std::shared_ptr<CredentialStore>> opening_;
    std::shared_ptr<CredentialStore> store_;
};

} // namespace

LinkedModules build_module_list() {
    // Modules this build does not carry yet are simply not linked; the host reports them as
    // not installed.
    LinkedModules modules;
    modules.reserve(28);
    // One credential store for every module that keeps secrets.
    auto credentials = std::make_shared<CredentialStoreOpening>();
    modules.emplace_back("about", new_about_module());
    modules.emplace_back("accounts", new_accounts_module(credentials));
    modules.emplace_back("anime", new_anime_module());
    modules.emplace_back("calendar", new_calendar_module(credentials));
    modules.emplace_back("catalogs", new_catalogs_module());
    modules.emplace_back("collections", new_collections_module());
    modules.emplace_back("discover", new_discover_module());
    modules.emplace_back("downloads", new_downloads_module());
    modules.emplace_back("for-you", new_for_you_module());
    modules.emplace_back("imdb", new_imdb_module());
    modules.emplace_back("library", new_library_module());
    modules.emplace_back("live-tv", new_live_tv_module(credentials));
    modules.emplace_back("mdblist", new_mdblist_module(credentials));
    modules.emplace_back("media-details", new_media_details_module());
    modules.emplace_back("media-player", new_media_player_module());
    modules.emplace_back("media-server", new_media_server_module(credentials));
    modules.emplace_back("norta-account", new_norta_account_module(credentials));
    modules.emplace_back("plex", new_plex_module(credentials));
    modules.emplace_back("profiles", new_profiles_module());
    modules.emplace_back("search", new_search_module());
    modules.emplace_back("settings", new_settings_module());
    modules.emplace_back("simkl", new_simkl_module(credentials));
    modules.emplace_back("skip-intro", new_skip_intro_module());
    modules.emplace_back("sources", new_sources_module());
    modules.emplace_back("stremio-sync", new_stremio_sync_module(credentials));
    modules.emplace_back("tmdb", new_tmdb_module(credentials));
    modules.emplace_back("trakt", new_trakt_module(credentials));
    modules.emplace_back("watch-progress", new_watch_progress_module());
    return modules;
}

int run_application(int& argc, char** argv, std::span<const CompositionEntry> composition, LinkedModules modules) {
    // The native windowing backend with the OpenGL renderer: video is drawn into the window's
    // OpenGL context.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Nortavine"));
    install_quit_signals(&app);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
    mark_startup("toolkit");

    int code = 0;
    {
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        const QUrl shell_address(QStringLiteral("qrc:/qt/qml/Nortavine/Shell.qml"));
        // The engine reads the window's QML (and the files it names) on its own thread while this
        // one starts the modules and readies the renderer and the fonts the first frame needs;
        // `load` below then waits for what is left of the reading.
        QQmlComponent reading(&engine);
        reading.loadUrl(shell_address, QQmlComponent::Asynchronous);

        auto host = ModuleHost::start(composition, std::move(modules), data_folder());
        if (!host) return fail_start(host.error());
        mark_startup("module host");
        for (const auto& entry : composition) {
            auto status = (*host)->module_start_status(entry.id);
            if (status && !status->started) kLog.warning("module {} didn't start: {}", entry.id, status->reason);
        }
        ready_first_frame(font);
        mark_startup("renderer and fonts");

        engine.load(shell_address);
        mark_startup("window");
        auto* root = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
        if (!root) {
            host->reset();
            return fail_start("the root window could not be created");
        }
        // The player's video goes into the window's video items, which draw from the first frame on.
        if (auto surface = require_service(*(*host)->capabilities(), capability_video_surface()))
            VideoView::set_surface(std::move(*surface));
        auto controller = std::make_unique<Controller>(root, &engine, std::move(*host));
        add_screens(*controller);
        controller->subscribe_to_events();
        controller->bind_root_signals();
        controller->apply_settings_and_load();
        mark_startup("first page");
        QPointer<Controller> weak(controller.get());
        // What the first frame does not show starts once it is out: the keys' repeat, the game
        // controller, holding the display awake and the update check. A window that is never
        // drawn (never exposed) starts them after two seconds all the same.
        auto start_input = [weak, started = std::make_shared<bool>(false)] {
            if (!weak || *started) return;
            *started = true;
            weak->start_input();
        };
        QObject::connect(root, &QQuickWindow::frameSwapped, controller.get(), start_input, Qt::SingleShotConnection);
        QTimer::singleShot(2000, controller.get(), start_input);
        QTimer::singleShot(300, controller.get(), [weak] {
            if (!weak || !weak->root()) return;
            if (!weak->appearance().full_screen_mode()) weak->root()->showMaximized();
            weak->root()->requestActivate();
            weak->focus().focus_initial();
        });
        // For the start-up benchmark: one byte on that descriptor at the first frame, then quit.
        if (const char* fd_text = std::getenv("NORTAVINE_FIRST_FRAME_FD")) {
            const int fd = std::atoi(fd_text);
            QObject::connect(root, &QQuickWindow::frameSwapped, &app, [fd] {
                const char byte = '1';
                if (::write(fd, &byte, 1) != 1) kLog.warning("the first-frame mark could not be written");
                ::close(fd);
                QCoreApplication::quit();
            }, Qt::SingleShotConnection);
        }
        QObject::connect(root, &QQuickWindow::frameSwapped, &app, [] { mark_startup("first frame"); },
                         Qt::SingleShotConnection);
        root->show();
        code = QGuiApplication::exec() == 0 ? 0 : 1;
        // Playback ends first.
        if (auto player = require_service(*controller->host().capabilities(), capability_player()))
            (*player)->command(player_command::Stop{});
        // Input threads first, then the controller (and with it the module host), then the window.
        controller->stop_input();
        controller.reset();
    }
    // The window and its video items are gone: the last hold on the player's surface goes too.
    VideoView::set_surface(nullptr);
    shutdown_shared_http_client();
    return code;
}

} // namespace nortavine::desktop
