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
        // The rows, tabs and chips are placed on the next frame: wait for it, as a viewer would.
        verify(testLayout.settle(host), "laid out")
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
        // The card may still be growing when the footnote appears: compare with its height then.
        tryVerify(() => note.parent.y === card.y + card.height + 10,
                  5000, "footnote at " + note.parent.y + ", card ends at " + (card.y + card.height))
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

    // ---- the filter column, the preview tile and the page's notice

    Component {
        id: filterPageComponent
        Item {
            id: filterHost
            property alias page: page
            property int keysReachingHost: 0
            width: 1280
            height: 800
            Keys.onPressed: event => { filterHost.keysReachingHost += 1; event.accepted = true }
            SettingsGroupPage {
                id: page
                pageWidth: filterHost.width
                pageHeight: filterHost.height
                pageTitle: "Library"
                rowComponent: testRow
            }
        }
    }

    Component { id: filterColumnComponent; FilterColumn {} }

    function filters() {
        return { kind: "filters", title: "", description: "", icon: "", regionId: "", settingsEntries: [],
                 filterRows: [
                     { id: "type", label: "Type", selectedId: "series", options: [{ id: "movie", label: "Movies" }, { id: "series", label: "Series" }] },
                     { id: "empty", label: "Nothing", selectedId: "", options: [] },
                     { id: "sort", label: "Sort", options: [{ id: "recent", label: "<b>Recent</b>" }] },
                 ] }
    }

    function makeFilterPage(rows, width) {
        const host = createTemporaryObject(filterPageComponent, testCase, { width: width })
        verify(host !== null)
        host.page.regions = regions(rows)
        for (const spy of [stepSpy, contentSpy, leaveSpy, rowSpy]) {
            spy.target = host.page
            spy.clear()
        }
        tryCompare(host.page, "refocusPending", false)
        // The rows, tabs and chips are placed on the next frame: wait for it, as a viewer would.
        verify(testLayout.settle(host), "laid out")
        return host
    }

    // The chips of a filter column, top to bottom.
    function chipsOf(column) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "filterChip")
                    found.push(child)
                walk(child)
            }
        }
        walk(column.stack)
        return found.sort((a, b) => a.mapToItem(column.stack, 0, 0).y - b.mapToItem(column.stack, 0, 0).y)
    }

    function test_filter_column_widths_data() {
        return [
            { tag: "899.9", width: 899.9, column: 152 },
            { tag: "900", width: 900, column: 204 },
            { tag: "1100", width: 1100, column: 244 },
        ]
    }

    function test_filter_column_widths(row) {
        const host = makeFilterPage([filters(), group("Playback", 1)], row.width)
        const column = host.page.footer
        verify(column !== null, "region 0 is filters: the column shows")
        compare(column.columnWidth, row.column)
        compare(column.mapToItem(host.page.groupCard, 0, 0).x, 14)
        // Under the tab of the first group.
        const tab = tabAt(host.page, 1)
        verify(column.mapToItem(null, 0, 0).y >= tab.mapToItem(null, 0, 0).y + tab.height)
        const chips = chipsOf(column)
        compare(chips.map(c => c.label), ["Movies", "Series", "<b>Recent</b>"])
        for (let i = 0; i < chips.length; ++i) {
            // Wider for a long label, up to the room the card leaves (the label is elided past it).
            compare(chips[i].width, Math.min(Math.max(row.column, chips[i].contentWidth + 28), Math.max(column.width - 18, row.column)))
            compare(chips[i].height, 34)
            // Groups follow each other with no gap, 22 below the column's top; an empty group
            // takes no room.
            compare(chips[i].mapToItem(column.stack, 0, 0).y, 22 + 34 * i)
        }
        compare([chips[0].width, chips[1].width], [row.column, row.column])
        compare(findChild(chips[2], "label").textFormat, Text.PlainText)
        compare(findChild(chips[2], "label").text, "<b>Recent</b>")
        compare(findChild(chips[0], "icon").name, "back")
        // The option in force stands out; the others keep the resting tint.
        compare(chips.map(c => c.selected), [false, true, false])
        verify(Qt.colorEqual(findChild(chips[1], "pill").color, Brushes.buttonLooks.chosen.fill))
        verify(Qt.colorEqual(findChild(chips[0], "pill").color, "#14FFFFFF"))
    }

    function test_filter_column_only_while_region_zero_is_not_a_group() {
        let host = makeFilterPage([group("Playback", 1), filters()], 1280)
        compare(host.page.footer, null)
        host = makeFilterPage([], 1280)
        verify(host.page.footer !== null, "an empty page shows the (empty) column")
        compare(chipsOf(host.page.footer).length, 0)
    }

    function test_filter_chips_activate_with_their_own_group() {
        const host = makeFilterPage([filters(), group("Playback", 1)], 1280)
        const chips = chipsOf(host.page.footer)
        FocusState.keyboardActive = true
        mouseClick(chips[2])
        compare(rowSpy.count, 1)
        compare([rowSpy.signalArguments[0][0], rowSpy.signalArguments[0][1]], ["sort", "recent"])
        verify(!FocusState.keyboardActive, "a click hides the rings")
        verify(chips[2].hasFocus)
        verify(!findChild(chips[2], "ring").visible)

        // Keys: Return or Space once each; arrows go on to the page's own handling.
        FocusState.keyboardActive = true
        chips[1].focusScope.forceActiveFocus()
        const p = chips[1].mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [p.x, p.y, chips[1].width, 34])
        compare([FocusState.shownX, FocusState.shownY], [p.x, p.y])
        verify(findChild(chips[1], "ring").visible)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(rowSpy.count, 3)
        compare([rowSpy.signalArguments[1][0], rowSpy.signalArguments[1][1]], ["type", "series"])
        keyClick(Qt.Key_Down)
        compare(stepSpy.count, 1)
        compare(stepSpy.signalArguments[0][0], true)
        compare(rowSpy.count, 3)

        findChild(chips[0], "pill").Accessible.pressAction()
        compare(rowSpy.count, 4)
        compare(rowSpy.signalArguments[3][1], "movie")
    }

    function test_last_tab_passes_down_to_the_filters() {
        let host = makeFilterPage([filters(), group("Playback", 1), group("Subtitles", 1)], 1280)
        host.page.requestedGroup = 2
        host.page.requestGroupFocus()
        verify(tabAt(host.page, 2).hasFocus)
        keyClick(Qt.Key_Down)
        compare(stepSpy.count, 1, "Down on the last group goes on to the page, towards the filters")
        compare(stepSpy.signalArguments[0][0], true)

        host = makeFilterPage([group("Playback", 1), group("Subtitles", 1)], 1280)
        host.page.requestedGroup = 1
        host.page.requestGroupFocus()
        keyClick(Qt.Key_Down)
        compare(stepSpy.count, 0, "without filters Down on the last group stays there")
    }

    function test_filter_column_of_record_arrays_and_long_labels() {
        // The controller hands options as arrays of maps; a long label grows its chip.
        const chosen = []
        const page = { pageWidth: 1280, rowActivated: (k, v) => chosen.push([k, v]) }
        const column = createTemporaryObject(filterColumnComponent, testCase, { page: page, width: 400, height: 300,
            region: { filterRows: [{ id: "genre", options: [{ id: "a", label: "A" },
                                                             { id: "b", label: "A rather long genre name here" }] }] } })
        const chips = chipsOf(column)
        compare(chips.length, 2)
        compare(chips[0].width, 244)
        verify(chips[1].width > 244, "a long label makes its chip wider than the column")
        verify(chips[1].width <= 400 - 18, "up to 14 inside the card's right edge")
        mouseClick(chips[1])
        compare(chosen, [["genre", "b"]])
    }

    function test_filter_column_scrolls_to_the_focused_chip() {
        const many = []
        for (let i = 0; i < 30; ++i)
            many.push({ id: "o" + i, label: "Option " + i })
        const host = makeFilterPage([{ kind: "filters", title: "", description: "", icon: "", regionId: "", settingsEntries: [],
                                       filterRows: [{ id: "many", label: "Many", options: many }] },
                                     group("Playback", 1)], 1280)
        const column = host.page.footer
        verify(column.height > 0)
        verify(column.mapToItem(null, 0, 0).y + column.height <= host.page.groupCard.mapToItem(null, 0, 0).y + host.page.groupCard.height,
               "the column stays inside the card")
        const chips = chipsOf(column)
        chips[29].focusScope.forceActiveFocus()
        const top = chips[29].mapToItem(column, 0, 0).y
        verify(top >= 0 && top + 34 <= column.height, "the last chip is scrolled into view")
        chips[0].focusScope.forceActiveFocus()
        compare(column.scroller.contentY, 0)
    }

    function test_preview_tile_above_the_rows() {
        const pic = createTemporaryObject(pictureComponent, testCase)
        let grabbed = false
        pic.grabToImage(result => { result.saveToFile("/tmp/states-preview-4x3.png"); grabbed = true })
        tryVerify(() => grabbed)
        const withPreview = Object.assign(group("Appearance", 2), { hasPreview: true, image: "file:///tmp/states-preview-4x3.png" })
        const host = makePage([withPreview, group("Playback", 1)], {})
        const tile = host.page.previewTile
        verify(tile !== null)
        compare([tile.width, tile.height], [384, 216])
        compare(tile.mapToItem(host.page.rowsCard, 0, 0).y, -216 - 10, "10 above the rows card")
        compare(findChild(tile, "picture").Accessible.name, "Preview of Appearance")
        compare(findChild(tile, "picture").fillMode, Image.PreserveAspectCrop)
        tryCompare(findChild(tile, "picture"), "status", Image.Ready)
        // A 4:3 picture covers the tile: cropped, never letterboxed.
        const picture = findChild(tile, "picture")
        verify(picture.paintedWidth >= 384 - 0.5 && picture.paintedHeight >= 216 - 0.5)
        compare(findChild(tile, "frame").radius, 18)

        // A group without a preview has no tile; an unusable picture keeps the frame.
        host.page.requestedGroup = 1
        compare(host.page.previewTile, null)
        host.page.regions.setProperty(1, "hasPreview", true)
        ignoreWarning(/Cannot open: file:\/\/\/nonexistent\.png/)
        host.page.regions.setProperty(1, "image", "file:///nonexistent.png")
        verify(host.page.previewTile !== null)
        tryCompare(findChild(host.page.previewTile, "picture"), "status", Image.Error)
        compare(findChild(host.page.previewTile, "frame").color, Theme.surface)
        compare(findChild(host.page.previewTile, "picture").Accessible.name, "Preview of Playback")
    }

    Component {
        id: pictureComponent
        Rectangle { width: 400; height: 300; color: "#FF3366AA" }
    }

    function test_page_notice_text() {
        const host = makePage([group("A", 1)], {})
        const page = host.page
        compare(page.noticeItem, null)
        page.noticeText = "<b>Changes</b> reach every profile."
        page.noticeLabel = "Notice"
        const notice = page.noticeItem
        verify(notice !== null)
        compare(notice.text, "<b>Changes</b> reach every profile.")
        compare(notice.textFormat, Text.PlainText)
        compare(notice.Accessible.name, "Notice")
        compare(notice.width, Math.min(page.contentWidth, 900))
        tryVerify(() => notice.mapToItem(page.rowsCard, 0, 0).y >= page.rowsCard.height, 1000, "under the rows")
        host.width = 1600
        compare(notice.width, 900)
        const oneLine = notice.height
        page.noticeText = "word ".repeat(400)
        verify(notice.height > oneLine, "a long notice wraps and grows the column")
        page.noticeText = ""
        tryCompare(page, "noticeItem", null)
    }
}
