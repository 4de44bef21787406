// The baseline of the start-up benchmark: a Qt Quick window with one rectangle, started the way
// the app starts (OpenGL renderer), telling the benchmark of its first frame the same way.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick
Window { width: 1280; height: 800; visible: true; Rectangle { anchors.fill: parent; color: "#FF0B0D12" } })");
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    const char* fd_text = std::getenv("NORTAVINE_FIRST_FRAME_FD");
    const int fd = fd_text ? std::atoi(fd_text) : -1;
    QObject::connect(window, &QQuickWindow::frameSwapped, &app, [fd] {
        if (fd >= 0) {
            const char byte = '1';
            (void)::write(fd, &byte, 1);
        }
        QCoreApplication::quit();
    }, Qt::SingleShotConnection);
    return QGuiApplication::exec();
}
