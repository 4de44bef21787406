import QtQuick
import QtTest
import Nortavine

// The subtitles page inside the settings frame: its texts, which size and style show as current,
// what each choice sends (and that the current one sends nothing), a double activation and a
// held Return sending once, its five focus stops in Tab order, arrow keys passing on, and the
// rows' layout on a wide and a narrow page.
TestCase {
    id: testCase
    name: "SubtitlesPage"
    when: windowShown
    visible: true
    width: 1400
    height: 900

    readonly property var sections: [
        { group: "PLAYBACK", icon: "play", id: "playback", title: "Playback" },
        { group: "", icon: "subtitles", id: "subtitles", title: "Subtitles" },
    ]
    function state(props) {
        const base = { sections: sections, signedIn: true, subtitleSize: "medium", subtitleBackground: false, autoplay: false }
        for (const key in props) base[key] = props[key]
        return base
    }

    Component {
        id: hostComponent
        Item {
            id: host
            property alias frame: frame
            property var sent: []
            property int keysReachingHost: 0
            width: 1672
            height: 900
            Keys.onPressed: event => { host.keysReachingHost += 1; event.accepted = true }
            SettingsFrame {
                id: frame
                width: host.width
                height: host.height
                onToggleAutoplay: host.sent = host.sent.concat([["toggleAutoplay"]])
                onSettingsChanged: (key, value) => host.sent = host.sent.concat([["settingsChanged", key, value]])
            }
        }
    }

    function makeHost(settings, width) {
        const host = createTemporaryObject(hostComponent, testCase, width ? { width: width } : {})
        verify(host !== null)
        host.frame.settingsState = settings || state({})
        host.frame.requestedSectionIndex = 1
        tryVerify(() => host.frame.page !== null && host.frame.page.darkBox !== undefined)
        waitForRendering(host)
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.holdRect = false
    }
    function page(host) { return host.frame.page }
    function control(host, name) {
        const found = findChild(page(host), name)
        verify(found !== null, name)
        return found
    }
    readonly property var stopNames: ["subtitleSize_small", "subtitleSize_medium", "subtitleSize_large", "outline", "darkBox"]

    function test_texts() {
        const host = makeHost()
        const p = page(host)
        compare(host.frame.descriptionText.text, "How subtitles look in the player.")
        compare(p.sizeRow.title, "Size")
        compare(p.sizeRow.detail, "")
        verify(!p.sizeRow.showDivider)
        compare(p.styleRow.title, "Style")
        compare(p.styleRow.detail, "An outline around the letters, or a dark box behind them.")
        verify(p.styleRow.showDivider, "a hairline above the style row")
        const labels = stopNames.map(name => control(host, name).label)
        compare(labels, ["Small", "Medium", "Large", "Outline", "Dark box"])
    }

    function test_current_choices_follow_the_settings_data() {
        return [
            { tag: "medium, outline", props: {}, on: ["subtitleSize_medium", "outline"] },
            { tag: "small, dark box", props: { subtitleSize: "small", subtitleBackground: true }, on: ["subtitleSize_small", "darkBox"] },
            { tag: "large", props: { subtitleSize: "large" }, on: ["subtitleSize_large", "outline"] },
            { tag: "a capital letter selects no size", props: { subtitleSize: "Medium" }, on: ["outline"] },
            { tag: "an empty size selects none", props: { subtitleSize: "" }, on: ["outline"] },
            { tag: "no record", record: {}, on: ["outline"] },
        ]
    }
    function test_current_choices_follow_the_settings(data) {
        const host = makeHost(data.record !== undefined ? Object.assign({ sections: sections }, data.record) : state(data.props))
        for (const name of stopNames) compare(control(host, name).selected, data.on.indexOf(name) >= 0, name)
    }

    function test_a_choice_sends_its_value_data() {
        return [
            { tag: "small", name: "subtitleSize_small", sent: [["settingsChanged", "size", "small"]] },
            { tag: "large", name: "subtitleSize_large", sent: [["settingsChanged", "size", "large"]] },
            { tag: "medium while none is stored", props: { subtitleSize: "" }, name: "subtitleSize_medium",
              sent: [["settingsChanged", "size", "medium"]] },
            { tag: "dark box", name: "darkBox", sent: [["settingsChanged", "background", "on"]] },
            { tag: "outline", props: { subtitleBackground: true }, name: "outline", sent: [["settingsChanged", "background", "off"]] },
            { tag: "current: medium", name: "subtitleSize_medium", sent: [] },
            { tag: "current: outline", name: "outline", sent: [] },
            { tag: "current: dark box", props: { subtitleBackground: true }, name: "darkBox", sent: [] },
        ]
    }
    function test_a_choice_sends_its_value(data) {
        for (const how of ["return", "space", "click"]) {
            const host = makeHost(state(data.props || {}))
            const target = control(host, data.name)
            FocusState.keyboardActive = true
            if (how === "click") {
                mouseClick(target)
                verify(!FocusState.keyboardActive)
                verify(target.hasFocus)
            } else {
                target.forceActiveFocus(Qt.TabFocusReason)
                keyClick(how === "return" ? Qt.Key_Return : Qt.Key_Space)
            }
            compare(host.sent, data.sent, how)
            compare(host.keysReachingHost, 0)
        }
    }

    function test_a_double_activation_sends_once_and_the_answer_frees_the_choice() {
        const host = makeHost()
        const p = page(host)
        mouseClick(p.darkBox)
        mouseClick(p.darkBox)
        mouseClick(p.outline)
        mouseClick(control(host, "subtitleSize_large"))
        mouseClick(control(host, "subtitleSize_small"))
        compare(host.sent, [["settingsChanged", "background", "on"], ["settingsChanged", "size", "large"]])
        host.frame.settingsState = state({ subtitleBackground: true, subtitleSize: "large" })
        verify(p.darkBox.selected)
        mouseClick(p.darkBox)
        mouseClick(p.outline)
        mouseClick(control(host, "subtitleSize_small"))
        compare(host.sent.slice(2), [["settingsChanged", "background", "off"], ["settingsChanged", "size", "small"]])
    }

    function test_a_held_return_acts_once() {
        const host = makeHost()
        const target = control(host, "subtitleSize_large")
        FocusState.keyboardActive = true
        target.forceActiveFocus(Qt.TabFocusReason)
        testKeys.press(target, Qt.Key_Return, false)
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Return, true)
        compare(host.sent, [["settingsChanged", "size", "large"]])
    }

    function test_five_stops_in_tab_order_and_arrows_go_on() {
        const host = makeHost()
        FocusState.keyboardActive = true
        host.frame.enterSection()
        tryVerify(() => control(host, stopNames[0]).hasFocus, 2000)
        for (let i = 1; i < stopNames.length; ++i) {
            keyClick(Qt.Key_Tab)
            verify(control(host, stopNames[i]).hasFocus, stopNames[i])
        }
        keyClick(Qt.Key_Tab)
        tryVerify(() => control(host, "darkBox").hasFocus, 2000, "Tab does not leave the page")
        const at = control(host, "darkBox").mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownHeight], [at.x, at.y, 42])
        for (const key of [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right])
            keyClick(key)
        compare(host.keysReachingHost, 4)
        compare(host.sent, [])
    }

    // Wide: the choices end 20 from the card's right edge, the texts at the left; beside the
    // sidebar in a small window the frame's list of icons leaves the page 468, room enough; in a
    // narrower frame still (a 212 column) the choices go under their texts, inside the card.
    function test_rows_on_a_wide_and_a_narrow_page_data() {
        return [
            { tag: "1920 wide", width: 1672, pageWidth: 900, stacked: false },
            { tag: "860 with the top bar", width: 860, pageWidth: 460, stacked: false },
            { tag: "860 beside the sidebar", width: 612, pageWidth: 468, stacked: false },
            { tag: "a 212 column", width: 356, pageWidth: 212, stacked: true },
        ]
    }
    function test_rows_on_a_wide_and_a_narrow_page(data) {
        const host = makeHost(state({}), data.width)
        const p = page(host)
        compare(p.width, data.pageWidth)
        for (const row of [p.sizeRow, p.styleRow]) {
            compare(row.stacked, data.stacked)
            verify(row.height >= 64)
        }
        compare(p.sizeRow.height, data.stacked ? p.sizeRow.implicitHeight : 70)
        for (const name of stopNames) {
            const target = control(host, name)
            const at = target.mapToItem(p, 0, 0)
            verify(at.x >= 20 && at.x + target.width <= p.width - 20 + 0.5, name + " inside the card")
            compare(target.height, 42)
        }
        if (!data.stacked) {
            const large = control(host, "subtitleSize_large")
            compare(large.mapToItem(p, 0, 0).x + large.width, p.width - 20)
            const box = control(host, "darkBox")
            compare(box.mapToItem(p, 0, 0).x + box.width, p.width - 20)
        }
        compare(p.implicitHeight, findChild(p, "subtitlesCard").height)
    }
}
