import QtQuick
import QtQuick.Window
import QtTest
import Nortavine

// The two navigation chromes: which element the focus position names, what activates them and with
// which id, what they tell assistive technology. Both are checked with the same tables.
TestCase {
    id: testCase
    name: "Chrome"
    when: windowShown

    // A window of its own per test; its probe receives what the chrome passes on, as the window's
    // key area would.
    Component {
        id: hostComponent
        Window {
            width: 1280
            height: 800
            property alias probe: probe
            Item {
                id: probe
                anchors.fill: parent
                property var keys: []
                Keys.onPressed: (event) => { keys.push(event.key); event.accepted = true }
            }
        }
    }

    property var host: null
    property Item probe: host ? host.probe : null

    Component {
        id: sidebarComponent
        Sidebar { height: 800 }
    }

    Component {
        id: topBarComponent
        TopBar { width: 1280 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: listModelComponent
        ListModel {}
    }

    readonly property var threeEntries: [
        { id: "for-you", label: "For you", available: true },
        { id: "search", label: "Search", available: true },
        { id: "library", label: "Library", available: false },
    ]

    function init() {
        host = createTemporaryObject(hostComponent, null)
        host.show()
        host.requestActivate()
        tryVerify(() => host.active)
        probe.forceActiveFocus()
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.navIndex = 0
    }

    function makeChrome(layout, properties) {
        const all = Object.assign({ items: threeEntries, currentPage: "", accountName: "Ann" }, properties || {})
        return createTemporaryObject(layout === "sidebar" ? sidebarComponent : topBarComponent, probe, all)
    }

    function pointAt(navIndex) {
        FocusState.zone = "nav"
        FocusState.navIndex = navIndex
        FocusState.keyboardActive = true
    }

    function layouts() { return [{ tag: "sidebar", layout: "sidebar" }, { tag: "top-bar", layout: "top-bar" }] }

    // Every focus position of both chromes: entries, then the account button, then the bug button.
    function test_focus_positions_data() {
        const rows = []
        for (const layout of ["sidebar", "top-bar"])
            [["navEntry0", 0], ["navEntry1", 1], ["navEntry2", 2], ["accountButton", 3], ["bugButton", 4]]
                .forEach(p => rows.push({ tag: layout + " " + p[1], layout: layout, name: p[0], navIndex: p[1] }))
        return rows
    }

    function test_focus_positions(row) {
        const chrome = makeChrome(row.layout)
        pointAt(row.navIndex)
        const element = findChild(chrome, row.name)
        verify(element.activeFocus, row.name + " takes the focus")
        // Only one element holds it: moving on moves it.
        pointAt(row.navIndex === 0 ? 1 : 0)
        verify(!element.activeFocus)
    }

    // The entries of the sidebar and the buttons of the top bar tell where the focus is drawn; the
    // sidebar's buttons and the top bar's tabs do not.
    function test_focus_rectangle_reports_data() {
        return [
            { tag: "sidebar entry", layout: "sidebar", name: "navEntry1", navIndex: 1, reported: true, width: 212 },
            { tag: "sidebar account button", layout: "sidebar", name: "accountButton", navIndex: 3, reported: false },
            { tag: "top bar tab", layout: "top-bar", name: "navEntry1", navIndex: 1, reported: false },
            { tag: "top bar account button", layout: "top-bar", name: "accountButton", navIndex: 3, reported: true },
            { tag: "top bar bug button", layout: "top-bar", name: "bugButton", navIndex: 4, reported: true },
        ]
    }

    function test_focus_rectangle_reports(row) {
        const chrome = makeChrome(row.layout)
        const element = findChild(chrome, row.name)
        const serial = FocusState.focusSerial
        pointAt(row.navIndex)
        verify(element.activeFocus)
        compare(FocusState.focusSerial !== serial, row.reported)
        if (!row.reported) return
        const corner = element.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [corner.x, corner.y, row.width || element.width, 44])
    }

    function test_no_focus_outside_keyboard_navigation_or_the_nav_zone_data() { return layouts() }

    function test_no_focus_outside_keyboard_navigation_or_the_nav_zone(row) {
        const chrome = makeChrome(row.layout)
        FocusState.zone = "nav"
        FocusState.navIndex = 3
        verify(!findChild(chrome, "accountButton").activeFocus, "keyboard navigation is off")
        FocusState.zone = "content"
        FocusState.keyboardActive = true
        verify(!findChild(chrome, "accountButton").activeFocus, "the focus is in the content")
        verify(probe.activeFocus)
    }

    // A chrome built while the focus position already names one of its elements focuses it at once:
    // after a skin switch the focus stays on the same button.
    function test_created_on_a_focus_position_data() {
        const rows = []
        for (const layout of ["sidebar", "top-bar"]) {
            [["navEntry2", 2], ["accountButton", 3], ["bugButton", 4]]
                .forEach(p => rows.push({ tag: layout + " " + p[0], layout: layout, name: p[0], navIndex: p[1],
                                          items: threeEntries }))
            // No entries: nothing moves the buttons' positions while the chrome is built.
            ;[["accountButton", 0], ["bugButton", 1]]
                .forEach(p => rows.push({ tag: layout + " " + p[0] + " without entries", layout: layout,
                                          name: p[0], navIndex: p[1], items: [] }))
        }
        return rows
    }

    function test_created_on_a_focus_position(row) {
        pointAt(row.navIndex)
        const chrome = makeChrome(row.layout, { items: row.items })
        verify(findChild(chrome, row.name).activeFocus)
    }

    function test_activation_data() {
        const rows = []
        const ways = ["return", "enter", "space", "click", "accessibility"]
        for (const layout of ["sidebar", "top-bar"])
            for (const target of [["navEntry0", 0, "for-you"], ["navEntry2", 2, "library"],
                                  ["accountButton", 3, "accounts"], ["bugButton", 4, "report-bug"]])
                for (const way of ways)
                    rows.push({ tag: [layout, target[0], way].join(" "), layout: layout, name: target[0],
                                navIndex: target[1], id: target[2], way: way })
        return rows
    }

    // Every way of activating raises `activate` once with the element's id; an unavailable entry
    // activates like any other.
    function test_activation(row) {
        const chrome = makeChrome(row.layout)
        const spy = createTemporaryObject(spyComponent, testCase, { target: chrome, signalName: "activate" })
        const element = findChild(chrome, row.name)
        if (row.way === "click") {
            mouseClick(element)
        } else if (row.way === "accessibility") {
            element.Accessible.pressAction()
        } else {
            pointAt(row.navIndex)
            verify(element.activeFocus)
            keyClick(row.way === "return" ? Qt.Key_Return : row.way === "enter" ? Qt.Key_Enter : Qt.Key_Space)
        }
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], row.id)
        compare(probe.keys.length, 0, "the activation key is used")
    }

    // Arrows, letters and Escape leave the chrome for the window's handling.
    function test_other_keys_pass_through_data() {
        const rows = []
        for (const layout of ["sidebar", "top-bar"])
            for (const target of [["navEntry1", 1], ["accountButton", 3], ["bugButton", 4]])
                rows.push({ tag: layout + " " + target[0], layout: layout, name: target[0], navIndex: target[1] })
        return rows
    }

    function test_other_keys_pass_through(row) {
        const chrome = makeChrome(row.layout)
        const spy = createTemporaryObject(spyComponent, testCase, { target: chrome, signalName: "activate" })
        pointAt(row.navIndex)
        for (const key of [Qt.Key_Down, Qt.Key_Right, Qt.Key_Escape, Qt.Key_H])
            keyClick(key)
        compare(probe.keys, [Qt.Key_Down, Qt.Key_Right, Qt.Key_Escape, Qt.Key_H])
        compare(spy.count, 0)
        verify(findChild(chrome, row.name).activeFocus)
    }

    // A click leaves keyboard navigation and focuses the element, except on the sidebar's two
    // buttons, which only activate.
    function test_click_focus_data() {
        return [
            { tag: "sidebar entry", layout: "sidebar", name: "navEntry1", takesFocus: true },
            { tag: "sidebar account button", layout: "sidebar", name: "accountButton", takesFocus: false },
            { tag: "sidebar bug button", layout: "sidebar", name: "bugButton", takesFocus: false },
            { tag: "top bar tab", layout: "top-bar", name: "navEntry1", takesFocus: true },
            { tag: "top bar account button", layout: "top-bar", name: "accountButton", takesFocus: true },
            { tag: "top bar bug button", layout: "top-bar", name: "bugButton", takesFocus: true },
        ]
    }

    function test_click_focus(row) {
        const chrome = makeChrome(row.layout)
        pointAt(0)
        const first = findChild(chrome, "navEntry0")
        const element = findChild(chrome, row.name)
        const serial = FocusState.focusSerial
        mouseClick(element)
        compare(FocusState.keyboardActive, !row.takesFocus)
        compare(element.activeFocus, row.takesFocus)
        compare(first.activeFocus, !row.takesFocus)
        if (row.takesFocus) compare(FocusState.focusSerial, serial, "no rectangle for a pointer focus")
    }

    function test_focus_ring_only_under_keyboard_navigation_data() { return layouts() }

    function test_focus_ring_only_under_keyboard_navigation(row) {
        const chrome = makeChrome(row.layout)
        pointAt(1)
        const ring = findChild(findChild(chrome, "navEntry1"), "focusRing")
        compare(ring.border.width, 2)
        FocusState.keyboardActive = false
        compare(ring.border.width, 0)
    }

    function test_sidebar_button_ring() {
        const chrome = makeChrome("sidebar")
        const button = findChild(chrome, "accountButton")
        compare(button.border.width, 1)
        pointAt(3)
        compare(button.border.width, 2)
        compare(button.border.color, Theme.text)
    }

    // The top bar's two buttons ring as every other control does: 2 px in the text colour.
    function test_top_bar_button_rings_data() {
        return [{ tag: "account", name: "accountButton", navIndex: 3 }, { tag: "report bug", name: "bugButton", navIndex: 4 }]
    }

    function test_top_bar_button_rings(row) {
        const chrome = makeChrome("top-bar")
        pointAt(row.navIndex)
        const ring = findChild(findChild(chrome, row.name), "focusRing")
        tryCompare(ring.border, "width", 2)
        verify(Qt.colorEqual(ring.border.color, Theme.text))
        verify(!Qt.colorEqual(ring.border.color, Theme.accent))
    }

    function test_accessible_labels_data() {
        return [
            { tag: "sidebar list", layout: "sidebar", name: "navigationList", role: Accessible.List,
              label: "Main navigation" },
            { tag: "sidebar account", layout: "sidebar", name: "accountButton", role: Accessible.Button,
              label: "Settings and account menu: Ann" },
            { tag: "sidebar account without name", layout: "sidebar", name: "accountButton", account: "",
              role: Accessible.Button, label: "Settings and account menu: " },
            { tag: "sidebar bug", layout: "sidebar", name: "bugButton", role: Accessible.Button, label: "Report a bug" },
            { tag: "sidebar entry", layout: "sidebar", name: "navEntry0", role: Accessible.Button, label: "For you" },
            { tag: "sidebar unavailable entry", layout: "sidebar", name: "navEntry2", role: Accessible.Button,
              label: "Library, unavailable" },
            { tag: "sidebar unavailable dot", layout: "sidebar", name: "unavailableDot", role: Accessible.StaticText,
              label: "unavailable" },
            { tag: "top bar list", layout: "top-bar", name: "", role: Accessible.List, label: "Main navigation" },
            { tag: "top bar account", layout: "top-bar", name: "accountButton", role: Accessible.Button,
              label: "Ann  ▾" },
            { tag: "top bar bug", layout: "top-bar", name: "bugButton", role: Accessible.Button, label: "Report bug" },
            { tag: "top bar tab", layout: "top-bar", name: "navEntry1", role: Accessible.Button, label: "Search" },
            { tag: "top bar unavailable tab", layout: "top-bar", name: "navEntry2", role: Accessible.Button,
              label: "Library, unavailable" },
        ]
    }

    function test_accessible_labels(row) {
        const chrome = makeChrome(row.layout, row.account !== undefined ? { accountName: row.account } : {})
        const element = row.name === "" ? chrome : findChild(chrome, row.name)
        verify(element !== null)
        compare(element.Accessible.role, row.role)
        compare(element.Accessible.name, row.label)
    }

    function test_entry_icons_data() {
        return [["for-you", "home"], ["search", "search"], ["discover", "discover"], ["library", "library"],
                ["live-tv", "live"], ["calendar", "calendar"], ["anime", "info"], ["game-zone", "info"], ["", "info"],
                ["For-you", "info"]].map(r => ({ tag: r[0] || "empty", id: r[0], icon: r[1] }))
    }

    function test_entry_icons(row) {
        const chrome = makeChrome("sidebar", { items: [{ id: row.id, label: "x", available: true }] })
        compare(findChild(chrome, "navEntry0").iconName, row.icon)
    }

    function test_current_page_marks_its_entry_data() { return layouts() }

    function test_current_page_marks_its_entry(row) {
        const chrome = makeChrome(row.layout, { currentPage: "search" })
        const marked = row.layout === "sidebar" ? "selected" : "active"
        compare([0, 1, 2].map(i => findChild(chrome, "navEntry" + i)[marked]), [false, true, false])
        chrome.currentPage = "library"
        compare([0, 1, 2].map(i => findChild(chrome, "navEntry" + i)[marked]), [false, false, true])
    }

    function test_top_bar_account_button_marks_the_settings_page() {
        const chrome = makeChrome("top-bar", { currentPage: "settings" })
        verify(findChild(chrome, "accountButton").highlighted)
        chrome.currentPage = "for-you"
        verify(!findChild(chrome, "accountButton").highlighted)
    }

    // With no entries the two buttons take positions 0 and 1.
    function test_empty_items_data() { return layouts() }

    function test_empty_items(row) {
        const chrome = makeChrome(row.layout, { items: [] })
        compare(findChild(chrome, "navEntry0"), null)
        pointAt(0)
        verify(findChild(chrome, "accountButton").activeFocus)
        pointAt(1)
        verify(findChild(chrome, "bugButton").activeFocus)
    }

    // The controller hands a list model; rows added later move the buttons' positions.
    function test_list_model_rows_data() { return layouts() }

    function test_list_model_rows(row) {
        const model = createTemporaryObject(listModelComponent, testCase)
        model.append({ id: "for-you", label: "For you", available: true })
        const chrome = makeChrome(row.layout, { items: model })
        const spy = createTemporaryObject(spyComponent, testCase, { target: chrome, signalName: "activate" })
        compare(findChild(chrome, "navEntry0").Accessible.name, "For you")
        model.append({ id: "live-tv", label: "Live TV", available: false })
        compare(findChild(chrome, "navEntry1").Accessible.name, "Live TV, unavailable")
        pointAt(2)
        verify(findChild(chrome, "accountButton").activeFocus)
        findChild(chrome, "navEntry1").Accessible.pressAction()
        compare(spy.signalArguments[0][0], "live-tv")
    }

    // The account's own picture takes the place of the person icon, and the name beside it is the
    // name alone; a guest keeps the icon.
    function test_account_picture_replaces_the_icon_data() {
        return [
            { tag: "sidebar with a picture", layout: "sidebar", picture: "\u{1F98A}" },
            { tag: "sidebar without", layout: "sidebar", picture: "" },
            { tag: "top bar with a picture", layout: "top-bar", picture: "\u{1F98A}" },
            { tag: "top bar without", layout: "top-bar", picture: "" },
        ]
    }

    function test_account_picture_replaces_the_icon(row) {
        const chrome = makeChrome(row.layout, { accountName: "Ann", accountPicture: row.picture })
        const button = findChild(chrome, "accountButton")
        const sidebar = row.layout === "sidebar"
        const icon = findChild(button, sidebar ? "accountIcon" : "icon")
        const picture = findChild(button, sidebar ? "accountPicture" : "picture")
        compare(icon.visible, row.picture === "", "the person icon only without a picture")
        compare(picture.visible, row.picture !== "")
        compare(picture.text, row.picture)
        if (!sidebar) compare(findChild(button, "label").text, "Ann  \u25BE")
    }

    // The sidebar's account card says what it opens, in full at the sidebar's width.
    function test_sidebar_account_caption() {
        const chrome = makeChrome("sidebar", { accountName: "Family Home" })
        const caption = findChild(chrome, "accountCaption")
        compare(caption.text, "Account \u25BE")
        verify(!caption.truncated, "not cut short")
        compare(caption.Accessible.name, "Account \u25BE")
    }

    function test_sidebar_geometry() {
        const chrome = makeChrome("sidebar")
        compare(chrome.width, 248)
        const entry = findChild(chrome, "navEntry1")
        const corner = entry.mapToItem(chrome, 0, 0)
        compare([corner.x, entry.width, entry.height], [18, 212, 44])
        const next = findChild(chrome, "navEntry2").mapToItem(chrome, 0, 0)
        compare(next.y - corner.y, 48)
        const bug = findChild(chrome, "bugButton")
        const bugCorner = bug.mapToItem(chrome, 0, 0)
        compare([bugCorner.x + bug.width, bugCorner.y + bug.height, bug.width], [230, 800 - 18, 58])
    }

    function test_top_bar_geometry() {
        const chrome = makeChrome("top-bar")
        compare(chrome.height, 68)
        const bug = findChild(chrome, "bugButton")
        const corner = bug.mapToItem(chrome, 0, 0)
        compare([corner.x + bug.width, corner.y, bug.height], [1280 - 48, 14, 44])
        const tab = findChild(chrome, "navEntry0")
        const tabCorner = tab.mapToItem(chrome, 0, 0)
        compare([tabCorner.y, tab.height], [14, 40])
        chrome.width = 1000
        wait(0)
        compare(bug.mapToItem(chrome, 0, 0).x + bug.width, 1000 - 48)
    }

    // A window too narrow for the account's name: the name gives way and draws nothing over the
    // bug button.
    function test_top_bar_account_label_gives_way() {
        const entries = threeEntries.concat([{ id: "discover", label: "Discover", available: true },
                                             { id: "live-tv", label: "Live TV", available: true }])
        const chrome = makeChrome("top-bar", { items: entries, accountName: "Family of Five" })
        chrome.width = 860
        wait(0)
        const account = findChild(chrome, "accountButton")
        const bug = findChild(chrome, "bugButton")
        const label = findChild(account, "label")
        verify(account.x + account.width <= bug.x, "the button keeps out of the bug button")
        // A text given no width still draws whole: with no room it must not show at all.
        verify(label.visible ? label.width > 0 : true, "its name draws nothing over the bug button")
        // At 860 the report button's label gives way before the name goes altogether.
        verify(!findChild(bug, "label").visible, "the report label gave way")
        verify(label.visible && label.width > 0, "the name keeps some room")
    }

    // Every page the household can reach listed at the smallest window: the report button's label
    // and then the wordmark give way, and no tab runs under the buttons.
    function test_top_bar_tabs_fit_the_smallest_window() {
        const entries = ["For you", "Search", "Discover", "Library", "Anime", "Calendar", "Live TV"].map(
            (label, i) => ({ id: "page" + i, label: label, available: true }))
        const chrome = makeChrome("top-bar", { items: entries, accountName: "Family" })
        const wordmark = findChild(chrome, "wordmark")
        const bug = findChild(chrome, "bugButton")
        const account = findChild(chrome, "accountButton")
        verify(wordmark.visible, "a wide window shows the wordmark")
        verify(findChild(bug, "label").visible, "and the report button's label")
        chrome.width = 860
        wait(0)
        verify(!wordmark.visible, "the wordmark gives way at 860")
        verify(!findChild(bug, "label").visible, "so does the report label")
        const last = findChild(chrome, "navEntry6")
        verify(last.x + last.width + 8 <= account.x, `the last tab ends at ${last.x + last.width}, the account at ${account.x}`)
        verify(account.x + account.width <= bug.x)
        compare(bug.x + bug.width, 860 - 48)
        compare(findChild(chrome, "navEntry0").x, 48, "the tabs start at the margin")
    }
}
