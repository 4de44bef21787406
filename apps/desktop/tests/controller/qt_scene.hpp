// What the controller's scene tests share: one QGuiApplication (offscreen, software Qt Quick)
// and waiting on the event loop without sleeping past what a test waits for.
#pragma once

#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <functional>

namespace nortavine::desktop::scene_support {

inline QGuiApplication& qt_app() {
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QT_QUICK_BACKEND", "software");
        static int argc = 1;
        static char name[] = "desktop_controller_tests";
        static char* argv[] = {name, nullptr};
        return new QGuiApplication(argc, argv);
    }();
    return *app;
}

// Runs the event loop until `done` holds or `limit` passes; answers `done()`.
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

// Lets the event loop run for a while (for "nothing else happens" checks).
inline void settle(std::chrono::milliseconds span = std::chrono::milliseconds(100)) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace nortavine::desktop::scene_support
