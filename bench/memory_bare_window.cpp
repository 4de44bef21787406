// The memory benchmark's baseline: a bare Qt Quick window set up as the app's is (OpenGL
// renderer, Inter as the application font, maximised a moment after it shows) that loads the
// QML modules the app's first page loads (QtQuick, Window, Controls, Layouts, Shapes and
// Qt5Compat's graphical effects) and draws text in the Inter weights the app's first page uses,
// one item of each module and nothing else. It runs until it is sent SIGTERM or SIGINT.
#include <QFont>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int quit_fds[2] = {-1, -1};

void on_quit_signal(int) {
    const char byte = 'q';
    (void)::write(quit_fds[0], &byte, 1);
}

constexpr char kScene[] = R"(import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as Effects

Window {
    width: 1280
    height: 800
    visible: true
    color: "#FF0B0C10"

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 48
        spacing: 12
        Text { text: "For you"; color: "white"; font.family: "Inter"; font.pixelSize: 32; font.weight: Font.ExtraBold }
        Text { text: "Continue watching"; color: "white"; font.family: "Inter"; font.pixelSize: 20; font.weight: Font.Bold }
        Text { text: "A title in a row"; color: "#CCFFFFFF"; font.family: "Inter"; font.pixelSize: 14; font.weight: Font.DemiBold }
        Text { text: "2024 \u00b7 Movie"; color: "#99FFFFFF"; font.family: "Inter"; font.pixelSize: 13; font.weight: Font.Medium }
        Label { text: "Discover"; font.family: "Inter"; font.pixelSize: 14 }
        Item {
            Layout.preferredWidth: 160
            Layout.preferredHeight: 48
            Rectangle { id: pill; anchors.fill: parent; radius: 24; color: "#FF1E2A44" }
            Effects.Glow { anchors.fill: pill; source: pill; radius: 8; color: "#664F7CFF" }
        }
        Shape {
            Layout.preferredWidth: 24
            Layout.preferredHeight: 24
            ShapePath {
                strokeColor: "white"
                strokeWidth: 2
                fillColor: "transparent"
                startX: 4; startY: 12
                PathLine { x: 20; y: 12 }
            }
        }
        Item { Layout.fillHeight: true }
    }
}
)";

} // namespace

int main(int argc, char** argv) {
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication app(argc, argv);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);

    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, quit_fds) != 0) return 1;
    QSocketNotifier quit(quit_fds[1], QSocketNotifier::Read);
    QObject::connect(&quit, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    struct sigaction action {};
    action.sa_handler = on_quit_signal;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    QQmlApplicationEngine engine;
    engine.loadData(kScene);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) return 1;
    QTimer::singleShot(300, window, [window] { window->showMaximized(); });
    return QGuiApplication::exec();
}
