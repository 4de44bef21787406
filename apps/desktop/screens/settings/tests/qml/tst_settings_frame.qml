import QtQuick
import QtTest
import Nortavine

// The settings frame: its texts, which page a section shows, the section rows' keys in both
// layouts, the focus flow between the list and a page (Tab stays in a page, Backtab from its first
// control goes back to the list), keeping the focused control in view, the rows' focus reports,
// held keys, rows kept in place when the same list comes again, and the anchor the frame opens
// on.
TestCase {
    id: testCase
    name: "SettingsFrame"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    readonly property var sections: [
        { group: "PROFILE", icon: "user", id: "account", title: "Account" },
        { group: "", icon: "users", id: "profiles", title: "Profiles" },
        { group: "", icon: "user", id: "edit-user", title: "Edit User" },
        { group: "PLAYBACK", icon: "play", id: "playback", title: "Playback" },
        { group: "", icon: "info", id: "about", title: "About" },
    ]

    // A page of two controls far apart, 1500 high, standing in for a section's page.
    Component {
        id: fakePage
        Item {
            id: page
            property Item frame: null
            readonly property alias first: first
            readonly property alias second: second
            implicitHeight: 1500
            PillButton { id: first; objectName: "first"; kind: "secondary"; label: "First"; y: 20; width: implicitWidth
                         onActivated: page.frame.signOut() }
            PillButton { id: second; objectName: "second"; kind: "secondary"; label: "Second"; y: 1300; width: implicitWidth }
        }
    }

    Component {
        id: hostComponent
        Item {
            id: host
            property alias frame: frame
            property var seen: []
            property int keysReachingHost: 0
            width: 1032
            height: 800
            Keys.onPressed: event => { host.keysReachingHost += 1; event.accepted = true }
            // What the application does with a focus step: a Tab or Backtab on the next turn.
            Timer {
                id: stepTimer
                property bool forward: true
                interval: 0
                onTriggered: testCase.keyClick(forward ? Qt.Key_Tab : Qt.Key_Backtab)
            }
            SettingsFrame {
                id: frame
                width: host.width
                height: host.height
                settingsState: ({ sections: testCase.sections, signedIn: false })
                onSettingsFocusRequest: forward => {
                    host.seen = host.seen.concat(["step " + forward])
                    stepTimer.forward = forward
                    stepTimer.start()
                }
                onFocusNavigation: host.seen = host.seen.concat(["leave"])
                onSignOut: host.seen = host.seen.concat(["signOut"])
            }
        }
    }

    // A page whose first controls undo the household's work ("Sign out", then "Delete" inside a
    // row), then a field, standing in for the account page once its master account is made.
    Component {
        id: riskyPage
        Item {
            property Item frame: null
            readonly property alias safe: safe
            readonly property alias risky: risky
            implicitHeight: 400
            PillButton { id: risky; objectName: "risky"; readonly property string focusAction: "sign-out"
                         kind: "secondary"; label: "Sign out"; y: 20; width: implicitWidth }
            Item {
                y: 80; width: 200; height: 40
                readonly property string focusAction: "delete"
                PillButton { objectName: "inner"; kind: "secondary"; label: "Delete"; width: implicitWidth }
            }
            SettingsTextField { id: safe; objectName: "safe"; y: 160; width: 300 }
        }
    }
    Component {
        id: onlyRiskyPage
        Item {
            property Item frame: null
            implicitHeight: 100
            PillButton { objectName: "risky"; readonly property string focusAction: "disconnect"
                         kind: "secondary"; label: "Disconnect"; y: 20; width: implicitWidth }
        }
    }

    // A page is entered on its first control that undoes nothing; a page of nothing else leaves
    // the keys with its section row.
    function test_a_page_opens_on_its_first_harmless_control() {
        const host = makeHost()
        findChild(host.frame, "playbackPage").sourceComponent = riskyPage
        host.frame.requestedSectionIndex = 3
        tryVerify(() => host.frame.page !== null)
        verify(testLayout.settle(host), "laid out")
        focusRow(host, 3)
        host.frame.enterSection()
        tryVerify(() => host.frame.page.safe.focusScope.activeFocus)
        verify(!host.frame.page.risky.hasFocus)

        findChild(host.frame, "playbackPage").sourceComponent = onlyRiskyPage
        tryVerify(() => host.frame.page !== null && host.frame.page.implicitHeight === 100)
        verify(testLayout.settle(host), "laid out")
        focusRow(host, 3)
        host.frame.enterSection()
        wait(20)
        tryVerify(() => row(host, 3).hasFocus)
    }

    function makeHost(state) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        if (state) host.frame.settingsState = state
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        // The rows and the page are placed on the next frame, as they are before anyone sees them.
        verify(testLayout.settle(host), "laid out")
        return host
    }
    function cleanup() { FocusState.keyboardActive = false }
    function row(host, i) { return host.frame.rowAt(i) }
    function focusRow(host, i) {
        host.frame.requestedSectionIndex = i
        host.frame.requestSectionFocus()
        tryVerify(() => row(host, i).hasFocus)
    }
    // Puts the fake page in the playback slot and shows it.
    function showFakePage(host) {
        findChild(host.frame, "playbackPage").sourceComponent = fakePage
        host.frame.requestedSectionIndex = 3
        tryVerify(() => host.frame.page !== null)
        verify(testLayout.settle(host), "laid out")
        return host.frame.page
    }

    function test_texts_and_pages_data() {
        return [
            { tag: "guest on account", state: { signedIn: false, accountName: "Ada", isMaster: true }, index: 0,
              line: "Guest", title: "Account", page: "accountPage",
              description: "Who is using Nortavine, and who can change its settings." },
            { tag: "master", state: { signedIn: true, accountName: "Ada", isMaster: true }, index: 1,
              line: "Ada · Master", title: "Profiles", page: "profilesPage",
              description: "Separate libraries and history inside this account." },
            { tag: "edit-user signed out", state: { signedIn: false }, index: 2, line: "Guest", title: "Edit User",
              page: "editUserNotice", description: "Your account's name and picture." },
            { tag: "edit-user signed in", state: { signedIn: true, accountName: "Bea" }, index: 2, line: "Bea",
              title: "Edit User", page: "editUserPage", description: "Your account's name and picture." },
            { tag: "a request past the end", state: { signedIn: false }, index: 40, line: "Guest", title: "About",
              page: "aboutPage", description: "The modules in this build." },
            { tag: "a negative request", state: { signedIn: false }, index: -3, line: "Guest", title: "Account",
              page: "accountPage", description: "Who is using Nortavine, and who can change its settings." },
        ]
    }
    function test_texts_and_pages(data) {
        const state = Object.assign({ sections: sections }, data.state)
        const host = makeHost(state)
        host.frame.requestedSectionIndex = data.index
        compare(host.frame.headingText.text, "Settings")
        compare(host.frame.accountLineText.text, data.line)
        compare(host.frame.sectionTitleText.text, data.title)
        compare(host.frame.descriptionText.text, data.description)
        for (const name of ["accountPage", "profilesPage", "editUserNotice", "editUserPage", "playbackPage", "aboutPage"])
            compare(findChild(host.frame, name).active, name === data.page, name)
        // Only the clamped row is marked.
        const selected = Math.max(0, Math.min(data.index, sections.length - 1))
        for (let i = 0; i < sections.length; ++i) compare(row(host, i).selected, i === selected)
    }

    function test_unknown_and_empty_sections() {
        const host = makeHost({ sections: [{ group: "", icon: "grid", id: "calendar", title: "Calendar" }] })
        compare(host.frame.sectionTitleText.text, "Calendar")
        compare(host.frame.descriptionText.text, "")
        compare(host.frame.page, null)
        host.frame.settingsState = ({ sections: [] })
        compare(host.frame.sectionCount, 0)
        compare(host.frame.currentSection, "")
        compare(host.frame.sectionTitleText.text, "")
        compare(host.frame.descriptionText.text, "")
        compare(host.frame.accountLineText.text, "Guest")
        // No record at all reads as an empty one.
        host.frame.settingsState = undefined
        compare(host.frame.sectionCount, 0)
    }

    // Beside the sidebar in a small window the panel is the sections' icons alone, so the page
    // keeps a usable width (it had 212); wider frames keep the full panel with the titles.
    function test_panel_and_column_widths_data() {
        return [
            { tag: "beside the sidebar at 860", width: 612, area: 468, column: 468, compact: true },
            { tag: "top bar at 860", width: 860, area: 460, column: 460, compact: false },
            { tag: "1920 wide", width: 1672, area: 1272, column: 900, compact: false },
            { tag: "very narrow", width: 300, area: 156, column: 156, compact: true },
        ]
    }
    function test_panel_and_column_widths(data) {
        const host = makeHost()
        host.width = data.width
        const panelWidth = data.compact ? 72 : 272
        const padding = data.compact ? 24 : 48
        compare(host.frame.compactList, data.compact)
        compare(host.frame.panel.width, panelWidth)
        compare(host.frame.panel.x, padding)
        compare(host.frame.panel.height, 800 - 64)
        compare(host.frame.contentAreaWidth, data.area)
        compare(host.frame.contentWidth, data.column)
        compare(host.frame.contentColumn.mapToItem(host.frame, 0, 0).x, padding + panelWidth + (data.compact ? 24 : 32))
        compare(host.frame.page.width, data.column)
        compare(host.frame.headingText.visible, !data.compact)
        waitForRendering(host.frame)
        // Every row, its icon and its focus ring inside the panel; the titles only beside the icons.
        for (let i = 0; i < host.frame.sectionCount; ++i) {
            const r = row(host, i)
            const p = r.body.mapToItem(host.frame.panel, 0, 0)
            verify(p.x >= 3 && p.x + r.body.width <= panelWidth - 3, "row " + i + " at " + p.x)
            compare(findChild(r, "label").visible, !data.compact)
            compare(r.body.Accessible.name, r.title)
        }
        // The rows keep their keys: Down moves the selection, Right enters the page.
        FocusState.keyboardActive = true
        host.frame.requestSectionFocus()
        verify(row(host, 0).hasFocus)
        keyClick(Qt.Key_Down)
        compare(host.frame.selectedSectionIndex, 1)
        verify(row(host, 1).hasFocus)
    }

    function test_group_headers() {
        const host = makeHost()
        compare(row(host, 0).header.topPadding, 4)
        compare(row(host, 3).header.topPadding, 14)
        for (const i of [1, 2, 4]) compare(row(host, i).header, null)
        compare(findChild(row(host, 3), "groupText").text, "PLAYBACK")
    }

    // Up, Down, Left, Right, Return and Space on a row, in both layouts.
    function test_row_keys_data() {
        return [
            { tag: "up", at: 2, key: Qt.Key_Up, topBar: false, selected: 1, focused: 1, seen: [] },
            { tag: "up on the first, sidebar", at: 0, key: Qt.Key_Up, topBar: false, selected: 0, focused: 0, seen: [] },
            { tag: "up on the first, top bar", at: 0, key: Qt.Key_Up, topBar: true, selected: 0, focused: -1, seen: ["leave"] },
            { tag: "down", at: 2, key: Qt.Key_Down, topBar: true, selected: 3, focused: 3, seen: [] },
            { tag: "down on the last", at: 4, key: Qt.Key_Down, topBar: false, selected: 4, focused: 4, seen: [] },
            { tag: "left, sidebar", at: 2, key: Qt.Key_Left, topBar: false, selected: 2, focused: -1, seen: ["leave"] },
            { tag: "left, top bar", at: 2, key: Qt.Key_Left, topBar: true, selected: 2, focused: 2, seen: [] },
            { tag: "right", at: 1, key: Qt.Key_Right, topBar: false, selected: 1, focused: -1, seen: [] },
            { tag: "return", at: 1, key: Qt.Key_Return, topBar: true, selected: 1, focused: -1, seen: [] },
            { tag: "space", at: 1, key: Qt.Key_Space, topBar: false, selected: 1, focused: -1, seen: [] },
        ]
    }
    function test_row_keys(data) {
        const host = makeHost()
        host.frame.topBarLayout = data.topBar
        focusRow(host, data.at)
        keyClick(data.key)
        compare(host.frame.selectedSectionIndex, data.selected)
        if (data.focused >= 0) tryVerify(() => row(host, data.focused).hasFocus)
        // Entering moves the focus into the page itself: the application is asked nothing.
        tryVerify(() => JSON.stringify(host.seen.slice(0, data.seen.length)) === JSON.stringify(data.seen))
        if (data.seen.length === 0 || data.seen[0] === "leave") compare(host.seen, data.seen)
        // Every key of the table is taken by the row.
        compare(host.keysReachingHost, 0)
    }

    function test_keys_outside_the_table_go_on() {
        const host = makeHost()
        focusRow(host, 1)
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_A)
        compare(host.keysReachingHost, 2)
        compare(host.frame.selectedSectionIndex, 1)
    }

    function test_focus_on_a_row_selects_it_and_reports() {
        const host = makeHost()
        FocusState.zone = "content"
        const shownBefore = FocusState.shownSerial
        focusRow(host, 2)
        compare(FocusState.zone, "other")
        const body = row(host, 2).body
        const p = body.mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [p.x, p.y, 244, 48])
        verify(FocusState.shownSerial > shownBefore)
        compare(findChild(row(host, 2), "ring").border.width, 2)
        // Tab onto the next row selects its section.
        keyClick(Qt.Key_Tab)
        verify(row(host, 3).hasFocus)
        compare(host.frame.selectedSectionIndex, 3)
    }

    function test_click_on_a_row_selects_without_moving_focus() {
        const host = makeHost()
        focusRow(host, 0)
        mouseClick(row(host, 3).body)
        compare(host.frame.selectedSectionIndex, 3)
        verify(!FocusState.keyboardActive)
        verify(row(host, 0).hasFocus)
        compare(findChild(row(host, 0), "ring").border.width, 0)
    }

    // Enter the page, walk it by Tab and Backtab: Tab never leaves it, Backtab from its first
    // control goes back to the highlighted row.
    function test_tab_stays_in_a_page() {
        const host = makeHost()
        const page = showFakePage(host)
        focusRow(host, 3)
        keyClick(Qt.Key_Right)
        tryVerify(() => page.first.hasFocus)
        compare(host.frame.enteringSection, false)
        keyClick(Qt.Key_Tab)
        verify(page.second.hasFocus)
        keyClick(Qt.Key_Tab)          // onto the end anchor, sent back
        tryVerify(() => page.second.hasFocus)
        compare(host.seen, []) // the frame steps in and back by itself
        keyClick(Qt.Key_Backtab)
        verify(page.first.hasFocus)
        keyClick(Qt.Key_Backtab)      // onto the content anchor: back to the list
        tryVerify(() => row(host, 3).hasFocus)
        compare(host.frame.selectedSectionIndex, 3)
    }

    function test_tab_from_the_last_row_does_not_enter() {
        const host = makeHost()
        showFakePage(host)
        focusRow(host, 4)
        keyClick(Qt.Key_Tab)
        tryVerify(() => row(host, 4).hasFocus)
        compare(host.seen, [])
    }

    // While the application moves the focus itself the anchors do nothing.
    function test_anchors_wait_while_the_focus_is_held() {
        const host = makeHost()
        const page = showFakePage(host)
        FocusState.holdRect = true
        host.frame.enterSection()
        wait(20)
        compare(host.seen, [])
        verify(host.frame.contentAnchor.activeFocus)
        FocusState.holdRect = false
    }

    function test_the_application_can_ask_for_the_page() {
        const host = makeHost()
        const page = showFakePage(host)
        focusRow(host, 3)
        FocusState.keyboardActive = false
        FocusState.tick = Shared.nextCount(FocusState.tick)
        wait(20)
        verify(row(host, 3).hasFocus)
        FocusState.keyboardActive = true
        FocusState.tick = Shared.nextCount(FocusState.tick)
        tryVerify(() => page.first.hasFocus)
    }

    // A page whose control far down is an anchor ("far"), as a card of the services page is.
    Component {
        id: anchoredPage
        Item {
            property Item frame: null
            readonly property alias first: first
            readonly property alias far: far
            property var asked: []
            implicitHeight: 2800
            function focusAnchor(anchor) {
                asked = asked.concat([anchor])
                if (anchor !== "far") return false
                far.forceActiveFocus(Qt.TabFocusReason)
                return true
            }
            PillButton { id: first; kind: "secondary"; label: "First"; y: 20; width: implicitWidth }
            PillButton { id: far; kind: "secondary"; label: "Far"; y: 1300; width: implicitWidth }
        }
    }
    function showAnchoredPage(host) {
        findChild(host.frame, "playbackPage").sourceComponent = anchoredPage
        host.frame.openingSection = "playback"
        tryVerify(() => host.frame.page !== null && host.frame.page.implicitHeight === 2800)
        verify(testLayout.settle(host), "laid out")
        return host.frame.page
    }

    // The anchor of the section the frame opened on takes the keys at the application's request,
    // the page scrolled to it, once: the next entry starts at the page's first control again.
    function test_the_opening_anchor_takes_the_keys_once() {
        const host = makeHost()
        const page = showAnchoredPage(host)
        compare(host.frame.currentSection, "playback")
        host.frame.openingAnchor = "far"
        FocusState.tick = Shared.nextCount(FocusState.tick)
        tryVerify(() => page.far.hasFocus)
        tryVerify(() => host.frame.scroller.contentY > 0)
        const top = host.frame.scroller.mapToItem(null, 0, 0).y
        const at = page.far.mapToItem(null, 0, 0).y
        verify(at >= top && at + page.far.height <= top + host.frame.scroller.height, "the anchor in view")
        compare(page.asked, ["far"])

        focusRow(host, 3)
        host.frame.enterSection()
        tryVerify(() => page.first.hasFocus)
        compare(page.asked, ["far"])
    }

    // An anchor the page does not have enters it at its first control; one left waiting goes when
    // another section shows; one given while the keys are in the frame enters the page at once.
    function test_an_anchor_the_page_lacks_or_another_section_drops() {
        const host = makeHost()
        const page = showAnchoredPage(host)
        focusRow(host, 3)
        host.frame.openingAnchor = "nowhere"
        tryVerify(() => page.first.hasFocus, 1000, "the keys were in the frame: the page is entered")
        compare(page.asked, ["nowhere"])

        host.frame.openingAnchor = ""
        FocusState.keyboardActive = false
        host.frame.openingAnchor = "far"
        verify(host.frame.anchorPending)
        host.frame.requestedSectionIndex = 4
        verify(!host.frame.anchorPending, "another section shows")
        host.frame.requestedSectionIndex = 3
        FocusState.keyboardActive = true
        tryVerify(() => host.frame.page !== null && host.frame.page.implicitHeight === 2800)
        verify(testLayout.settle(host), "laid out")
        const again = host.frame.page
        focusRow(host, 3)
        host.frame.enterSection()
        tryVerify(() => again.first.hasFocus)
        compare(again.asked, [])

        focusRow(host, 3)
        host.frame.openingAnchor = ""
        host.frame.openingAnchor = "far"
        tryVerify(() => again.far.hasFocus)
    }

    // Left at a page's left edge: the application's request while a control of the page has the
    // keys gives them back to the section row, so a remote reaches the other sections.
    function test_the_request_from_a_page_control_goes_back_to_the_rows() {
        const host = makeHost()
        const page = showFakePage(host)
        focusRow(host, 3)
        keyClick(Qt.Key_Right)
        tryVerify(() => page.second.hasFocus || page.first.hasFocus)
        keyClick(Qt.Key_Tab)
        verify(page.second.hasFocus)
        FocusState.keyboardActive = true
        FocusState.tick = Shared.nextCount(FocusState.tick)
        tryVerify(() => row(host, 3).hasFocus)
        compare(host.frame.selectedSectionIndex, 3)
        compare(host.seen, [])
    }

    function test_held_return_acts_once() {
        const host = makeHost()
        const page = showFakePage(host)
        focusRow(host, 3)
        // A Return still held from the control before does not enter.
        testKeys.press(row(host, 3).focusTarget, Qt.Key_Return, true)
        wait(20)
        verify(row(host, 3).hasFocus)
        compare(host.seen, [])
        // A new press enters; its repeats fall on the page's first control and do nothing there.
        keyPress(Qt.Key_Return)
        tryVerify(() => page.first.hasFocus)
        testKeys.press(page.first, Qt.Key_Return, true)
        testKeys.press(page.first, Qt.Key_Return, true)
        keyRelease(Qt.Key_Return)
        compare(host.seen, [])
        keyClick(Qt.Key_Return)
        compare(host.seen, ["signOut"])
    }

    // A page of three controls far apart, 2800 high.
    Component {
        id: threePage
        Item {
            property Item frame: null
            readonly property alias first: first
            readonly property alias middle: middle
            readonly property alias last: last
            implicitHeight: 2800
            PillButton { id: first; kind: "secondary"; label: "First"; y: 20; width: implicitWidth }
            PillButton { id: middle; kind: "secondary"; label: "Middle"; y: 1300; width: implicitWidth }
            PillButton { id: last; kind: "secondary"; label: "Last"; y: 2600; width: implicitWidth }
        }
    }

    // A control comes into view with 24 to spare; the page's last control brings the page's end
    // with it and its first the page's top (the section's title), as far as they fit together.
    function test_focused_control_is_kept_in_view() {
        const host = makeHost()
        findChild(host.frame, "playbackPage").sourceComponent = threePage
        host.frame.requestedSectionIndex = 3
        tryVerify(() => host.frame.page !== null && host.frame.page.implicitHeight === 2800)
        verify(testLayout.settle(host), "laid out")
        const page = host.frame.page
        const scroller = host.frame.scroller
        focusRow(host, 3)
        keyClick(Qt.Key_Right)
        tryVerify(() => page.first.hasFocus)
        compare(scroller.contentY, 0)
        const areaTop = scroller.mapToItem(null, 0, 0).y
        keyClick(Qt.Key_Tab)
        verify(page.middle.hasFocus)
        // The middle control's bottom now sits 24 above the area's bottom.
        fuzzyCompare(page.middle.mapToItem(null, 0, 0).y + 42, areaTop + scroller.height - 24, 0.01)
        keyClick(Qt.Key_Tab)
        verify(page.last.hasFocus)
        fuzzyCompare(scroller.contentY, scroller.contentHeight - scroller.height, 0.01)
        // Back up: the middle control's top 24 below the area's top, then the page's top.
        keyClick(Qt.Key_Backtab)
        verify(page.middle.hasFocus)
        fuzzyCompare(page.middle.mapToItem(null, 0, 0).y, areaTop + 24, 0.01)
        keyClick(Qt.Key_Backtab)
        verify(page.first.hasFocus)
        compare(scroller.contentY, 0)
        // Focus moving in the section list never scrolls the page.
        keyClick(Qt.Key_Tab)
        const scrolled = scroller.contentY
        FocusState.reportFocusRect(60, 2000, 244, 48)
        compare(scroller.contentY, scrolled)
    }

    // Once the page scrolled to the control with the keys, the rectangle the focus moves start
    // from is where the control now stands: the next key walks from the place on the screen
    // (from the old one, Down skipped a row or left the next one half under the page's edge).
    function test_the_reported_rectangle_follows_the_scroll() {
        const host = makeHost()
        const page = showFakePage(host)
        focusRow(host, 3)
        keyClick(Qt.Key_Right)
        tryVerify(() => page.first.hasFocus)
        for (const control of [page.second, page.first]) {
            keyClick(control === page.second ? Qt.Key_Tab : Qt.Key_Backtab)
            verify(control.hasFocus)
            const at = control.mapToItem(null, 0, 0)
            fuzzyCompare(FocusState.shownY, at.y, 0.01)
            fuzzyCompare(FocusState.focusY, at.y, 0.01)
            fuzzyCompare(FocusState.shownX, at.x, 0.01)
        }
    }

    // In a short window the section list scrolls: the row taking the keys is brought into view,
    // going down to the last row and back up to the first.
    function test_focused_row_is_kept_in_view() {
        const many = []
        for (let i = 0; i < 9; ++i)
            many.push({ group: i % 3 === 0 ? "GROUP " + i : "", icon: "user", id: "section-" + i, title: "Section " + i })
        const host = makeHost({ sections: many, signedIn: false })
        host.height = 360
        verify(testLayout.settle(host), "laid out")
        const rows = findChild(host.frame, "rowScroller")
        verify(rows.contentHeight > rows.height)
        const shown = (i) => {
            const top = row(host, i).mapToItem(rows, 0, 0).y
            return top >= 0 && top + row(host, i).height <= rows.height
        }
        focusRow(host, 0)
        compare(rows.contentY, 0)
        for (let i = 1; i < 9; ++i) {
            keyClick(Qt.Key_Down)
            verify(row(host, i).hasFocus)
            verify(shown(i), "row " + i + " in view")
        }
        verify(rows.contentY > 0)
        for (let i = 7; i >= 0; --i) {
            keyClick(Qt.Key_Up)
            verify(shown(i), "row " + i + " in view")
        }
        compare(rows.contentY, 0)
    }

    function test_a_new_section_starts_at_its_top() {
        const host = makeHost()
        const page = showFakePage(host)
        host.frame.scroller.contentY = 600
        host.frame.requestedSectionIndex = 4
        compare(host.frame.scroller.contentY, 0)
    }

    // The same list again keeps its rows and the focus on them; a changed row is rewritten in place.
    function test_rows_are_kept_in_place() {
        const host = makeHost()
        focusRow(host, 2)
        const rows = [0, 1, 2, 3, 4].map(i => row(host, i))
        host.frame.settingsState = ({ sections: JSON.parse(JSON.stringify(sections)), signedIn: true, accountName: "Ada" })
        for (let i = 0; i < 5; ++i) verify(row(host, i) === rows[i], "row " + i + " kept")
        verify(rows[2].hasFocus)
        const renamed = JSON.parse(JSON.stringify(sections))
        renamed[1].title = "Household"
        host.frame.settingsState = ({ sections: renamed })
        verify(row(host, 1) === rows[1])
        compare(findChild(rows[1], "label").text, "Household")
        verify(rows[2].hasFocus)
        // A shorter list drops the rows past its end only.
        host.frame.settingsState = ({ sections: renamed.slice(0, 3) })
        compare(host.frame.sectionCount, 3)
        verify(row(host, 2) === rows[2])
    }

    // The account chosen in the chooser is forgotten at every sign-in and sign-out: after signing
    // out, "Choose an account" marks nobody, not the account just left. A rebuild that keeps the
    // guest signed out (a wrong password) keeps the choice, so the password can be typed again.
    function test_the_chosen_account_ends_with_the_session() {
        const accounts = [{ name: "Ada", hasPassword: true, master: true },
                          { name: "Temp", hasPassword: false, master: false }]
        const stateOf = signedIn => ({ sections: sections, accountsAvailable: true, masterExists: true,
                                       lockOpen: false, signedIn: signedIn, isMaster: false,
                                       accountName: signedIn ? "Temp" : "", accounts: accounts })
        const host = makeHost(stateOf(false))
        const frame = host.frame
        tryVerify(() => frame.page !== null && frame.page.chooser !== null)
        frame.page.chooser.choose(1, false) // Temp's pill: signed in at once
        compare(frame.chosenAccountIndex, 1)
        frame.settingsState = stateOf(true)
        compare(frame.chosenAccountIndex, -1)
        frame.settingsState = stateOf(false)
        tryVerify(() => frame.page.chooser !== null && frame.page.chooser.pillCount === 2)
        compare(frame.chosenAccountIndex, -1)
        for (let i = 0; i < 2; ++i)
            verify(!findChild(frame.page.chooser, "pill" + i).chosen, "pill " + i + " unmarked")

        frame.page.chooser.choose(0, true) // the master: waits for its password
        compare(frame.chosenAccountIndex, 0)
        frame.settingsState = stateOf(false)
        compare(frame.chosenAccountIndex, 0)
        verify(frame.page.signInForm !== null)
    }

    // Screens of the frame at the two content widths the settings pages are drawn for.
    function test_screenshots_data() {
        return [ { tag: "narrow", width: 860, file: "/tmp/frame-settings-860.png" },
                 { tag: "wide", width: 1672, file: "/tmp/frame-settings-1672.png" } ]
    }
    function test_screenshots(data) {
        const host = makeHost({ sections: sections, signedIn: true, accountName: "Ada", isMaster: true })
        host.width = data.width
        host.height = 560
        showFakePage(host)
        focusRow(host, 3)
        keyClick(Qt.Key_Right)
        tryVerify(() => host.frame.page.first.hasFocus)
        const backdrop = Qt.createQmlObject("import QtQuick; import Nortavine; Rectangle { anchors.fill: parent; z: -1; color: Theme.bg }", host)
        wait(300) // the selection's animations settle
        let done = false
        host.grabToImage(result => { result.saveToFile(data.file); done = true })
        tryVerify(() => done)
    }
}
