import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "SettingsGroup"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    // A row of the test: 100 high, focusable; Return picks option `value` of its entry.
    Component {
        id: testRow
        Item {
            id: row
            property var page: null
            property var entry: null
            property int entryIndex: -1
            objectName: "row" + entryIndex
            height: 100
            activeFocusOnTab: true
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return) {
                    row.page.activateRow(row.entry.id, row.entry.value)
                    event.accepted = true
                } else {
                    event.accepted = false
                }
            }
            onActiveFocusChanged: if (activeFocus) {
                const p = mapToItem(null, 0, 0)
                FocusState.reportFocusRect(p.x, p.y, width, height)
            }
        }
    }

    Component {
        id: testFooter
        Item {
            property var page: null
            property var region: null
            objectName: "footer"
            height: 40
        }
    }

    Component {
        id: pageComponent
        Item {
            id: host
            property alias page: page
            property int keysReachingHost: 0
            width: 1280
            height: 800
            Keys.onPressed: event => { host.keysReachingHost += 1; event.accepted = true }
            SettingsGroupPage {
                id: page
                pageWidth: host.width
                pageHeight: host.height
                pageTitle: "Settings"
                rowComponent: testRow
                footerComponent: testFooter
            }
        }
    }

    Component { id: listModel; ListModel {} }

    SignalSpy { id: stepSpy; signalName: "groupStep" }
    SignalSpy { id: contentSpy; signalName: "contentFocusRequested" }
    SignalSpy { id: leaveSpy; signalName: "leave" }
    SignalSpy { id: rowSpy; signalName: "rowActivated" }

    function group(title, rows) {
        const entries = []
        for (let i = 0; i < rows; ++i)
            entries.push({ id: title.toLowerCase() + "-" + i, value: "v" + i })
        return { kind: "settings-group", title: title, description: title + " options", icon: "settings",
                 regionId: title.toLowerCase(), settingsEntries: entries }
    }

    function regions(rows) {
        const model = createTemporaryObject(listModel, testCase)
        for (const r of rows)
            model.append(r)
        return model
    }

    // Creates the page, lets its first refocus tick run and hands the spies to it.
    function makePage(rows, props) {
        const host = createTemporaryObject(pageComponent, testCase)
        verify(host !== null)
        for (const key in props)
            host.page[key] = props[key]
        if (rows !== null)
            host.page.regions = regions(rows)
        for (const spy of [stepSpy, contentSpy, leaveSpy, rowSpy]) {
            spy.target = host.page
            spy.clear()
        }
        tryCompare(host.page, "refocusPending", false)
        return host
    }

    function tabAt(page, i) {
        const slot = page.slotAt(i)
        return slot ? slot.tab : null
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.holdRect = false
        FocusState.focusSerial = 0
        FocusState.shownSerial = 0
    }

    function test_widths_follow_the_breakpoints_data() {
        return [
            { tag: "899", width: 899, card: 180, padding: 24, gap: 16, tab: 152 },
            { tag: "900", width: 900, card: 232, padding: 48, gap: 24, tab: 204 },
            { tag: "1099", width: 1099, card: 232, padding: 48, gap: 24, tab: 204 },
            { tag: "1100", width: 1100, card: 272, padding: 48, gap: 32, tab: 244 },
        ]
    }

    function test_widths_follow_the_breakpoints(row) {
        const host = makePage([group("Playback", 1)], {})
        host.width = row.width
        const page = host.page
        compare(page.groupCard.x, row.padding)
        compare(page.groupCard.width, row.card)
        compare(page.contentPane.x, row.padding + row.card + row.gap)
        compare(page.contentPane.width, row.width - 2 * row.padding - row.card - row.gap)
        compare([page.groupCard.y, page.groupCard.height], [32, 800 - 64])
        const tab = tabAt(page, 0)
        compare(tab.width, row.tab)
        compare(tab.mapToItem(page.groupCard, 0, 0).x, 14)
        const bar = findChild(tab, "bar")
        compare(bar.x, row.tab - 12)
        compare(bar.x + bar.width, row.tab - 8)
        compare(findChild(tab, "title").width, row.tab - 68)
        compare(page.contentWidth, Math.min(page.contentPane.width, 900))
    }

    function test_content_column_stops_at_900() {
        const host = makePage([group("Playback", 1)], {})
        host.width = 1600
        verify(host.page.contentPane.width > 900)
        compare(host.page.contentWidth, 900)
        compare(host.page.rowsCard.width, 900)
    }

    function test_groups_without_regions() {
        const host = makePage(null, {})
        const page = host.page
        compare(page.firstGroup, 1)
        compare(page.currentGroup, 1)
        compare(page.groupTitle, "")
        compare(page.groupDescription, "")
        verify(page.footer !== null)
        host.page.regions = regions([])
        compare(page.firstGroup, 1)
        compare(page.currentGroup, 1)
        verify(page.footer !== null)
    }

    function test_first_group_follows_row_zero() {
        const filters = { kind: "filters", title: "", description: "", icon: "", regionId: "filters",
                          settingsEntries: [] }
        let host = makePage([filters, group("Playback", 2), group("Subtitles", 1)], {})
        compare(host.page.firstGroup, 1)
        compare(host.page.currentGroup, 1)
        compare(tabAt(host.page, 0), null)
        compare(host.page.slotAt(0).height, 0)
        verify(host.page.footer !== null)
        compare(host.page.footer.region.kind, "filters")
        compare(host.page.groupTitle, "Playback")

        host = makePage([group("Playback", 2), filters, group("Subtitles", 1)], {})
        compare(host.page.firstGroup, 0)
        compare(host.page.footer, null)
        compare(tabAt(host.page, 1), null, "later rows of other kinds get an empty slot")
        verify(tabAt(host.page, 2) !== null)
    }

    function test_requested_group_is_clamped() {
        const host = makePage([group("A", 1), group("B", 1), group("C", 1)], {})
        host.page.requestedGroup = 10
        compare(host.page.currentGroup, 2)
        compare(host.page.groupTitle, "C")
        host.page.requestedGroup = -5
        compare(host.page.currentGroup, 0)
        compare(tabAt(host.page, 0).isCurrent, true)
        compare(tabAt(host.page, 2).isCurrent, false)
    }

    function test_first_tick_focuses_the_current_tab() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        verify(tabAt(host.page, 0).hasFocus)
        compare(FocusState.zone, "other", "a tab that gains focus writes the zone")
    }

    function test_first_tick_leaves_focus_in_the_chrome() {
        FocusState.keyboardActive = true
        FocusState.zone = "nav"
        const host = makePage([group("A", 1)], {})
        compare(host.page.groupFocusSerial, 0)
        compare(tabAt(host.page, 0).hasFocus, false)
        compare(FocusState.zone, "nav")
    }

    function test_down_and_up_move_between_tabs() {
        const host = makePage([group("A", 1), group("B", 3), group("C", 1)], {})
        const page = host.page
        FocusState.keyboardActive = true
        const serial = page.groupFocusSerial
        keyClick(Qt.Key_Down)
        compare(page.requestedGroup, 1)
        compare(page.currentGroup, 1)
        compare(page.groupFocusSerial, serial + 1)
        verify(tabAt(page, 1).hasFocus)
        compare(page.groupTitle, "B")
        compare(page.groupDescription, "B options")
        verify(findChild(page, "row2") !== null)
        keyClick(Qt.Key_Down)
        verify(tabAt(page, 2).hasFocus)
        // The last tab swallows Down.
        keyClick(Qt.Key_Down)
        verify(tabAt(page, 2).hasFocus)
        compare(page.requestedGroup, 2)
        compare(stepSpy.count, 0)
        keyClick(Qt.Key_Up)
        verify(tabAt(page, 1).hasFocus)
        compare(host.keysReachingHost, 0)
        // Other keys travel on through the page to its host.
        keyClick(Qt.Key_A)
        compare(host.keysReachingHost, 1)
    }

    function test_leaving_from_the_first_tab_data() {
        return [
            { tag: "sidebar Up", topBar: false, key: Qt.Key_Up, leaves: 0 },
            { tag: "sidebar Left", topBar: false, key: Qt.Key_Left, leaves: 1 },
            { tag: "top bar Up", topBar: true, key: Qt.Key_Up, leaves: 1 },
            { tag: "top bar Left", topBar: true, key: Qt.Key_Left, leaves: 0 },
        ]
    }

    function test_leaving_from_the_first_tab(row) {
        const host = makePage([group("A", 1), group("B", 1)], { topBarLayout: row.topBar })
        verify(tabAt(host.page, 0).hasFocus)
        keyClick(row.key)
        compare(leaveSpy.count, row.leaves)
        compare(host.keysReachingHost, 0, "swallowed either way")
        verify(tabAt(host.page, 0).hasFocus)
        compare(host.page.requestedGroup, 0)
    }

    function test_enter_keys_move_into_the_content_data() {
        return [{ tag: "Right", key: Qt.Key_Right }, { tag: "Return", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space }]
    }

    function test_enter_keys_move_into_the_content(row) {
        const host = makePage([group("A", 2)], {})
        keyClick(row.key)
        compare(host.page.contentActive, true)
        verify(host.page.contentEntry.activeFocus)
        tryCompare(contentSpy, "count", 1)
        compare(host.page.contentFocusPending, false)
        compare(contentSpy.signalArguments[0][0], true)
    }

    function test_tab_navigation_into_the_content_goes_back_to_the_tab() {
        const host = makePage([group("A", 2)], {})
        const serial = host.page.groupFocusSerial
        host.page.contentActive = true
        host.page.contentEntry.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(host.page, "groupFocusSerial", serial + 1)
        compare(contentSpy.count, 0)
        compare(host.page.contentActive, false)
        verify(tabAt(host.page, 0).hasFocus)
    }

    function test_focus_targets_do_nothing_while_a_move_holds() {
        const host = makePage([group("A", 2)], {})
        FocusState.holdRect = true
        host.page.focusContent()
        host.page.contentExit.forceActiveFocus()
        compare(contentSpy.count, 0)
        wait(0)
        compare(contentSpy.count, 0)
        FocusState.holdRect = false
        host.page.contentEntry.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(contentSpy, "count", 1)
        compare(contentSpy.signalArguments[0][0], true, "the request pending from before the hold")
        host.page.contentExit.forceActiveFocus(Qt.TabFocusReason)
        tryCompare(contentSpy, "count", 2)
        compare(contentSpy.signalArguments[1][0], false)
    }

    function test_keys_reaching_the_page() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        const page = host.page
        page.pageKeys.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(stepSpy.count, 2)
        compare([stepSpy.signalArguments[0][0], stepSpy.signalArguments[1][0]], [true, false])
        compare(FocusState.keyboardActive, true)
        keyClick(Qt.Key_Right)
        compare(contentSpy.count, 1)
        compare(contentSpy.signalArguments[0][0], true)
        page.contentActive = true
        const serial = page.groupFocusSerial
        page.pageKeys.forceActiveFocus()
        keyClick(Qt.Key_Left)
        compare(page.contentActive, false)
        compare(page.groupFocusSerial, serial + 1)
        verify(tabAt(page, 0).hasFocus)
        compare(host.keysReachingHost, 0)
    }

    function test_selecting_the_requested_group_bumps_nothing() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        const page = host.page
        page.contentActive = true
        const serial = page.groupFocusSerial
        page.selectGroup(0)
        compare(page.groupFocusSerial, serial)
        compare(page.contentActive, false)
        page.moveGroup(0, 0)
        compare(page.groupFocusSerial, serial + 1, "a move bumps even when nothing changes")
    }

    function test_click_selects_and_focuses_the_tab() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        FocusState.keyboardActive = true
        mouseClick(tabAt(host.page, 1))
        compare(FocusState.keyboardActive, false)
        compare(host.page.currentGroup, 1)
        verify(tabAt(host.page, 1).hasFocus)
        compare(findChild(tabAt(host.page, 1), "ring").border.width, 0)
    }

    function test_zone_content_hands_focus_back_to_the_tab() {
        const host = makePage([group("A", 1)], {})
        host.page.contentActive = true
        FocusState.zone = "settings"
        const serial = host.page.groupFocusSerial
        FocusState.zone = "content"
        compare(host.page.contentActive, false)
        compare(host.page.refocusPending, true)
        tryCompare(host.page, "groupFocusSerial", serial + 1)
    }

    function test_replaced_regions_refocus_the_content_side() {
        const host = makePage([group("A", 2)], {})
        host.page.contentActive = true
        host.page.regions = regions([group("A", 2), group("B", 1)])
        tryCompare(contentSpy, "count", 1)
        compare(contentSpy.signalArguments[0][0], true)
    }

    function test_row_activation() {
        const host = makePage([group("Playback", 3)], {})
        const row = findChild(host.page, "row1")
        row.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(rowSpy.count, 1)
        compare([rowSpy.signalArguments[0][0], rowSpy.signalArguments[0][1]], ["playback-1", "v1"])
        compare(host.page.contentActive, true)
        verify(host.page.pageKeys.activeFocus)
    }

    function test_footnote_sits_10_below_the_rows_card() {
        const host = makePage([group("A", 1)], {})
        compare(findChild(host.page, "footnote"), null)
        host.page.footnote = "Changes apply at once."
        const note = findChild(host.page, "footnote")
        verify(note !== null)
        const card = host.page.rowsCard
        tryCompare(note.parent, "y", card.y + card.height + 10)
        host.page.footnote = ""
        tryVerify(() => findChild(host.page, "footnote") === null)
    }

    function test_focused_rows_are_scrolled_into_view() {
        const host = makePage([group("A", 20), group("B", 1)], {})
        const page = host.page
        const scroller = page.scroller
        const top = scroller.mapToItem(null, 0, 0)
        const vh = scroller.height
        verify(scroller.contentHeight > vh)

        // A row below the visible area: its bottom ends 24 above the pane's bottom.
        const far = findChild(page, "row12")
        far.forceActiveFocus()
        const bottom = far.mapToItem(null, 0, far.height).y
        compare(bottom, top.y + vh - 24)

        // A row above it: its top starts 24 below the pane's top.
        const near = findChild(page, "row3")
        near.forceActiveFocus()
        compare(near.mapToItem(null, 0, 0).y, top.y + 24)

        // The first row with its margin, and never past the content's end.
        findChild(page, "row0").forceActiveFocus()
        compare(findChild(page, "row0").mapToItem(null, 0, 0).y, top.y + 24)
        FocusState.reportFocusRect(top.x + 10, top.y - 5000, 10, 10)
        compare(scroller.contentY, 0, "never above the content's top")
        const last = findChild(page, "row19")
        last.forceActiveFocus()
        compare(last.mapToItem(null, 0, last.height).y, top.y + vh - 24)
        FocusState.reportFocusRect(top.x + 10, top.y + 10000, 10, 10)
        compare(scroller.contentY, scroller.contentHeight - vh, "never past the content's end")

        // A rectangle left of the pane (a tab) scrolls nothing.
        FocusState.reportFocusRect(0, 0, 10, 10)
        compare(scroller.contentY, scroller.contentHeight - vh)

        // Holding the shown rectangle scrolls nothing either.
        FocusState.holdRect = true
        findChild(page, "row0").forceActiveFocus()
        compare(scroller.contentY, scroller.contentHeight - vh)
        FocusState.holdRect = false

        // Another group starts at its top.
        page.requestedGroup = 1
        compare(scroller.contentY, 0)
    }

    function test_tab_looks() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        const current = tabAt(host.page, 0)
        const other = tabAt(host.page, 1)
        FocusState.keyboardActive = false
        tryVerify(() => Qt.colorEqual(current.color, "#14FFFFFF"))
        tryVerify(() => Qt.colorEqual(other.color, "transparent"))
        FocusState.keyboardActive = true
        tryVerify(() => Qt.colorEqual(current.color, "#24FFFFFF"))
        compare(findChild(current, "ring").border.width, 2)
        tryCompare(current, "barHeight", 20)
        compare(other.barHeight, 0)
        verify(Qt.colorEqual(findChild(current, "tile").color, "#2E7C6CFF"))
        verify(Qt.colorEqual(findChild(other, "tile").color, "#0DFFFFFF"))
        verify(Qt.colorEqual(findChild(current, "icon").color, Theme.accent))
        verify(Qt.colorEqual(findChild(other, "icon").color, Theme.textMuted))
        mouseMove(other, 20, 20)
        tryVerify(() => Qt.colorEqual(other.color, "#0AFFFFFF"))
    }

    function test_tab_accessibility_and_long_titles() {
        const longTitle = "A very long group title that cannot fit in the row"
        const host = makePage([group(longTitle, 1)], {})
        const tab = tabAt(host.page, 0)
        compare(tab.Accessible.role, Accessible.PageTab)
        compare(tab.Accessible.name, longTitle)
        verify(findChild(tab, "title").truncated)
        compare(findChild(tab, "title").textFormat, Text.PlainText)
        host.page.requestedGroup = 0
        tab.Accessible.pressAction()
        compare(host.page.contentActive, false)
    }

    function test_focus_request_only_moves_the_current_tab() {
        const host = makePage([group("A", 1), group("B", 1)], {})
        const page = host.page
        page.pageKeys.forceActiveFocus()
        page.requestedGroup = 1
        verify(!tabAt(page, 1).hasFocus, "a tab that becomes current does not take focus by itself")
        page.requestGroupFocus()
        verify(tabAt(page, 1).hasFocus)
    }
}
