import QtQuick
import QtTest
import Nortavine

// The player overlay: its keys (held ones and a Return held from choosing the source included),
// the controls hiding and waking (with a control focused too) and what it tells of them for the
// subtitles, the end panel, the track menu and its scrolling, the channel switcher over fake live
// rows, the picker keeping the keys, the pointer on its controls, and its layout in a small and a
// large window.
TestCase {
    id: testCase
    name: "PlayerOverlay"
    when: windowShown
    visible: true
    width: 1280
    height: 720

    Component {
        id: hostComponent
        // The window's key area around the overlay: it records the keys the overlay passes on.
        Item {
            id: host
            property alias overlay: overlay
            property var passed: []
            property var log: []
            width: testCase.width
            height: testCase.height
            focus: true
            Keys.onPressed: event => { host.passed = host.passed.concat([event.key]); event.accepted = true }
            PlayerOverlay {
                id: overlay
                anchors.fill: parent
            }
        }
    }

    Component {
        id: listModelComponent
        ListModel {}
    }

    readonly property var overlaySignals: ["close", "nextEpisode", "audioMenuOpened", "subtitleMenuOpened",
                                           "audioChosen", "subtitleChosen", "seekBy", "seekTo", "setVolume",
                                           "toggleFullscreen", "toggleNightMode", "togglePause", "channelStep",
                                           "channelChosen"]

    function record(extra) {
        const r = { status: "playing", title: "The Long Night", positionText: "12:04", durationText: "1:34:10",
                    position: 724, duration: 5650, audioTrack: "English 5.1", subtitleTrack: "", volume: 50,
                    nightMode: false, paused: false, hasNext: false, nextLabel: "", live: false, seekable: true, skipLabel: "",
                    skipTo: 0, error: "" }
        for (const key in extra) r[key] = extra[key]
        return r
    }

    function makeHost(props, size) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        for (const key in size || {}) host[key] = size[key]
        const overlay = host.overlay
        overlay.playerState = record({})
        for (const key in props) overlay[key] = props[key]
        for (const name of overlaySignals) {
            const signalName = name
            overlay[name].connect(function() {
                host.log = host.log.concat([[signalName].concat(Array.from(arguments))])
            })
        }
        overlay.start()
        tryVerify(() => overlay.keyRegion.activeFocus)
        // The seek controls came with the record: the control row is laid out again before a click
        // aims at one of its controls.
        tryVerify(() => !isPolishScheduled(part(overlay, "control1").parent))
        return host
    }

    function model(rows) {
        const m = createTemporaryObject(listModelComponent, testCase)
        for (const row of rows) m.append(row)
        return m
    }

    function tracks(n) {
        const rows = []
        for (let i = 0; i < n; ++i) rows.push({ label: "Track " + i, selected: i === 1 })
        return model(rows)
    }

    function channels(n) {
        const rows = []
        for (let i = 0; i < n; ++i)
            rows.push({ number: String(101 + i), name: "Channel " + i, programmeTitle: i % 2 === 0 ? "News at " + i : "" })
        return model(rows)
    }

    function part(item, name) { return findChild(item, name) }

    function cleanup() {
        FocusState.keyboardActive = false
        keyRelease(Qt.Key_Return)
    }

    function press(step) {
        if (step.repeat) testKeys.press(testCase, step.key, true)
        else keyClick(step.key)
    }

    // ---- keys

    function test_keys_data() {
        return [
            { tag: "space pauses", keys: [Qt.Key_Space], log: [["togglePause"]] },
            { tag: "k pauses", keys: ["k"], log: [["togglePause"]] },
            { tag: "return pauses", keys: [Qt.Key_Return], log: [["togglePause"]] },
            { tag: "enter pauses", keys: [Qt.Key_Enter], log: [["togglePause"]] },
            { tag: "return skips while a skip is offered", record: { skipLabel: "Skip intro", skipTo: 91.5 },
              keys: [Qt.Key_Return], log: [["seekTo", 91.5]] },
            { tag: "left and right seek 10", keys: [Qt.Key_Left, Qt.Key_Right], log: [["seekBy", -10], ["seekBy", 10]] },
            { tag: "up raises the volume", record: { volume: 98 }, keys: [Qt.Key_Up], log: [["setVolume", 100]] },
            { tag: "down focuses pause", keys: [Qt.Key_Down], log: [], after: { focusedControl: 1 } },
            { tag: "tab focuses pause", keys: [Qt.Key_Tab], log: [], after: { focusedControl: 1 } },
            { tag: "f toggles full screen", keys: ["f"], log: [["toggleFullscreen"]] },
            { tag: "F is passed on", keys: ["F"], log: [], passed: 1 },
            { tag: "escape closes the player", keys: [Qt.Key_Escape], log: [["close"]] },
            { tag: "bar: escape leaves and hides the controls", keys: [Qt.Key_Tab, Qt.Key_Escape], log: [],
              after: { focusedControl: -1, controlsVisible: false } },
            { tag: "bar: the second escape closes", keys: [Qt.Key_Down, Qt.Key_Escape, Qt.Key_Escape],
              log: [["close"]] },
            { tag: "bar: up leaves with the controls shown", keys: [Qt.Key_Tab, Qt.Key_Up], log: [],
              after: { focusedControl: -1, controlsVisible: true } },
            { tag: "escape leaves full screen first", props: { fullscreen: true }, keys: [Qt.Key_Escape],
              log: [["toggleFullscreen"]] },
            { tag: "page up without live is passed on", keys: [Qt.Key_PageUp], log: [], passed: 1 },
            { tag: "a remote key is passed on", keys: [Qt.Key_F15], log: [], passed: 1 },
            { tag: "live: up and page down step channels", record: { live: true },
              keys: [Qt.Key_Up, Qt.Key_PageDown], log: [["channelStep", -1], ["channelStep", 1]] },
            { tag: "live without channels: return is passed on", record: { live: true }, keys: [Qt.Key_Return],
              log: [], passed: 1 },
            { tag: "bar: right steps over next episode", keys: [Qt.Key_Down, Qt.Key_Right, Qt.Key_Right],
              log: [], after: { focusedControl: 4 } },
            { tag: "bar: with a next episode it stops there", record: { hasNext: true, nextLabel: "Next: S1 E2" },
              keys: [Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Return], log: [["nextEpisode"]],
              after: { focusedControl: 3 } },
            { tag: "bar: forward 30 and night mode", keys: [Qt.Key_Tab, Qt.Key_Right, Qt.Key_Return, Qt.Key_Right,
                                                          Qt.Key_Right, Qt.Key_Right, Qt.Key_Return],
              log: [["seekBy", 30], ["toggleNightMode"]], after: { focusedControl: 6 } },
            { tag: "bar: volume up and down", record: { volume: 3 },
              keys: [Qt.Key_Tab, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right,
                     Qt.Key_Down, Qt.Key_Up], log: [["setVolume", 0], ["setVolume", 8]], after: { focusedControl: 7 } },
            { tag: "bar: down elsewhere is passed on, up leaves", keys: [Qt.Key_Tab, Qt.Key_Down, Qt.Key_Up],
              log: [], passed: 1, after: { focusedControl: -1 } },
            { tag: "bar: return on full screen", keys: [Qt.Key_Tab, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right,
                                                       Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right,
                                                       Qt.Key_Right, Qt.Key_Return],
              log: [["toggleFullscreen"]], after: { focusedControl: 8 } },
        ]
    }

    function test_keys(data) {
        const host = makeHost(data.props || {})
        host.overlay.playerState = record(data.record || {})
        for (const key of data.keys) keyClick(key)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
        compare(host.passed.length, data.passed || 0)
        for (const name in data.after || {}) compare(host.overlay[name], data.after[name], name)
    }

    // A live stream, or one whose length is not known, cannot seek: the seek controls are not
    // shown, the focus steps over them and no key seeks; the seek bar takes no click.
    function test_what_cannot_seek_shows_no_seek_controls_and_seeks_with_no_key() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ seekable: false, duration: 0, durationText: "--:--" })
        verify(!part(overlay, "control0").visible)
        verify(!part(overlay, "control2").visible)
        verify(part(overlay, "control1").visible)
        verify(!part(overlay, "seekTouch").enabled)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Tab)
        compare(overlay.focusedControl, 1)
        keyClick(Qt.Key_Left)
        compare(overlay.focusedControl, 1)
        keyClick(Qt.Key_Right)
        compare(overlay.focusedControl, 4)
        keyClick(Qt.Key_Left)
        compare(overlay.focusedControl, 1)
        compare(JSON.stringify(host.log), "[]")
        compare(host.passed.length, 0)

        // Once its length is known it can: the controls are back.
        overlay.playerState = record({})
        verify(part(overlay, "control0").visible)
        verify(part(overlay, "control2").visible)
        keyClick(Qt.Key_Left)
        compare(overlay.focusedControl, 0)
    }

    function test_a_key_shows_the_controls_and_marks_keys_in_use() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.controlsVisible = false
        overlay.idleTicks = 2
        keyClick("x") // passed on, still wakes
        verify(overlay.controlsVisible)
        compare(overlay.idleTicks, 0)
        compare(host.passed.length, 1)
        keyClick(Qt.Key_Tab)
        verify(FocusState.keyboardActive)
        verify(part(overlay, "control1").ringShown)
        verify(!part(overlay, "control2").ringShown)
    }

    function test_held_keys_data() {
        return [
            { tag: "held space pauses once", key: Qt.Key_Space, log: [["togglePause"]] },
            { tag: "held right seeks on every repeat", key: Qt.Key_Right,
              log: [["seekBy", 10], ["seekBy", 10], ["seekBy", 10]] },
            { tag: "held escape leaves full screen and stays", key: Qt.Key_Escape, props: { fullscreen: true },
              log: [["toggleFullscreen"]] },
            { tag: "held f toggles once", key: "f", log: [["toggleFullscreen"]] },
        ]
    }

    function test_held_keys(data) {
        const host = makeHost(data.props || {})
        const key = typeof data.key === "string" ? Qt.Key_F : data.key
        if (typeof data.key === "string") keyPress(data.key)
        else testKeys.press(testCase, key, false)
        testKeys.press(testCase, key, true)
        testKeys.press(testCase, key, true)
        keyRelease(key)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
    }

    function test_return_held_from_choosing_the_source() {
        // The Return that chose the source is down when the player appears.
        testKeys.press(testCase, Qt.Key_Return, false)
        verify(PlayerKeys.returnDown)
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ skipLabel: "Skip intro", skipTo: 80 })
        verify(overlay.returnHeld)
        testKeys.press(testCase, Qt.Key_Return, true)
        testKeys.press(testCase, Qt.Key_Return, true)
        compare(host.log.length, 0)
        keyRelease(Qt.Key_Return)
        verify(!PlayerKeys.returnDown)
        verify(!overlay.returnHeld)
        keyClick(Qt.Key_Return)
        compare(JSON.stringify(host.log), JSON.stringify([["seekTo", 80]]))
    }

    function test_another_key_ends_the_wait_for_a_lost_release() {
        testKeys.press(testCase, Qt.Key_Return, false)
        const host = makeHost({})
        verify(host.overlay.returnHeld)
        keyClick(Qt.Key_Space)
        verify(!host.overlay.returnHeld)
        compare(JSON.stringify(host.log), JSON.stringify([["togglePause"]]))
    }

    function test_picker_over_the_player_keeps_the_keys() {
        const host = makeHost({ pickerOpen: true })
        const overlay = host.overlay
        waitForRendering(overlay)
        overlay.controlsVisible = false
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Escape)
        compare(host.log.length, 0)
        compare(host.passed.length, 2)
        verify(!overlay.controlsVisible)
        // Return goes down in the picker and the picker closes before its release.
        host.forceActiveFocus()
        testKeys.press(testCase, Qt.Key_Return, false)
        overlay.pickerOpen = false
        verify(overlay.keyRegion.activeFocus)
        verify(overlay.returnHeld)
        testKeys.press(testCase, Qt.Key_Return, true)
        compare(host.log.length, 0)
        keyRelease(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(JSON.stringify(host.log), JSON.stringify([["togglePause"]]))
    }

    function test_keyboard_over_the_player_keeps_the_keys() {
        const host = makeHost({})
        TextEntry.openTextEntry("", "Link", false)
        keyClick(Qt.Key_Space)
        compare(host.log.length, 0)
        TextEntry.closeTextEntry(false)
        verify(host.overlay.keyRegion.activeFocus)
        keyClick(Qt.Key_Space)
        compare(JSON.stringify(host.log), JSON.stringify([["togglePause"]]))
    }

    // ---- the controls hiding

    function tick(overlay, n) {
        const timer = part(overlay, "idleTimer")
        for (let i = 0; i < n; ++i) timer.triggered()
    }

    function test_controls_hide_on_the_third_quiet_tick_data() {
        return [
            { tag: "playing", record: {}, focused: -1, hidden: true },
            { tag: "paused", record: { status: "paused", paused: true }, focused: -1, hidden: false },
            { tag: "playing but paused flag", record: { paused: true }, focused: -1, hidden: false },
            { tag: "loading", record: { status: "loading" }, focused: -1, hidden: false },
            { tag: "ended", record: { status: "ended" }, focused: -1, hidden: false },
            { tag: "on the control bar", record: {}, focused: 2, hidden: true },
            { tag: "on the first control", record: {}, focused: 0, hidden: true },
            { tag: "on the control bar, paused", record: { status: "paused", paused: true }, focused: 2,
              hidden: false },
        ]
    }

    function test_controls_hide_on_the_third_quiet_tick(data) {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record(data.record)
        overlay.focusedControl = data.focused
        tick(overlay, 2)
        verify(overlay.controlsVisible)
        tick(overlay, 1)
        compare(overlay.controlsVisible, !data.hidden)
        compare(part(overlay, "pointerArea").cursorShape, data.hidden ? Qt.BlankCursor : Qt.ArrowCursor)
        if (data.hidden) tryVerify(() => !part(overlay, "controlBar").visible && !part(overlay, "topBar").visible)
    }

    // Hidden with a control focused, a key shows the controls with the focus where it was and
    // does what it does with them shown, as every key over the player does.
    function test_a_key_wakes_hidden_controls_with_the_focus_kept_data() {
        return [
            { tag: "right moves on", keys: [Qt.Key_Tab, Qt.Key_Right], key: Qt.Key_Right, focused: 4, log: [] },
            { tag: "left moves back", keys: [Qt.Key_Tab, Qt.Key_Right], key: Qt.Key_Left, focused: 1, log: [] },
            { tag: "return activates the focused control", keys: [Qt.Key_Tab, Qt.Key_Right], key: Qt.Key_Return,
              focused: 2, log: [["seekBy", 30]] },
            { tag: "a key passed on leaves the focus", keys: [Qt.Key_Tab, Qt.Key_Right], key: Qt.Key_Down,
              focused: 2, log: [], passed: 1 },
            { tag: "on the volume up raises it", record: { volume: 40 },
              keys: [Qt.Key_Tab, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right],
              key: Qt.Key_Up, focused: 7, log: [["setVolume", 45]] },
        ]
    }

    function test_a_key_wakes_hidden_controls_with_the_focus_kept(data) {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record(data.record || {})
        for (const key of data.keys) keyClick(key)
        const focused = overlay.focusedControl
        verify(focused >= 0)
        tick(overlay, 3)
        verify(!overlay.controlsVisible)
        tryVerify(() => !part(overlay, "controlBar").visible)
        compare(overlay.focusedControl, focused, "hiding keeps the focus")
        verify(overlay.keyRegion.activeFocus)
        keyClick(data.key)
        verify(overlay.controlsVisible)
        compare(overlay.idleTicks, 0)
        compare(overlay.focusedControl, data.focused)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
        compare(host.passed.length, data.passed || 0)
        tryVerify(() => part(overlay, "controlBar").visible)
        const control = part(overlay, "control" + data.focused)
        verify(data.focused === 7 ? part(control, "focusRing").visible : control.ringShown)
    }

    // What the controller hears for the subtitles: the controls showing and hiding, and how high
    // the bar stands, which is where its seek row begins and every control lies below.
    function test_it_tells_when_the_controls_show_and_hide_and_how_high_the_bar_stands_data() {
        return [
            { tag: "860 x 560", width: 860, height: 560 },
            { tag: "1920 x 1080", width: 1920, height: 1080 },
        ]
    }

    function test_it_tells_when_the_controls_show_and_hide_and_how_high_the_bar_stands(data) {
        const host = makeHost({}, { width: data.width, height: data.height })
        const overlay = host.overlay
        let told = []
        overlay.controlsChanged.connect((shown, barHeight, windowHeight) => {
            told = told.concat([[shown, barHeight, windowHeight]])
        })
        overlay.start()
        compare(told.length, 1, "each opening tells where the controls stand")
        const bar = told[0][1]
        compare(told[0][0], true)
        compare(told[0][2], data.height)
        compare(bar, data.height - part(overlay, "seekBar").mapToItem(overlay, 0, 0).y)
        for (let i = 0; i <= 8; ++i) {
            const control = part(overlay, "control" + i)
            verify(control.mapToItem(overlay, 0, 0).y >= data.height - bar, "control " + i)
        }

        tick(overlay, 3)
        compare(JSON.stringify(told.slice(1)), JSON.stringify([[false, bar, data.height]]))
        tick(overlay, 1)
        compare(told.length, 2, "nothing more while they stay hidden")
        host.height = data.height - 100
        compare(told.length, 2, "nor when the window changes meanwhile")
        keyClick("x")
        compare(JSON.stringify(told.slice(2)), JSON.stringify([[true, bar, data.height - 100]]))
        host.height = data.height
        compare(JSON.stringify(told.slice(3)), JSON.stringify([[true, bar, data.height]]))
        keyClick(Qt.Key_Space)
        compare(told.length, 4, "a key while they show tells nothing new")
        // The player's view goes: the controls are gone with it.
        overlay.visible = false
        compare(JSON.stringify(told.slice(4)), JSON.stringify([[false, bar, data.height]]))
    }

    function test_controls_hide_by_the_real_timer_and_the_pointer_wakes_them() {
        const host = makeHost({})
        const overlay = host.overlay
        tryVerify(() => !overlay.controlsVisible, 6000)
        mouseMove(overlay, 300, 300)
        mouseMove(overlay, 310, 305)
        verify(overlay.controlsVisible)
        compare(overlay.idleTicks, 0)
        compare(part(overlay, "pointerArea").cursorShape, Qt.ArrowCursor)
    }

    function test_a_pointer_move_over_a_shown_part_wakes_too() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ skipLabel: "Skip recap", skipTo: 40 })
        tick(overlay, 3)
        verify(!overlay.controlsVisible)
        const skip = part(overlay, "skipButton")
        verify(skip.visible) // the skip button stays while the controls hide
        mouseMove(skip, 10, 10)
        mouseMove(skip, 20, 12)
        verify(overlay.controlsVisible)
    }

    function test_click_wakes_and_takes_the_keys_double_click_toggles_full_screen() {
        const host = makeHost({})
        const overlay = host.overlay
        host.forceActiveFocus()
        overlay.controlsVisible = false
        mouseClick(overlay, 640, 360)
        verify(overlay.controlsVisible)
        verify(overlay.keyRegion.activeFocus)
        mouseDoubleClickSequence(overlay, 640, 360)
        compare(JSON.stringify(host.log), JSON.stringify([["toggleFullscreen"]]))
    }

    // ---- the end panel

    function test_end_panel_data() {
        return [
            { tag: "finished with a next episode", record: { status: "ended", hasNext: true, nextLabel: "Next: S1 E2" },
              choice: 0, heading: "Finished", line: "Next: S1 E2", next: true,
              keys: [Qt.Key_Return], log: [["nextEpisode"]] },
            { tag: "finished, moved to close", record: { status: "ended", hasNext: true, nextLabel: "Next: S1 E2" },
              choice: 0, heading: "Finished", line: "Next: S1 E2", next: true,
              keys: [Qt.Key_Right, Qt.Key_Space], log: [["close"]] },
            { tag: "finished film", record: { status: "ended" }, choice: 1, heading: "Finished",
              line: "The Long Night", next: false, keys: [Qt.Key_Left, Qt.Key_Return], log: [["close"]] },
            { tag: "stopped with a next episode known",
              record: { status: "error", hasNext: true, nextLabel: "Next: S1 E2",
                        error: "The stream could not be opened." },
              choice: 1, heading: "Playback stopped", line: "The stream could not be opened.", next: false,
              keys: [Qt.Key_Up, Qt.Key_Return], log: [["close"]] },
            { tag: "letters still work", record: { status: "ended" }, choice: 1, heading: "Finished",
              line: "The Long Night", next: false, keys: ["f"], log: [["toggleFullscreen"]] },
        ]
    }

    function test_end_panel(data) {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.endChoice = 1 - data.choice
        overlay.playerState = record(data.record)
        compare(overlay.endChoice, data.choice)
        const panel = part(overlay, "endBox")
        verify(panel !== null && panel.visible)
        compare(part(overlay, "endHeading").text, data.heading)
        compare(part(overlay, "endLine").text, data.line)
        compare(part(overlay, "nextButton").visible, data.next)
        verify(part(overlay, "closeButton").visible)
        for (const key of data.keys) keyClick(key)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
    }

    // The rings shown anywhere in the overlay, by the names of the items that wear them.
    function ringsShown(item, owner) {
        let shown = []
        const name = item.objectName !== "" ? item.objectName : owner
        if (item.objectName === "focusRing" && item.visible && item.opacity > 0) shown.push(owner)
        for (let i = 0; i < item.children.length; ++i) shown = shown.concat(ringsShown(item.children[i], name))
        return shown
    }

    // The episode ends while the keys are on the bar's ">>30" (seeking to the end): the end panel
    // takes them, and its chosen button is the one ring; the bar keeps no focused control behind
    // it, so Back closes at once and Tab stays on the panel's buttons. A skip offered at the end
    // wears no ring under the panel either.
    function test_end_panel_takes_the_keys_from_the_bar_data() {
        return [
            { tag: "from >>30, next episode", record: { status: "ended", hasNext: true, nextLabel: "Next: S1 E2",
                                                        skipLabel: "Skip credits", skipTo: 5640 },
              keys: [Qt.Key_Down, Qt.Key_Right], ring: "nextButton", after: [Qt.Key_Tab], afterRing: "closeButton",
              log: [["close"]] },
            { tag: "from >>30, a film", record: { status: "ended" }, keys: [Qt.Key_Down, Qt.Key_Right],
              ring: "closeButton", after: [Qt.Key_Tab], afterRing: "closeButton", log: [["close"]] },
            { tag: "from the volume, an error", record: { status: "error", error: "The stream could not be opened." },
              keys: [Qt.Key_Down, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right, Qt.Key_Right],
              ring: "closeButton", after: [], afterRing: "closeButton", log: [["close"]] },
        ]
    }

    function test_end_panel_takes_the_keys_from_the_bar(data) {
        const host = makeHost({})
        const overlay = host.overlay
        for (const key of data.keys) keyClick(key)
        verify(overlay.focusedControl >= 0)
        compare(ringsShown(overlay, ""), [part(overlay, "control" + overlay.focusedControl).objectName])
        overlay.playerState = record(data.record)
        tryVerify(() => part(overlay, "endBox") !== null)
        compare(ringsShown(overlay, ""), [data.ring])
        compare(overlay.keyHolder, "endPanel")
        compare(overlay.focusedControl, -1)
        compare(part(overlay, "control2").ringShown, false)
        for (const key of data.after) keyClick(key)
        compare(ringsShown(overlay, ""), [data.afterRing])
        keyClick(Qt.Key_Escape)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
    }

    function test_end_panel_buttons_click() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ status: "ended", hasNext: true, nextLabel: "Next: S2 E1" })
        waitForRendering(overlay)
        mouseClick(part(overlay, "nextButton"))
        mouseClick(part(overlay, "closeButton"))
        compare(JSON.stringify(host.log), JSON.stringify([["nextEpisode"], ["close"]]))
        overlay.playerState = record({})
        tryVerify(() => part(overlay, "endBox") === null)
    }

    // ---- the track menu

    // The controller's answer to a menu request: its rows and the track in use.
    function answerMenus(host, rows, current) {
        const overlay = host.overlay
        const answer = function() { overlay.tracks = rows; overlay.menuCurrent = current }
        overlay.audioMenuOpened.connect(answer)
        overlay.subtitleMenuOpened.connect(answer)
    }

    function expectedOffset(listHeight, rows, k) {
        return Math.min(0, Math.max(listHeight - 56 * rows, listHeight * 0.5 - 56 * k - 28))
    }

    function test_track_menu_opens_on_the_track_in_use_and_keeps_the_highlight_in_view_data() {
        return [
            { tag: "second of three: at rest", rows: 3, current: 1, moves: [], k: 1 },
            { tag: "row 20 of 40 centred", rows: 40, current: 20, moves: [], k: 20 },
            { tag: "down to the last row", rows: 40, current: 37, moves: [Qt.Key_Down, Qt.Key_Down, Qt.Key_Down,
                                                                           Qt.Key_Down], k: 39 },
            { tag: "up on the first stays", rows: 40, current: 0, moves: [Qt.Key_Up], k: 0 },
        ]
    }

    function test_track_menu_opens_on_the_track_in_use_and_keeps_the_highlight_in_view(data) {
        const host = makeHost({})
        const overlay = host.overlay
        answerMenus(host, tracks(data.rows), data.current)
        keyClick("a")
        verify(overlay.menuOpen)
        verify(overlay.menuIsAudio)
        compare(overlay.menuHighlight, data.current)
        for (const key of data.moves) keyClick(key)
        compare(overlay.menuHighlight, data.k)
        const menu = part(overlay, "trackMenu")
        const list = part(overlay, "menuList")
        compare(menu.width, Math.min(1280 * 0.5, 380))
        compare(menu.x, 1280 - menu.width)
        compare(list.height, 720 - 130)
        compare(list.contentY - list.originY, -expectedOffset(590, data.rows, data.k))
        const row = part(overlay, "trackRow" + data.k)
        verify(row !== null)
        compare(row.border.width, 2)
        // The highlighted row lies inside the list.
        const top = row.mapToItem(list, 0, 0).y
        verify(top >= 0 && top + 56 <= list.height, "row at " + top)
        compare(part(overlay, "menuHint").text, "Up / Down choose, OK select, Back close")
    }

    function test_track_menu_choices_data() {
        return [
            { tag: "return chooses the highlight", key: "a", rows: 3, current: 1, keys: [Qt.Key_Down, Qt.Key_Return],
              log: [["audioMenuOpened"], ["audioChosen", 2]] },
            { tag: "space chooses in subtitles", key: "s", rows: 3, current: 0, keys: [Qt.Key_Space],
              log: [["subtitleMenuOpened"], ["subtitleChosen", 0]] },
            { tag: "empty menu: down gives -1", key: "a", rows: 0, current: 0, keys: [Qt.Key_Down, Qt.Key_Return],
              log: [["audioMenuOpened"], ["audioChosen", -1]] },
            { tag: "s closes the audio menu", key: "a", rows: 3, current: 0, keys: ["s"], log: [["audioMenuOpened"]] },
            { tag: "left closes", key: "s", rows: 3, current: 0, keys: [Qt.Key_Left], log: [["subtitleMenuOpened"]] },
            { tag: "other keys are swallowed", key: "a", rows: 3, current: 0, keys: ["f", Qt.Key_Tab, "a"],
              log: [["audioMenuOpened"]], open: true },
        ]
    }

    function test_track_menu_choices(data) {
        const host = makeHost({})
        const overlay = host.overlay
        answerMenus(host, tracks(data.rows), data.current)
        keyClick(data.key)
        for (const key of data.keys) keyClick(key)
        compare(JSON.stringify(host.log), JSON.stringify(data.log))
        compare(overlay.menuOpen, !!data.open)
        compare(host.passed.length, 0)
        verify(overlay.keyRegion.activeFocus)
    }

    function test_track_menu_texts_and_click() {
        const host = makeHost({})
        const overlay = host.overlay
        answerMenus(host, model([{ label: "Off", selected: true }]), 0)
        keyClick("s")
        compare(part(overlay, "menuHeading").text, "Subtitles")
        compare(part(overlay, "menuHint").text, "No subtitles for this video")
        compare(part(overlay, "skipSlot").active, false)
        overlay.menuOpen = false
        answerMenus(host, tracks(4), 1)
        keyClick("a")
        compare(part(overlay, "menuHeading").text, "Audio")
        compare(part(part(overlay, "trackRow1"), "check").text, "✓")
        compare(part(part(overlay, "trackRow2"), "check").text, "")
        // A row that is not highlighted is chosen at once.
        mouseClick(part(overlay, "trackRow3"))
        verify(!overlay.menuOpen)
        compare(JSON.stringify(host.log.slice(-1)), JSON.stringify([["audioChosen", 3]]))
        verify(overlay.keyRegion.activeFocus)
    }

    // ---- the channel switcher, over fake live rows

    function test_switcher_opens_on_the_playing_channel_and_watches_the_chosen_one() {
        const host = makeHost({ channels: channels(30), channelIndex: 5, channelText: "105 · Channel 5" })
        const overlay = host.overlay
        overlay.playerState = record({ live: true, seekable: false, duration: 0, durationText: "--:--" })
        verify(part(overlay, "channelBanner") !== null)
        keyClick(Qt.Key_Return)
        verify(overlay.channelsOpen)
        compare(overlay.channelHighlight, 5)
        compare(part(overlay, "channelBanner"), null)
        const switcher = part(overlay, "channelSwitcher")
        compare(switcher.width, 420)
        compare(switcher.height, 720)
        compare(part(overlay, "switcherHint").text, "↑ ↓ choose · Enter watch · Esc close")
        compare(part(overlay, "channelRow5").border.width, 2)
        keyClick(Qt.Key_Down)
        compare(overlay.channelHighlight, 6)
        const playing = part(overlay, "channelRow5")
        compare(playing.border.width, 0)
        verify(Qt.colorEqual(playing.color, "#14FFFFFF"))
        // Pause still works; the live stream does not seek; other keys are swallowed.
        keyClick(Qt.Key_Space)
        keyClick(Qt.Key_Right)
        keyClick("s")
        keyClick(Qt.Key_PageDown)
        compare(host.passed.length, 0)
        // A row without a programme shows only its name.
        verify(part(part(overlay, "channelRow6"), "programme").visible)
        verify(!part(part(overlay, "channelRow5"), "programme").visible)
        let openWhenChosen = null
        overlay.channelChosen.connect(function() { openWhenChosen = overlay.channelsOpen })
        keyClick(Qt.Key_Return)
        compare(openWhenChosen, false)
        compare(JSON.stringify(host.log), JSON.stringify([["togglePause"], ["channelChosen", 6]]))
        verify(part(overlay, "channelBanner") !== null)
    }

    function test_switcher_keeps_the_highlight_in_view_and_clamps() {
        const host = makeHost({ channels: channels(60), channelIndex: -1 })
        const overlay = host.overlay
        overlay.playerState = record({ live: true })
        keyClick(Qt.Key_Return)
        compare(overlay.channelHighlight, 0)
        keyClick(Qt.Key_Up)
        compare(overlay.channelHighlight, 0)
        for (let i = 0; i < 70; ++i) keyClick(Qt.Key_Down)
        compare(overlay.channelHighlight, 59)
        const list = part(overlay, "switcherList")
        compare(list.contentY - list.originY, -expectedOffset(list.height, 60, 59))
        const top = part(overlay, "channelRow59").mapToItem(list, 0, 0).y
        compare(top + 56, list.height)
        keyClick(Qt.Key_Escape)
        verify(!overlay.channelsOpen)
        compare(host.log.length, 0)
    }

    function test_switcher_rows_click_and_empty_list() {
        const host = makeHost({ channels: channels(4), channelIndex: 1 })
        const overlay = host.overlay
        overlay.playerState = record({ live: true })
        keyClick(Qt.Key_Return)
        mouseClick(part(overlay, "channelRow3"))
        verify(!overlay.channelsOpen)
        compare(JSON.stringify(host.log), JSON.stringify([["channelChosen", 3]]))
        // A short list is only as tall as its rows.
        keyClick(Qt.Key_Return)
        compare(part(overlay, "switcherList").height, 4 * 56)
        keyClick(Qt.Key_Escape)
        overlay.channels = []
        keyClick(Qt.Key_Return)
        verify(!overlay.channelsOpen)
        compare(host.passed.length, 1)
    }

    // ---- the pointer on the controls

    function test_control_clicks_do_what_return_does() {
        const host = makeHost({})
        const overlay = host.overlay
        FocusState.keyboardActive = true
        answerMenus(host, tracks(2), 1)
        mouseClick(part(overlay, "control1"))
        verify(!FocusState.keyboardActive)
        mouseClick(part(overlay, "control0"))
        mouseClick(part(overlay, "control6"))
        compare(overlay.focusedControl, -1)
        mouseClick(part(overlay, "control5"))
        verify(overlay.menuOpen)
        verify(!overlay.menuIsAudio)
        compare(overlay.menuHighlight, 1)
        compare(JSON.stringify(host.log), JSON.stringify([["togglePause"], ["seekBy", -10], ["toggleNightMode"],
                                                          ["subtitleMenuOpened"]]))
    }

    function test_seek_bar_click_and_drag() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ position: 25, duration: 100 })
        const bar = part(overlay, "seekBar")
        compare(part(overlay, "seekFill").width, bar.width * 0.25)
        mouseClick(bar, bar.width * 0.5, bar.height / 2)
        mousePress(bar, bar.width * 0.1, bar.height / 2)
        mouseMove(bar, bar.width * 0.6, bar.height / 2)
        fuzzyCompare(part(overlay, "seekFill").width, bar.width * 0.6, 2)
        mouseMove(bar, bar.width * 1.5, bar.height / 2)
        mouseRelease(bar, bar.width * 1.5, bar.height / 2)
        compare(host.log.length, 2)
        compare(host.log[0][0], "seekTo")
        fuzzyCompare(host.log[0][1], 50, 0.5)
        compare(JSON.stringify(host.log[1]), JSON.stringify(["seekTo", 100]))
        // Nothing to seek in without a length.
        overlay.playerState = record({ duration: 0, durationText: "--:--" })
        mouseClick(bar, bar.width * 0.5, bar.height / 2)
        compare(host.log.length, 2)
    }

    function test_skip_button_click_and_styles() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ skipLabel: "Skip credits", skipTo: 5600 })
        const skip = part(overlay, "skipButton")
        compare(part(skip, "skipText").text, "Skip credits")
        compare(skip.x + skip.width, 1280 - 48)
        compare(skip.y, 720 - skip.height - 190)
        verify(part(skip, "skipAccent").visible)
        verify(part(skip, "focusRing").visible)
        keyClick(Qt.Key_Tab)
        verify(!part(skip, "skipAccent").visible)
        verify(!part(skip, "focusRing").visible)
        host.forceActiveFocus()
        mouseClick(skip)
        compare(JSON.stringify(host.log), JSON.stringify([["seekTo", 5600]]))
        verify(overlay.keyRegion.activeFocus)
        verify(!FocusState.keyboardActive)
    }

    function test_spinner_and_title() {
        const host = makeHost({})
        const overlay = host.overlay
        overlay.playerState = record({ status: "loading", title: "<b>Not bold</b>" })
        const spinner = part(overlay, "spinner")
        verify(spinner !== null)
        compare([spinner.x, spinner.y, spinner.width, spinner.height], [(1280 - 56) / 2, (720 - 56) / 2, 56, 56])
        const title = part(overlay, "title")
        compare(title.text, "<b>Not bold</b>")
        compare(title.textFormat, Text.PlainText)
        mouseClick(part(overlay, "backControl"))
        compare(JSON.stringify(host.log), JSON.stringify([["close"]]))
        overlay.playerState = record({})
        tryVerify(() => part(overlay, "spinner") === null)
    }

    // ---- layout in a small and a large window

    function test_layout_fits_data() {
        return [
            { tag: "860 x 560", width: 860, height: 560 },
            { tag: "1920 x 1080", width: 1920, height: 1080 },
        ]
    }

    function test_layout_fits(data) {
        const host = makeHost({}, { width: data.width, height: data.height })
        const overlay = host.overlay
        overlay.playerState = record({ hasNext: true, nextLabel: "Next: S12 E24", skipLabel: "Skip intro",
                                       skipTo: 90, audioTrack: "English (Dolby Digital Plus 5.1, commentary)",
                                       subtitleTrack: "English (SDH)" })
        verify(testLayout.settle(overlay), "laid out")
        let right = -1
        for (let i = 0; i <= 8; ++i) {
            const control = part(overlay, "control" + i)
            const r = control.mapToItem(overlay, 0, 0)
            verify(r.x >= 24 && r.x + control.width <= data.width - 24, "control " + i + " at " + r.x)
            verify(r.y + control.height <= data.height - 24, "control " + i + " bottom " + r.y)
            if (i <= 4) {
                verify(r.x > right, "control " + i + " overlaps the one before " + r.x + " " + right)
                right = r.x + control.width
            }
        }
        // The skip button sits above the seek row.
        const seek = part(overlay, "seekBar").mapToItem(overlay, 0, 0)
        const skip = part(overlay, "skipButton")
        verify(skip.y + skip.height < seek.y - 12, "skip " + (skip.y + skip.height) + " seek " + seek.y)
        verify(part(overlay, "seekBar").width > data.width / 3)
        // The title stays on its line.
        const title = part(overlay, "title")
        verify(title.x + title.width <= data.width - 24)
        // The end panel, with the longest sentence it shows, stays clear of the bars.
        overlay.playerState = record({ status: "error", error: "A sentence that goes on. ".repeat(30) })
        waitForRendering(overlay)
        const box = part(overlay, "endBox")
        verify(box.y >= part(overlay, "backControl").y + 52, "end panel top " + box.y)
        verify(box.y + box.height < seek.y - 12, "end panel bottom " + (box.y + box.height) + " seek " + seek.y)
        verify(box.x >= 24 && box.x + box.width <= data.width - 24)
    }

    // The light pause button's focus ring stands apart from it: a dark halo between the two; the
    // other controls' rings need none.
    function test_pause_focus_ring_stands_apart() {
        const host = makeHost({})
        const overlay = host.overlay
        keyClick(Qt.Key_Tab)
        const pause = part(overlay, "control1")
        verify(pause.ringShown)
        const halo = part(pause, "ringHalo")
        const ring = part(pause, "focusRing")
        verify(halo.visible)
        compare(halo.color, Brushes.buttonLooks["player-primary"].ringHalo)
        verify(halo.color.a > 0.8 && halo.color.hslLightness < 0.1, "a dark halo")
        verify(ring.x + ring.border.width <= halo.x, "the ring is outside the halo")
        verify(!part(part(overlay, "control2"), "ringHalo").visible)
    }
}
