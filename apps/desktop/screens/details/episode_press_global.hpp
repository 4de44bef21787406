// An episode card's press rules for QML (import Nortavine): the singleton `EpisodePress` answers
// what a key, the pointer, the 600 ms hold or a lost focus do to the card's press. It only wraps
// core/episode_press.hpp.
//
// The press crosses as a map {keyHeld, holding, pointerDown, swallowClick}; a reaction as that
// map plus {accepted, play, menu, takeFocus, clearKeyboard}.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class EpisodePressGlobal final : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EpisodePress)
    QML_SINGLETON
    Q_PROPERTY(int holdMs READ hold_ms CONSTANT)

public:
    static EpisodePressGlobal* instance();
    static EpisodePressGlobal* create(QQmlEngine*, QJSEngine*);

    int hold_ms() const;

    // `key` is a Qt key code: Return, Enter and Space play, Menu opens the menu.
    Q_INVOKABLE QVariantMap keyPressed(const QVariantMap& press, int key, bool autoRepeat) const;
    Q_INVOKABLE QVariantMap keyReleased(const QVariantMap& press, int key) const;
    // `event`: "left-down", "left-up", "right-down", "right-up", "cancel", "click".
    Q_INVOKABLE QVariantMap pointer(const QVariantMap& press, const QString& event) const;
    // The pointer moved by (dx, dy) from where the left button went down.
    Q_INVOKABLE QVariantMap pointerMoved(const QVariantMap& press, double dx, double dy) const;
    Q_INVOKABLE QVariantMap holdElapsed(const QVariantMap& press) const;
    Q_INVOKABLE QVariantMap focusLost(const QVariantMap& press) const;

private:
    explicit EpisodePressGlobal(QObject* parent = nullptr) : QObject(parent) {}
};

} // namespace nortavine::desktop
