import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "SharedWidgets"
    when: windowShown
    visible: true
    width: 400
    height: 300

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.focusSerial = 0
        FocusState.shownSerial = 0
        FocusState.holdRect = false
    }

    // ---- the activation key handler

    Component {
        id: activatable
        Item {
            id: outer
            property int activations: 0
            property int keysReachingOuter: 0
            property alias inner: inner
            width: 100
            height: 42
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Shift)
                    outer.keysReachingOuter += 1
                event.accepted = true
            }
            Item {
                id: inner
                anchors.fill: parent
                Keys.onPressed: event => Shared.handleActivationKey(event, () => outer.activations += 1)
                onActiveFocusChanged: if (activeFocus) Shared.reportRow42(inner)
            }
        }
    }

    function test_activation_keys() {
        const w = createTemporaryObject(activatable, testCase, { x: 30, y: 50 })
        w.inner.forceActiveFocus()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space, Qt.ShiftModifier)
        keyClick(Qt.Key_Enter)
        compare(w.activations, 3)
        compare(w.keysReachingOuter, 0)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Escape)
        compare(w.activations, 3)
        compare(w.keysReachingOuter, 2)
    }

    function test_activation_key_without_a_callback_is_still_taken() {
        const event = { key: Qt.Key_Space, accepted: false }
        Shared.handleActivationKey(event, null)
        compare(event.accepted, true)
    }

    function test_rows_42_report_only_under_keys() {
        const w = createTemporaryObject(activatable, testCase, { x: 30, y: 50 })
        w.inner.forceActiveFocus()
        compare(FocusState.focusSerial, 0)
        w.forceActiveFocus()
        FocusState.keyboardActive = true
        w.inner.forceActiveFocus()
        compare(FocusState.focusSerial, 1)
        compare(FocusState.shownSerial, 1)
        const p = w.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [p.x, p.y, 100, 42])
    }

    // ---- bindings

    function test_derived_values() {
        compare(Shared.centreIn(34, 20), 7)
        compare(Shared.centreIn(34, 50), 0)
        compare(Shared.centreIn(42, 20), 11)
        compare(Shared.largerOf(3, 5), 5)
        compare(Shared.largerOf(3, NaN), 3)
        compare(Shared.cappedWidth(1200), 900)
        compare(Shared.cappedWidth(640), 640)
        compare(Shared.buttonWidth34(40), 68)
        compare(Shared.buttonWidth42(40), 80)
        compare([Shared.hiddenBy(true), Shared.hiddenBy(false)], [0, 1])
        compare([Shared.shownBy(true), Shared.shownBy(false)], [18, 0])
    }

    function test_colours() {
        verify(Qt.colorEqual(Shared.tintBy(false), "#14FFFFFF"))
        verify(Qt.colorEqual(Shared.tintBy(true), "#24FFFFFF"))
        // Alpha 0.16 rounds half up to 41 (0x29); 0.7 to 179 (0xB3); out of range is clamped.
        verify(Qt.colorEqual(Shared.withAlpha("#7C6CFF", 0.16), "#297C6CFF"))
        verify(Qt.colorEqual(Shared.withAlpha("#9AA1AD", 0.7), "#B39AA1AD"))
        verify(Qt.colorEqual(Shared.withAlpha("#9AA1AD", 2), "#FF9AA1AD"))
        fuzzyCompare(Shared.dangerDark.hsvValue, 0xF2 / 255 / 1.5, 0.005)
    }

    function test_counters_saturate() {
        compare(Shared.nextCount(4), 5)
        compare(Shared.nextCount(2147483647), 2147483647)
        compare(Shared.saturate(NaN), 0)
        compare(Shared.saturate(-1e12), -2147483648)
    }

    // ---- the icon glyphs

    Component {
        id: glyphComponent
        IconGlyph {}
    }

    function test_glyph_names() {
        const g = createTemporaryObject(glyphComponent, testCase)
        const names = ["home", "search", "discover", "library", "calendar", "live", "gamepad", "desktop",
                       "settings", "user", "play", "pause", "plus", "check", "back", "forward", "rewind", "skip",
                       "fullscreen", "volume", "subtitles", "audio", "download", "star", "close", "info", "power",
                       "bug", "users", "grid", "link", "qr", "palette"]
        for (const n of names) {
            g.name = n
            verify(g.commands.startsWith("M"), n)
            compare(g.filled, n === "play" || n === "pause" || n === "star", n)
        }
        compare(Object.keys(g.paths).length, 33)
        for (const n of ["", "Play", "toString", "hasOwnProperty", "play "]) {
            g.name = n
            compare(g.commands, "", n)
            compare(g.filled, false, n)
        }
    }

    function test_glyph_geometry() {
        const g = createTemporaryObject(glyphComponent, testCase)
        compare([g.width, g.height, g.size, g.strokeWidth], [20, 20, 20, 1.8])
        verify(Qt.colorEqual(g.color, "#FFFFFFFF"))
        fuzzyCompare(g.gridSide, 18.2, 1e-9)
        g.name = "unknown"
        g.size = 36
        compare([g.width, g.height], [36, 36])
        g.strokeWidth = 40
        compare(g.gridSide, 0)
    }

    function test_glyph_draws_in_its_colour() {
        const g = createTemporaryObject(glyphComponent, testCase, { name: "play", size: 48, color: "#FF48D597" })
        tryVerify(() => g.ready)
        const image = grabImage(g)
        // The middle of the filled triangle carries the colour; a corner shows what is behind.
        verify(Qt.colorEqual(image.pixel(24, 24), "#48D597"), String(image.pixel(24, 24)))
        verify(!Qt.colorEqual(image.pixel(2, 2), "#48D597"))
        g.name = "close"
        tryVerify(() => g.ready)
        const cross = grabImage(g)
        // The outline crosses the centre; nothing is filled beside it.
        verify(Qt.colorEqual(cross.pixel(24, 24), "#48D597"), String(cross.pixel(24, 24)))
        verify(!Qt.colorEqual(cross.pixel(15, 24), "#48D597"))
        g.name = "Close"
        waitForRendering(g)
        verify(!Qt.colorEqual(grabImage(g).pixel(24, 24), "#48D597"), "an unknown name draws nothing")
    }

    // ---- work left for the next turn

    Component {
        id: laterList
        Repeater {
            model: 3
            delegate: Item {
                id: entry
                required property int index
                function note() { testCase.laterListRan.push(entry.index) }
            }
        }
    }
    property var laterListRan: []

    function test_later_runs_only_for_delegates_still_there() {
        laterListRan = []
        // A call that reached a let-go delegate finds its context gone and warns (or worse).
        failOnWarning(/./)
        const list = createTemporaryObject(laterList, testCase)
        verify(list.count === 3)
        // Asked for by the three delegates; the list then lets go of all of them in the same turn.
        for (let i = 0; i < 3; ++i) {
            const entry = list.itemAt(i)
            Later.call(entry, entry.note)
        }
        list.model = 0
        wait(20)
        compare(laterListRan, [], "a delegate let go of is not called")

        list.model = 2
        for (let i = 0; i < 2; ++i) {
            const entry = list.itemAt(i)
            Later.call(entry, entry.note)
        }
        compare(laterListRan, [], "nothing runs in the turn that asked")
        tryVerify(() => laterListRan.length >= 2, 5000, "the delegates still there are called")
        compare(laterListRan, [0, 1])
    }

    function test_later_ignores_what_it_cannot_call() {
        Later.call(null, () => fail("no owner"))
        Later.call(testCase, 42)
        wait(10)
    }
}
