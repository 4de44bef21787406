import QtQuick
import QtTest
import Nortavine

// Not a test: shows the root window with the calendar page in a few states, one after the other,
// so photograph-calendar can photograph them under a virtual display. Pictures are read from the
// folder this file is copied into (the script makes them).
TestCase {
    id: look
    name: "CalendarLook"
    when: windowShown
    width: 1
    height: 1

    Component { id: shellComponent; Shell {} }
    Component { id: listModel; ListModel { function want(i) {} } }

    function picture(name) { return String(Qt.resolvedUrl(name)) }
    function model(rows) {
        const m = createTemporaryObject(listModel, look)
        for (const row of rows) m.append(row)
        return m
    }

    // January 2026 from a Thursday; today the 14th. `busy` fills it with episodes and games.
    function month(busy, selected) {
        const shows = ["Dark", "Severance", "The Bear", "Andor", "Slow Horses", "Shogun"]
        const days = []
        const entries = {}
        for (let d = 1; d <= 31; ++d) {
            const items = []
            if (busy) {
                if (d % 7 === 2) items.push({ show: 0, count: 1 })
                if (d % 5 === 0) items.push({ show: 1, count: 2 })
                if (d === 14) { items.push({ show: 2, count: 3 }); items.push({ show: 3, count: 1 }); items.push({ game: "Toronto Maple Leafs @ Montréal Canadiens" }) }
                if (d === 20) for (let s = 0; s < 6; ++s) items.push({ show: s, count: 1 })
                if (d === 23 || d === 27) items.push({ game: "Oilers @ Flames" })
                if (d === 28) items.push({ show: 4, count: 1 })
            }
            let count = 0, games = 0
            const marks = []
            const rows = []
            for (const it of items) {
                if (it.game !== undefined) {
                    games += 1
                    count += 1
                    marks.push({ poster: picture("badge.png"), title: it.game, count: 1, hasPoster: true })
                    rows.push({ title: it.game, meta: "NHL · 7:00 PM", description: "Bell Centre · TV: Sportsnet, TVA Sports",
                                poster: picture("badge.png"), hasPoster: true })
                } else {
                    count += it.count
                    const name = shows[it.show]
                    marks.push({ poster: it.show === 5 ? "" : picture("poster" + it.show + ".png"), title: name, count: it.count,
                                 hasPoster: it.show !== 5 })
                    for (let e = 0; e < it.count; ++e)
                        rows.push({ title: name, meta: "S2 · E" + (e + 3) + (e === 0 ? " · The Long Way Round" : ""),
                                    description: e === 1 ? "" : "After the storm the town counts what it lost, and one "
                                                 + "of them counts what they found in the cellar that night. A long evening "
                                                 + "of questions that nobody in the house wants to answer first.",
                                    poster: it.show === 5 ? "" : picture("poster" + it.show + ".png"), hasPoster: it.show !== 5 })
                }
            }
            days.push({ label: ["Thursday", "Friday", "Saturday", "Sunday", "Monday", "Tuesday", "Wednesday"][(d - 1) % 7]
                               + " " + d + " January", day: d, entryCount: count, gameCount: games, today: d === 14, marks: marks })
            entries[d - 1] = rows
        }
        return { kind: "calendar", title: "January 2026", previousMonth: "2025-12", nextMonth: "2026-02", leadingBlanks: 3,
                 selectedDay: selected, days: model(days), entries: model(entries[selected]) }
    }

    // `leftOut`: the household saved more series than the calendar asks for, and the page says so
    // after the month.
    function page(busy, selected, sports, leftOut) {
        const filters = { kind: "filters", filterRows: [{ id: "view", label: "Show", selectedId: sports ? "sports" : "", selectedIndex: 0,
                                                         options: [{ id: "", label: "TV episodes" }, { id: "sports", label: "Sports" }] }] }
        const regions = [filters, month(busy, selected)]
        if (leftOut)
            regions.push({ kind: "notice", title: "Some series aren't shown",
                           description: "The calendar follows the 80 series you saved most recently; 14 more in your library aren't shown." })
        return model(regions)
    }

    function focusAt(region, row, column) {
        FocusState.zone = "content"
        FocusState.focusGroup = region
        FocusState.focusRow = row
        FocusState.focusIndex = column
        FocusState.keyboardActive = true
    }

    function scene(name) {
        wait(600)
        console.log("SCENE " + name)
        wait(2500)
    }

    function test_look() {
        const nav = [{ id: "for-you", label: "For you", available: true }, { id: "search", label: "Search", available: true },
                     { id: "discover", label: "Discover", available: true }, { id: "library", label: "Library", available: true },
                     { id: "calendar", label: "Calendar", available: true }]
        const shell = createTemporaryObject(shellComponent, null, { width: 1920, height: 1080, visible: true, view: "page",
                                                                     pageId: "calendar", navItems: nav, pageTitle: "Calendar",
                                                                     pageSubtitle: "New episodes and the games you follow",
                                                                     pageRegions: page(true, 13, false) })
        shell.x = 0
        shell.y = 0
        shell.requestActivate()
        tryVerify(() => shell.active, 5000)
        focusAt(1, 3, 2)
        scene("busy-1920-today")
        shell.pageRegions = page(true, 19, false)
        focusAt(1, 4, 1) // the 20th: six marks
        scene("busy-1920-crowded-day")
        focusAt(1, 7, 0)
        scene("busy-1920-entry")
        focusAt(1, 0, 1)
        scene("busy-1920-next")
        shell.pageRegions = page(false, 0, true)
        focusAt(0, 0, 1)
        scene("empty-1920")
        shell.pageRegions = page(true, 13, false, true)
        focusAt(1, 3, 2)
        scene("notice-1920")
        shell.width = 860
        shell.height = 560
        shell.pageRegions = page(true, 13, false)
        focusAt(1, 3, 2)
        scene("busy-860-today")
        focusAt(1, 6, 1)
        scene("busy-860-last-week")
        focusAt(1, 7, 0)
        scene("busy-860-entry")
        shell.pageRegions = page(false, 0, true)
        focusAt(1, 0, 0)
        scene("empty-860")
        shell.pageRegions = page(true, 13, false, true)
        focusAt(1, 3, 2)
        scene("notice-860-today")
        focusAt(1, 10, 0) // the 14th's last entry: the page goes on to the notice
        scene("notice-860-last-entry")
    }
}
