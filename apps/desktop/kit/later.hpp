// Work a screen leaves for the next turn of the event loop, tied to the item that asked for it.
//
// A delegate often acts once its list has placed it ("report where I stand", "bring the focused
// card into view"). The engine's own queue for such calls runs them even after the list let the
// delegate go in the same turn, on a delegate whose QML context is already torn down, and with
// the QML compiled ahead of time that call reads freed memory. `Later.call(owner, fn)` runs `fn`
// on the next turn only while `owner` is still there with its context intact; otherwise the call
// is dropped.
#pragma once

#include <QJSValue>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class Later final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static Later* create(QQmlEngine*, QJSEngine*);

    // Runs `function` (no arguments) on the next turn of the event loop if `owner` and its QML
    // context are still alive then. A null owner or a value that is not a function: nothing.
    Q_INVOKABLE void call(QObject* owner, const QJSValue& function);

    // Whether the object's QML context is intact (false for an object QML did not make).
    static bool context_alive(const QObject* owner);

private:
    explicit Later(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
