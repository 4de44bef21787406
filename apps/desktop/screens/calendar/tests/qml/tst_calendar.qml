import QtQuick
import QtTest
import Nortavine

// The calendar page: the month grid's geometry, the day cells and their marks, choosing days and
// months by keys and pointer, the day panel, and the slot: its relays to the page host and the
// page's notices around the month.
TestCase {
    id: testCase
    name: "Calendar"
    when: windowShown
    visible: true
    width: 1280
    height: 900

    Component { id: viewComponent; CalendarView {} }
    Component { id: slotComponent; CalendarSlot {} }
    Component { id: listModel; ListModel {} }

    // A page host as the slot sees it: its sections answer the regions by index.
    Component {
        id: hostComponent
        Item {
            property int calendarIndex: 1
            property string pageTitle: "Calendar"
            property var regions: []
            property QtObject sections: QtObject {
                property int revision: 0
                readonly property int regionCount: host.regions.length
                function regionAt(i) { return i >= 0 && i < host.regions.length ? host.regions[i] : ({}) }
            }
            id: host
            signal choosePageOption(string kind, string value)
            signal focusContentRow(int region, int day)
            signal activateCard(int row, int column)
        }
    }

    SignalSpy { id: monthSpy; signalName: "monthChosen" }
    SignalSpy { id: daySpy; signalName: "dayChosen" }
    SignalSpy { id: entrySpy; signalName: "entryChosen" }

    function model(rows) {
        const m = createTemporaryObject(listModel, testCase)
        for (const row of rows)
            m.append(row)
        return m
    }

    // January 2026: 31 days from a Thursday (3 blanks); the 14th is today with two episodes of one
    // series and a game, the 21st has one episode. `extra` replaces fields.
    function january(extra) {
        const days = []
        for (let d = 1; d <= 31; ++d)
            days.push({ label: "Day " + d, day: d, entryCount: 0, gameCount: 0, today: false, marks: [] })
        days[13] = { label: "Wednesday 14 January", day: 14, entryCount: 3, gameCount: 1, today: true,
                     marks: [{ poster: "", title: "Dark", count: 2, hasPoster: false },
                             { poster: "", title: "A @ B", count: 1, hasPoster: false }] }
        days[20] = { label: "Wednesday 21 January", day: 21, entryCount: 1, gameCount: 0, today: false,
                     marks: [{ poster: "", title: "Severance", count: 3, hasPoster: false }] }
        const r = {
            kind: "calendar", title: "January 2026", previousMonth: "2025-12", nextMonth: "2026-02",
            leadingBlanks: 3, selectedDay: 13,
            entries: [
                { title: "Dark", meta: "S1 · E1", description: "A missing boy.", poster: "", hasPoster: false },
                { title: "Dark", meta: "S1 · E2", description: "", poster: "", hasPoster: false },
                { title: "A @ B", meta: "NHL · 7:00 PM", description: "Arena · TV: ESPN", poster: "", hasPoster: false },
            ],
        }
        for (const key in extra) r[key] = extra[key]
        r.days = model(r.dayRows !== undefined ? r.dayRows : days)
        r.entries = model(r.entries)
        return r
    }

    function makeView(props) {
        const view = createTemporaryObject(viewComponent, testCase,
                                           Object.assign({ width: 1100, region: january({}), regionIndex: 1 }, props))
        verify(view !== null)
        waitForRendering(view)
        for (const spy of [monthSpy, daySpy, entrySpy]) {
            spy.target = view
            spy.clear()
        }
        return view
    }

    function focusAt(region, row, column) {
        FocusState.zone = "content"
        FocusState.focusGroup = region
        FocusState.focusRow = row
        FocusState.focusIndex = column
        FocusState.keyboardActive = true
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "nav"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
    }

    // ---- geometry

    function test_grid_geometry_data() {
        return [
            { tag: "1100 wide, 760 to share, 5 weeks", width: 1100, gridHeight: 760, cellWidth: 96, cellHeight: 128.8, below: false },
            { tag: "little height: the 84 floor", width: 1100, gridHeight: 300, cellWidth: 96, cellHeight: 84, below: false },
            { tag: "900 wide", width: 900, gridHeight: 760, cellWidth: 472 / 7, cellHeight: 128.8, below: false },
            { tag: "700 wide: the panel goes below", width: 700, gridHeight: 760, cellWidth: 652 / 7, cellHeight: 128.8, below: true },
        ]
    }
    function test_grid_geometry(data) {
        const view = makeView({ width: data.width, gridHeight: data.gridHeight })
        const C = data.cellWidth, H = data.cellHeight
        const first = findChild(view, "day0")
        const fifth = findChild(view, "day4")
        fuzzyCompare(first.width, C, 0.001)
        fuzzyCompare(first.height, H, 0.001)
        fuzzyCompare(first.x, 3 * (C + 8), 0.001) // a Thursday
        compare(first.y, 0)
        compare(fifth.x, 0) // Monday the 5th starts the second week
        fuzzyCompare(fifth.y, H + 8, 0.001)
        const block = findChild(view, "cellBlock")
        fuzzyCompare(block.height, (H + 8) * 5 - 8, 0.001)

        const panel = findChild(view, "dayPanel")
        const column = findChild(view, "gridColumn")
        compare(view.grid.panelBelow, data.below)
        if (data.below) {
            compare(panel.width, data.width)
            compare(panel.x, 0)
            verify(panel.y >= column.height + 20)
            verify(panel.height >= panel.implicitHeight)
        } else {
            compare(panel.width, 360)
            compare(panel.x, data.width - 360)
            compare(panel.height, column.height) // as tall as the weekday row and the grid
            verify(column.width + 20 <= panel.x + 0.001)
        }
        // Nothing runs past the view's right edge.
        verify(column.width <= data.width + 0.001)
    }

    // A window narrowed past the side-by-side width, and widened again: the panel moves below and
    // back, its height and the body's computed afresh each way, without a binding loop.
    function test_panel_moves_below_and_back() {
        failOnWarning(/Binding loop/)
        const view = makeView({ width: 1100 })
        const panel = findChild(view, "dayPanel")
        const body = findChild(view, "body")
        const column = findChild(view, "gridColumn")
        compare(view.grid.panelBelow, false)
        view.width = 700
        compare(view.grid.panelBelow, true)
        compare(panel.height, panel.implicitHeight)
        compare(body.height, column.height + 20 + panel.height)
        view.width = 1100
        compare(view.grid.panelBelow, false)
        compare(panel.height, column.height)
        compare(body.height, column.height)
    }

    function test_empty_region_has_no_block() {
        const view = makeView({ region: january({ dayRows: [], leadingBlanks: 0, selectedDay: 0, entries: [] }) })
        compare(view.grid.rows, 0)
        compare(findChild(view, "cellBlock").height, 0)
        compare(findChild(view, "dayPanel").heading, "")
        verify(findChild(view, "body").height > 0)
    }

    // ---- day cells and their marks

    function test_day_cells() {
        const view = makeView({})
        const today = findChild(view, "day13")
        compare(today.Accessible.name, "14, 2 episodes, 1 game")
        compare(findChild(today, "badge").color, Theme.accent)
        compare(findChild(today, "dayNumber").color, Theme.accentText)
        verify(today.selected)
        compare(findChild(today, "frame").border.color, Theme.accent)
        compare(findChild(today, "frame").border.width, 2)

        const one = findChild(view, "day20")
        compare(one.Accessible.name, "21, 1 episode")
        compare(findChild(one, "dayNumber").color, Theme.text)
        compare(findChild(one, "dayNumber").font.weight, 700)

        const empty = findChild(view, "day1")
        compare(empty.Accessible.name, "2")
        compare(findChild(empty, "dayNumber").color, Theme.textMuted)
        compare(findChild(empty, "dayNumber").font.weight, 500)
        compare(findChild(empty, "frame").border.width, 1)
    }

    function test_marks() {
        const view = makeView({})
        const cell = findChild(view, "day13")
        const first = findChild(cell, "mark0")
        const second = findChild(cell, "mark1")
        // 96 x 128.8 cells: marks 72 x 48 along the bottom, 8 in. The second does not fit beside
        // the first's card edge: it is left out, and "+1" counts it after the first.
        compare(first.height, 72)
        compare(first.width, 48)
        compare(first.x, 8)
        fuzzyCompare(first.y, 128.8 - 72 - 8, 0.001)
        compare(second.visible, false)
        const more = findChild(cell, "moreMarks")
        verify(more.visible)
        compare(more.children[0].text, "+1")
        compare(more.x, 8 + 48 + 4 + 6)
        verify(more.x + more.width <= cell.width - 8)
        verify(more.y >= first.y && more.y + more.height <= first.y + first.height)
        verify(findChild(first, "stackLayer0") !== null)
        compare(findChild(first, "stackLayer1"), null)
        verify(findChild(first, "countBadge").visible)
        compare(findChild(second, "countBadge").visible, false)
        compare(findChild(first, "fallbackTitle").text, "Dark")
        compare(findChild(findChild(view, "day20"), "moreMarks").visible, false)

        const three = findChild(findChild(view, "day20"), "mark0")
        const back = findChild(three, "stackLayer0")
        compare(back.x, 8)
        compare(back.y, -8)
        compare(findChild(three, "stackLayer1").x, 4)
    }

    // A day of ten games, in a wide view and in one so narrow that the panel goes below: the logos
    // shown stand side by side inside the cell, and "+N" counts the rest.
    function test_busy_day_marks_never_overlap() {
        const games = []
        for (let i = 0; i < 10; ++i)
            games.push({ poster: "", title: "Team " + i + " @ Team " + (i + 1), count: 1, hasPoster: false })
        const days = []
        for (let d = 1; d <= 31; ++d)
            days.push({ label: "Day " + d, day: d, entryCount: 0, gameCount: 0, today: false, marks: [] })
        days[19] = { label: "Tuesday 20 January", day: 20, entryCount: 10, gameCount: 10, today: false, marks: games }
        for (const width of [1700, 1100, 600]) {
            const view = makeView({ width: width, region: january({ dayRows: days }) })
            const cell = findChild(view, "day19")
            let shown = 0
            let end = 0
            for (let i = 0; i < 10; ++i) {
                const mark = findChild(cell, "mark" + i)
                if (!mark.visible) {
                    for (let j = i + 1; j < 10; ++j)
                        compare(findChild(cell, "mark" + j).visible, false, "marks are left out from the end")
                    break
                }
                verify(mark.x >= end + (i === 0 ? 8 : 6), "mark " + i + " at " + width)
                end = mark.x + mark.width
                ++shown
            }
            const more = findChild(cell, "moreMarks")
            verify(shown < 10, "ten do not fit at " + width)
            verify(more.visible)
            compare(more.children[0].text, "+" + (10 - shown))
            verify(more.x >= (shown === 0 ? 8 : end + 6))
            verify(more.x + more.width <= cell.width - 8, "the chip inside the cell at " + width)
        }
    }

    // ---- keys and pointer

    function test_focus_position_takes_the_keys() {
        const view = makeView({})
        focusAt(1, 2, 0) // Monday the 5th
        const fifth = findChild(view, "day4")
        tryVerify(() => fifth.activeFocus)
        compare(findChild(fifth, "frame").border.color, Theme.text)
        keyClick(Qt.Key_Return)
        compare(daySpy.count, 1)
        compare(daySpy.signalArguments[0][0], 4)
        keyClick(Qt.Key_Space)
        compare(daySpy.count, 2)
        // Arrows are the app's: the cell lets them through.
        keyClick(Qt.Key_Right)
        compare(daySpy.count, 2)

        focusAt(1, 0, 1)
        tryVerify(() => findChild(view, "nextPill").activeFocus)
        keyClick(Qt.Key_Return)
        compare(monthSpy.count, 1)
        compare(monthSpy.signalArguments[0][0], "2026-02")
        focusAt(1, 0, 0)
        tryVerify(() => findChild(view, "previousPill").activeFocus)
        keyClick(Qt.Key_Space)
        compare(monthSpy.signalArguments[1][0], "2025-12")
        keyClick(Qt.Key_Tab)
        compare(monthSpy.count, 2)
    }

    function test_click_hides_the_ring() {
        const view = makeView({})
        focusAt(1, 4, 2)
        const cell = findChild(view, "day20")
        tryVerify(() => cell.activeFocus)
        verify(cell.ringShown)
        mouseClick(cell)
        compare(FocusState.keyboardActive, false)
        verify(cell.activeFocus)
        compare(cell.ringShown, false)
        compare(daySpy.count, 1)
        compare(daySpy.signalArguments[0][0], 20)
    }

    function test_a_view_made_on_a_focused_position_takes_it() {
        focusAt(1, 0, 1)
        const view = makeView({})
        tryVerify(() => findChild(view, "nextPill").activeFocus)
    }

    // ---- the day panel

    function test_day_panel() {
        const view = makeView({})
        const panel = findChild(view, "dayPanel")
        compare(findChild(panel, "heading").text, "Wednesday 14 January")
        compare(findChild(panel, "countLine").text, "3 scheduled")
        const second = findChild(panel, "entry1")
        compare(findChild(second, "description").text, "No description yet.")
        compare(second.Accessible.name, "Dark, S1 · E2")
        compare(second.height, 108)
        // Entries follow the five week rows: the first is row 6.
        focusAt(1, 6, 0)
        const first = findChild(panel, "entry0")
        tryVerify(() => first.activeFocus)
        keyClick(Qt.Key_Return)
        compare(entrySpy.count, 1)
        compare(entrySpy.signalArguments[0][0], 0)

        view.region = january({ selectedDay: 1, entries: [] })
        compare(findChild(panel, "heading").text, "Day 2")
        compare(findChild(panel, "countLine").text, "Nothing scheduled on this day.")
        compare(findChild(panel, "entry0"), null)
        view.region = january({ selectedDay: 40 })
        compare(findChild(panel, "heading").text, "")
    }

    function test_long_description_stops_at_54() {
        const many = "word ".repeat(200)
        const view = makeView({ region: january({ entries: [{ title: "T".repeat(300), meta: "m", description: many,
                                                              poster: "", hasPoster: false }] }) })
        const row = findChild(findChild(view, "dayPanel"), "entry0")
        const description = findChild(row, "description")
        compare(description.height, 54)
        verify(description.truncated)
        verify(findChild(row, "title").truncated)
        compare(findChild(row, "title").lineCount, 2)
        verify(row.height <= Math.max(87, 2 * 20 + 20 + 54 + 6) + 20 + 2)
    }

    // A game's title names both teams: the home team, after the "@", is not cut off.
    function test_long_title_takes_two_lines() {
        const game = "San Francisco 49ers @ Kansas City Chiefs"
        const view = makeView({ region: january({ entries: [{ title: game, meta: "NFL · 1:15 AM",
                                                              description: "Stadium · TV: NBC", poster: "", hasPoster: false }] }) })
        const row = findChild(findChild(view, "dayPanel"), "entry0")
        const title = findChild(row, "title")
        compare(title.text, game)
        compare(title.lineCount, 2)
        compare(title.truncated, false)
        const meta = findChild(row, "meta")
        verify(meta.y >= title.y + title.height) // below both lines
        compare(row.height, 108)
        compare(row.Accessible.name, game + ", NFL · 1:15 AM")
    }

    // Posters fill the mark and the row's frame; a square picture (a team logo) is shown whole.
    function test_logos_whole_posters_cropped_data() {
        return [
            { tag: "square logo", picture: "iVBORw0KGgoAAAANSUhEUgAAAAoAAAAKCAIAAAACUFjqAAAAEklEQVR42mM4YGCABzGMSmNDAFrycIEivRmMAAAAAElFTkSuQmCC", fill: Image.PreserveAspectFit },
            { tag: "2:3 poster", picture: "iVBORw0KGgoAAAANSUhEUgAAABQAAAAeCAIAAACjcKk8AAAAHklEQVR42mM4YGBANmIY1TyqeVTzqOZRzaOah7NmAH8Yox+S9GJZAAAAAElFTkSuQmCC", fill: Image.PreserveAspectCrop },
            { tag: "16:9 still", picture: "iVBORw0KGgoAAAANSUhEUgAAACAAAAASCAIAAAC1qksFAAAAH0lEQVR42mM4YGBAU8QwasGoBaMWjFowasGoBfSwAACUX4gfHoSQOgAAAABJRU5ErkJggg==", fill: Image.PreserveAspectCrop },
        ]
    }
    function test_logos_whole_posters_cropped(data) {
        // The pictures start on an address that cannot load (each warns once), then get theirs.
        ignoreWarning(/CalendarDayMark\.qml.*Cannot open: file:\/\/\/nowhere\/logo\.png/)
        ignoreWarning(/CalendarEntryRow\.qml.*Cannot open: file:\/\/\/nowhere\/logo\.png/)
        const days = []
        for (let d = 1; d <= 31; ++d)
            days.push({ label: "Day " + d, day: d, entryCount: 0, gameCount: 0, today: false, marks: [] })
        days[13] = { label: "Wednesday 14 January", day: 14, entryCount: 1, gameCount: 1, today: true,
                     marks: [{ poster: "file:///nowhere/logo.png", title: "A @ B", count: 1, hasPoster: true }] }
        const view = makeView({ region: january({ dayRows: days, entries: [
            { title: "A @ B", meta: "NHL · 7:00 PM", description: "", poster: "file:///nowhere/logo.png", hasPoster: true }] }) })
        const pictures = [findChild(findChild(view, "day13"), "poster"), findChild(findChild(view, "entry0"), "poster")]
        for (const picture of pictures) {
            verify(picture.visible)
            tryCompare(picture, "status", Image.Error)
            compare(picture.fillMode, Image.PreserveAspectCrop) // nothing loaded
            picture.source = "data:image/png;base64," + data.picture
            tryCompare(picture, "status", Image.Ready)
            compare(picture.fillMode, data.fill)
        }
    }

    function test_panel_list_follows_the_focus() {
        const entries = []
        for (let i = 0; i < 12; ++i)
            entries.push({ title: "Entry " + i, meta: "S1 · E" + i, description: "", poster: "", hasPoster: false })
        const view = makeView({ gridHeight: 500, region: january({ entries: entries }) })
        const list = findChild(view, "entryList")
        verify(list.contentHeight > list.height)
        focusAt(1, 6 + 11, 0) // the last entry
        const last = findChild(view, "entry11")
        tryVerify(() => last.activeFocus)
        tryVerify(() => {
            const p = last.mapToItem(list, 0, 0)
            return p.y >= -0.5 && p.y + last.height <= list.height + 0.5
        })
        focusAt(1, 6, 0)
        tryCompare(list, "contentY", 0)
        // A day cell left of the list never scrolls it.
        focusAt(1, 6 + 11, 0)
        tryVerify(() => list.contentY > 0)
        const before = list.contentY
        focusAt(1, 1, 3)
        tryVerify(() => findChild(view, "day0").activeFocus)
        compare(list.contentY, before)
    }

    // ---- the slot on the page host

    function test_slot_relays_and_room() {
        const host = createTemporaryObject(hostComponent, testCase, { width: 1200, height: 900 })
        const options = { kind: "filters", filterRows: model([{ id: "view", label: "Show", selectedId: "", selectedIndex: 0,
                                                               options: [{ id: "", label: "TV episodes" }, { id: "sports", label: "Sports" }] }]) }
        host.regions = [options, january({})]
        host.sections.revision += 1
        const slot = createTemporaryObject(slotComponent, testCase, { host: host, width: 1200, height: 900 })
        waitForRendering(slot)
        const view = findChild(slot, "calendarView")
        compare(view.x, 48)
        compare(view.width, 1104)
        compare(view.gridHeight, 900 - 56 - 60 - 86)
        verify(findChild(slot, "optionRow").visible)
        compare(findChild(slot, "pageHeading").text, "Calendar")

        const spyFor = (name) => {
            const s = createTemporaryQmlObject('import QtTest; SignalSpy {}', testCase)
            s.target = host
            s.signalName = name
            return s
        }
        const option = spyFor("choosePageOption")
        const day = spyFor("focusContentRow")
        const card = spyFor("activateCard")
        mouseClick(findChild(view, "previousPill"))
        compare([option.signalArguments[0][0], option.signalArguments[0][1]], ["month", "2025-12"])
        mouseClick(findChild(view, "day4"))
        compare([day.signalArguments[0][0], day.signalArguments[0][1]], [1, 4])
        mouseClick(findChild(view, "entry2"))
        compare([card.signalArguments[0][0], card.signalArguments[0][1]], [1, 2])

        // The calendar first, without a heading: no option row, the whole height less the padding.
        host.calendarIndex = 0
        host.pageTitle = ""
        host.regions = [january({})]
        host.sections.revision += 1
        compare(findChild(slot, "optionRow").visible, false)
        compare(findChild(slot, "pageHeading").visible, false)
        compare(view.gridHeight, 900 - 56)
    }

    // The notices the page sends around the month (here: some saved series left out) are drawn
    // where they come, as the other pages draw them, inside the slot's scrolling: on a tall page
    // the month leaves them room, on a low one the month's last row scrolls them into view.
    function test_slot_shows_the_page_notices_data() {
        return [
            { tag: "after the month, 1200 x 900", width: 1200, height: 900, after: true, lowest: -1 },
            { tag: "after the month, 860 x 560", width: 860, height: 560, after: true, lowest: 8 }, // the panel's last entry
            { tag: "in place of the option row", width: 1200, height: 900, after: false, lowest: -1 },
        ]
    }
    function test_slot_shows_the_page_notices(data) {
        failOnWarning(/Binding loop/)
        const title = "Some series aren't shown"
        const text = "The calendar follows the 80 series you saved most recently; 12 more in your library aren't shown."
        const notice = { kind: "notice", title: title, description: text }
        const options = { kind: "filters", filterRows: model([{ id: "view", label: "Show", selectedId: "", selectedIndex: 0,
                                                               options: [{ id: "", label: "TV episodes" }, { id: "sports", label: "Sports" }] }]) }
        const host = createTemporaryObject(hostComponent, testCase, { width: data.width, height: data.height })
        host.regions = data.after ? [options, january({}), notice] : [notice, january({})]
        host.sections.revision += 1
        const slot = createTemporaryObject(slotComponent, testCase, { host: host, width: data.width, height: data.height })
        waitForRendering(slot)

        const shown = findChild(slot, data.after ? "noticeAfter0" : "noticeBefore0")
        verify(shown !== null, "the notice is drawn")
        compare(findChild(slot, data.after ? "noticeBefore0" : "noticeAfter0"), null)
        verify(shown.visible)
        const heading = findChild(shown, "heading")
        const message = findChild(shown, "message")
        compare(heading.text, title)
        compare(message.text, text)
        compare(heading.textFormat, Text.PlainText)
        verify(heading.height > 0 && message.height > 0)
        const card = findChild(shown, "card")
        verify(card.height > 0)

        // Where the page sends it: below the whole month, or above it under the heading.
        const view = findChild(slot, "calendarView")
        const scroller = findChild(slot, "calendarScroller")
        const cardTop = card.mapToItem(scroller.contentItem, 0, 0).y
        const viewTop = view.mapToItem(scroller.contentItem, 0, 0).y
        if (data.after) verify(cardTop >= viewTop + view.height + 16 - 0.5)
        else {
            verify(cardTop + card.height + 16 <= viewTop + 0.5)
            compare(findChild(slot, "optionRow").visible, false)
            const heading = findChild(slot, "pageHeading")
            verify(cardTop >= heading.mapToItem(scroller.contentItem, 0, 0).y + heading.height)
        }
        // Inside the scrolling and nothing cut off: 48 in from both sides, above the slot's end.
        verify(cardTop + card.height + 24 <= scroller.contentHeight + 0.5)
        const cardLeft = card.mapToItem(slot, 0, 0).x
        compare(cardLeft, 48)
        verify(cardLeft + card.width <= data.width - 48 + 0.5)
        verify(message.width > 0 && !message.truncated)

        const inView = () => {
            const top = card.mapToItem(slot, 0, 0).y
            return top >= -0.5 && top + card.height <= slot.height + 0.5
        }
        if (data.lowest < 0) {
            // The month leaves the notices room: all of it shows without scrolling.
            verify(scroller.contentHeight <= slot.height + 0.5)
            verify(inView())
        } else {
            verify(scroller.contentHeight > slot.height)
            verify(!inView())
            focusAt(1, data.lowest, 0)
            tryVerify(() => findChild(view, "entry2").activeFocus)
            tryVerify(inView)
            const row = findChild(view, "entry2")
            verify(row.mapToItem(slot, 0, 0).y >= 90 - 0.5, "the focused entry stays in view")
        }
    }
}
