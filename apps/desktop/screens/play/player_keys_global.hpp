// The player overlay's rules for QML (import Nortavine): the singleton `PlayerKeys` answers what a
// key press or release, a click on a control, a menu opening or choice and a tick of the idle timer
// do to the overlay, and the overlay's list and bar arithmetic. It only wraps core/player_keys.hpp,
// core/player_view.hpp and core/player_overlay_layout.hpp.
//
// The overlay's key properties travel as a map {focusedControl, endChoice, menuOpen, menuIsAudio,
// menuHighlight, channelsOpen, channelHighlight, returnHeld}; what the keys read of the record and
// the root as a map {status, skipLabel, skipTo, volume, hasNext, live, fullscreen, trackRows,
// channelRows, channelIndex, menuCurrent}. A key's answer is the new properties plus {accepted,
// command, value, refocus}: `command` is the name of the overlay signal to raise ("" for none),
// `value` its argument.
//
// It also knows whether Return is held down right now (`returnDown`): from the moment the
// application exists it watches every key event of the process for Return's presses and releases
// (auto-repeats ignored). An overlay made while it is true starts with the held-Return wait, so the
// Return that chose the source neither pauses nor skips.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace nortavine::desktop {

class PlayerKeys final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int idleInterval READ idle_interval CONSTANT)
    Q_PROPERTY(double listRowHeight READ list_row_height CONSTANT)
    Q_PROPERTY(bool returnDown READ return_down NOTIFY returnDownChanged)

public:
    static PlayerKeys* instance();
    static PlayerKeys* create(QQmlEngine*, QJSEngine*);
    // Starts watching Return for `returnDown`; run once the application object exists (done by
    // itself at the application's creation).
    static void watch_return_key();

    int idle_interval() const;
    double list_row_height() const;
    bool return_down() const { return return_down_; }

    // The key properties of a new overlay.
    Q_INVOKABLE QVariantMap start(bool returnHeld) const;
    // A key event (`key` a Qt key code, `text` and `modifiers` as the event gave them).
    Q_INVOKABLE QVariantMap pressed(int key, const QString& text, int modifiers, bool autoRepeat,
                                    const QVariantMap& state, const QVariantMap& view) const;
    Q_INVOKABLE QVariantMap released(int key, const QString& text, int modifiers, bool autoRepeat,
                                     const QVariantMap& state) const;
    // The overlay's menu functions, for the pointer and the keys alike.
    Q_INVOKABLE QVariantMap openTrackMenu(const QVariantMap& state, bool audio, int menuCurrent) const;
    Q_INVOKABLE QVariantMap selectTrack(const QVariantMap& state, int row) const;
    // A click on control `index` of the control bar: {command, value} as Return on it would raise,
    // "" for none. The focus does not move to it.
    Q_INVOKABLE QVariantMap controlCommand(int index, const QVariantMap& view) const;

    // The controls hiding by themselves: {idleTicks, controlsVisible}.
    Q_INVOKABLE QVariantMap wake() const;
    Q_INVOKABLE QVariantMap idleTick(int idleTicks, bool controlsVisible, bool paused, const QString& status) const;

    Q_INVOKABLE bool showsEndPanel(const QString& status) const;
    Q_INVOKABLE bool nextAvailable(const QString& status, bool hasNext) const;
    Q_INVOKABLE int initialEndChoice(const QString& status, bool hasNext) const;
    // The key properties once the end panel opened or closed with `status`.
    Q_INVOKABLE QVariantMap endPanelChanged(const QVariantMap& state, const QString& status, bool hasNext) const;
    // What holds the keys, the only part that wears a focus ring: "picture", "controlBar",
    // "endPanel", "trackMenu" or "channelSwitcher".
    Q_INVOKABLE QString keyHolder(int focusedControl, bool menuOpen, bool channelsOpen, const QString& status) const;

    // Arithmetic of the side lists and the bars (see core/player_overlay_layout.hpp); a seek target
    // of -1 means nothing to seek.
    Q_INVOKABLE double listOffset(double listHeight, int rows, int highlight) const;
    Q_INVOKABLE double seekFraction(double position, double duration) const;
    Q_INVOKABLE double seekTarget(double x, double width, double duration) const;
    Q_INVOKABLE int volumeAt(double x, double width) const;

signals:
    void returnDownChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PlayerKeys(QObject* parent = nullptr) : QObject(parent) {}
    void set_return_down(bool down);

    bool return_down_ = false;
};

} // namespace nortavine::desktop
