import QtQuick
import QtTest
import Nortavine

// The search page: its place and width in the page host, the field (focus position, placeholder,
// typing in place, the on-screen entry and its repeats), the list of recent searches or
// suggestions (heading, icons, rows' focus and activation, scrolling in the column) and the focus
// when the list loses the focused row.
TestCase {
    id: testCase
    name: "SearchPage"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    // The page inside a scope that takes every key the page leaves, so a test sees what passed.
    Component {
        id: pageComponent
        FocusScope {
            property var keys: []
            property var events: []
            property alias page: page
            width: 1920
            height: 1080
            focus: true
            Keys.onPressed: (event) => { keys.push(event.key); event.accepted = true }
            SearchPage {
                id: page
                x: 48
                y: 44
                pageHeight: 1000
                keyboardWidth: 300
                onQueryEdited: (text) => parent.events.push("edited:" + text)
                onQuerySubmitted: (text) => parent.events.push("submitted:" + text)
                onKeyPressed: (key) => parent.events.push("key:" + key)
                onSuggestionChosen: (text) => parent.events.push("chosen:" + text)
            }
        }
    }

    Component {
        id: hostComponent
        PageHost {}
    }

    Component {
        id: regionsComponent
        ListModel {}
    }

    Component {
        id: shellComponent
        Shell {}
    }

    function cleanup() {
        if (TextEntry.open)
            TextEntry.closeTextEntry(false)
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
    }

    function makePage(props) {
        const scope = createTemporaryObject(pageComponent, testCase)
        verify(scope)
        for (const name in props)
            scope.page[name] = props[name]
        return scope
    }

    // A page's regions: the search region, then a grid of `cards` results.
    function searchRegions(query, recent, suggestions, cards) {
        const model = createTemporaryObject(regionsComponent, testCase)
        const texts = (list) => list.map(t => ({ text: t }))
        const results = []
        for (let i = 0; i < cards; ++i)
            results.push({ title: "Result " + i, subtitle: "2024", image: "", hasImage: false, progress: 0, badge: "",
                           marker: "", nonTitle: false, hasMenu: true })
        model.append({ kind: "search", title: "", query: query, recentSearches: texts(recent),
                       suggestions: texts(suggestions), hasMore: false, wideCards: false, regionId: "", cards: [] })
        model.append({ kind: "grid", title: "Results", query: "", recentSearches: [], suggestions: [], hasMore: false,
                       wideCards: false, regionId: "", cards: results })
        return model
    }

    function focusAt(row, index) {
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusIndex = index
        FocusState.focusRow = row
    }

    function rowsOf(page) {
        const rows = []
        for (let i = 0; page.list && i < page.list.count; ++i)
            rows.push(page.list.rowAt(i))
        return rows
    }
    function rowAt(page, i) { return page.list ? page.list.rowAt(i) : null }
    function fieldScope(page) { return findChild(page, "fieldScope") }

    // ---- place and width in the page host

    function test_column_in_the_page_host_data() {
        return [
            { tag: "1000 wide", w: 1000, h: 700, column: 260 },
            { tag: "1250 wide", w: 1250, h: 700, column: 300 },
            { tag: "2000 wide", w: 2000, h: 1000, column: 360 },
        ]
    }

    function test_column_in_the_page_host(row) {
        const host = createTemporaryObject(hostComponent, testCase, { width: row.w, height: row.h,
                                           pageRegions: searchRegions("du", ["dune"], ["dune", "dunkirk"], 6) })
        const slot = findChild(host, "searchSlot")
        verify(slot.active)
        const page = slot.item
        verify(page)
        compare(page.keyboardWidth, row.column)
        compare(page.width, row.column)
        compare(page.field.width, row.column)
        compare(page.field.textArea.width, row.column - 64)
        compare(slot.x, 48)
        compare(slot.y, 44)
        compare(page.pageHeight, row.h - 44)
        // The results begin at the column's right edge (their own 48 margin follows).
        compare(findChild(host, "pageList").x, slot.x + page.width)
        // The region's texts reach the page.
        compare(page.query, "du")
        compare(page.field.text, "du")
        compare(page.suggestionRows, ["dune", "dunkirk"])
        compare(page.list.heading, "SUGGESTIONS")
    }

    function test_page_host_passes_the_four_requests_on() {
        const host = createTemporaryObject(hostComponent, testCase, { width: 1250, height: 700,
                                           pageRegions: searchRegions("", ["alien"], [], 0) })
        const page = findChild(host, "searchSlot").item
        const seen = []
        host.applySearchQuery.connect((t) => seen.push("apply:" + t))
        host.openSearchPage.connect((t) => seen.push("open:" + t))
        host.searchKey.connect((k) => seen.push("key:" + k))
        page.queryEdited("a")
        page.querySubmitted("b")
        page.keyPressed("clear")
        page.suggestionChosen("alien")
        compare(seen, ["apply:a", "open:b", "key:clear", "open:alien"])
    }

    // ---- the field

    function test_field_takes_the_focus_at_its_position() {
        const scope = makePage({ query: "dune" })
        const page = scope.page
        const fieldFocus = fieldScope(page)
        focusAt(-1, 0)
        verify(!fieldFocus.activeFocus, "not while keys are not in use")
        FocusState.keyboardActive = true
        verify(fieldFocus.activeFocus)
        // The text area's window rectangle, reported and shown.
        const area = findChild(page, "textArea")
        const at = area.mapToItem(null, 0, 0)
        compare(FocusState.focusX, at.x)
        compare(FocusState.focusY, at.y)
        compare(FocusState.focusWidth, 300 - 64)
        compare(FocusState.focusHeight, 46)
        compare(FocusState.shownY, at.y)
        compare(page.field.box.border.width, 2)
        // Another column of the same row, or another group, is not the field.
        focusAt(0, 0)
        FocusState.focusRow = -1
        FocusState.focusIndex = 1
        verify(!page.field.focusTarget)
        FocusState.focusIndex = 0
        FocusState.focusGroup = 1
        verify(!page.field.focusTarget)
    }

    function test_placeholder_data() {
        return [
            { tag: "empty query", query: "", shown: true },
            { tag: "one blank", query: " ", shown: false },
            { tag: "a word", query: "dune", shown: false },
        ]
    }

    function test_placeholder(row) {
        const page = makePage({ query: row.query }).page
        const placeholder = findChild(page, "placeholder")
        compare(placeholder.text, "Search movies and series")
        compare(placeholder.visible, row.shown)
        compare(page.field.text, row.query)
    }

    function test_query_from_the_application_fills_the_field_also_after_typing() {
        const scope = makePage({ query: "" })
        const page = scope.page
        mouseClick(page.field.textArea)
        keyClick(Qt.Key_D)
        keyClick(Qt.Key_U)
        compare(scope.events, ["edited:d", "edited:du"])
        compare(page.field.text, "du")
        page.query = "dun"
        compare(page.field.text, "dun")
        compare(scope.events.length, 2, "a query from the application is no edit")
    }

    function test_typing_in_place_and_escape() {
        const scope = makePage({ query: "" })
        const page = scope.page
        FocusState.keyboardActive = true
        mouseClick(page.field.textArea)
        verify(!FocusState.keyboardActive, "a click leaves keyboard mode")
        verify(page.editing)
        verify(page.field.input.activeFocus)
        keyClick(Qt.Key_A)
        keyClick(Qt.Key_Escape)
        verify(fieldScope(page).activeFocus, "Escape hands the keys to the field")
        verify(!page.editing)
        compare(page.field.text, "a")
        compare(scope.keys, [], "Escape is taken")
        // A letter typed on the field's scope starts typing in place again where it ended.
        keyClick(Qt.Key_B)
        verify(page.editing)
        compare(page.field.text, "ab")
        compare(scope.events, ["edited:a", "edited:ab"])
    }

    // Keys typed on a keyboard while the keys are anywhere in the column: into the field.
    function test_typing_on_a_keyboard_from_anywhere_in_the_column_data() {
        return [
            { tag: "the field", row: -1, index: 0 },
            { tag: "an action key", row: 0, index: 1 },
            { tag: "a letter key", row: 3, index: 2 },
            { tag: "a recent search", row: 7, index: 0 },
        ]
    }

    function test_typing_on_a_keyboard_from_anywhere_in_the_column(row) {
        const scope = makePage({ query: "du", recentSearches: ["dune"], suggestions: ["dune"] })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(row.row, row.index)
        const holder = page.Window.activeFocusItem
        verify(holder !== null && holder !== page.field.input, "an element of the column holds the keys")
        verify(!page.editing)
        // "h" is a letter here, a capital types as it is.
        keyClick(Qt.Key_H)
        keyClick("A")
        keyClick(Qt.Key_R)
        compare(scope.events, ["edited:duh", "edited:duhA", "edited:duhAr"])
        compare(page.field.text, "duhAr")
        verify(page.editing)
        verify(page.field.input.activeFocus)
        compare(scope.keys, [], "nothing typed reached the window")
        // The position is the field's, keyboard mode ended as after a click: the next arrow
        // starts from the field.
        verify(!FocusState.keyboardActive)
        compare([FocusState.zone, FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex],
                ["content", 0, -1, 0])
        keyClick(Qt.Key_Down)
        compare(scope.keys, [Qt.Key_Down])
    }

    function test_backspace_deletes_and_other_keys_pass_on() {
        const scope = makePage({ query: "dune" })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(2, 1)
        // Shortcuts, the arrows and the remote's keys are the window's; nothing is typed.
        keyClick(Qt.Key_H, Qt.ControlModifier)
        keyClick(Qt.Key_H, Qt.AltModifier)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_F16)
        const modifiers = [Qt.Key_Control, Qt.Key_Alt]
        compare(scope.keys.filter(k => !modifiers.includes(k)), [Qt.Key_H, Qt.Key_H, Qt.Key_Left, Qt.Key_F16])
        compare(scope.events, [])
        verify(!page.editing)
        // Backspace is the "delete" key's rule (the application takes the last character), and
        // the typing goes on in the field.
        keyClick(Qt.Key_Backspace)
        compare(scope.events, ["key:delete"])
        verify(page.editing)
        verify(page.field.input.activeFocus)
    }

    function test_return_while_typing_submits_once_per_press() {
        const scope = makePage({ query: "" })
        const page = scope.page
        mouseClick(page.field.textArea)
        keyClick(Qt.Key_X)
        testKeys.press(page.field.input, Qt.Key_Return, false)
        testKeys.press(page.field.input, Qt.Key_Return, true)
        testKeys.press(page.field.input, Qt.Key_Return, true)
        compare(scope.events, ["edited:x", "submitted:x"])
    }

    function test_accessible_value_and_selection() {
        const scope = makePage({ query: "" })
        const page = scope.page
        page.setQueryText("heat")
        compare(page.field.text, "heat")
        compare(scope.events, ["edited:heat"])
        page.selectQueryRange(1, 3)
        compare(page.field.input.selectedText, "ea")
    }

    function test_arrows_and_back_pass_the_field_on() {
        const scope = makePage({ query: "dune" })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        verify(fieldScope(page).activeFocus)
        for (const key of [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape, Qt.Key_Back])
            keyClick(key)
        compare(scope.keys, [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape, Qt.Key_Back])
        verify(!TextEntry.open)
    }

    function test_text_entry_round_trip_data() {
        return [
            { tag: "Return, confirmed", key: Qt.Key_Return, confirm: true, events: ["edited:abc", "submitted:abc"], text: "abc" },
            { tag: "Space, confirmed", key: Qt.Key_Space, confirm: true, events: ["edited:abc", "submitted:abc"], text: "abc" },
            { tag: "cancelled", key: Qt.Key_Return, confirm: false, events: [], text: "du" },
        ]
    }

    function test_text_entry_round_trip(row) {
        const scope = makePage({ query: "du" })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        const before = TextEntry.requestId
        keyClick(row.key)
        verify(TextEntry.open)
        compare(TextEntry.requestId, before + 1)
        compare(page.entryRequest, TextEntry.requestId)
        compare(TextEntry.label, "Search movies and series")
        compare(TextEntry.text, "du")
        verify(!TextEntry.password)
        compare(scope.keys, [], "the key is taken")
        TextEntry.setText("abc")
        TextEntry.closeTextEntry(row.confirm)
        compare(scope.events, row.events)
        compare(page.field.text, row.text)
        compare(page.entryRequest, -1)
        verify(fieldScope(page).activeFocus, "the keys come back to the field")
    }

    function test_another_entry_ending_changes_nothing() {
        const scope = makePage({ query: "du" })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        keyClick(Qt.Key_Return)
        const ours = page.entryRequest
        TextEntry.closeTextEntry(false)
        // Someone else's entry, confirmed.
        TextEntry.openTextEntry("other", "Name", false)
        TextEntry.closeTextEntry(true)
        compare(scope.events, [])
        compare(page.field.text, "du")
        verify(ours > 0)
    }

    // A held Return opens the entry once, when it comes up; its repeats never reach the entry,
    // and a key held down from before (its press went elsewhere) opens nothing.
    function test_held_key_on_the_field_opens_the_entry_once() {
        const scope = makePage({ query: "du" })
        const page = scope.page
        const fieldFocus = fieldScope(page)
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        const before = TextEntry.requestId
        testKeys.press(fieldFocus, Qt.Key_Return, false)
        testKeys.press(fieldFocus, Qt.Key_Return, true)
        testKeys.press(fieldFocus, Qt.Key_Return, true)
        verify(!TextEntry.open, "nothing opens while the key is held")
        keyRelease(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.requestId, before + 1)
        TextEntry.setText("dune")
        TextEntry.closeTextEntry(true)
        compare(scope.events, ["edited:dune", "submitted:dune"])
        // The key that confirmed the entry elsewhere comes up, or repeats, on the field.
        testKeys.press(fieldFocus, Qt.Key_Return, true)
        keyRelease(Qt.Key_Return)
        keyRelease(Qt.Key_Space)
        verify(!TextEntry.open)
        compare(TextEntry.requestId, before + 1)
    }

    // In the real window: the on-screen entry opened by a held Return gets none of its repeats.
    function test_held_return_never_reaches_the_entry_it_opened() {
        const shell = createTemporaryObject(shellComponent, null, { width: 1280, height: 800, visible: true })
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        shell.pageRegions = searchRegions("du", [], ["dune"], 0)
        const page = findChild(shell.contentItem, "searchPage")
        verify(page)
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        const fieldFocus = fieldScope(page)
        tryVerify(() => fieldFocus.activeFocus)
        testKeys.press(fieldFocus, Qt.Key_Return, false)
        for (let i = 0; i < 4; ++i)
            testKeys.press(fieldFocus, Qt.Key_Return, true)
        keyRelease(Qt.Key_Return)
        verify(TextEntry.open)
        tryVerify(() => findChild(shell.contentItem, "textEntrySlot").item !== null)
        compare(TextEntry.text, "du", "no key of the entry was pressed")
        keyClick(Qt.Key_Escape)
        verify(!TextEntry.open)
        verify(!TextEntry.accepted)
        tryVerify(() => fieldFocus.activeFocus)
        compare(page.field.text, "du")
    }

    // ---- the list

    function test_heading_icons_and_rows_data() {
        return [
            { tag: "empty query: recent searches", query: "", list: true, heading: "RECENT SEARCHES", icon: "search",
              rows: ["alien", "heat", "up"] },
            { tag: "one blank is a query", query: " ", list: true, heading: "SUGGESTIONS", icon: "play", rows: ["dune", "dunkirk"] },
            { tag: "a query: suggestions", query: "du", list: true, heading: "SUGGESTIONS", icon: "play", rows: ["dune", "dunkirk"] },
        ]
    }

    function test_heading_icons_and_rows(row) {
        const page = makePage({ query: row.query, recentSearches: ["alien", "heat", "up"],
                                suggestions: ["dune", "dunkirk"] }).page
        verify(page.list)
        compare(findChild(page.list, "heading").text, row.heading)
        const rows = rowsOf(page)
        compare(rows.map(r => r.label), row.rows)
        for (const r of rows) {
            compare(findChild(r, "icon").name, row.icon)
            compare(findChild(r, "caption").textFormat, Text.PlainText)
        }
    }

    function test_list_switches_with_the_query_and_goes_when_empty() {
        const page = makePage({ query: "", recentSearches: ["alien"], suggestions: [] }).page
        compare(findChild(page.list, "heading").text, "RECENT SEARCHES")
        page.query = "x"
        verify(!page.list, "no suggestions: no list")
        verify(!findChild(page, "suggestionSlot").visible)
        page.suggestions = ["xanadu"]
        compare(findChild(page.list, "heading").text, "SUGGESTIONS")
        compare(rowsOf(page).map(r => r.label), ["xanadu"])
        page.query = ""
        page.recentSearches = []
        verify(!page.list)
    }

    function test_rows_take_the_focus_at_their_positions() {
        const page = makePage({ query: "", recentSearches: ["alien", "heat"] }).page
        focusAt(7, 0)
        verify(!rowAt(page, 0).activeFocus, "not while keys are not in use")
        FocusState.keyboardActive = true
        verify(rowAt(page, 0).activeFocus)
        compare(findChild(rowAt(page, 0), "body").border.width, 2)
        compare(findChild(rowAt(page, 0), "caption").font.weight, Font.Bold)
        compare(findChild(rowAt(page, 1), "caption").font.weight, Font.Medium)
        focusAt(8, 0)
        verify(rowAt(page, 1).activeFocus)
        // The ring goes with keyboard mode; the row keeps the keys.
        FocusState.keyboardActive = false
        verify(rowAt(page, 1).activeFocus)
        compare(findChild(rowAt(page, 1), "body").border.width, 0)
    }

    function test_row_activation_once_per_press() {
        const scope = makePage({ query: "", recentSearches: ["alien", "heat"] })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(8, 0)
        const row = rowAt(page, 1)
        verify(row.activeFocus)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(scope.events, ["chosen:heat", "chosen:heat"])
        // A held key: one search, its repeats taken and dropped.
        testKeys.press(row, Qt.Key_Return, false)
        testKeys.press(row, Qt.Key_Return, true)
        testKeys.press(row, Qt.Key_Return, true)
        compare(scope.events.length, 3)
        // A key held down from before only repeats here: nothing.
        testKeys.press(row, Qt.Key_Space, true)
        compare(scope.events.length, 3)
        for (const key of [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape])
            keyClick(key)
        compare(scope.keys, [Qt.Key_Up, Qt.Key_Down, Qt.Key_Left, Qt.Key_Right, Qt.Key_Escape])
        compare(scope.keys.indexOf(Qt.Key_Return), -1)
    }

    function test_row_click_moves_neither_focus_nor_mode() {
        const scope = makePage({ query: "al", suggestions: ["alien", "aliens"] })
        const page = scope.page
        FocusState.keyboardActive = true
        focusAt(-1, 0)
        mouseClick(rowAt(page, 1))
        compare(scope.events, ["chosen:aliens"])
        verify(FocusState.keyboardActive)
        verify(fieldScope(page).activeFocus)
    }

    // ---- the focus when the list loses its row

    function test_focus_moves_off_a_row_that_went_data() {
        const four = ["r1", "r2", "r3", "r4"]
        const five = ["s1", "s2", "s3", "s4", "s5"]
        return [
            { tag: "the list shrank under the focus: its last row", start: { query: "du", suggestions: five }, from: 10,
              change: { suggestions: ["dune", "dunkirk"] }, to: [8, 0], takes: 1 },
            { tag: "recent searches turn into fewer suggestions", start: { query: "", recentSearches: four, suggestions: ["d1"] },
              from: 9, change: { query: "d" }, to: [7, 0], takes: 0 },
            { tag: "suggestions turn into fewer recent searches", start: { query: "d", recentSearches: ["r1", "r2"], suggestions: five },
              from: 11, change: { query: "" }, to: [8, 0], takes: 1 },
            { tag: "the list went: the keyboard's last row", start: { query: "du", suggestions: five }, from: 8,
              change: { suggestions: [] }, to: [6, 0], takes: -1 },
            { tag: "a row that is still there keeps the focus", start: { query: "du", suggestions: five }, from: 8,
              change: { suggestions: ["a", "b", "c"] }, to: [8, 0], takes: 1 },
            { tag: "the field keeps the focus", start: { query: "du", suggestions: five }, from: -1,
              change: { suggestions: [] }, to: [-1, 0], takes: -1 },
        ]
    }

    function test_focus_moves_off_a_row_that_went(row) {
        const page = makePage(row.start).page
        FocusState.keyboardActive = true
        focusAt(row.from, 0)
        for (const name in row.change)
            page[name] = row.change[name]
        compare([FocusState.focusRow, FocusState.focusIndex], row.to)
        compare(FocusState.focusGroup, 0)
        compare(FocusState.zone, "content")
        if (row.takes >= 0)
            tryVerify(() => rowAt(page, row.takes) && rowAt(page, row.takes).activeFocus)
    }

    function test_focus_elsewhere_stays_when_the_list_goes() {
        const page = makePage({ query: "du", suggestions: ["dune"] }).page
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        FocusState.focusGroup = 1
        FocusState.focusRow = 9
        FocusState.focusIndex = 2
        page.suggestions = []
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [1, 9, 2])
        FocusState.zone = "nav"
        FocusState.focusGroup = 0
        page.suggestions = ["a"]
        page.suggestions = []
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [0, 9, 2])
    }

    // ---- the list's room and scroll

    function test_rows_scroll_inside_the_column_to_the_focused_row() {
        const six = ["one", "two", "three", "four", "five", "six"]
        const page = makePage({ query: "x", suggestions: six }).page
        const slot = findChild(page, "suggestionSlot")
        // A column leaving the rows 100: two and a half of them.
        page.pageHeight = slot.y + 16 + 4 + 100 + 24
        const view = page.list.view
        compare(view.height, 100)
        verify(view.clip)
        compare(view.contentHeight, 260)
        const bottom = page.list.mapToItem(page, 0, page.list.height).y
        verify(bottom <= page.pageHeight - 24, "the list ends above the column's bottom")
        FocusState.keyboardActive = true
        focusAt(12, 0)
        verify(rowAt(page, 5).activeFocus)
        compare(view.contentY, 160)
        focusAt(9, 0)
        compare(view.contentY, 88)
        focusAt(7, 0)
        compare(view.contentY, 0)
        // A taller column shows every row, from the top.
        focusAt(12, 0)
        page.pageHeight = 2000
        compare(view.height, 260)
        compare(view.contentY, 0)
    }

    // 860 x 560 under the top bar: the page host is 860 x 492; six suggestions stay inside it.
    function test_six_suggestions_stay_inside_a_small_window() {
        const host = createTemporaryObject(hostComponent, testCase, { width: 860, height: 492,
                                           pageRegions: searchRegions("a", [], ["a1", "a2", "a3", "a4", "a5", "a6"], 4) })
        const page = findChild(host, "searchSlot").item
        verify(page.list)
        const bottom = page.list.mapToItem(host, 0, page.list.height).y
        verify(bottom <= host.height, "the list's bottom " + bottom + " is inside the page")
        FocusState.keyboardActive = true
        focusAt(12, 0)
        const row = rowAt(page, 5)
        verify(row.activeFocus)
        const view = page.list.view
        const top = row.mapToItem(view, 0, 0).y
        verify(top >= 0 && top + row.height <= view.height, "the focused last row shows whole")
    }
}
