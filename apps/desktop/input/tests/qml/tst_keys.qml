import QtQuick
import QtTest
import Nortavine

// The window's own key handling: what reaches the full-window key area (nothing else holds the
// focus here) raises which signal, or changes which property.
TestCase {
    name: "RootKeys"
    when: windowShown

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    readonly property var keySignals: ["remoteKey", "goBack", "moveFocus", "openPage", "setFullscreen",
                                       "closeSourcePicker"]

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.navIndex = 0
        Theme.cardScale = 1.0
    }

    function shownShell(properties) {
        const shell = createTemporaryObject(shellComponent, null, properties)
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        return shell
    }

    // Every key signal the shell raised, in order, as [name, arguments...].
    function recorder(shell) {
        const log = []
        for (const name of keySignals)
            shell[name].connect(function() { log.push([name].concat(Array.from(arguments))) })
        return log
    }

    function press(key, modifiers) {
        if (typeof key === "string") keyPress(key, modifiers || Qt.NoModifier)
        else keyPress(key, modifiers || Qt.NoModifier)
    }

    function release(key, modifiers) {
        keyRelease(key, modifiers || Qt.NoModifier)
    }

    function remoteText(n) { return String.fromCharCode(0xF710 + n) }

    function test_key_press_data() {
        const sidebarColumns = 6   // 1280 wide, 248 of sidebar, cards 123 + 22
        return [
            { tag: "escape goes back", key: Qt.Key_Escape,
              raised: [["goBack"]], keyboardActive: true },
            { tag: "back goes back", key: Qt.Key_Back,
              raised: [["goBack"]], keyboardActive: true },
            { tag: "escape closes only the picker", key: Qt.Key_Escape,
              set: { sourcePickerOpen: true, accountMenuOpen: true },
              raised: [["closeSourcePicker"]], keyboardActive: true, after: { accountMenuOpen: true } },
            { tag: "back closes only the picker", key: Qt.Key_Back, set: { sourcePickerOpen: true },
              raised: [["closeSourcePicker"]], keyboardActive: true },
            { tag: "escape closes the account menu", key: Qt.Key_Escape, set: { accountMenuOpen: true },
              raised: [], keyboardActive: false, after: { accountMenuOpen: false } },
            { tag: "escape in the player is passed on", key: Qt.Key_Escape, set: { view: "player" },
              raised: [], keyboardActive: false },
            { tag: "escape closes the picker over the player", key: Qt.Key_Escape,
              set: { view: "player", sourcePickerOpen: true }, raised: [["closeSourcePicker"]], keyboardActive: true },
            { tag: "up", key: Qt.Key_Up, raised: [["moveFocus", "up", sidebarColumns]], keyboardActive: true },
            { tag: "down", key: Qt.Key_Down, raised: [["moveFocus", "down", sidebarColumns]], keyboardActive: true },
            { tag: "left without sidebar", key: Qt.Key_Left, set: { navLayout: "top-bar" },
              raised: [["moveFocus", "left", 8]], keyboardActive: true },
            { tag: "right in the player", key: Qt.Key_Right, set: { view: "player" },
              raised: [["moveFocus", "right", 8]], keyboardActive: true },
            { tag: "h opens the home page", key: "h", raised: [["openPage", "for-you"]], keyboardActive: true },
            { tag: "H is passed on", key: "H", raised: [], keyboardActive: false },
            { tag: "control h is passed on", key: "h", modifiers: Qt.ControlModifier, raised: [], keyboardActive: false },
            { tag: "alt h is passed on", key: "h", modifiers: Qt.AltModifier, raised: [], keyboardActive: false },
            { tag: "h in the player is passed on", key: "h", set: { view: "player" }, raised: [], keyboardActive: false },
            { tag: "f11 asks for full screen", key: Qt.Key_F11, raised: [["setFullscreen", true]], keyboardActive: false },
            { tag: "f11 asks for a window", key: Qt.Key_F11, set: { fullscreenEnabled: true },
              raised: [["setFullscreen", false]], keyboardActive: false },
            { tag: "return is passed on", key: Qt.Key_Return, raised: [], keyboardActive: false },
            { tag: "a letter is passed on", key: "x", raised: [], keyboardActive: false },
            { tag: "f13 with shift", key: Qt.Key_F13, modifiers: Qt.ShiftModifier,
              raised: [["remoteKey", remoteText(0), true]], keyboardActive: false },
        ]
    }

    function test_key_press(row) {
        const shell = shownShell(row.set || {})
        const log = recorder(shell)
        press(row.key, row.modifiers)
        compare(JSON.stringify(log), JSON.stringify(row.raised))
        compare(FocusState.keyboardActive, row.keyboardActive)
        for (const name in row.after || {})
            compare(shell[name], row.after[name], name)
    }

    function test_remote_keys_press_and_release() {
        const shell = shownShell({})
        const log = recorder(shell)
        const expected = []
        for (let n = 0; n < 12; ++n) {
            press(Qt.Key_F13 + n)
            release(Qt.Key_F13 + n)
            expected.push(["remoteKey", remoteText(n), true], ["remoteKey", remoteText(n), false])
        }
        compare(JSON.stringify(log), JSON.stringify(expected))
        compare(FocusState.keyboardActive, false)
    }

    function test_other_releases_raise_nothing() {
        const shell = shownShell({})
        const log = recorder(shell)
        for (const key of [Qt.Key_F11, Qt.Key_Up, Qt.Key_Escape, Qt.Key_Left])
            release(key)
        compare(log.length, 0)
    }

    // F11 asks for the opposite of the stored setting; only the controller changes the setting.
    function test_f11_follows_the_stored_setting() {
        const shell = shownShell({})
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: "setFullscreen" })
        keyClick(Qt.Key_F11)
        keyClick(Qt.Key_F11)
        shell.fullscreenEnabled = true
        keyClick(Qt.Key_F11)
        compare(spy.count, 3)
        compare([spy.signalArguments[0][0], spy.signalArguments[1][0], spy.signalArguments[2][0]], [true, true, false])
    }

    function test_arrows_send_the_current_column_count() {
        const shell = shownShell({ navLayout: "top-bar" })
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: "moveFocus" })
        Theme.cardScale = 1.15
        keyClick(Qt.Key_Down)
        Theme.cardScale = 1.0
        shell.width = 900
        tryCompare(shell, "windowWidth", 900)
        keyClick(Qt.Key_Down)
        compare(spy.signalArguments[0][1], Math.floor((1280 - 74) / (1.15 * 123 + 22)))
        compare(spy.signalArguments[1][1], Math.floor((900 - 74) / 145))
    }

    // Tab is passed on so the focus moves on; it marks keyboard navigation.
    function test_tab_marks_keyboard_navigation_and_moves_focus() {
        const shell = shownShell({})
        const keyArea = findChild(shell.contentItem, "keyArea")
        verify(keyArea.activeFocus)
        const log = recorder(shell)
        keyClick(Qt.Key_Tab)
        verify(FocusState.keyboardActive)
        verify(!keyArea.activeFocus, "the focus moved to the next element")
        compare(log.length, 0)
    }
}
