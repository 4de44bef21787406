// Runs the Qt Quick tests of the screens (tests/qml/tst_*.qml) against the Nortavine module.
#include <QGuiApplication>
#include <QKeyEvent>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>

Q_IMPORT_QML_PLUGIN(NortavinePlugin)

// `testKeys.press(item, key, autoRepeat)`: a key press delivered to the item's window with the
// auto-repeat flag a held key's repeats carry (the test API's own presses never have it).
class TestKeys : public QObject {
    Q_OBJECT

public:
    Q_INVOKABLE void press(QQuickItem* item, int key, bool autoRepeat) {
        if (!item || !item->window()) return;
        const QString text = key == Qt::Key_Return ? QStringLiteral("\r") : key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
        QGuiApplication::sendEvent(item->window(), &event);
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
};

class Setup : public QObject {
    Q_OBJECT

public slots:
    void qmlEngineAvailable(QQmlEngine* engine) {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        engine->rootContext()->setContextProperty(QStringLiteral("testKeys"), &keys_);
        engine->rootContext()->setContextProperty(QStringLiteral("testLayout"), &layout_);
    }

private:
    TestKeys keys_;
    TestLayout layout_;
};

QUICK_TEST_MAIN_WITH_SETUP(desktop_qml_tests, Setup)

#include "qml_tests.moc"
