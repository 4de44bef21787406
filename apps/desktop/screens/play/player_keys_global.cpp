/*
 * Sits between the player overlay, which passes its key, menu and idle state in as variant maps,
 * and the key rules declared under core/. A call unpacks the maps, asks a core function for the
 * decision and packs the answer into a new map. The overlay's state stays with the caller, who
 * must store the returned map and pass it to the next call. What this code itself keeps between
 * calls is whether Return is down, followed by an event filter on the application from startup
 * onwards.
 */
#include "screens/play/player_keys_global.hpp"

#include "input/key_input.hpp"
#include "screens/play/core/player_keys.hpp"
#include "screens/play/core/player_overlay_layout.hpp"
#include "screens/play/core/player_view.hpp"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>

#include <string>

namespace nortavine::desktop {
namespace {

// Reading and writing the state share these keys, so a map returned here can be passed straight
// back in. Changing one also means changing it wherever the overlay uses that name.
const QString kOverlayFocusedControl = QStringLiteral("focusedControl");
const QString kOverlayEndChoice = QStringLiteral("endChoice");
const QString kOverlayMenuOpen = QStringLiteral("menuOpen");
const QString kOverlayMenuIsAudio = QStringLiteral("menuIsAudio");
const QString kOverlayMenuHighlight = QStringLiteral("menuHighlight");
const QString kOverlayChannelsOpen = QStringLiteral("channelsOpen");
const QString kOverlayChannelHighlight = QStringLiteral("channelHighlight");
const QString kOverlayReturnHeld = QStringLiteral("returnHeld");

// Missing keys fall back to a default, so an empty map gives focused control -1, zero for the
// other numbers and false for the flags. The -1 applies only when the key is absent: a value that
// is present but can't be read as a number becomes 0, which is a different control index.
PlayerKeyState overlay_state_of(const QVariantMap& map) {
    PlayerKeyState state;
    state.focused_control = map.value(kOverlayFocusedControl, -1).toInt();
    state.end_choice = map.value(kOverlayEndChoice, 0).toInt();
    state.menu_open = map.value(kOverlayMenuOpen).toBool();
    state.menu_is_audio = map.value(kOverlayMenuIsAudio).toBool();
    state.menu_highlight = map.value(kOverlayMenuHighlight, 0).toInt();
    state.channels_open = map.value(kOverlayChannelsOpen).toBool();
    state.channel_highlight = map.value(kOverlayChannelHighlight, 0).toInt();
    state.return_held = map.value(kOverlayReturnHeld).toBool();
    return state;
}

// Writes back the same eight fields that overlay_state_of reads, so the caller can replace its
// whole state with the result instead of merging it.
QVariantMap overlay_state_map(const PlayerKeyState& state) {
    return {{kOverlayFocusedControl, state.focused_control}, {kOverlayEndChoice, state.end_choice},
            {kOverlayMenuOpen, state.menu_open},             {kOverlayMenuIsAudio, state.menu_is_audio},
            {kOverlayMenuHighlight, state.menu_highlight},   {kOverlayChannelsOpen, state.channels_open},
            {kOverlayChannelHighlight, state.channel_highlight}, {kOverlayReturnHeld, state.return_held}};
}

// The texts the view holds as views into these, kept alive while a key is decided.
struct OverlayViewTexts {
    std::string status;
    std::string skip_label;
};

// The returned view points into `texts`, so the caller must declare `texts` first, keep it for as
// long as the view is used, and leave its strings unchanged meanwhile.
PlayerKeyView overlay_view_of(const QVariantMap& map, OverlayViewTexts& texts) {
    texts.status = map.value(QStringLiteral("status")).toString().toStdString();
    texts.skip_label = map.value(QStringLiteral("skipLabel")).toString().toStdString();
    PlayerKeyView view;
    view.status = texts.status;
    view.skip_label = texts.skip_label;
    view.skip_to = map.value(QStringLiteral("skipTo")).toDouble();
    view.volume = map.value(QStringLiteral("volume")).toDouble();
    view.has_next = map.value(QStringLiteral("hasNext")).toBool();
    view.live = map.value(QStringLiteral("live")).toBool();
    // Unlike the other flags, this one is true when the key is missing, so a map that says nothing
    // about seeking counts as seekable.
    view.seekable = map.value(QStringLiteral("seekable"), true).toBool();
    view.fullscreen = map.value(QStringLiteral("fullscreen")).toBool();
    view.track_rows = map.value(QStringLiteral("trackRows")).toInt();
    view.channel_rows = map.value(QStringLiteral("channelRows")).toInt();
    view.channel_index = map.value(QStringLiteral("channelIndex")).toInt();
    view.menu_current = map.value(QStringLiteral("menuCurrent")).toInt();
    return view;
}

// The overlay signal each command raises.
QString overlay_signal_name(PlayerKeyCommandKind kind) {
    switch (kind) {
    case PlayerKeyCommandKind::Close: return QStringLiteral("close");
    case PlayerKeyCommandKind::NextEpisode: return QStringLiteral("nextEpisode");
    case PlayerKeyCommandKind::AudioMenuOpened: return QStringLiteral("audioMenuOpened");
    case PlayerKeyCommandKind::SubtitleMenuOpened: return QStringLiteral("subtitleMenuOpened");
    case PlayerKeyCommandKind::AudioChosen: return QStringLiteral("audioChosen");
    case PlayerKeyCommandKind::SubtitleChosen: return QStringLiteral("subtitleChosen");
    case PlayerKeyCommandKind::SeekBy: return QStringLiteral("seekBy");
    case PlayerKeyCommandKind::SeekTo: return QStringLiteral("seekTo");
    case PlayerKeyCommandKind::SetVolume: return QStringLiteral("setVolume");
    case PlayerKeyCommandKind::ToggleFullscreen: return QStringLiteral("toggleFullscreen");
    case PlayerKeyCommandKind::ToggleNightMode: return QStringLiteral("toggleNightMode");
    case PlayerKeyCommandKind::TogglePause: return QStringLiteral("togglePause");
    case PlayerKeyCommandKind::ChannelStep: return QStringLiteral("channelStep");
    case PlayerKeyCommandKind::ChannelChosen: return QStringLiteral("channelChosen");
    }
    // Reached only by a kind without a case above. The empty name then looks the same to the
    // caller as no command.
    return {};
}

// The new state and the decision travel in one flat map. A SeekBy carrying 10.0 gives command
// "seekBy" and value 10.0; with no command the name is empty and the value 0.0. Zero can also be a
// real value, so test the name, not the value.
QVariantMap overlay_outcome_map(const PlayerKeyOutcome& outcome) {
    QVariantMap map = overlay_state_map(outcome.state);
    map.insert(QStringLiteral("accepted"), outcome.accepted);
    map.insert(QStringLiteral("refocus"), outcome.refocus);
    map.insert(QStringLiteral("hideControls"), outcome.hide_controls);
    map.insert(QStringLiteral("command"), outcome.command ? overlay_signal_name(outcome.command->kind) : QString());
    map.insert(QStringLiteral("value"), outcome.command ? outcome.command->value : 0.0);
    return map;
}

// The modifiers arrive as a plain int and are turned back into Qt flags here. The text goes on as
// UTF-32, where a character outside the basic plane is one unit rather than a surrogate pair.
PlayerKey overlay_key_of(int key, const QString& text, int modifiers) {
    const QString key_text = key_text_of(key, text, Qt::KeyboardModifiers(modifiers));
    return player_key_of_text(key_text.toStdU32String());
}

QVariantMap overlay_idle_map(const PlayerIdle& idle) {
    return {{QStringLiteral("idleTicks"), idle.idle_ticks}, {QStringLiteral("controlsVisible"), idle.controls_visible}};
}

// The startup macro builds an identifier from the name it is given, so it needs a plain function
// name and can't take the qualified member directly.
void watch_return_key_at_start() { PlayerKeys::watch_return_key(); }

} // namespace

// Return's presses may come before any screen asks for this singleton (the source picker's Return
// that opens the player), so the watch starts with the application itself.
Q_COREAPP_STARTUP_FUNCTION(watch_return_key_at_start)

PlayerKeys* PlayerKeys::instance() {
    // Created on first use and not deleted here, so the pointer stays valid for the event filter
    // and for the QML engine.
    static PlayerKeys* global = new PlayerKeys();
    return global;
}

// Hands QML the same object that filters the events. Without C++ ownership the engine could delete
// it, leaving the static pointer in instance() dangling.
PlayerKeys* PlayerKeys::create(QQmlEngine*, QJSEngine*) {
    PlayerKeys* global = instance();
    QQmlEngine::setObjectOwnership(global, QQmlEngine::CppOwnership);
    return global;
}

void PlayerKeys::watch_return_key() {
    static bool watching = false;
    if (watching || QCoreApplication::instance() == nullptr) return;
    // Set only once an application exists, so a call made too early leaves the flag false and a
    // later call can still install the filter.
    watching = true;
    QCoreApplication::instance()->installEventFilter(instance());
}

bool PlayerKeys::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Auto-repeat events are skipped because a held key may repeat as release and press pairs,
        // which would make the flag flicker. Holding Return thus gives one change to true and one
        // back to false.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            set_return_down(type == QEvent::KeyPress);
        }
    } else if (type == QEvent::ApplicationStateChange && watched == QCoreApplication::instance()) {
        // A key held while the app loses the keyboard sends its release elsewhere.
        set_return_down(false);
    }
    // The base implementation returns false, so the event still reaches its receiver; the filter
    // only watches.
    return QObject::eventFilter(watched, event);
}

// One key press can pass the application filter several times as it is delivered from window to
// item, so an unchanged value emits nothing. The field is set before the signal, so a handler that
// reads it sees the new value.
void PlayerKeys::set_return_down(bool down) {
    if (return_down_ == down) return;
    return_down_ = down;
    emit returnDownChanged();
}

int PlayerKeys::idle_interval() const { return 1000; }

double PlayerKeys::list_row_height() const { return kPlayerListRowHeight; }

QVariantMap PlayerKeys::start(bool returnHeld) const { return overlay_state_map(player_keys_start(returnHeld)); }

// Decides one key press without changing anything here: the caller applies the returned state and
// raises the signal named under "command".
QVariantMap PlayerKeys::pressed(int key, const QString& text, int modifiers, bool autoRepeat, const QVariantMap& state,
                                const QVariantMap& view) const {
    OverlayViewTexts texts;
    const PlayerKeyView key_view = overlay_view_of(view, texts);
    return overlay_outcome_map(
        player_key_pressed(overlay_state_of(state), key_view, overlay_key_of(key, text, modifiers), autoRepeat));
}

// Returns the bare state map, without the "accepted" or "command" entries that pressed() adds.
QVariantMap PlayerKeys::released(int key, const QString& text, int modifiers, bool autoRepeat,
                                 const QVariantMap& state) const {
    const PlayerKeyState now = overlay_state_of(state);
    if (autoRepeat) return overlay_state_map(now); // a held key's repeat: it is still down
    return overlay_state_map(player_key_released(now, overlay_key_of(key, text, modifiers)));
}

// Gives the same kind of map as pressed(), so the caller can handle an opened menu just like a
// key's outcome.
QVariantMap PlayerKeys::openTrackMenu(const QVariantMap& state, bool audio, int menuCurrent) const {
    return overlay_outcome_map(player_open_track_menu(overlay_state_of(state), audio, menuCurrent));
}

QVariantMap PlayerKeys::selectTrack(const QVariantMap& state, int row) const {
    return overlay_outcome_map(player_select_track(overlay_state_of(state), row));
}

QVariantMap PlayerKeys::controlCommand(int index, const QVariantMap& view) const {
    // Return on that control, with nothing open over the bar and no end panel in the way.
    OverlayViewTexts texts;
    PlayerKeyView key_view = overlay_view_of(view, texts);
    // Replaces the caller's status for this one decision. The skip label still points into
    // `texts`, so `texts` must stay.
    key_view.status = "playing";
    PlayerKeyState state;
    state.focused_control = index;
    const PlayerKeyOutcome outcome = player_key_pressed(state, key_view, PlayerKey::Return, false);
    // The state that the simulated key leads to is dropped, so asking for a control's command
    // moves no focus and opens no menu.
    return {{QStringLiteral("command"), outcome.command ? overlay_signal_name(outcome.command->kind) : QString()},
            {QStringLiteral("value"), outcome.command ? outcome.command->value : 0.0}};
}

// Starts from a default idle value, so the ticks counted so far play no part.
QVariantMap PlayerKeys::wake() const { return overlay_idle_map(player_wake({})); }

// The tick count lives with the caller, who must pass the returned "idleTicks" and
// "controlsVisible" into the next tick or the count doesn't advance.
QVariantMap PlayerKeys::idleTick(int idleTicks, bool controlsVisible, bool paused, const QString& status) const {
    const std::string status_text = status.toStdString();
    return overlay_idle_map(player_idle_tick({idleTicks, controlsVisible}, paused, status_text));
}

bool PlayerKeys::showsEndPanel(const QString& status) const { return player_shows_end_panel(status.toStdString()); }

bool PlayerKeys::nextAvailable(const QString& status, bool hasNext) const {
    return player_next_available(status.toStdString(), hasNext);
}

int PlayerKeys::initialEndChoice(const QString& status, bool hasNext) const {
    return player_initial_end_choice(status.toStdString(), hasNext);
}

QVariantMap PlayerKeys::endPanelChanged(const QVariantMap& state, const QString& status, bool hasNext) const {
    return overlay_state_map(player_end_panel_changed(overlay_state_of(state), status.toStdString(), hasNext));
}

QString PlayerKeys::keyHolder(int focusedControl, bool menuOpen, bool channelsOpen, const QString& status) const {
    // Just three fields are filled in and the rest keep their defaults. If the holder rule comes
    // to depend on another state field, this method needs it as a parameter too.
    PlayerKeyState state;
    state.focused_control = focusedControl;
    state.menu_open = menuOpen;
    state.channels_open = channelsOpen;
    switch (player_key_holder(state, status.toStdString())) {
    case PlayerKeyHolder::Picture: return QStringLiteral("picture");
    case PlayerKeyHolder::ControlBar: return QStringLiteral("controlBar");
    case PlayerKeyHolder::EndPanel: return QStringLiteral("endPanel");
    case PlayerKeyHolder::TrackMenu: return QStringLiteral("trackMenu");
    case PlayerKeyHolder::ChannelSwitcher: return QStringLiteral("channelSwitcher");
    }
    return {};
}

double PlayerKeys::listOffset(double listHeight, int rows, int highlight) const {
    return player_list_offset(listHeight, rows, highlight);
}

double PlayerKeys::seekFraction(double position, double duration) const {
    return player_seek_fraction(position, duration);
}

// A plain double can't express "no target", so -1.0 stands for it, and the caller must check for
// that before seeking.
double PlayerKeys::seekTarget(double x, double width, double duration) const {
    return player_seek_target(x, width, duration).value_or(-1.0);
}

int PlayerKeys::volumeAt(double x, double width) const { return player_volume_at(x, width); }

} // namespace nortavine::desktop
