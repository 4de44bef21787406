import QtQuick
import QtTest
import Nortavine

// The guide's left column and grid extras: the category rows (the mark, activation once per
// press, following the focus position in a virtual list, the focus reports), the channel search
// field (the region's text, typing and Return, the on-screen entry and its stale or cancelled
// answers), the More channels button (its label and place, "Loading…" ignoring every
// activation, the focus when it goes away under it) and the notice line.
TestCase {
    id: testCase
    name: "GuideSide"
    when: windowShown
    visible: true
    width: 1400
    height: 1000

    // The page as its pieces see it: the region and the loading flag in, the requests out.
    Component {
        id: pageComponent
        Item {
            property var region: ({})
            property bool loadingMore: false
            readonly property var channels: region && region.channels ? region.channels : null
            readonly property var categories: region && region.categories ? region.categories : null
            function countOf(list) {
                return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
            }
            function rowOf(list, row) {
                if (!list || row < 0 || row >= countOf(list)) return ({})
                return list.get !== undefined ? list.get(row) : list[row]
            }
            signal selectCategory(string id)
            signal searchChannels(string text)
            signal loadMore()
        }
    }
    Component { id: columnComponent; GuideCategoryColumn {} }
    Component { id: moreComponent; GuideMoreChannelsButton {} }
    Component { id: noticeComponent; GuideNoticeLine {} }
    Component { id: listModel; ListModel {} }
    // The window's side of the keys: the arrows nothing inside took.
    Component {
        id: keyCatcher
        Item {
            property var arrows: []
            width: 400
            height: 800
            Keys.onPressed: (event) => {
                if (event.key === Qt.Key_Up || event.key === Qt.Key_Down || event.key === Qt.Key_Left
                        || event.key === Qt.Key_Right)
                    arrows = arrows.concat([event.key])
            }
        }
    }
    Component { id: guidePageComponent; GuidePage {} }
    // A button the page shows only while the region offers more, as the channel list does.
    Component {
        id: moreSlotComponent
        Loader {
            property Item page: null
            active: !!(page && page.region && page.region.hasMore)
            sourceComponent: GuideMoreChannelsButton { page: parent ? parent.page : null; width: 600 }
        }
    }

    SignalSpy { id: categorySpy; signalName: "selectCategory" }
    SignalSpy { id: searchSpy; signalName: "searchChannels" }
    SignalSpy { id: moreSpy; signalName: "loadMore" }

    function categories(n) {
        const rows = []
        for (let i = 0; i < n; ++i)
            rows.push({ id: "cat" + i, label: "Category " + i, count: 10 + i })
        return rows
    }
    function channels(n) {
        const rows = []
        for (let i = 0; i < n; ++i)
            rows.push({ name: "Channel " + i, programmes: [{ title: "Show", offsetMinutes: 0, lengthMinutes: 60 }] })
        return rows
    }
    function region(extra) {
        const r = { kind: "guide", categories: categories(3), selectedCategory: "cat1", searchText: "",
                    channels: channels(4), emptyMessage: "", hasMore: false }
        for (const key in extra) r[key] = extra[key]
        return r
    }
    function makePage(extra) {
        const page = createTemporaryObject(pageComponent, testCase, { region: region(extra) })
        categorySpy.target = page
        searchSpy.target = page
        moreSpy.target = page
        categorySpy.clear()
        searchSpy.clear()
        moreSpy.clear()
        return page
    }
    function makeColumn(page, height) {
        const column = createTemporaryObject(columnComponent, testCase,
                                             { page: page, x: 20, y: 20, width: 210, height: height || 700 })
        verify(column !== null)
        waitForRendering(column)
        return column
    }
    function putFocus(group, row, index) {
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        FocusState.focusRow = row
        FocusState.focusIndex = index
        FocusState.focusGroup = group
    }
    function rowAt(column, i) { return findChild(column, "categoryRow" + i) }
    function sameColour(a, b) { return Qt.colorEqual(a, b) }

    function cleanup() {
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
    }

    // ---- categories

    function test_categoryRowsMarkTheSelectedOne() {
        const column = makeColumn(makePage({}))
        verify(findChild(column, "heading").text === "CATEGORIES")
        for (let i = 0; i < 3; ++i) {
            const row = rowAt(column, i)
            const selected = i === 1
            compare(row.selected, selected, "row " + i)
            const body = findChild(row, "body")
            verify(sameColour(body.color, selected ? "#24FFFFFF" : "transparent"), "row " + i + " fill " + body.color)
            compare(findChild(row, "selectionBar").item !== null, selected, "row " + i + " bar")
            const name = findChild(row, "name")
            compare(name.text, "Category " + i)
            compare(name.font.weight, selected ? 650 : 500)
            verify(sameColour(name.color, selected ? Theme.text : Theme.textMuted))
            compare(findChild(row, "count").text, String(10 + i))
            compare(row.y, i * 42)
        }
        const bar = findChild(rowAt(column, 1), "selectionBar").item
        const at = bar.mapToItem(findChild(rowAt(column, 1), "body"), 0, 0)
        compare([at.x, at.y, bar.width, bar.height], [0, 11, 3, 18])
        compare(findChild(column, "categoryList").height, 3 * 40 + 2 * 2)

        // Both empty count as equal; an id that matches no row marks none.
        column.page.region = region({ categories: [{ id: "", label: "All", count: 0 }, { id: "x", label: "X", count: 1 }],
                                      selectedCategory: "" })
        waitForRendering(column)
        verify(rowAt(column, 0).selected)
        verify(!rowAt(column, 1).selected)
        compare(findChild(rowAt(column, 0), "count").text, "0")
        column.page.region = region({ selectedCategory: "nothing" })
        waitForRendering(column)
        for (let i = 0; i < 3; ++i)
            verify(!rowAt(column, i).selected)
    }

    function test_categoryLongLabelAndEmptyList() {
        const column = makeColumn(makePage({ categories: [{ id: "long", label: "A category with a name far too long for the column", count: 1234 }] }))
        const name = findChild(rowAt(column, 0), "name")
        verify(name.truncated)
        const count = findChild(rowAt(column, 0), "count")
        compare(count.x + count.width, 210 - 12)
        verify(name.x + name.width <= count.x - 8)

        column.page.region = region({ categories: [] })
        waitForRendering(column)
        compare(findChild(column, "categoryList").height, 0)
        verify(findChild(column, "heading").visible)
    }

    function test_categoryHoverTints() {
        const column = makeColumn(makePage({}))
        mouseMove(rowAt(column, 0), 50, 20)
        verify(sameColour(findChild(rowAt(column, 0), "body").color, "#14FFFFFF"))
        mouseMove(rowAt(column, 1), 50, 20)
        verify(sameColour(findChild(rowAt(column, 0), "body").color, "transparent"))
        verify(sameColour(findChild(rowAt(column, 1), "body").color, "#24FFFFFF"))
        mouseMove(column, 300, 600)
    }

    function test_categoryActivation() {
        const column = makeColumn(makePage({}))
        // A click: once, with the row's id; it leaves keyboard mode; the mark waits for the region.
        FocusState.keyboardActive = true
        const serial = FocusState.shownSerial
        mouseClick(rowAt(column, 0))
        compare(categorySpy.count, 1)
        compare(categorySpy.signalArguments[0][0], "cat0")
        verify(!FocusState.keyboardActive)
        verify(rowAt(column, 0).focusScope.activeFocus)
        compare(findChild(rowAt(column, 0), "body").border.width, 0)
        compare(FocusState.shownSerial, serial, "a click reports nothing")
        verify(rowAt(column, 1).selected)

        // Keys: Return and Space once per press, a held key's repeats nothing; the marked row too.
        categorySpy.clear()
        putFocus(1, 1, 0)
        verify(rowAt(column, 1).focusScope.activeFocus)
        compare(findChild(rowAt(column, 1), "body").border.width, 2)
        keyClick(Qt.Key_Return)
        testKeys.press(rowAt(column, 1).focusScope, Qt.Key_Return, true)
        testKeys.press(rowAt(column, 1).focusScope, Qt.Key_Return, true)
        keyClick(Qt.Key_Space)
        compare(categorySpy.count, 2)
        compare(categorySpy.signalArguments[0][0], "cat1")
        compare(categorySpy.signalArguments[1][0], "cat1")
    }

    function test_categoryRowsFollowTheFocusPosition() {
        const column = makeColumn(makePage({}))
        const serial = FocusState.shownSerial
        putFocus(1, 2, 0)
        verify(rowAt(column, 2).focusScope.activeFocus)
        compare(FocusState.shownSerial, serial + 1)
        const at = findChild(rowAt(column, 2), "body").mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight], [at.x, at.y, 210, 40])

        // Keys not in use: the position does not move the keyboard focus, no ring.
        FocusState.keyboardActive = false
        FocusState.focusRow = 0
        verify(!rowAt(column, 0).focusScope.activeFocus)
        compare(findChild(rowAt(column, 0), "body").border.width, 0)

        // Rebuilt rows (another count) take the focus at the kept position again.
        putFocus(1, 1, 0)
        verify(rowAt(column, 1).focusScope.activeFocus)
        column.page.region = region({ categories: categories(5), selectedCategory: "cat4" })
        tryVerify(() => rowAt(column, 1) !== null && rowAt(column, 1).focusScope.activeFocus)
        // The list makes its new rows when it is next laid out.
        verify(testLayout.settle(column), "laid out")
        verify(rowAt(column, 4).selected)
    }

    // The arrows on a category row travel on to the window, whose focus engine moves the position;
    // the list itself moves nothing. With every category reached so, the ring is on the row and
    // Return chooses it.
    function test_categoryArrowsAreTheWindowsAndEveryRowIsReached() {
        const catcher = createTemporaryObject(keyCatcher, testCase)
        const column = createTemporaryObject(columnComponent, catcher,
                                             { page: makePage({ categories: categories(6) }), x: 20, y: 20,
                                               width: 210, height: 700 })
        waitForRendering(column)
        for (let r = 0; r < 6; ++r) {
            putFocus(1, r, 0)
            const row = rowAt(column, r)
            tryVerify(() => row.focusScope.activeFocus, 2000, "row " + r)
            const before = catcher.arrows.length
            keyClick(r % 2 === 0 ? Qt.Key_Down : Qt.Key_Up)
            compare(catcher.arrows.length, before + 1, "the arrow on row " + r + " reached the window")
            verify(row.focusScope.activeFocus && row.ringShown, "row " + r + " keeps the keys and its ring")
            categorySpy.clear()
            keyClick(Qt.Key_Return)
            compare(categorySpy.count, 1, "Return on row " + r)
            compare(categorySpy.signalArguments[0][0], "cat" + r)
        }
    }

    function test_twentyCategoriesScrollToTheFocusedRow() {
        const tall = makeColumn(makePage({ categories: categories(20) }), 1000)
        compare(findChild(tall, "categoryList").height, 20 * 40 + 19 * 2)

        const column = makeColumn(makePage({ categories: categories(20) }), 400)
        const list = findChild(column, "categoryList")
        compare(list.height, 400 - 86)
        // Row 19 lies far below the list's view: it is made, takes the focus and is in view.
        putFocus(1, 19, 0)
        tryVerify(() => rowAt(column, 19) !== null && rowAt(column, 19).focusScope.activeFocus)
        const row = rowAt(column, 19)
        const top = row.mapToItem(list, 0, 0).y
        verify(top >= 0 && top + 40 <= list.height + 0.5, "row 19 at " + top)
        // And back up to the first.
        putFocus(1, 0, 0)
        tryVerify(() => rowAt(column, 0) !== null && rowAt(column, 0).focusScope.activeFocus)
        compare(rowAt(column, 0).mapToItem(list, 0, 0).y >= 0, true)
    }

    // A category the list has not made yet (its cache off), reached from far off as from the grid
    // (Left goes to the region's category, wherever it lies): it comes in whole, with the 4 px
    // margin at the edge it comes in from, as a row already made does; the content's ends hold.
    function test_farCategoryComesInWithItsMargin() {
        const column = makeColumn(makePage({ categories: categories(40) }), 400)
        const list = findChild(column, "categoryList")
        list.cacheBuffer = 0
        verify(testLayout.settle(column), "laid out")
        const h = list.height
        compare(h, 400 - 86)
        const reach = (r) => {
            putFocus(1, r, 0)
            tryVerify(() => rowAt(column, r) !== null && rowAt(column, r).focusScope.activeFocus, 5000, "row " + r)
            verify(testLayout.settle(column), "laid out")
            const top = rowAt(column, r).mapToItem(list, 0, 0).y
            verify(top >= 0 && top + 40 <= h, "row " + r + " whole in view, at " + top)
            return top
        }
        const steps = [
            { row: 30, bottom: h - 4, what: "far down" },
            { row: 31, bottom: h - 4, what: "one down" },
            { row: 5, top: 4, what: "far up" },
            { row: 4, top: 4, what: "one up" },
            { row: 25, bottom: h - 4, what: "far down again" },
            { row: 39, bottom: h, what: "the last, at the content's end" },
            { row: 0, top: 0, what: "the first, at the start" },
        ]
        for (const s of steps) {
            const made = list.itemAtIndex(s.row) !== null
            const top = reach(s.row)
            if (s.top !== undefined)
                fuzzyCompare(top, s.top, 0.5, s.what + " to row " + s.row + (made ? "" : ", not made yet"))
            else
                fuzzyCompare(top + 40, s.bottom, 0.5, s.what + " to row " + s.row + (made ? "" : ", not made yet"))
        }
    }

    // ---- the search field

    function test_searchShowsTheRegionTextUntilEdited() {
        const column = makeColumn(makePage({}))
        const field = column.searchField
        compare([field.x, field.y, field.width, field.height], [0, 0, 210, 42])
        const placeholder = findChild(field, "placeholder")
        verify(placeholder.visible)
        compare(placeholder.text, "Search channels")
        verify(sameColour(placeholder.color, Shared.withAlpha(Theme.textMuted, 0.75)))

        column.page.region = region({ searchText: "news" })
        compare(field.text, "news")
        verify(!placeholder.visible)
        column.page.region = region({ searchText: "" })
        compare(field.text, "")
        verify(placeholder.visible)

        // Typed text stays when the next region arrives.
        mouseClick(field)
        keyClick(Qt.Key_B)
        verify(!placeholder.visible)
        column.page.region = region({ searchText: "sport" })
        compare(field.text, "b")
        keyClick(Qt.Key_Backspace)
        verify(placeholder.visible)
        compare(searchSpy.count, 0)
    }

    function test_searchByTyping() {
        const column = makeColumn(makePage({}))
        const field = column.searchField
        FocusState.keyboardActive = true
        mouseClick(field)
        verify(!FocusState.keyboardActive)
        verify(field.editing)
        verify(field.input.activeFocus)
        verify(field.highlighted)
        compare(field.box.border.width, 2)

        keyClick(Qt.Key_B)
        keyClick(Qt.Key_B)
        keyClick(Qt.Key_C)
        compare(searchSpy.count, 0, "typing alone sends nothing")
        keyClick(Qt.Key_Return)
        testKeys.press(field.input, Qt.Key_Return, true)
        compare(searchSpy.count, 1)
        compare(searchSpy.signalArguments[0][0], "bbc")
        verify(!TextEntry.open)

        // Escape hands the keys back to the field: typing ends, the text stays.
        keyClick(Qt.Key_Escape)
        verify(field.focusScope.activeFocus)
        verify(!field.editing)
        verify(!field.input.enabled)
        compare(field.text, "bbc")
        // Focused without keys in use: drawn plain.
        verify(!field.highlighted)
        compare(field.box.border.width, 1)

        // An empty text is sent too.
        mouseClick(field)
        field.input.selectAll()
        keyClick(Qt.Key_Delete)
        keyClick(Qt.Key_Return)
        compare(searchSpy.count, 2)
        compare(searchSpy.signalArguments[1][0], "")
    }

    function test_searchThroughTheOnScreenEntry() {
        const column = makeColumn(makePage({ searchText: "news" }))
        const field = column.searchField
        const serial = FocusState.shownSerial
        putFocus(5, 0, 0)
        verify(field.focusScope.activeFocus)
        verify(field.highlighted)
        compare(FocusState.shownSerial, serial + 1)
        compare([FocusState.shownWidth, FocusState.shownHeight], [210, 42])

        // Return opens the entry with the field's text; a held Return opens nothing more.
        const before = TextEntry.requestId
        keyClick(Qt.Key_Return)
        testKeys.press(field.focusScope, Qt.Key_Return, true)
        verify(TextEntry.open)
        compare(TextEntry.requestId, before + 1)
        compare(TextEntry.text, "news")
        compare(TextEntry.label, "Search channels")
        verify(!TextEntry.password)
        // Confirmed: the text comes into the field and is searched for once; the focus is back.
        TextEntry.setText("sport")
        TextEntry.closeTextEntry(true)
        compare(field.text, "sport")
        compare(searchSpy.count, 1)
        compare(searchSpy.signalArguments[0][0], "sport")
        verify(field.focusScope.activeFocus)
        // The field was edited: a region with another text no longer replaces it.
        column.page.region = region({ searchText: "films" })
        compare(field.text, "sport")

        // Cancelled: the old text stays and nothing is sent.
        keyClick(Qt.Key_Space)
        verify(TextEntry.open)
        TextEntry.setText("music")
        TextEntry.closeTextEntry(false)
        compare(field.text, "sport")
        compare(searchSpy.count, 1)
        verify(field.focusScope.activeFocus)

        // Another field opened a newer entry meanwhile: its answer is not the search's.
        keyClick(Qt.Key_Return)
        TextEntry.openTextEntry("", "Password", true)
        TextEntry.setText("secret")
        TextEntry.closeTextEntry(true)
        compare(field.text, "sport")
        compare(searchSpy.count, 1)
        // Nor is an entry closed later by anyone else.
        TextEntry.openTextEntry("", "Name", false)
        TextEntry.closeTextEntry(true)
        compare(searchSpy.count, 1)
    }

    // A key typed on a keyboard with the ring on the field types there, "h" (as in "harbour") a
    // letter and not the way home; Backspace takes one off; Return searches.
    function test_searchTypedOnAKeyboardWithTheRingOnTheField() {
        const column = makeColumn(makePage({ searchText: "" }))
        const field = column.searchField
        putFocus(5, 0, 0)
        verify(field.focusScope.activeFocus)
        for (const letter of ["h", "a", "r", "b"]) keyClick(letter)
        verify(field.editing)
        verify(field.input.activeFocus)
        compare(field.text, "harb")
        keyClick(Qt.Key_Backspace)
        compare(field.text, "har")
        compare(searchSpy.count, 0, "typing alone sends nothing")
        keyClick(Qt.Key_Return)
        compare(searchSpy.count, 1)
        compare(searchSpy.signalArguments[0][0], "har")
        // The text typed stays when the next region arrives.
        column.page.region = region({ searchText: "news" })
        compare(field.text, "har")
        // Back on the field, Backspace types on too.
        keyClick(Qt.Key_Escape)
        verify(field.focusScope.activeFocus)
        keyClick(Qt.Key_Backspace)
        verify(field.editing)
        compare(field.text, "ha")
    }

    function test_searchFieldLeavesOtherKeys() {
        const column = makeColumn(makePage({}))
        const field = column.searchField
        putFocus(5, 0, 0)
        verify(field.focusScope.activeFocus)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Down)
        compare(field.text, "")
        verify(!field.editing)
        verify(!TextEntry.open)
        compare(searchSpy.count, 0)

        // Focus given to the field as a whole (the page hands it on so) lands on the field, whose
        // Return opens the entry; after typing it lands there again, not on the text input.
        putFocus(0, 0, 0)
        FocusState.keyboardActive = false
        testCase.forceActiveFocus()
        field.forceActiveFocus()
        verify(field.focusScope.activeFocus)
        mouseClick(field)
        verify(field.input.activeFocus)
        testCase.forceActiveFocus()
        verify(!field.editing)
        field.forceActiveFocus()
        verify(field.focusScope.activeFocus)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
    }

    // ---- More channels

    function test_moreChannelsLabelPlaceAndLoading() {
        const page = makePage({ hasMore: true })
        const more = createTemporaryObject(moreComponent, testCase, { page: page, x: 20, y: 20, width: 800 })
        waitForRendering(more)
        const pill = more.button
        compare(more.height, 48)
        compare(pill.y, 6)
        compare(pill.label, "More channels")
        compare(pill.opacity, 1)
        compare(pill.x, (800 - pill.width) / 2)
        mouseClick(pill)
        compare(moreSpy.count, 1)

        // Loading: "Loading…", dimmed; clicks, keys and the accessibility action do nothing.
        page.loadingMore = true
        compare(pill.label, "Loading…")
        compare(pill.opacity, 0.4)
        compare(pill.x, (800 - pill.width) / 2)
        mouseClick(pill)
        pill.activated()
        compare(moreSpy.count, 1)

        page.loadingMore = false
        compare(pill.label, "More channels")
        pill.activated()
        compare(moreSpy.count, 2)

        // A slot narrower than the button: from its left edge, not shrunk.
        const width = pill.width
        more.width = width / 2
        compare(pill.x, 0)
        compare(pill.width, width)
    }

    function test_moreChannelsGoneMovesTheFocusUp() {
        const page = makePage({ hasMore: true, channels: channels(4) })
        const slot = createTemporaryObject(moreSlotComponent, testCase, { page: page, y: 20 })
        verify(slot.item !== null)
        putFocus(4, 0, 0)
        // The last step arrived: six channels, no more.
        page.region = region({ hasMore: false, channels: channels(6) })
        verify(slot.item === null)
        compare([FocusState.zone, FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], ["content", 3, 5, 0])

        // No channel left: "Now".
        page.region = region({ hasMore: true })
        putFocus(4, 0, 0)
        page.region = region({ hasMore: false, channels: [] })
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [2, 0, 1])

        // The position elsewhere stays.
        page.region = region({ hasMore: true })
        putFocus(3, 1, 0)
        page.region = region({ hasMore: false, channels: channels(6) })
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [3, 1, 0])

        // The page going away (its region still offers more) moves nothing.
        page.region = region({ hasMore: true })
        putFocus(4, 0, 0)
        slot.destroy()
        wait(0)
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [4, 0, 0])
    }

    function test_moreChannelsGoneOnTheGuidePage() {
        // The whole page: the last step of channels arrives while the focus is on the button; the
        // last channel's first programme takes the keys and becomes the selection.
        const programmes = [{ title: "Show", timeText: "20:00 – 21:00", category: "", description: "", progress: 0,
                              offsetMinutes: 0, lengthMinutes: 60, hasCatchUp: false, onAir: false, finished: false },
                            { title: "Next", timeText: "21:00 – 22:00", category: "", description: "", progress: 0,
                              offsetMinutes: 60, lengthMinutes: 60, hasCatchUp: false, onAir: false, finished: false }]
        function guideChannels(n) {
            const rows = []
            for (let i = 0; i < n; ++i)
                rows.push({ number: String(i + 1), name: "Channel " + i, logo: "", hasCatchUp: false, favourite: false,
                            rowFlag: false, programmes: programmes })
            return rows
        }
        const page = createTemporaryObject(guidePageComponent, testCase,
                                           { width: 1600, height: 900, region: region({ hasMore: true, channels: guideChannels(3),
                                                                                       timeLabels: [], nowOffsetMinutes: -1 }) })
        page.start()
        putFocus(4, 0, 0)
        page.loadingMore = true
        page.region = region({ hasMore: false, channels: guideChannels(30), timeLabels: [], nowOffsetMinutes: -1 })
        page.loadingMore = false
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [3, 29, 0])
        tryCompare(page, "selectedChannel", 29)
        compare(page.selectedProgramme, 0)
    }

    function test_moreChannelsButtonHiddenInPlace() {
        // Kept while its owner only hides it: the focus moves all the same.
        const page = makePage({ hasMore: true, channels: channels(3) })
        const more = createTemporaryObject(moreComponent, testCase, { page: page, width: 600 })
        putFocus(4, 0, 0)
        page.region = region({ hasMore: false, channels: channels(3) })
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [3, 2, 0])
        verify(more !== null)
    }

    // ---- the notice line

    function test_noticeLine() {
        const page = makePage({})
        const notice = createTemporaryObject(noticeComponent, testCase, { page: page, width: 300 })
        verify(!notice.visible)
        compare(notice.height, 0)

        page.region = region({ emptyMessage: "No channels match that search." })
        verify(notice.visible)
        const text = findChild(notice, "noticeText")
        compare(text.text, "No channels match that search.")
        compare(text.textFormat, Text.PlainText)
        compare(text.font.pixelSize, 13)
        verify(sameColour(text.color, Theme.textMuted))
        const oneLine = notice.height
        verify(oneLine > 0)

        // A long notice wraps at words within the width; a wider page re-wraps it.
        page.region = region({ emptyMessage: "No programme guide for these channels at this time. Your provider may not supply one." })
        const wrapped = notice.height
        verify(wrapped > oneLine * 1.5, "wrapped " + wrapped)
        notice.width = 1200
        compare(notice.height, oneLine)

        // Markup stays text.
        page.region = region({ emptyMessage: "<b>bold</b>" })
        compare(text.text, "<b>bold</b>")
        page.region = region({ emptyMessage: "" })
        verify(!notice.visible)
        compare(notice.height, 0)
    }
}
