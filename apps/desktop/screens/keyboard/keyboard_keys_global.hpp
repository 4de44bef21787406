// The on-screen keyboard's rules for QML (import Nortavine): the singleton `KeyboardKeys` hands
// ui/TextEntryOverlay.qml the two key layers, the labels, the highlight's moves and what a key
// press does, all answered by core/text_entry_keys.hpp. The overlay keeps its state (shift,
// symbols, the highlighted key) and passes it in; each press answers a map
// {shift, symbols, focused, effect, text, accepted} where `effect` is "" (nothing but the state),
// "append" (`text` goes on the end), "delete", "clear", "phone", "done" or "cancel", and
// `accepted` false means the key goes on to the window (the remote's F13 to F24).
#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class KeyboardKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QStringList letterKeys READ letter_keys CONSTANT)
    Q_PROPERTY(QStringList symbolKeys READ symbol_keys CONSTANT)
    Q_PROPERTY(int firstKey READ first_key CONSTANT)
    Q_PROPERTY(int characterKeys READ character_keys CONSTANT)

public:
    static KeyboardKeys* instance();
    static KeyboardKeys* create(QQmlEngine*, QJSEngine*);

    QStringList letter_keys() const;
    QStringList symbol_keys() const;
    int first_key() const;
    int character_keys() const;

    // The shown label of character key `index` (0-39); "" past the grid.
    Q_INVOKABLE QString keyLabel(bool shift, bool symbols, int index) const;
    // The action row's seven labels.
    Q_INVOKABLE QStringList actionLabels(bool shift, bool symbols) const;
    // Whether action key `index` (40-46) is lit: Shift or the symbols key while on.
    Q_INVOKABLE bool latched(bool shift, bool symbols, int index) const;
    // The highlight after one step (dx or dy is -1 or 1).
    Q_INVOKABLE int move(int focused, int dx, int dy) const;
    // On-screen key `index` pressed (Return on the highlight, a click, the accessible action).
    Q_INVOKABLE QVariantMap press(bool shift, bool symbols, int focused, int index) const;
    // A key of a physical keyboard or the remote went down: `key`, `text`, `modifiers` and
    // `autoRepeat` as the key event carries them. A key the window sent back for the remote (see
    // key_is_sent) counts as the remote's, any other as typed on a keyboard.
    Q_INVOKABLE QVariantMap keyPressed(int key, const QString& text, int modifiers, bool autoRepeat, bool shift,
                                       bool symbols, int focused) const;
    // Whether a key's release goes on to the window (the remote's keys).
    Q_INVOKABLE bool releasePassesOn(int key) const;

private:
    explicit KeyboardKeys(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
