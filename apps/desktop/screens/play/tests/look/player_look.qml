import QtQuick
import QtQuick.Window
import QtTest
import Nortavine

// Not a test: shows the player overlay over a stand-in picture (dark grey with a red block and a
// light band along the bottom, where the controls must stay legible) in a few states, one after
// the other, so photograph-player can photograph them under a virtual display.
TestCase {
    id: look
    name: "PlayerLook"
    when: windowShown
    width: 1
    height: 1

    Component {
        id: windowComponent
        Window {
            id: window
            property alias overlay: overlay
            color: "#FF2B2C30"

            // The stand-in picture.
            Rectangle {
                x: parent.width * 0.18
                y: parent.height * 0.12
                width: parent.width * 0.5
                height: parent.height * 0.62
                color: "#FFC0262D"
            }
            Rectangle {
                y: parent.height * 0.74
                width: parent.width
                height: parent.height * 0.26
                color: "#FFB8B4AE"
            }
            Rectangle {
                width: parent.width * 0.4
                height: parent.height * 0.12
                color: "#FFE6E2DA"
            }

            PlayerOverlay {
                id: overlay
                anchors.fill: parent
                fullscreen: false
            }
        }
    }
    Component { id: listModel; ListModel {} }

    function model(rows) {
        const m = createTemporaryObject(listModel, look)
        for (const row of rows) m.append(row)
        return m
    }

    function record(extra) {
        const r = { status: "playing", title: "The Long Night — S1 E1 · The Door That Was Not There",
                    positionText: "12:04", durationText: "47:10", position: 724, duration: 2830,
                    audioTrack: "English (5.1)", subtitleTrack: "", volume: 65, nightMode: false, paused: false,
                    hasNext: true, nextLabel: "Next: S1 E2", live: false, skipLabel: "", skipTo: 0, error: "" }
        for (const key in extra) r[key] = extra[key]
        return r
    }

    function scene(name) {
        // A key just pressed: the controls show.
        if (!name.startsWith("skip-hidden")) currentWindow.overlay.wake()
        wait(700)
        console.log("SCENE " + name)
        wait(2000)
    }

    function show(win, w, h) {
        win.width = w
        win.height = h
    }

    property var currentWindow: null

    function run(win, size) {
        currentWindow = win
        const overlay = win.overlay
        overlay.playerState = record({})
        overlay.focusedControl = -1
        FocusState.keyboardActive = false
        overlay.wake()
        scene("playing-" + size)
        overlay.focusedControl = 1
        FocusState.keyboardActive = true
        overlay.playerState = record({ paused: true, showsPlay: true, status: "paused", nightMode: true })
        scene("paused-keys-" + size)
        overlay.focusedControl = 7
        scene("volume-keys-" + size)
        overlay.focusedControl = -1
        overlay.playerState = record({ skipLabel: "Skip intro", skipTo: 90 })
        overlay.wake()
        scene("skip-" + size)
        overlay.controlsVisible = false
        scene("skip-hidden-" + size)
        overlay.wake()
        overlay.wake()
        overlay.playerState = record({ skipLabel: "Skip intro", skipTo: 90 })
        const tracks = model([{ label: "English (5.1)", selected: true }, { label: "English (Stereo)", selected: false },
                              { label: "Deutsch (5.1)", selected: false }, { label: "Français", selected: false },
                              { label: "Director's commentary with a title far too long to fit the menu", selected: false }])
        overlay.tracks = tracks
        overlay.menuCurrent = 0
        overlay.openAudioTrackMenu()
        overlay.menuHighlight = 2
        scene("track-menu-" + size)
        overlay.menuOpen = false
        const subs = []
        subs.push({ label: "Off", selected: true })
        for (let i = 1; i < 40; ++i) subs.push({ label: "Subtitle track " + i, selected: false })
        overlay.tracks = model(subs)
        overlay.openSubtitleTrackMenu()
        overlay.menuHighlight = 22
        scene("subtitle-menu-" + size)
        overlay.menuOpen = false
        const channels = []
        for (let i = 0; i < 40; ++i)
            channels.push({ number: String(101 + i), name: i === 7 ? "A channel with a very long name indeed, and more" : "Channel " + i,
                            programmeTitle: i % 3 === 0 ? "" : "Evening news · 20:00–20:30" })
        overlay.channels = model(channels)
        overlay.channelIndex = 6
        overlay.playerState = record({ live: true, duration: 0, durationText: "--:--", hasNext: false, nextLabel: "",
                                       title: "Channel 6" })
        overlay.channelText = "106 · Channel 6"
        overlay.wake()
        scene("live-banner-" + size)
        overlay.channelHighlight = 8
        overlay.channelsOpen = true
        scene("switcher-" + size)
        overlay.channelsOpen = false
        overlay.channelText = ""
        overlay.playerState = record({ status: "loading", positionText: "0:00", position: 0, durationText: "--:--", duration: 0 })
        scene("loading-" + size)
        overlay.playerState = record({ status: "ended", showsPlay: true })
        FocusState.keyboardActive = true
        overlay.wake()
        scene("finished-next-" + size)
        overlay.playerState = record({ status: "ended", showsPlay: true, hasNext: false, nextLabel: "" })
        scene("finished-" + size)
        overlay.wake()
        overlay.playerState = record({ status: "error", showsPlay: true, hasNext: false, nextLabel: "", error: "The stream could not be opened: the server answered with error 404. The add-on that offered it may be out of date; try another source for this episode." })
        scene("error-" + size)
    }

    function test_look() {
        const win = createTemporaryObject(windowComponent, null, { width: 1920, height: 1080, visible: true })
        win.x = 0
        win.y = 0
        win.requestActivate()
        tryVerify(() => win.active, 5000)
        win.overlay.start()
        run(win, "1920")
        show(win, 860, 560)
        run(win, "860")
    }
}
