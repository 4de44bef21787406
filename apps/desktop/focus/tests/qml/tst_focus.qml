import QtQuick
import QtTest
import Nortavine

// Where the keyboard focus goes when the window starts, when the view changes, when an overlay
// closes, and when the navigation chrome is rebuilt (a skin switch, the player).
TestCase {
    name: "RootFocus"
    when: windowShown

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    readonly property var threeEntries: [
        { id: "for-you", label: "For you", available: true },
        { id: "search", label: "Search", available: true },
        { id: "library", label: "Library", available: false },
    ]

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.navIndex = 0
    }

    function shownShell(properties) {
        const shell = createTemporaryObject(shellComponent, null, properties)
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        return shell
    }

    function keyAreaOf(shell) { return findChild(shell.contentItem, "keyArea") }

    function chrome(shell) {
        const slot = findChild(shell.contentItem, shell.navLayout === "top-bar" ? "topBarSlot" : "sidebarSlot")
        return slot ? slot.item : null
    }

    // Lets the rules that run after a change (on the next turn of the event loop) act.
    function settle() { wait(0); wait(0) }

    function test_key_area_has_the_focus_at_start() {
        const shell = shownShell({})
        verify(keyAreaOf(shell).activeFocus)
        compare(shell.activeFocusItem, keyAreaOf(shell))
    }

    function test_focus_root_takes_the_focus_back() {
        const shell = shownShell({ navItems: threeEntries })
        const entry = findChild(chrome(shell), "navEntry1")
        entry.forceActiveFocus()
        verify(entry.activeFocus)
        shell.focusRoot()
        verify(keyAreaOf(shell).activeFocus)
    }

    function test_view_change_data() {
        return [
            { tag: "content zone: the key area takes the focus", from: "page", to: "settings", zone: "content",
              later: 0, rootFocused: true },
            { tag: "nav zone: the controller re-applies the focus", from: "page", to: "settings", zone: "nav",
              later: 1, rootFocused: false },
            { tag: "to the player: the player's keys take it", from: "page", to: "player", zone: "nav", later: 0,
              rootFocused: false, holderFocused: false },
            { tag: "from the player: the rule applies", from: "player", to: "page", zone: "content", later: 0,
              rootFocused: true },
            { tag: "same value: nothing", from: "page", to: "page", zone: "nav", later: 0, rootFocused: false },
            { tag: "unknown view: the rule applies", from: "details", to: "nowhere", zone: "content", later: 0,
              rootFocused: true },
        ]
    }

    function test_view_change(row) {
        const shell = shownShell({ view: row.from, navLayout: "none" })
        settle()
        // Something else holds the focus before the change.
        const holder = Qt.createQmlObject("import QtQuick; Item { activeFocusOnTab: true }", keyAreaOf(shell))
        holder.forceActiveFocus()
        FocusState.zone = row.zone
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: "focusCurrentLater" })
        shell.view = row.to
        settle()
        compare(spy.count, row.later)
        compare(keyAreaOf(shell).activeFocus, row.rootFocused)
        compare(holder.activeFocus, row.holderFocused !== undefined ? row.holderFocused : !row.rootFocused)
    }

    function test_overlay_close_data() {
        const rows = []
        for (const flag of ["accountMenuOpen", "titleMenuOpen", "sourcePickerOpen", "bugReportOpen"]) {
            rows.push({ tag: flag + " closed on details", flag: flag, view: "details", steps: [true, false], later: 1 })
            rows.push({ tag: flag + " closed in the player", flag: flag, view: "player", steps: [true, false], later: 0 })
            rows.push({ tag: flag + " opened", flag: flag, view: "page", steps: [true], later: 0 })
            rows.push({ tag: flag + " set to false again", flag: flag, view: "page", steps: [false, false], later: 0 })
        }
        return rows
    }

    function test_overlay_close(row) {
        const shell = shownShell({ view: row.view })
        settle()
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: "focusCurrentLater" })
        for (const value of row.steps) {
            shell[row.flag] = value
            settle()
        }
        compare(spy.count, row.later)
    }

    function test_escape_on_the_account_menu_asks_for_the_focus_once() {
        const shell = shownShell({ view: "details", accountMenuOpen: true })
        settle()
        const spy = createTemporaryObject(spyComponent, this, { target: shell, signalName: "focusCurrentLater" })
        keyClick(Qt.Key_Escape)
        settle()
        compare(shell.accountMenuOpen, false)
        compare(spy.count, 1)
    }

    // The overlays are one stack: the control that had the keys when the first of them opened is
    // the opener, the controller hears of the first opening only, and of the closing once the
    // last is gone; the opener takes the keys back while it is shown, never once it is gone.
    function test_overlays_remember_their_opener_data() {
        return [
            { tag: "the on-screen keyboard alone", open: ["keyboard"], close: ["keyboard"], opened: 1, later: 1, gone: false },
            { tag: "a menu, then the keyboard over it", open: ["accountMenuOpen", "keyboard"],
              close: ["keyboard", "accountMenuOpen"], opened: 1, later: 1, gone: false },
            { tag: "the phone panel over the keyboard", open: ["keyboard", "phone"], close: ["phone", "keyboard"],
              opened: 1, later: 1, gone: false },
            { tag: "one dialog after another", open: ["titleMenuOpen"], close: ["titleMenuOpen"], opened: 1, later: 1,
              gone: false },
            { tag: "the opener went while the menu was up", open: ["accountMenuOpen"], close: ["accountMenuOpen"],
              opened: 1, later: 1, gone: true },
        ]
    }

    function test_overlays_remember_their_opener(row) {
        const shell = shownShell({ view: "settings" })
        settle()
        const opener = Qt.createQmlObject("import QtQuick; Item { width: 10; height: 10; activeFocusOnTab: true }",
                                          shell.contentItem)
        opener.forceActiveFocus()
        const opened = createTemporaryObject(spyComponent, this, { target: shell, signalName: "overlayOpened" })
        const later = createTemporaryObject(spyComponent, this, { target: shell, signalName: "focusCurrentLater" })
        const set = (name, on) => {
            if (name === "keyboard") { if (on) TextEntry.openTextEntry("", "Name", false); else TextEntry.closeTextEntry(false) }
            else if (name === "phone") PhoneInput.shown = on
            else shell[name] = on
            settle()
        }
        for (const name of row.open) set(name, true)
        compare(opened.count, row.opened)
        verify(!opener.activeFocus, "the overlay has the keys")
        if (row.gone) opener.visible = false
        for (let i = 0; i < row.close.length; ++i) {
            set(row.close[i], false)
            compare(later.count, i === row.close.length - 1 ? row.later : 0, "asked only once the last closed")
        }
        compare(shell.overlayOpenerShown(), !row.gone)
        shell.focusOpener()
        compare(opener.activeFocus, !row.gone)
        opener.destroy()
    }

    // A menu or dialog that opens and closes before the event loop turns (keys that came in one
    // burst) still has the controller give the focus back.
    function test_an_overlay_open_and_shut_in_one_turn_gives_the_focus_back_data() {
        return [
            { tag: "account menu", name: "accountMenuOpen" },
            { tag: "title menu", name: "titleMenuOpen" },
            { tag: "source picker", name: "sourcePickerOpen" },
        ]
    }

    function test_an_overlay_open_and_shut_in_one_turn_gives_the_focus_back(row) {
        const shell = shownShell({ view: "settings" })
        settle()
        const later = createTemporaryObject(spyComponent, this, { target: shell, signalName: "focusCurrentLater" })
        shell[row.name] = true
        shell[row.name] = false
        settle()
        compare(later.count, 1)
        // Shut and opened again in one turn: it is still open, nothing to give back.
        shell[row.name] = true
        settle()
        shell[row.name] = false
        shell[row.name] = true
        settle()
        compare(later.count, 1)
        shell[row.name] = false
        settle()
        compare(later.count, 2)
    }

    // A skin switch rebuilds the chrome; the element the focus position names takes the focus in the
    // new chrome, the account and bug buttons of the sidebar included.
    function test_skin_switch_keeps_the_chrome_focus_data() {
        return [
            { tag: "entry", navIndex: 1, name: "navEntry1", items: threeEntries },
            { tag: "account button", navIndex: 3, name: "accountButton", items: threeEntries },
            { tag: "bug button", navIndex: 4, name: "bugButton", items: threeEntries },
            { tag: "account button without entries", navIndex: 0, name: "accountButton", items: [] },
            { tag: "bug button without entries", navIndex: 1, name: "bugButton", items: [] },
        ]
    }

    function test_skin_switch_keeps_the_chrome_focus(row) {
        const shell = shownShell({ navItems: row.items, navLayout: "top-bar" })
        FocusState.zone = "nav"
        FocusState.navIndex = row.navIndex
        FocusState.keyboardActive = true
        for (const layout of ["top-bar", "sidebar", "top-bar", "sidebar"]) {
            shell.navLayout = layout
            settle()
            const element = findChild(chrome(shell), row.name)
            verify(element !== null, layout)
            verify(element.activeFocus, layout + ": " + row.name + " has the focus")
        }
    }

    // After a pointer click no focus position is wanted: a rebuilt chrome leaves the keys with the
    // key area instead of nowhere.
    function test_skin_switch_without_keyboard_focus_falls_back_to_the_key_area() {
        const shell = shownShell({ navItems: threeEntries, navLayout: "top-bar" })
        const tab = findChild(chrome(shell), "navEntry0")
        mouseClick(tab)
        verify(tab.activeFocus)
        shell.navLayout = "sidebar"
        settle()
        verify(keyAreaOf(shell).activeFocus)
        keyClick(Qt.Key_Down)
        verify(FocusState.keyboardActive, "keys reach the window again")
    }

    function test_chrome_removed_by_the_player_gives_the_focus_to_the_key_area() {
        const shell = shownShell({ navItems: threeEntries })
        FocusState.zone = "nav"
        FocusState.navIndex = 3
        FocusState.keyboardActive = true
        verify(findChild(chrome(shell), "accountButton").activeFocus)
        shell.fullscreenView = true
        settle()
        compare(chrome(shell), null)
        verify(keyAreaOf(shell).activeFocus)
    }
}
