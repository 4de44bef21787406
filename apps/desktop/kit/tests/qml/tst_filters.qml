import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "Filters"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    Component {
        id: hostComponent
        Item { signal choosePageOption(string kind, string value) }
    }
    Component { id: listModel; ListModel {} }
    Component { id: barComponent; FilterBar {} }
    Component { id: chipsComponent; FilterChipsRow {} }
    // Something else on the page that can take the keyboard focus.
    Component { id: otherComponent; Item { width: 10; height: 10; activeFocusOnTab: true } }

    SignalSpy { id: chooseSpy; signalName: "choosePageOption" }

    function options(n, prefix) {
        const out = []
        for (let i = 0; i < n; ++i) out.push({ id: prefix + i, label: "Option " + i })
        return out
    }

    // A region's filterRows: [{id, label, selectedId, selectedIndex, options}].
    function filterRows(filters) {
        const model = createTemporaryObject(listModel, testCase)
        for (const f of filters) model.append(f)
        return model
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        chooseSpy.target = host
        chooseSpy.clear()
        return host
    }

    function threeFilters() {
        return filterRows([
            { id: "type", label: "Type", selectedId: "t0", selectedIndex: 0, options: options(3, "t") },
            { id: "genre", label: "Genre", selectedId: "g1", selectedIndex: 1, options: options(4, "g") },
            { id: "year", label: "Year", selectedId: "y0", selectedIndex: 0, options: options(11, "y") },
        ])
    }

    function makeBar(rows, index) {
        return createTemporaryObject(barComponent, testCase,
                                     { host: makeHost(), regionIndex: index === undefined ? 2 : index,
                                       region: { kind: "filters", filterRows: rows }, width: 1000 })
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = -1
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
    }

    function test_bar_shares_its_width() {
        const bar = makeBar(threeFilters())
        compare(bar.implicitHeight, 68)
        compare(findChild(bar, "strip").width, 904)
        const xs = [0, 306, 612]
        for (let i = 0; i < 3; ++i) {
            const select = findChild(bar, "filter" + i)
            compare(select.x, xs[i])
            compare(select.width, 292)
            compare(select.height, 68)
        }
        compare(findChild(findChild(bar, "filter1"), "value").text, "Option 1")
        compare(findChild(findChild(bar, "filter1"), "caption").text, "Genre")
        compare(findChild(findChild(bar, "filter1"), "box").Accessible.name, "Genre: Option 1")
        const empty = makeBar(filterRows([]))
        compare(empty.implicitHeight, 0)
    }

    // The page's filters change under a bar that is shown (Discover loses its Genre filter once
    // TMDB's catalogues lead, gains one back, or has none left): the drop-downs and the strip's
    // width follow at once, and nothing is read past the filters there are.
    function test_filters_come_and_go_while_shown() {
        const rows = threeFilters()
        const bar = makeBar(rows)
        const strip = findChild(bar, "strip")
        const year = { id: "year", label: "Year", selectedId: "y0", selectedIndex: 0, options: options(11, "y") }
        const catalog = { id: "catalog", label: "Catalog", selectedId: "c0", selectedIndex: 0, options: options(3, "c") }
        const steps = [
            { name: "Genre removed", change: () => rows.remove(1), labels: ["Type", "Year"] },
            { name: "a filter added", change: () => rows.insert(1, catalog), labels: ["Type", "Catalog", "Year"] },
            { name: "in place, then the last one gone", change: () => { rows.set(1, year); rows.remove(2) },
              labels: ["Type", "Year"] },
            { name: "three at the end", change: () => { rows.append(catalog); rows.append(catalog); rows.append(year) },
              labels: ["Type", "Year", "Catalog", "Catalog", "Year"] },
            { name: "all gone", change: () => rows.clear(), labels: [] },
            { name: "back again", change: () => rows.append(year), labels: ["Year"] },
        ]
        for (const step of steps) {
            step.change()
            const n = step.labels.length
            compare(bar.count, n, step.name)
            compare(bar.implicitHeight, n > 0 ? 68 : 0, step.name)
            // Equal shares of the 904 wide strip, 14 apart.
            const share = n > 0 ? (904 - 14 * (n - 1)) / n : 0
            compare(strip.contentWidth, n > 0 ? 904 : 0, step.name)
            for (let i = 0; i < n; ++i) {
                const select = findChild(bar, "filter" + i)
                verify(select, step.name + ": filter " + i)
                compare(select.x, i * (share + 14), step.name)
                compare(select.width, share, step.name)
                compare(findChild(select, "caption").text, step.labels[i], step.name)
            }
            verify(!findChild(bar, "filter" + n), step.name + ": no drop-down past the filters")
        }
    }

    function test_too_many_drop_downs_scroll_to_the_focused_one() {
        const many = []
        for (let i = 0; i < 7; ++i)
            many.push({ id: "f" + i, label: "Filter " + i, selectedId: "", selectedIndex: 0, options: options(2, "o") })
        const bar = makeBar(filterRows(many), 2)
        const strip = findChild(bar, "strip")
        compare(findChild(bar, "filter6").width, 160)
        compare(strip.contentWidth, 7 * 160 + 6 * 14)
        verify(strip.interactive)
        FocusState.keyboardActive = true
        FocusState.focusGroup = 2
        FocusState.focusRow = 0
        FocusState.focusIndex = 6
        tryCompare(strip, "contentX", strip.contentWidth - strip.width)
        FocusState.focusIndex = 0
        tryCompare(strip, "contentX", 0)
    }

    function test_choosing_sends_filter_and_option_ids() {
        const bar = makeBar(threeFilters())
        const genre = findChild(bar, "filter1")
        mouseClick(findChild(genre, "box"))
        verify(genre.isOpen)
        compare(genre.highlighted, 1)
        tryVerify(() => genre.optionList.opened)
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Return)
        compare(chooseSpy.count, 1)
        compare(chooseSpy.signalArguments[0][0], "genre")
        compare(chooseSpy.signalArguments[0][1], "g2")
        verify(!genre.optionList.opened)
        verify(!genre.isOpen)
        verify(findChild(genre, "box").activeFocus)
        // The option in force: the list closes and nothing is sent.
        keyClick(Qt.Key_Space)
        tryVerify(() => genre.optionList.opened)
        keyClick(Qt.Key_Return)
        compare(chooseSpy.count, 1)
        verify(!genre.optionList.opened)
    }

    // The open list wears the looks of every other list: the keys' cursor the white ring, the
    // option in force the chosen fill with a check mark; never the accent for the cursor.
    function test_list_rows_show_focus_and_choice_as_everywhere() {
        const bar = makeBar(threeFilters())
        const genre = findChild(bar, "filter1")
        FocusState.focusGroup = 2
        FocusState.focusIndex = 1
        FocusState.keyboardActive = true
        tryVerify(() => findChild(genre, "box").activeFocus)
        keyClick(Qt.Key_Return)
        tryVerify(() => genre.optionList.opened)
        keyClick(Qt.Key_Down)
        compare(genre.highlighted, 2)
        const list = genre.optionList.contentItem
        const chosen = findChild(list, "option1")
        const cursor = findChild(list, "option2")
        const ring = findChild(cursor, "ring")
        verify(ring.visible)
        compare(ring.border.width, 2)
        verify(Qt.colorEqual(ring.border.color, Theme.text))
        verify(!Qt.colorEqual(cursor.color, Theme.accent), "the cursor is no accent fill")
        verify(Qt.colorEqual(findChild(cursor, "label").color, Theme.text))
        verify(!findChild(cursor, "check").visible)

        verify(Qt.colorEqual(chosen.color, Brushes.buttonLooks.chosen.fill))
        verify(Qt.colorEqual(findChild(chosen, "label").color, Brushes.buttonLooks.chosen.caption))
        verify(findChild(chosen, "check").visible)
        verify(!findChild(chosen, "ring").visible)

        // On the option in force both show: the ring over the chosen fill.
        keyClick(Qt.Key_Up)
        verify(findChild(chosen, "ring").visible)
        verify(Qt.colorEqual(chosen.color, Brushes.buttonLooks.chosen.fill))
        verify(!findChild(cursor, "ring").visible)
        keyClick(Qt.Key_Escape)
        tryVerify(() => !genre.optionList.opened)
    }

    function test_pointer_on_the_list() {
        const bar = makeBar(threeFilters())
        const genre = findChild(bar, "filter1")
        const box = findChild(genre, "box")
        mouseClick(box)
        tryVerify(() => genre.optionList.opened)
        // A click on an option chooses it.
        mouseClick(findChild(genre.optionList.contentItem, "option3"))
        compare(chooseSpy.count, 1)
        compare(chooseSpy.signalArguments[0][1], "g3")
        verify(!genre.optionList.opened)
        // A click on the box of an open list closes it.
        mouseClick(box)
        tryVerify(() => genre.optionList.opened)
        mouseClick(box)
        tryVerify(() => !genre.optionList.opened)
        verify(!genre.isOpen)
        // A press elsewhere on the page closes it.
        mouseClick(box)
        tryVerify(() => genre.optionList.opened)
        mouseClick(testCase, 1200, 700)
        tryVerify(() => !genre.optionList.opened)
        verify(!genre.isOpen)
        compare(chooseSpy.count, 1)
    }

    function test_eleven_options_scroll() {
        const bar = makeBar(threeFilters())
        const year = findChild(bar, "filter2")
        year.openList()
        tryVerify(() => year.optionList.opened)
        compare(year.optionList.height, 320)
        const rows = findChild(year.optionList.contentItem, "rows")
        compare(rows.contentY, 0)
        keyClick(Qt.Key_End)
        compare(year.highlighted, 10)
        compare(rows.contentY, 198)
        keyClick(Qt.Key_Down)
        compare(year.highlighted, 10)
        keyClick(Qt.Key_Home)
        compare(year.highlighted, 0)
        keyClick(Qt.Key_Up)
        compare(year.highlighted, 0)
        // Left, Right and Tab stay in the open list.
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Tab)
        verify(year.optionList.opened)
        compare(FocusState.keyboardActive, true)
        // Escape closes without choosing, the focus back on the box.
        keyClick(Qt.Key_Escape)
        verify(!year.optionList.opened)
        compare(chooseSpy.count, 0)
        verify(findChild(year, "box").activeFocus)
        compare(findChild(year, "chevron").text, "\u2304")
    }

    function test_list_closes_when_it_loses_the_keyboard() {
        const bar = makeBar(threeFilters())
        const other = createTemporaryObject(otherComponent, testCase)
        const type = findChild(bar, "filter0")
        type.openList()
        tryVerify(() => type.optionList.opened)
        compare(findChild(type, "chevron").text, "\u2303")
        other.forceActiveFocus()
        tryVerify(() => !type.optionList.opened)
        verify(!type.isOpen)
        compare(findChild(type, "chevron").text, "\u2304")
        // The element that took the keyboard keeps it.
        wait(50)
        verify(other.activeFocus)
        compare(chooseSpy.count, 0)
    }

    function test_list_placement_and_clamped_selection() {
        const rows = filterRows([
            { id: "a", label: "A", selectedId: "", selectedIndex: 5, options: options(3, "a") },
            { id: "b", label: "B", selectedId: "", selectedIndex: 0, options: [] },
        ])
        const bar = makeBar(rows)
        const a = findChild(bar, "filter0")
        compare(findChild(a, "value").text, "Option 2")
        a.openList()
        tryVerify(() => a.optionList.opened)
        compare(a.highlighted, 2)
        compare(a.optionList.y, 74)
        compare(a.optionList.height, 150)
        a.closeList()
        // Near the window's bottom the list opens above the box.
        bar.y = 600
        a.openList()
        tryVerify(() => a.optionList.opened)
        compare(a.optionList.y, -156)
        a.closeList()
        // No options: nothing opens.
        const b = findChild(bar, "filter1")
        compare(findChild(b, "value").text, "")
        mouseClick(findChild(b, "box"))
        verify(!b.isOpen)
    }

    function test_select_takes_focus_at_its_position() {
        const bar = makeBar(threeFilters(), 2)
        const serial = FocusState.focusSerial
        FocusState.keyboardActive = true
        FocusState.focusGroup = 2
        FocusState.focusRow = 0
        FocusState.focusIndex = 1
        const box = findChild(findChild(bar, "filter1"), "box")
        tryVerify(() => box.activeFocus)
        verify(FocusState.focusSerial > serial)
        compare(FocusState.focusWidth, 292)
        compare(FocusState.focusHeight, 68)
        compare(box.border.width, 2)
        // Another region's filters show none.
        const other = makeBar(threeFilters(), 3)
        verify(!findChild(findChild(other, "filter1"), "box").activeFocus)
        compare(findChild(findChild(other, "filter1"), "box").border.width, 1)
    }

    function test_chips_one_row_per_filter() {
        const host = makeHost()
        const chips = createTemporaryObject(chipsComponent, testCase, {
            host: host, regionIndex: 1, width: 1000,
            region: { kind: "filters", filterRows: filterRows([
                { id: "sort", label: "Sort", selectedId: "s1", selectedIndex: 1, options: options(3, "s") },
                { id: "kind", label: "kind of title", selectedId: "k0", selectedIndex: 0, options: options(4, "k") },
            ]) } })
        const first = findChild(chips, "filter0")
        const second = findChild(chips, "filter1")
        // Captions and chips start 48 in; the strips span the section, as rows of cards do.
        compare(findChild(first, "caption").mapToItem(chips, 0, 0).x, 48)
        compare(findChild(first, "strip").width, 1000)
        compare(findChild(second, "caption").mapToItem(chips, 0, 0).x, 48)
        compare(second.mapToItem(chips, 0, 0).y, first.height + 14)
        compare(chips.implicitHeight, first.height + 14 + second.height)
        compare(findChild(second, "caption").text, "KIND OF TITLE")
        // Chips of one filter stand in one strip, 8 apart, the first 4 in.
        const c0 = findChild(second, "chip0")
        const c1 = findChild(second, "chip1")
        compare(c0.x, 48 + 4)
        compare(c1.x, c0.x + c0.width + 8)
        compare(c0.y, c1.y)
        // The option in force is marked.
        verify(findChild(first, "chip1").selected)
        verify(!findChild(first, "chip0").selected)
        verify(Qt.colorEqual(findChild(findChild(first, "chip1"), "body").color, Brushes.buttonLooks.chosen.fill))
        verify(Qt.colorEqual(findChild(findChild(first, "chip1"), "label").color, Brushes.buttonLooks.chosen.caption))
        verify(Qt.colorEqual(findChild(findChild(first, "chip0"), "body").color, "#14FFFFFF"))
        // A choice sends the filter's id and the option's id.
        mouseClick(findChild(second, "chip2"))
        compare(chooseSpy.count, 1)
        compare(chooseSpy.signalArguments[0][0], "kind")
        compare(chooseSpy.signalArguments[0][1], "k2")
        // Focus: (region, filter, option).
        FocusState.keyboardActive = true
        FocusState.focusGroup = 1
        FocusState.focusRow = 1
        FocusState.focusIndex = 3
        tryVerify(() => findChild(second, "chip3").activeFocus)
        compare(FocusState.focusHeight, 34)
        keyClick(Qt.Key_Return)
        compare(chooseSpy.count, 2)
        compare(chooseSpy.signalArguments[1][0], "kind")
        compare(chooseSpy.signalArguments[1][1], "k3")
        keyClick(Qt.Key_Escape)
        compare(chooseSpy.count, 2)
        const empty = createTemporaryObject(chipsComponent, testCase,
                                            { host: host, regionIndex: 1, width: 1000,
                                              region: { filterRows: filterRows([]) } })
        compare(empty.implicitHeight, 0)
    }

    function test_chip_strip_follows_focus() {
        const chips = createTemporaryObject(chipsComponent, testCase, {
            host: makeHost(), regionIndex: 0, width: 400,
            region: { filterRows: filterRows([
                { id: "g", label: "Genre", selectedId: "", selectedIndex: 0, options: options(20, "g") } ]) } })
        const strip = findChild(findChild(chips, "filter0"), "strip")
        verify(strip.contentWidth > strip.width)
        compare(strip.width, 400)
        FocusState.keyboardActive = true
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 19
        const last = findChild(findChild(chips, "filter0"), "chip19")
        tryVerify(() => last.activeFocus)
        // The last chip comes into view, 48 clear of the strip's right edge.
        tryVerify(() => Math.abs(last.x + last.width - strip.contentX - (strip.width - 48)) < 0.5, 2000,
                  "right edge at " + (last.x + last.width - strip.contentX))
    }

    function test_caption_full_upper_case() {
        const chips = createTemporaryObject(chipsComponent, testCase, {
            host: makeHost(), regionIndex: 0, width: 800,
            region: { filterRows: filterRows([
                { id: "s", label: "Straße", selectedId: "", selectedIndex: 0, options: [] } ]) } })
        compare(findChild(findChild(chips, "filter0"), "caption").text, "STRASSE")
        compare(findChild(findChild(chips, "filter0"), "strip").contentWidth, 8 + 96)
    }

    function test_outside_text_shows_literally() {
        const markup = "<b>Bold</b><img src=\"file:///nonexistent.png\">"
        const rows = filterRows([
            { id: "m", label: markup, selectedId: "x", selectedIndex: 0, options: [{ id: "x", label: markup }] } ])
        const bar = makeBar(rows)
        const select = findChild(bar, "filter0")
        for (const name of ["caption", "value"]) {
            compare(findChild(select, name).text, markup)
            compare(findChild(select, name).textFormat, Text.PlainText)
        }
        select.openList()
        tryVerify(() => select.optionList.opened)
        const label = findChild(findChild(select.optionList.contentItem, "option0"), "label")
        compare(label.text, markup)
        compare(label.textFormat, Text.PlainText)
        select.closeList()
        const chips = createTemporaryObject(chipsComponent, testCase,
                                            { host: makeHost(), regionIndex: 0, width: 800,
                                              region: { filterRows: rows } })
        const chipLabel = findChild(findChild(findChild(chips, "filter0"), "chip0"), "label")
        compare(chipLabel.text, markup)
        compare(chipLabel.textFormat, Text.PlainText)
    }
}
