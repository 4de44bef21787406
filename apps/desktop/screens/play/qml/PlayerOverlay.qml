import QtQuick
import Nortavine

// Everything over playing video: the loading spinner, the end panel, the top bar, the control bar,
// the channel banner, the channel switcher, the track menu and the skip button, later ones drawn
// over earlier ones. It paints no background of its own: the picture shows through everywhere
// but under its bars' scrims and panels.
//
// The keys go to its key region, which asks `PlayerKeys` what each does and applies the answer;
// a key it does not take goes on to the window. While the source picker or the on-screen keyboard
// is open over the player it takes no keys at all. Any key, click, drag or pointer move shows the
// controls and the pointer; three quiet ticks of the idle timer while playing hide both, a focused
// control too, which keeps the focus for the key that shows them again. While the controls show,
// the controller hears how high the control bar stands, so that the subtitles go up above it.
Item {
    id: player
    // ---- bound by the root's player slot
    // The root's `playerState` record.
    property var playerState: ({})
    property bool fullscreen: false
    property bool pickerOpen: false
    property int menuCurrent: 0
    property var tracks: []
    property var channels: []
    property int channelIndex: 0
    property string channelText: ""

    signal close()
    signal nextEpisode()
    signal audioMenuOpened()
    signal subtitleMenuOpened()
    signal audioChosen(int row)
    signal subtitleChosen(int row)
    signal seekBy(real seconds)
    signal seekTo(real seconds)
    signal setVolume(real percent)
    signal toggleFullscreen()
    signal toggleNightMode()
    signal togglePause()
    signal channelStep(int step)
    signal channelChosen(int row)
    // The controls showed or hid, or the bar or the window changed height while they show:
    // `barHeight` is how high the control bar stands above the bottom, `windowHeight` the
    // overlay's own height (the window's, in the player's view).
    signal controlsChanged(bool shown, real barHeight, real windowHeight)

    // ---- the overlay's own state; each opening of the player starts afresh
    property int focusedControl: -1
    property int endChoice: 0
    property bool menuOpen: false
    property bool menuIsAudio: false
    property int menuHighlight: 0
    property bool channelsOpen: false
    property int channelHighlight: 0
    property bool controlsVisible: true
    property int idleTicks: 0
    // A Return pressed before the player came (choosing the source) is still down: Return does
    // nothing until it comes up.
    property bool returnHeld: false

    // ---- the record's fields
    function field(name, fallback) {
        const r = playerState
        if (r === null || r === undefined) return fallback
        const v = r[name]
        return v === undefined || v === null ? fallback : v
    }
    readonly property string status: String(field("status", ""))
    readonly property string mediaTitle: String(field("title", ""))
    readonly property string positionText: String(field("positionText", ""))
    readonly property string durationText: String(field("durationText", ""))
    readonly property real position: Number(field("position", 0))
    readonly property real duration: Number(field("duration", 0))
    readonly property string audioTrack: String(field("audioTrack", ""))
    readonly property string subtitleTrack: String(field("subtitleTrack", ""))
    readonly property real volume: Number(field("volume", 0))
    readonly property bool nightMode: !!field("nightMode", false)
    readonly property bool paused: !!field("paused", false)
    // Nothing plays (paused, at the end, stopped by an error): the pause control shows play.
    readonly property bool showsPlay: !!field("showsPlay", false)
    readonly property bool hasNext: !!field("hasNext", false)
    readonly property string nextLabel: String(field("nextLabel", ""))
    // The end panel's line: the label with the episode's name.
    readonly property string nextLine: String(field("nextLine", ""))
    readonly property bool live: !!field("live", false)
    // What plays can seek: without, the seek controls are not shown and nothing seeks.
    readonly property bool seekable: !!field("seekable", false)
    readonly property string skipLabel: String(field("skipLabel", ""))
    readonly property real skipTo: Number(field("skipTo", 0))
    readonly property string errorText: String(field("error", ""))

    readonly property bool nextAvailable: PlayerKeys.nextAvailable(status, hasNext)
    readonly property bool showEndPanel: PlayerKeys.showsEndPanel(status)
    // What holds the keys ("picture", "controlBar", "endPanel", "trackMenu", "channelSwitcher"):
    // only it wears a focus ring.
    readonly property string keyHolder: PlayerKeys.keyHolder(focusedControl, menuOpen, channelsOpen, status)
    // The picker or the keyboard is open over the player and keeps the keys.
    readonly property bool focusSuspended: pickerOpen || TextEntry.open

    function countOf(list) {
        if (!list) return 0
        if (list.count !== undefined) return list.count
        return list.length !== undefined ? list.length : 0
    }
    readonly property int trackRows: countOf(tracks)
    readonly property int channelRows: countOf(channels)

    readonly property alias keyRegion: keyRegion

    // The controls are on screen: the overlay shows and they are not hidden.
    readonly property bool controlsShown: visible && controlsVisible
    readonly property real barHeight: controlBar.standingHeight
    function tellControls() { controlsChanged(controlsShown, barHeight, height) }
    onControlsShownChanged: tellControls()
    onBarHeightChanged: if (controlsShown) tellControls()
    onHeightChanged: if (controlsShown) tellControls()

    // Run by the root each time the player shows: the keys go to the player, and a
    // Return still down from choosing the source is waited out.
    function start() {
        applyState(PlayerKeys.start(PlayerKeys.returnDown))
        // The controls show, and the pointer counts as still until it moves.
        wake()
        pointerSeen = Qt.point(-1e9, -1e9)
        idleTimer.restart()
        tellControls()
        keyRegion.forceActiveFocus()
    }

    // ---- what the keys read and change
    function keyState() {
        return { focusedControl: focusedControl, endChoice: endChoice, menuOpen: menuOpen, menuIsAudio: menuIsAudio,
                 menuHighlight: menuHighlight, channelsOpen: channelsOpen, channelHighlight: channelHighlight,
                 returnHeld: returnHeld }
    }
    function keyView() {
        return { status: status, skipLabel: skipLabel, skipTo: skipTo, volume: volume, hasNext: hasNext, live: live, seekable: seekable,
                 fullscreen: fullscreen, trackRows: trackRows, channelRows: channelRows, channelIndex: channelIndex,
                 menuCurrent: menuCurrent }
    }
    function applyState(s) {
        focusedControl = s.focusedControl
        endChoice = s.endChoice
        menuIsAudio = s.menuIsAudio
        menuHighlight = s.menuHighlight
        menuOpen = s.menuOpen
        channelsOpen = s.channelsOpen
        channelHighlight = s.channelHighlight
        returnHeld = s.returnHeld
    }

    // The answer of a key, a menu function or a click: the new state, then the signal. A menu
    // opens on the rows and the track in use the controller gives while its signal runs.
    function apply(out) {
        const command = out.command
        const opening = command === "audioMenuOpened" || command === "subtitleMenuOpened"
        focusedControl = out.focusedControl
        endChoice = out.endChoice
        menuIsAudio = out.menuIsAudio
        channelsOpen = out.channelsOpen
        channelHighlight = out.channelHighlight
        returnHeld = out.returnHeld
        if (!opening) {
            menuHighlight = out.menuHighlight
            menuOpen = out.menuOpen
        }
        raise(command, out.value)
        if (opening) {
            menuHighlight = menuCurrent
            menuOpen = true
        }
        if (out.refocus) keyRegion.forceActiveFocus()
        if (out.hideControls) controlsVisible = false
    }

    function raise(command, value) {
        switch (command) {
        case "close": close(); break
        case "nextEpisode": nextEpisode(); break
        case "audioMenuOpened": audioMenuOpened(); break
        case "subtitleMenuOpened": subtitleMenuOpened(); break
        case "audioChosen": audioChosen(value); break
        case "subtitleChosen": subtitleChosen(value); break
        case "seekBy": seekBy(value); break
        case "seekTo": seekTo(value); break
        case "setVolume": setVolume(value); break
        case "toggleFullscreen": toggleFullscreen(); break
        case "toggleNightMode": toggleNightMode(); break
        case "togglePause": togglePause(); break
        case "channelStep": channelStep(value); break
        case "channelChosen": channelChosen(value); break
        default: break
        }
    }

    function openAudioTrackMenu() { apply(PlayerKeys.openTrackMenu(keyState(), true, menuCurrent)) }
    function openSubtitleTrackMenu() { apply(PlayerKeys.openTrackMenu(keyState(), false, menuCurrent)) }
    function selectTrack(row) { apply(PlayerKeys.selectTrack(keyState(), row)) }

    // ---- the pointer
    function wake() {
        const idle = PlayerKeys.wake()
        idleTicks = idle.idleTicks
        controlsVisible = idle.controlsVisible
    }
    // A click on one of the overlay's own controls: keys are no longer in use, the keys go to the
    // player again.
    function pointerUsed() {
        FocusState.keyboardActive = false
        wake()
        keyRegion.forceActiveFocus()
    }
    // A click on control `index` of the control bar does what Return on it does.
    function clickControl(index) {
        pointerUsed()
        const out = PlayerKeys.controlCommand(index, keyView())
        if (out.command === "audioMenuOpened") openAudioTrackMenu()
        else if (out.command === "subtitleMenuOpened") openSubtitleTrackMenu()
        else raise(out.command, out.value)
    }
    function chooseChannel(row) {
        pointerUsed()
        channelsOpen = false
        channelChosen(row)
    }
    function skip() {
        pointerUsed()
        seekTo(skipTo)
    }

    // The panel takes the keys as it opens: no control of the bar stays focused behind it.
    // The record is read afresh: its other fields' bindings may not have caught up yet.
    onShowEndPanelChanged: applyState(PlayerKeys.endPanelChanged(keyState(), String(field("status", "")),
                                                                  !!field("hasNext", false)))
    onFocusSuspendedChanged: {
        if (focusSuspended) return
        // The Return that chose a source in the picker may still be down.
        if (PlayerKeys.returnDown) returnHeld = true
        keyRegion.forceActiveFocus()
    }
    Connections {
        target: PlayerKeys
        function onReturnDownChanged() { if (!PlayerKeys.returnDown) player.returnHeld = false }
    }

    Timer {
        id: idleTimer
        objectName: "idleTimer"
        interval: PlayerKeys.idleInterval
        repeat: true
        running: player.visible
        onTriggered: {
            const idle = PlayerKeys.idleTick(player.idleTicks, player.controlsVisible, player.paused, player.status)
            player.idleTicks = idle.idleTicks
            player.controlsVisible = idle.controlsVisible
        }
    }

    // Any pointer move over the overlay, its controls included, wakes the controls. Only a real
    // move counts: the window sends the same position again whenever the scene changes under a
    // pointer at rest (the controls fading out among others).
    property point pointerSeen: Qt.point(-1e9, -1e9)
    function pointerAt(sceneX, sceneY) {
        if (Math.abs(sceneX - pointerSeen.x) < 1 && Math.abs(sceneY - pointerSeen.y) < 1) return
        pointerSeen = Qt.point(sceneX, sceneY)
        wake()
    }
    HoverHandler {
        id: hover
        onPointChanged: player.pointerAt(point.scenePosition.x, point.scenePosition.y)
    }

    // The bare picture: a click wakes and gives the keys to the player, a double click toggles
    // full-screen view; the pointer hides with the controls.
    MouseArea {
        id: pointerArea
        objectName: "pointerArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: player.controlsVisible ? Qt.ArrowCursor : Qt.BlankCursor
        onPositionChanged: (mouse) => {
            const scene = mapToItem(null, mouse.x, mouse.y)
            player.pointerAt(scene.x, scene.y)
        }
        onClicked: {
            player.wake()
            keyRegion.forceActiveFocus()
        }
        onDoubleClicked: player.toggleFullscreen()
    }

    Item {
        id: keyRegion
        objectName: "playerKeys"
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: (event) => {
            if (player.focusSuspended) {
                event.accepted = false
                return
            }
            player.wake()
            const out = PlayerKeys.pressed(event.key, event.text, event.modifiers, event.isAutoRepeat,
                                           player.keyState(), player.keyView())
            event.accepted = out.accepted
            if (out.accepted) FocusState.keyboardActive = true
            player.apply(out)
        }
        // Releases go on to the window (the remote's keys act on theirs there).
        Keys.onReleased: (event) => {
            if (!player.focusSuspended) {
                const s = PlayerKeys.released(event.key, event.text, event.modifiers, event.isAutoRepeat,
                                              player.keyState())
                player.returnHeld = s.returnHeld
            }
            event.accepted = false
        }
    }

    Loader {
        id: spinnerSlot
        objectName: "spinnerSlot"
        active: player.status === "loading"
        sourceComponent: PlayerSpinner {
            x: (player.width - 56) / 2
            y: (player.height - 56) / 2
        }
    }

    Loader {
        id: endPanelSlot
        objectName: "endPanelSlot"
        active: player.showEndPanel
        anchors.fill: parent
        sourceComponent: PlayerEndPanel { overlay: player; anchors.fill: parent }
    }

    PlayerTopBar {
        id: topBar
        objectName: "topBar"
        overlay: player
        width: player.width
        shown: player.controlsVisible
    }

    PlayerControlBar {
        id: controlBar
        objectName: "controlBar"
        overlay: player
        width: player.width
        y: player.height - height
        shown: player.controlsVisible
    }

    Loader {
        id: bannerSlot
        objectName: "bannerSlot"
        active: player.channelText !== "" && !player.channelsOpen
        sourceComponent: PlayerChannelBanner {
            text: player.channelText
            areaWidth: player.width
            // Below the top bar while it shows, so the two never overlap, and lined up with its
            // back control.
            x: topBar.visible ? topBar.sideMargin : 32
            y: topBar.visible ? topBar.contentBottom + 12 : 32
        }
    }

    Loader {
        id: switcherSlot
        objectName: "switcherSlot"
        active: player.channelsOpen
        sourceComponent: PlayerChannelSwitcher { overlay: player; height: player.height }
    }

    Loader {
        id: trackMenuSlot
        objectName: "trackMenuSlot"
        active: player.menuOpen
        sourceComponent: PlayerTrackMenu { overlay: player; height: player.height }
    }

    Loader {
        id: skipSlot
        objectName: "skipSlot"
        active: player.skipLabel !== "" && !player.menuOpen && !player.channelsOpen
        sourceComponent: PlayerSkipButton { overlay: player }
    }
}
