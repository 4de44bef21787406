// The one place where Qt's key codes meet our key texts (core/keys.hpp).
//
// Qt delivers `Qt::Key_*` codes (and often no text) for special keys; the screens' rules and the
// remote control speak of key texts. This maps a Qt key event to its key text, a key back to the
// Qt code, and injects keys into a window as a press and a release, the way a typed key arrives.
#pragma once

#include "input/core/key_repeat.hpp"
#include "input/core/keys.hpp"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QKeyEvent;
class QQmlEngine;
class QJSEngine;
class QWindow;

namespace nortavine::desktop {

// The key a Qt key code stands for; Shift+Tab counts as Back-Tab, Enter as Return.
std::optional<Key> key_from_qt(int qt_key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The Qt key code of `key` (Return is Qt::Key_Return).
Qt::Key qt_key_of(Key key);
// The key's text as a QString of one character.
QString key_text_string(Key key);

// The key text of a key event: the key's own text for the keys of core/keys.hpp, else the text Qt
// gave (letters as typed, "" for keys that have none).
QString key_text_of(int qt_key, const QString& text, Qt::KeyboardModifiers modifiers);
QString key_text_of(const QKeyEvent& event);

// The root window's `remoteKey(key, pressed)`, read at the monotonic clock's now.
std::optional<NavigationCommand> remote_key(KeyRepeatState& state, const QString& key, bool pressed);

// Delivers a press and then a release of `key` to the window at once, as typed keys arrive: the
// window's focused item sees them first. Back-Tab carries Shift.
void send_key(QWindow* window, Key key);
// The same on the next turn of the event loop; nothing when the window is gone by then.
void send_key_later(QWindow* window, Key key);
// Whether the key event being delivered now is one of send_key's (the remote's or the game
// controller's moves and presses, which come back to the window as keys), not a key typed on a
// keyboard.
bool key_is_sent();

// For the screens: `import Nortavine`, then KeyTexts.keyText(event.key, event.text, event.modifiers).
class KeyTexts final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static KeyTexts* instance();
    static KeyTexts* create(QQmlEngine*, QJSEngine*);

    // The key text of a key event (see key_text_of).
    Q_INVOKABLE QString keyText(int key, const QString& text, int modifiers) const;
    // The key text of F13 .. F24 (U+F710 .. U+F71B), "" for every other key.
    Q_INVOKABLE QString remoteKeyText(int key) const;

private:
    explicit KeyTexts(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
