/*
 * Translates between Qt key codes and Key values in both directions, and delivers made-up key
 * events to a window. Both directions share one table, while F13 to F24 are mapped by their
 * distance from F13. The text lookups, those of the QML singleton included, meet in key_text_of,
 * which falls back to the text it was given. A plain counter, raised during each synchronous
 * delivery, tells a handler on the same thread that its key was injected.
 */
#include "input/key_input.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>
#include <QWindow>

#include <array>
#include <chrono>
#include <utility>

namespace nortavine::desktop {

namespace {

// Searched by either column, so a key has one code here; a second code such as Qt::Key_Enter is
// handled in key_from_qt.
constexpr std::array<std::pair<Key, Qt::Key>, 15> kQtKeys{{
    {Key::Up, Qt::Key_Up},
    {Key::Down, Qt::Key_Down},
    {Key::Left, Qt::Key_Left},
    {Key::Right, Qt::Key_Right},
    {Key::Return, Qt::Key_Return},
    {Key::Escape, Qt::Key_Escape},
    {Key::Back, Qt::Key_Back},
    {Key::Tab, Qt::Key_Tab},
    {Key::Backtab, Qt::Key_Backtab},
    {Key::Backspace, Qt::Key_Backspace},
    {Key::Space, Qt::Key_Space},
    {Key::Menu, Qt::Key_Menu},
    {Key::PageUp, Qt::Key_PageUp},
    {Key::PageDown, Qt::Key_PageDown},
    {Key::F11, Qt::Key_F11},
}};

// The text Qt itself gives a typed key, so that an injected key reads like a real one.
QString typed_text(Key key) {
    switch (key) {
    case Key::Return: return QStringLiteral("\r");
    case Key::Escape: return QStringLiteral("\x1b");
    case Key::Tab: return QStringLiteral("\t");
    case Key::Backspace: return QStringLiteral("\b");
    case Key::Space: return QStringLiteral(" ");
    default: return {};
    }
}

// How many of send_key's deliveries are under way (one sent key's handler may send another).
int keys_being_sent = 0;

// Counts instead of setting a flag: a nested send goes from 1 to 2 and back to 1, so the outer
// delivery still counts as sent.
struct SendingKey {
    SendingKey() { ++keys_being_sent; }
    ~SendingKey() { --keys_being_sent; }
    SendingKey(const SendingKey&) = delete;
    SendingKey& operator=(const SendingKey&) = delete;
};

} // namespace

std::optional<Key> key_from_qt(int qt_key, Qt::KeyboardModifiers modifiers) {
    if (qt_key >= Qt::Key_F13 && qt_key <= Qt::Key_F24) {
        // Qt::Key_F15 lies 2 past F13 and becomes Key::F13 + 2, which needs F13 to F24 to be
        // consecutive in Key as well.
        return static_cast<Key>(static_cast<int>(Key::F13) + (qt_key - Qt::Key_F13));
    }
    if (qt_key == Qt::Key_Enter) return Key::Return;
    // Must come before the table, which would answer Key::Tab whatever the modifiers.
    if (qt_key == Qt::Key_Tab && modifiers.testFlag(Qt::ShiftModifier)) return Key::Backtab;
    for (const auto& [key, code] : kQtKeys) {
        if (code == qt_key) return key;
    }
    return std::nullopt;
}

Qt::Key qt_key_of(Key key) {
    if (is_remote_key(key)) return static_cast<Qt::Key>(Qt::Key_F13 + (static_cast<int>(key) - static_cast<int>(Key::F13)));
    for (const auto& [k, code] : kQtKeys) {
        if (k == key) return code;
    }
    return Qt::Key_unknown; // every key is listed above
}

QString key_text_string(Key key) {
    const char32_t text = text_of(key);
    return QString::fromUcs4(&text, 1);
}

QString key_text_of(int qt_key, const QString& text, Qt::KeyboardModifiers modifiers) {
    // A mapped key's own text wins over the one Qt gave, so Return yields its key text and not
    // "\r".
    if (auto key = key_from_qt(qt_key, modifiers)) return key_text_string(*key);
    return text;
}

QString key_text_of(const QKeyEvent& event) { return key_text_of(event.key(), event.text(), event.modifiers()); }

std::optional<NavigationCommand> remote_key(KeyRepeatState& state, const QString& key, bool pressed) {
    const std::u32string text = key.toStdU32String();
    // The steady clock keeps a change of the system time from stretching or cutting a hold.
    return remote_key(state, text, pressed, std::chrono::steady_clock::now());
}

void send_key(QWindow* window, Key key) {
    if (!window) return;
    const Qt::KeyboardModifiers modifiers = key == Key::Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    const QString text = typed_text(key);
    // Lives until the function returns, so the release is counted as well as the press.
    const SendingKey sending;
    QKeyEvent press(QEvent::KeyPress, qt_key_of(key), modifiers, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, qt_key_of(key), modifiers, text);
    QCoreApplication::sendEvent(window, &release);
}

bool key_is_sent() { return keys_being_sent > 0; }

void send_key_later(QWindow* window, Key key) {
    if (!window) return;
    // The window is the timer's context: when it is gone first, the step never runs.
    QTimer::singleShot(0, window, [target = QPointer<QWindow>(window), key] {
        // The count rises only inside this call, so keys handled before the timer fires are not
        // taken for sent ones.
        if (target) send_key(target.data(), key);
    });
}

KeyTexts* KeyTexts::instance() {
    static KeyTexts* texts = new KeyTexts();
    return texts;
}

KeyTexts* KeyTexts::create(QQmlEngine*, QJSEngine*) {
    KeyTexts* texts = instance();
    // Otherwise the QML engine could delete the object, while instance() would go on handing out
    // its pointer.
    QQmlEngine::setObjectOwnership(texts, QQmlEngine::CppOwnership);
    return texts;
}

QString KeyTexts::keyText(int key, const QString& text, int modifiers) const {
    return key_text_of(key, text, Qt::KeyboardModifiers(modifiers));
}

QString KeyTexts::remoteKeyText(int key) const {
    // Needed because key_text_of would also give a text for other mapped keys, such as Up.
    if (key < Qt::Key_F13 || key > Qt::Key_F24) return {};
    return key_text_of(key, {}, Qt::NoModifier);
}

} // namespace nortavine::desktop
