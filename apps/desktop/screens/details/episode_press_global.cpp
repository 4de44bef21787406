/*
 * Carries an episode card's press between QML and the press rules without keeping any of it here.
 * Each call rebuilds the press from the map it is given, turns the key or pointer event into the
 * rules' own enum, runs one rule and returns the new press along with what to do. The card has to
 * keep the returned press and pass it to its next call, or the rules judge that event by an old
 * state.
 */
#include "screens/details/episode_press_global.hpp"

#include "screens/details/core/episode_press.hpp"

#include <QQmlEngine>

namespace nortavine::desktop {

namespace {

// A key missing from the map reads as false, so an empty map is a press with nothing held. The
// names must match those `reaction_map` writes, since its result comes back here as the next
// press; its other keys are ignored.
EpisodePress press_from(const QVariantMap& map) {
    return {.key_held = map.value(QStringLiteral("keyHeld")).toBool(),
            .holding = map.value(QStringLiteral("holding")).toBool(),
            .pointer_down = map.value(QStringLiteral("pointerDown")).toBool(),
            .swallow_click = map.value(QStringLiteral("swallowClick")).toBool()};
}

QVariantMap reaction_map(const EpisodeReaction& reaction) {
    return {{QStringLiteral("keyHeld"), reaction.press.key_held},
            {QStringLiteral("holding"), reaction.press.holding},
            {QStringLiteral("pointerDown"), reaction.press.pointer_down},
            {QStringLiteral("swallowClick"), reaction.press.swallow_click},
            {QStringLiteral("accepted"), reaction.accepted},
            {QStringLiteral("play"), reaction.play},
            {QStringLiteral("menu"), reaction.menu},
            {QStringLiteral("takeFocus"), reaction.take_focus},
            {QStringLiteral("clearKeyboard"), reaction.clear_keyboard}};
}

EpisodeKey episode_key(int key) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return EpisodeKey::Activate;
    case Qt::Key_Menu: return EpisodeKey::Menu;
    default: return EpisodeKey::Other;
    }
}

} // namespace

EpisodePressGlobal* EpisodePressGlobal::instance() {
    // Made on first use and kept for the whole run, so QML and C++ callers share one object.
    static EpisodePressGlobal* global = new EpisodePressGlobal();
    return global;
}

EpisodePressGlobal* EpisodePressGlobal::create(QQmlEngine*, QJSEngine*) {
    EpisodePressGlobal* global = instance();
    // Without this the QML engine would own the object and delete it when it ends, while
    // `instance()` went on handing out the same pointer.
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

int EpisodePressGlobal::hold_ms() const { return kEpisodeHoldMs; }

QVariantMap EpisodePressGlobal::keyPressed(const QVariantMap& press, int key, bool autoRepeat) const {
    return reaction_map(episode_key_pressed(press_from(press), episode_key(key), autoRepeat));
}

QVariantMap EpisodePressGlobal::keyReleased(const QVariantMap& press, int key) const {
    return reaction_map(episode_key_released(press_from(press), episode_key(key)));
}

QVariantMap EpisodePressGlobal::pointer(const QVariantMap& press, const QString& event) const {
    // "cancel" matches no branch below and relies on this default, as does any unknown event name.
    EpisodePointer kind = EpisodePointer::Cancel;
    if (event == QLatin1String("left-down")) kind = EpisodePointer::LeftDown;
    else if (event == QLatin1String("left-up")) kind = EpisodePointer::LeftUp;
    else if (event == QLatin1String("right-down")) kind = EpisodePointer::RightDown;
    else if (event == QLatin1String("right-up")) kind = EpisodePointer::RightUp;
    else if (event == QLatin1String("click")) kind = EpisodePointer::Click;
    return reaction_map(episode_pointer(press_from(press), kind));
}

QVariantMap EpisodePressGlobal::pointerMoved(const QVariantMap& press, double dx, double dy) const {
    return reaction_map(episode_pointer_moved(press_from(press), dx, dy));
}

QVariantMap EpisodePressGlobal::holdElapsed(const QVariantMap& press) const {
    return reaction_map(episode_hold_elapsed(press_from(press)));
}

QVariantMap EpisodePressGlobal::focusLost(const QVariantMap& press) const {
    return reaction_map(episode_focus_lost(press_from(press)));
}

} // namespace nortavine::desktop
