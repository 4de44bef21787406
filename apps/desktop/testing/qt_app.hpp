// The one Qt application of a desktop test program, and waiting on its event loop without
// sleeping past what a test waits for.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <chrono>
#include <functional>

namespace nortavine::desktop::scene_support {

// Where the application shows its windows and how Qt Quick draws them.
struct QtAppSetup {
    const char* name = "nortavine_desktop_tests"; // the program name Qt is given
    // The offscreen platform; otherwise the display the environment names (a real X server).
    bool offscreen = true;
    enum class Renderer { Default, Software, OpenGL };
    Renderer renderer = Renderer::Default;
};

// The application, made on first use on the main thread (the first call's setup holds for the
// whole program; an application made elsewhere is taken as it is). It is kept to the end of the
// process, like the display connection and the graphics driver with it: closing the display
// unloads the driver, whose memory would then look lost to the leak check.
inline QGuiApplication& qt_app(const QtAppSetup& setup = {}) {
    if (auto* running = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return *running;
    if (setup.offscreen) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (setup.renderer == QtAppSetup::Renderer::Software) qputenv("QT_QUICK_BACKEND", "software");
    if (setup.renderer == QtAppSetup::Renderer::OpenGL) QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    static int argc = 1;
    static char name[64] = {};
    static char* argv[] = {name, nullptr};
    qstrncpy(name, setup.name, sizeof name);
    return *new QGuiApplication(argc, argv);
}

// Runs the event loop until `done` holds (checked every 2 ms) or `limit` passes; answers `done()`.
inline bool process_until(const std::function<bool()>& done,
                          std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    deadline.start(limit);
    loop.exec();
    return done();
}

// Like process_until, for a state that can come and go again (cards made a screen ahead after the
// first frame arrive without their pictures): `done` must hold at every check for `hold` in a row.
inline bool process_until_steady(const std::function<bool()>& done,
                                 std::chrono::milliseconds hold = std::chrono::milliseconds(300),
                                 std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Either wait can end on a state that changed again while the loop was stopping.
        if (!process_until(done, left)) continue;
        // Broken off as soon as `done` stops holding.
        if (!process_until([&] { return !done(); }, hold)) return true;
    }
    return false;
}

// Lets the event loop run for a while (for "nothing else happens" checks).
inline void settle(std::chrono::milliseconds span = std::chrono::milliseconds(100)) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace nortavine::desktop::scene_support
