import QtQuick
import QtTest
import Nortavine

// The settings forms' controls: the pill button's kinds and the choice chip. Sizes per kind, the
// focus pattern (Tab reaches them, a click leaves keyboard mode, focuses and acts), one action per
// press of Return or Space, the ring, the focus reports, and the keys they leave to the page.
TestCase {
    id: testCase
    name: "SettingsControls"
    when: windowShown
    visible: true
    width: 800
    height: 400

    Component {
        id: hostComponent
        Item {
            id: host
            property var seen: []
            property int keysReachingHost: 0
            property alias before: before
            property alias primary: primary
            property alias secondary: secondary
            property alias qr: qr
            property alias compact: compact
            property alias chip: chip
            width: 800
            height: 400
            Keys.onPressed: event => { host.keysReachingHost += 1; event.accepted = true }
            Item { id: before; activeFocusOnTab: true; width: 1; height: 1 }
            Row {
                x: 40
                y: 60
                spacing: 12
                PillButton { id: primary; kind: "primary"; label: "Create"; width: implicitWidth; onActivated: host.seen = host.seen.concat(["primary"]) }
                PillButton { id: secondary; kind: "secondary"; label: "Sign out"; width: implicitWidth; onActivated: host.seen = host.seen.concat(["secondary"]) }
                PillButton { id: qr; kind: "qr"; width: implicitWidth; onActivated: host.seen = host.seen.concat(["qr"]) }
                PillButton { id: compact; label: "Yes"; width: implicitWidth; onActivated: host.seen = host.seen.concat(["compact"]) }
                ChoiceChip { id: chip; label: "Account default"; width: implicitWidth; onActivated: host.seen = host.seen.concat(["chip"]) }
            }
        }
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        host.before.forceActiveFocus()
        FocusState.keyboardActive = true
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        useSkin(skins[0])
    }
    function part(item, name) { return findChild(item, name) }

    function test_kinds_data() {
        return [
            { tag: "primary", name: "primary", height: 42, padding: 40, pixelSize: 14 },
            { tag: "secondary", name: "secondary", height: 42, padding: 40, pixelSize: 14 },
            { tag: "compact", name: "compact", height: 34, padding: 28, pixelSize: 13 },
            { tag: "chip", name: "chip", height: 42, padding: 40, pixelSize: 14 },
        ]
    }
    function test_kinds(data) {
        const host = makeHost()
        const control = host[data.name]
        const caption = part(control, "caption")
        compare(control.height, data.height)
        compare(control.implicitWidth, caption.implicitWidth + data.padding)
        compare(caption.font.pixelSize, data.pixelSize)
        compare(caption.font.weight, Font.DemiBold)
        compare(caption.textFormat, Text.PlainText)
    }

    function test_qr_pill_is_square_ish_with_its_icon() {
        const host = makeHost()
        compare(host.qr.height, 34)
        compare(host.qr.implicitWidth, 16 + 28)
        verify(part(host.qr, "qrIcon").visible)
        compare(part(host.qr, "qrIcon").name, "qr")
        verify(!part(host.primary, "qrIcon").visible)
        verify(part(host.primary, "accentFill").visible)
        verify(!part(host.secondary, "accentFill").visible)
    }

    // Tab walks the settings kinds in order; the account menu's compact pill keeps out of it.
    function test_tab_reaches_the_settings_kinds_only() {
        const host = makeHost()
        const order = [host.primary, host.secondary, host.qr, host.chip]
        for (const control of order) {
            keyClick(Qt.Key_Tab)
            verify(control.hasFocus, "Tab reaches " + control)
        }
        verify(!host.compact.hasFocus)
    }

    function test_return_and_space_act_once_per_press_data() {
        return [
            { tag: "primary Return", name: "primary", key: Qt.Key_Return },
            { tag: "secondary Space", name: "secondary", key: Qt.Key_Space },
            { tag: "qr Return", name: "qr", key: Qt.Key_Return },
            { tag: "chip Space", name: "chip", key: Qt.Key_Space },
            { tag: "chip Enter", name: "chip", key: Qt.Key_Enter },
        ]
    }
    function test_return_and_space_act_once_per_press(data) {
        const host = makeHost()
        const control = host[data.name]
        control.forceActiveFocus()
        // A key still held from the control before: only its repeats arrive, and do nothing.
        testKeys.press(control, data.key, true)
        testKeys.press(control, data.key, true)
        compare(host.seen, [])
        compare(host.keysReachingHost, 0)
        keyClick(data.key)
        compare(host.seen, [data.tag.split(" ")[0]])
        // Other keys go on to the page.
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Escape)
        compare(host.keysReachingHost, 2)
        compare(host.seen.length, 1)
    }

    function test_click_leaves_keyboard_mode_focuses_and_acts_data() {
        return [ { tag: "primary" }, { tag: "secondary" }, { tag: "qr" }, { tag: "chip" } ]
    }
    function test_click_leaves_keyboard_mode_focuses_and_acts(data) {
        const host = makeHost()
        const control = host[data.tag]
        mouseClick(control)
        verify(!FocusState.keyboardActive)
        verify(control.hasFocus)
        compare(host.seen, [data.tag])
        compare(part(control, "ring").border.width, 0)
        // Keys again: the ring shows on the focused control.
        FocusState.keyboardActive = true
        compare(part(control, "ring").border.width, 2)
    }

    function test_compact_click_acts_without_taking_focus() {
        const host = makeHost()
        FocusState.keyboardActive = false
        mouseClick(host.compact)
        compare(host.seen, ["compact"])
        verify(host.before.activeFocus)
        // Its ring is the owner's cursor, as in the account menu.
        FocusState.keyboardActive = true
        compare(part(host.compact, "ring").border.width, 0)
        host.compact.highlighted = true
        compare(part(host.compact, "ring").border.width, 2)
    }

    function test_focus_reports_its_window_rectangle_data() {
        return [ { tag: "primary", height: 42 }, { tag: "qr", height: 34 }, { tag: "chip", height: 42 } ]
    }
    function test_focus_reports_its_window_rectangle(data) {
        const host = makeHost()
        const control = host[data.tag]
        const focusBefore = FocusState.focusSerial
        const shownBefore = FocusState.shownSerial
        control.forceActiveFocus()
        const p = control.mapToItem(null, 0, 0)
        compare(FocusState.shownX, p.x)
        compare(FocusState.shownY, p.y)
        compare(FocusState.shownWidth, control.width)
        compare(FocusState.shownHeight, data.height)
        verify(FocusState.shownSerial === shownBefore + 1)
        verify(FocusState.focusSerial === focusBefore + 2)
        // Without keys in use only the primary rectangle is written: no page scrolls.
        host.before.forceActiveFocus()
        FocusState.keyboardActive = false
        const shownAgain = FocusState.shownSerial
        control.forceActiveFocus()
        compare(FocusState.shownSerial, shownAgain)
    }

    // The two built-in skins' colours.
    readonly property var skins: [
        { tag: "Nortavine", bg: "#0b0c10", surface: "#121419", text: "#f5f7f8", accent: "#7c6cff" },
        { tag: "Starter (streaming)", bg: "#141414", surface: "#181818", text: "#ffffff", accent: "#e50914" },
    ]
    function useSkin(skin) {
        Theme.bg = skin.bg
        Theme.surface = skin.surface
        Theme.text = skin.text
        Theme.accent = skin.accent
    }

    // What a household sees of one choice: its fill, its chosen mark (a check and a bold caption)
    // and its ring.
    function lookOf(control, bodyName) {
        const check = part(control, "check")
        return {
            fill: String(part(control, bodyName).color),
            check: check !== null && check.visible,
            bold: part(control, "caption").font.weight === Font.Bold,
            ring: part(control, "ring").border.width > 0,
            ringColor: String(part(control, "ring").border.color),
        }
    }

    // The chosen mark and the focus ring are two different signs: focused-not-chosen,
    // chosen-not-focused and chosen-and-focused each look their own, in both skins; the chosen
    // one is never filled in the ring's colour, and the ring is the same on every control.
    function test_chosen_and_focus_look_apart_data() {
        const rows = []
        for (const skin of skins) {
            rows.push({ tag: skin.tag + " chip", skin: skin, name: "chip", body: "body" })
            rows.push({ tag: skin.tag + " secondary", skin: skin, name: "secondary", body: "pill" })
        }
        return rows
    }
    function test_chosen_and_focus_look_apart(data) {
        useSkin(data.skin)
        const host = makeHost()
        const control = host[data.name]
        const looks = {}
        for (const chosen of [false, true]) {
            for (const focused of [false, true]) {
                control.selected = chosen
                if (focused) control.forceActiveFocus()
                else host.before.forceActiveFocus()
                wait(Theme.durationFast + 50) // the fill's colour animation
                looks[(chosen ? "chosen" : "plain") + (focused ? "+focus" : "")] = lookOf(control, data.body)
            }
        }
        for (const name in looks) {
            const look = looks[name]
            const chosen = name.startsWith("chosen")
            const focused = name.endsWith("+focus")
            compare(look.check, chosen, name + ": the check mark is the chosen sign")
            compare(look.bold, chosen, name + ": the caption is bold when chosen")
            compare(look.ring, focused, name + ": the ring is the focus sign")
            verify(Qt.colorEqual(look.ringColor, Theme.text), name + ": the one focus ring")
            verify(!Qt.colorEqual(look.fill, Theme.text), name + ": never filled in the ring's colour")
        }
        verify(looks["plain"].fill === looks["plain+focus"].fill, "focus leaves the fill alone")
        verify(looks["chosen"].fill === looks["chosen+focus"].fill, "focus leaves the chosen fill alone")
        verify(looks["plain"].fill !== looks["chosen"].fill, "the chosen fill is its own")
        verify(Qt.colorEqual(looks["chosen"].fill, Brushes.buttonLooks.chosen.fill))
        // Every pair of states tells apart.
        const names = Object.keys(looks)
        for (let i = 0; i < names.length; ++i)
            for (let j = i + 1; j < names.length; ++j)
                verify(JSON.stringify(looks[names[i]]) !== JSON.stringify(looks[names[j]]), names[i] + " vs " + names[j])
        // Choosing never moves the choices: the mark and the bold caption fit the same width.
        control.selected = false
        const resting = control.implicitWidth
        control.selected = true
        compare(control.implicitWidth, resting)
        const content = part(control, "content")
        verify(content.implicitWidth <= control.width - 16, "the mark and caption inside the pill")
        const check = part(control, "check")
        verify(check.mapToItem(control, 0, 0).x >= 8 && check.x + check.width <= part(control, "caption").x,
               "the check mark before the caption")
    }

    // The kinds side by side, the secondary one chosen and the chip focused under keys.
    function test_screenshot() {
        const host = makeHost()
        Qt.createQmlObject("import QtQuick; import Nortavine; Rectangle { anchors.fill: parent; z: -1; color: Theme.bg }", host)
        host.chip.selected = false
        host.secondary.selected = true
        host.chip.forceActiveFocus()
        wait(200)
        let done = false
        host.grabToImage(result => { result.saveToFile("/tmp/frame-controls.png"); done = true })
        tryVerify(() => done)
    }
}
