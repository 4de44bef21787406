// Runs the Qt Quick tests of the screens (tests/qml/tst_*.qml) against the Nortavine module. A
// QML warning fails the test function it happens in (QmlWarningCheck below).
#include "qml_warnings.hpp"

#include "input/key_input.hpp"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest/qtestcase.h>

#include <QDeadlineTimer>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

// `testKeys.press(item, key, autoRepeat)`: a key press delivered to the item's window with the
// auto-repeat flag a held key's repeats carry (the test API's own presses never have it).
// `testKeys.send(item, key)`: a press and a release of `key` (Return, an arrow, Escape ...) as the
// window sends them back for the remote's moves and presses; false for a key it never sends.
class TestKeys : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void press(QQuickItem* item, int key, bool autoRepeat) {
        if (!item || !item->window()) return;
        const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QGuiApplication::sendEvent(item->window(), &event);
    }
    Q_INVOKABLE bool send(QQuickItem* item, int key) {
        const std::optional<nortavine::desktop::Key> sent = nortavine::desktop::key_from_qt(key);
        if (!item || !item->window() || !sent) return false;
        nortavine::desktop::send_key(item->window(), *sent);
        return true;
    }
};

// `testLayout.settle(item)`: waits until nothing in the item's window is still to be laid out
// (positioners, text, anchors settle on the frame after a change), as it is before anyone sees or
// clicks it. False if the window is still not laid out after five seconds. Unlike waiting for the
// next frame, it returns at once when there is nothing left to lay out.
class TestLayout : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE bool settle(QQuickItem* item) const {
        if (!item || !item->window()) return false;
        return QQuickTest::qWaitForPolish(item->window());
    }

    // `testLayout.idle(item)`: waits until what the event loop still had to do for the item's
    // window is done: every event posted so far delivered (queued calls, Qt.callLater), nothing
    // left to lay out, and two frames rendered after that, so what a frame sets going has run
    // too. A test that shows nothing happens checks after it. It waits for those turns however
    // long a loaded machine takes, never for a fixed time; false if they are not over in five
    // seconds.
    Q_INVOKABLE bool idle(QQuickItem* item) const {
        if (!item || !item->window()) return false;
        QQuickWindow* window = item->window();
        const QDeadlineTimer deadline(5000);
        const auto left = [&deadline] { return static_cast<int>(std::max<qint64>(1, deadline.remainingTime())); };
        for (int frame = 0; frame < 2; ++frame) {
            QCoreApplication::sendPostedEvents();
            if (!QQuickTest::qWaitForPolish(window, left())) return false;
            std::atomic<int> swapped{0};
            const auto counting = QObject::connect(window, &QQuickWindow::frameSwapped, window,
                                                   [&swapped] { ++swapped; }, Qt::DirectConnection);
            window->update();
            const bool rendered = QTest::qWaitFor([&swapped] { return swapped.load() > 0; }, left());
            QObject::disconnect(counting);
            if (!rendered) return false;
        }
        QCoreApplication::sendPostedEvents();
        return QQuickTest::qWaitForPolish(window, left());
    }
};

// Every QML warning fails the running test function, naming the message, unless the test allows
// it (`ignoreWarning`, which takes precedence): a message handler stacked over Qt Test's hands
// each one to Qt Test's fail-on-warning just before Qt Test's own handler sees it. Qt Test
// installs its handler when its logging starts, which the first test case would do; it is
// started here instead, before any test file loads, so that this handler sits over it from the
// first message on. A QML warning this handler cannot hand over fails the run at its end.
class QmlWarningCheck {
public:
    void watch(QQmlEngine* engine) {
        if (below_) return;
        QQmlComponent component(engine);
        component.setData("import QtTest\nTestResult {}", QUrl(QStringLiteral("qrc:/qml_warning_check/Start.qml")));
        const std::unique_ptr<QObject> result(component.create());
        if (result) QMetaObject::invokeMethod(result.get(), "startLogging");
        below_ = qInstallMessageHandler(&QmlWarningCheck::check_message);
        over_qt_test_ = result != nullptr;
    }

    // Before Qt Test stops logging: its handler goes back on top, so that its stop puts back the
    // handler it found.
    void finish() {
        if (!below_) return;
        if (over_qt_test_) qInstallMessageHandler(below_);
        if (unhanded_ > 0)
            QTest::qFail(qPrintable(QStringLiteral("%1 QML warning(s) outside Qt Test's logging").arg(unhanded_)),
                         __FILE__, __LINE__);
    }

private:
    static void check_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        if (!nortavine::testing_support::is_qml_warning(type, context, message)) {
            below_(type, context, message);
        } else if (!over_qt_test_) {
            ++unhanded_;
            below_(type, context, message);
        } else if (type == QtWarningMsg) {
            // Qt Test's handler, next, fails the running test with it unless the test ignores it.
            QTest::failOnWarning(qPrintable(message));
            below_(type, context, message);
        } else {
            below_(type, context, message);
            if (type == QtCriticalMsg) QTest::qFail(qPrintable(QStringLiteral("QML error: ") + message), context.file, context.line);
        }
    }

    static inline QtMessageHandler below_ = nullptr;
    static inline bool over_qt_test_ = false;
    static inline int unhanded_ = 0;
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testKeys"), &keys_);
        engine->rootContext()->setContextProperty(QStringLiteral("testLayout"), &layout_);
        warnings_.watch(engine);
    }

    void cleanupTestCase() { warnings_.finish(); }

private:
    TestKeys keys_;
    TestLayout layout_;
    QmlWarningCheck warnings_;
};

QUICK_TEST_MAIN_WITH_SETUP(desktop_qml_tests, Setup)

#include "qml_tests.moc"
