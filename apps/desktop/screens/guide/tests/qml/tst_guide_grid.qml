import QtQuick
import QtTest
import Nortavine

// The guide grid: cells on the minute axis (a 738 px grid is 2 px a minute), the sliver of a
// programme outside the window, the time marks and the now line, the time-step buttons and their
// disabled forms, the channel tile, the cells' looks, keyboard focus following the focus position,
// one watch per press, the channel list made lazily for 2,000 channels, the row of a far focused
// cell brought in, the More channels slot, the list scrolled to the focus highlight, and rows not
// made yet brought in whole with their margin.
TestCase {
    id: testCase
    name: "GuideGrid"
    when: windowShown
    visible: true
    width: 1200
    height: 800

    // A guide page as the pieces see it: the inputs, the selection, the helpers and the requests.
    Component {
        id: fakePageComponent
        Item {
            id: fake
            property var region: ({})
            property bool loadingMore: false
            property bool previewPlaying: false
            property int previewChannel: -1
            property string previewStatus: ""
            property int selectedChannel: 0
            property int selectedProgramme: 0
            property real gridWidth: 738
            property var passedKeys: []
            readonly property var channels: region && region.channels ? region.channels : null
            function countOf(list) {
                return !list ? 0 : list.count !== undefined ? list.count : list.length !== undefined ? list.length : 0
            }
            function rowOf(list, row) {
                if (!list || row < 0 || row >= countOf(list)) return ({})
                return list.get !== undefined ? list.get(row) : list[row]
            }
            function select(channel, programme) {
                selectedChannel = channel
                selectedProgramme = programme
            }
            signal watch(int channel, int programme)
            signal watchFromStart(int channel, int programme)
            signal toggleFavourite(int channel)
            signal selectCategory(string id)
            signal stepTime(string value)
            signal searchChannels(string text)
            signal loadMore()
            // Keys a piece passes on reach the page (and, in the app, the window).
            Keys.onPressed: (event) => { passedKeys = passedKeys.concat([event.key]); event.accepted = true }

            GuideTimeBar { id: timeBar; objectName: "timeBar"; page: fake; width: fake.gridWidth; height: 32 }
            GuideChannelList {
                objectName: "channelList"
                page: fake
                y: 40
                width: fake.gridWidth
                height: Math.min(fake.height - 40, implicitHeight)
            }
        }
    }
    Component { id: guidePageComponent; GuidePage {} }
    Component {
        id: askingModelComponent
        ListModel {
            property var asked: []
            function want(row) { asked = asked.concat([row]) }
        }
    }

    SignalSpy { id: watchSpy; signalName: "watch" }
    SignalSpy { id: stepSpy; signalName: "stepTime" }

    // ---- fixtures

    function cellOf(offset, length, extra) {
        const c = { title: "Programme", timeText: "20:00 – 21:00", category: "", description: "", progress: 0,
                    offsetMinutes: offset, lengthMinutes: length, hasCatchUp: false, onAir: false, finished: false }
        for (const key in extra) c[key] = extra[key]
        return c
    }
    // Channel i: a finished programme with catch-up, the one on now (a third aired) and two to come.
    function channelOf(i, extra) {
        const c = {
            number: String(i + 1), name: "Channel " + (i + 1), logo: "", rowFlag: false, favourite: false, hasCatchUp: true,
            programmes: [
                cellOf(0, 30, { title: "Morning news " + i, timeText: "19:30 – 20:30", finished: true, hasCatchUp: true }),
                cellOf(30, 60, { title: "Evening film " + i, timeText: "20:30 – 21:30", onAir: true, progress: 1 / 3 }),
                cellOf(90, 90, { title: "Late show " + i, timeText: "21:30 – 23:00" }),
                cellOf(180, 60, { title: "Night talk " + i, timeText: "23:00 – 00:00" }),
            ],
        }
        for (const key in extra) c[key] = extra[key]
        return c
    }
    function regionOf(channelCount, extra) {
        const channels = []
        for (let i = 0; i < channelCount; ++i) channels.push(channelOf(i))
        const r = {
            kind: "guide", channels: channels, categories: [], selectedCategory: "", searchText: "",
            timeLabels: ["19:30", "20:00", "20:30", "21:00", "21:30", "22:00", "22:30", "23:00"],
            earlierAction: "-2", laterAction: "+2", emptyMessage: "", nowOffsetMinutes: 50, hasMore: false,
        }
        for (const key in extra) r[key] = extra[key]
        return r
    }

    function makePage(region, props) {
        const page = createTemporaryObject(fakePageComponent, testCase,
                                           Object.assign({ width: 1100, height: 700, region: region }, props || {}))
        verify(page !== null)
        waitForRendering(page)
        watchSpy.target = page
        watchSpy.clear()
        stepSpy.target = page
        stepSpy.clear()
        return page
    }
    function row(page, i) { return findChild(page, "row" + i) }
    function cell(page, r, c) {
        const channelRow = row(page, r)
        return channelRow ? findChild(channelRow, "cell" + c) : null
    }
    function madeRows(page) {
        const view = findChild(page, "channelView")
        let made = 0
        for (let i = 0; i < view.count; ++i)
            if (view.itemAtIndex(i) !== null) ++made
        return made
    }
    function focusAt(group, r, column) {
        FocusState.zone = "content"
        FocusState.focusGroup = group
        FocusState.focusRow = r
        FocusState.focusIndex = column
        FocusState.keyboardActive = true
    }
    function sameColour(actual, expected, what) {
        const a = Qt.color(actual), e = Qt.color(expected)
        fuzzyCompare(a.r, e.r, 0.01, what + " red")
        fuzzyCompare(a.g, e.g, 0.01, what + " green")
        fuzzyCompare(a.b, e.b, 0.01, what + " blue")
        fuzzyCompare(a.a, e.a, 0.01, what + " alpha")
    }

    function init() {
        FocusState.keyboardActive = false
        FocusState.zone = "nav"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
    }

    // ---- the minute axis

    function test_cells_on_the_axis_data() {
        return [
            { tag: "30 minutes in, an hour long", offset: 30, length: 60, x: 60, width: 116, texts: true },
            { tag: "from the window start", offset: 0, length: 30, x: 0, width: 56, texts: true },
            { tag: "ended before the window: a sliver at its start", offset: 0, length: 0, x: 0, width: 6, texts: false },
            { tag: "too short for its gap: the sliver", offset: 100, length: 4, x: 200, width: 6, texts: false },
            { tag: "after the window: right of the visible area", offset: 250, length: 0, x: 500, width: 6, texts: false },
            { tag: "starting at the window end, wide", offset: 240, length: 60, x: 480, width: 116, texts: false },
        ]
    }
    function test_cells_on_the_axis(data) {
        const r = regionOf(1)
        r.channels[0].programmes = [cellOf(data.offset, data.length)]
        const page = makePage(r)
        const c = cell(page, 0, 0)
        verify(c !== null)
        fuzzyCompare(c.x, data.x, 0.001)
        fuzzyCompare(c.width, data.width, 0.001)
        compare(c.height, 60)
        // The programme area starts 258 px into the row and clips what lies outside it.
        const area = findChild(row(page, 0), "programmeArea")
        compare(area.x, 258)
        compare(area.width, 738 - 258)
        verify(area.clip)
        fuzzyCompare(c.mapToItem(row(page, 0), 0, 0).x, 258 + data.x, 0.001)
        // Texts only where they can show: a sliver, or a cell beyond the visible area, has none.
        compare(findChild(c, "title") !== null, data.texts)
        // Such a cell still takes the keys when the focus position reaches it.
        focusAt(3, 0, 0)
        tryVerify(() => c.activeFocus)
    }

    function test_time_marks_and_labels() {
        const page = makePage(regionOf(2))
        const timeline = findChild(page, "timeline")
        compare(timeline.x, 258)
        compare(timeline.width, 738 - 258)
        verify(timeline.clip)
        const labels = ["19:30", "20:00", "20:30", "21:00", "21:30", "22:00", "22:30", "23:00"]
        for (let i = 0; i < labels.length; ++i) {
            const tick = findChild(timeline, "tick" + i)
            verify(tick !== null, "tick " + i)
            compare(tick.text, labels[i])
            fuzzyCompare(tick.x, 60 * i, 0.001) // 30 minutes at 2 px a minute
            compare(tick.textFormat, Text.PlainText)
            fuzzyCompare(tick.y, (32 - tick.height) / 2, 0.001)
            verify(tick.visible, "tick " + i + " shows")
        }
        compare(findChild(timeline, "tick8"), null)
        // A narrow grid (33 px between marks, as in a small window): every second mark, so the
        // labels do not run into each other; the shown ones keep their places on the axis.
        page.gridWidth = 522
        for (let i = 0; i < labels.length; ++i) {
            const tick = findChild(timeline, "tick" + i)
            compare(tick.visible, i % 2 === 0, "tick " + i)
            fuzzyCompare(tick.x, 33 * i, 0.001)
        }
        page.gridWidth = 738
        // Weekday labels pass through as the region gives them, and the marks follow a new width.
        page.region = regionOf(2, { timeLabels: ["Mon 23:30", "Tue 00:00"] })
        page.gridWidth = 1274
        const second = findChild(timeline, "tick1")
        compare(second.text, "Tue 00:00")
        fuzzyCompare(second.x, (1274 - 258) / 240 * 30, 0.001)
    }

    function test_now_line_data() {
        return [
            { tag: "at the window start", offset: 0, x: 257 },
            { tag: "mid-window", offset: 120, x: 497 },
            { tag: "at the window end: its left edge on G − 1", offset: 240, x: 737 },
            { tag: "outside the window", offset: -1, x: undefined },
        ]
    }
    function test_now_line(data) {
        const page = makePage(regionOf(3, { nowOffsetMinutes: data.offset, hasMore: true }))
        const line = findChild(page, "nowLine")
        verify(line !== null)
        if (data.x === undefined) {
            verify(!line.visible)
            return
        }
        verify(line.visible)
        fuzzyCompare(line.x, data.x, 0.001)
        compare(line.width, 2)
        sameColour(line.color, Theme.accent, "line")
        // Down the three rows and the More channels slot.
        compare(line.height, 3 * 66 - 6 + 6 + 48)
        verify(line.z > row(page, 0).z)
    }

    // ---- the time-step buttons

    function test_time_steps_data() {
        return [
            { tag: "both ways", earlier: "-2", later: "+2" },
            { tag: "at the earliest", earlier: "", later: "+2" },
            { tag: "at the latest", earlier: "-2", later: "" },
        ]
    }
    function test_time_steps(data) {
        const page = makePage(regionOf(1, { earlierAction: data.earlier, laterAction: data.later }))
        const buttons = [["earlierButton", data.earlier, "Earlier"], ["nowButton", "0", "Now"], ["laterButton", data.later, "Later"]]
        let left = -1
        for (let i = 0; i < buttons.length; ++i) {
            const b = findChild(page, buttons[i][0])
            verify(b !== null)
            compare(b.label, buttons[i][2])
            verify(b.compact)
            compare([b.focusGroup, b.focusRow, b.focusColumn], [2, 0, i])
            verify(b.x > left) // left to right, inside the 250 px group
            left = b.x + b.width
            const enabled = buttons[i][1] !== ""
            compare(b.enabled, enabled)
            compare(b.opacity, enabled ? 1 : 0.4)
            stepSpy.clear()
            mouseClick(b)
            if (enabled) {
                compare(stepSpy.count, 1, buttons[i][2])
                compare(stepSpy.signalArguments[0][0], buttons[i][1])
            } else {
                compare(stepSpy.count, 0, buttons[i][2] + " is off")
            }
        }
        compare(findChild(page, "stepGroup").width, 250)
        compare(findChild(page, "earlierButton").iconName, "back")
        compare(findChild(page, "nowButton").iconName, "")
        compare(findChild(page, "laterButton").iconName, "forward")
    }

    function test_time_step_follows_a_new_region() {
        const page = makePage(regionOf(1, { earlierAction: "", laterAction: "+2" }))
        const earlier = findChild(page, "earlierButton")
        verify(!earlier.enabled)
        page.region = regionOf(1, { earlierAction: "-4", laterAction: "+2" })
        verify(earlier.enabled)
        compare(earlier.opacity, 1)
        mouseClick(earlier)
        compare(stepSpy.signalArguments[0][0], "-4")
    }

    // ---- the channel tile

    function test_channel_tile() {
        const r = regionOf(3)
        r.channels[1] = channelOf(1, { number: "", favourite: true, name: "A channel with a name far too long for its tile" })
        const page = makePage(r)
        const plain = findChild(row(page, 0), "tile")
        compare([plain.width, plain.height, plain.radius], [250, 60, 8])
        compare(findChild(plain, "number").text, "1")
        compare(findChild(plain, "name").text, "Channel 1")
        compare(findChild(plain, "name").width, 136) // no star: up to the right padding
        verify(!findChild(plain, "favouriteStar").visible)
        const frame = findChild(plain, "logoFrame")
        compare([frame.x, frame.y, frame.width, frame.height, frame.radius], [50, 14, 44, 32, 4])
        verify(!findChild(plain, "logo").visible) // no logo yet: the empty frame
        sameColour(plain.color, Theme.surface, "tile at rest")

        const favourite = findChild(row(page, 1), "tile")
        compare(findChild(favourite, "number").text, "")
        compare(findChild(favourite, "logoFrame").x, 50) // the frame and the name keep their places
        compare(findChild(favourite, "name").x, 104)
        verify(findChild(favourite, "favouriteStar").visible)
        verify(findChild(favourite, "name").truncated)
        compare(findChild(favourite, "name").textFormat, Text.PlainText)

        // Marked only while its channel plays in the preview.
        page.previewChannel = 1
        sameColour(favourite.color, Theme.surface, "not playing")
        page.previewPlaying = true
        sameColour(favourite.color, Shared.withAlpha(Theme.accent, 0.16), "playing")
        sameColour(favourite.border.color, Theme.accent, "playing edge")
        sameColour(plain.color, Theme.surface, "another row")
        // A selection does not touch the tile.
        page.select(0, 1)
        sameColour(plain.color, Theme.surface, "selected row")
    }

    function test_channel_logo_is_shown_once_it_is_there() {
        // The logo's address cannot load: it warns once, and the tile still shows it as its logo.
        ignoreWarning(/GuideChannelTile\.qml.*Cannot open: qrc:\/no-such-logo\.png/)
        const r = regionOf(1)
        r.channels[0] = channelOf(0, { logo: "qrc:/no-such-logo.png", rowFlag: false })
        const page = makePage(r)
        verify(!findChild(row(page, 0), "logo").visible)
        r.channels[0] = channelOf(0, { logo: "qrc:/no-such-logo.png", rowFlag: true })
        page.region = Object.assign({}, r)
        const logo = findChild(row(page, 0), "logo")
        verify(logo.visible)
        compare(logo.fillMode, Image.PreserveAspectFit)
        compare(String(logo.source), "qrc:/no-such-logo.png")
        tryCompare(logo, "status", Image.Error) // its warning stays with this test
    }

    // ---- the cells' looks

    function test_cell_looks() {
        const page = makePage(regionOf(2))
        const finished = cell(page, 0, 0), onNow = cell(page, 0, 1), coming = cell(page, 0, 2)
        const body = c => findChild(c, "body")
        sameColour(body(finished).color, Theme.surface, "finished")
        sameColour(body(onNow).color, Shared.withAlpha(Theme.accent, 0.22), "on now")
        sameColour(body(coming).color, Theme.surfaceRaised, "to come")
        compare(body(coming).border.width, 1)

        // A finished programme with catch-up: the badge and a muted title; without it no badge.
        verify(findChild(finished, "catchUpBadge").visible)
        sameColour(findChild(finished, "title").color, Theme.textMuted, "finished title")
        verify(!findChild(coming, "catchUpBadge").visible)
        sameColour(findChild(coming, "title").color, Theme.text, "coming title")
        compare(findChild(coming, "title").font.weight, 600)

        // On now: bold, with the aired third along the bottom edge.
        compare(findChild(onNow, "title").font.weight, 700)
        const slot = findChild(onNow, "progressSlot")
        const bar = findChild(onNow, "progressBar")
        verify(bar !== null && bar.visible)
        fuzzyCompare(bar.width, 116 / 3, 0.01)
        compare([slot.y, bar.height], [57, 3])
        compare(findChild(coming, "progressBar"), null, "no bar made off air")
        compare(findChild(onNow, "title").text, "Evening film 0")
        compare(findChild(onNow, "timeText").text, "20:30 – 21:30")
        compare(findChild(onNow, "title").textFormat, Text.PlainText)
        compare(body(onNow).Accessible.name, "Evening film 0, 20:30 – 21:30")

        // Under the pointer: the on-now cell at 32 %, the others the white tint.
        mouseMove(onNow, 20, 20)
        tryVerify(() => onNow.hovered)
        sameColour(body(onNow).color, Shared.withAlpha(Theme.accent, 0.32), "on now, hovered")
        mouseMove(coming, 20, 20)
        tryVerify(() => coming.hovered)
        sameColour(body(coming).color, "#24FFFFFF", "coming, hovered")
        mouseMove(page, 5, 700)

        // Selected: the accent edge, in its own row only.
        page.select(1, 2)
        compare(body(cell(page, 1, 2)).border.width, 1.5)
        sameColour(body(cell(page, 1, 2)).border.color, Theme.accent, "selected edge")
        compare(body(coming).border.width, 1)
    }

    function test_placeholder_cell_looks_like_a_coming_one() {
        const r = regionOf(1)
        r.channels[0].programmes = [cellOf(0, 240, { title: "Channel 1", timeText: "No guide information" })]
        const page = makePage(r)
        const c = cell(page, 0, 0)
        compare(c.width, 480 - 4)
        compare(findChild(c, "timeText").text, "No guide information")
        sameColour(findChild(c, "body").color, Theme.surfaceRaised, "placeholder")
        verify(!findChild(c, "catchUpBadge").visible)
        compare(findChild(c, "progressBar"), null)
    }

    // ---- focus and activation

    function test_focus_follows_the_position() {
        const page = makePage(regionOf(3))
        const target = cell(page, 1, 2)
        // Without keys in use the position names no cell.
        FocusState.zone = "content"
        FocusState.focusGroup = 3
        FocusState.focusRow = 1
        FocusState.focusIndex = 2
        verify(!target.activeFocus)
        const before = FocusState.shownSerial
        FocusState.keyboardActive = true
        tryVerify(() => target.activeFocus)
        compare([page.selectedChannel, page.selectedProgramme], [1, 2])
        // Its window rectangle is reported, 60 high.
        compare(FocusState.shownSerial, before + 1)
        const corner = target.mapToItem(null, 0, 0)
        compare([FocusState.shownX, FocusState.shownY, FocusState.shownWidth, FocusState.shownHeight],
                [corner.x, corner.y, target.width, 60])
        const body = findChild(target, "body")
        compare(body.border.width, 2)
        sameColour(body.border.color, Theme.text, "ring")
        // The focused on-now cell shows the stronger tint.
        focusAt(3, 2, 1)
        tryVerify(() => cell(page, 2, 1).activeFocus)
        sameColour(findChild(cell(page, 2, 1), "body").color, Shared.withAlpha(Theme.accent, 0.32), "on now, focused")
        // Another group takes the keys elsewhere; the cell lets go without changing the selection.
        focusAt(2, 0, 1)
        compare([page.selectedChannel, page.selectedProgramme], [2, 1])
    }

    function test_focus_survives_a_new_region() {
        const page = makePage(regionOf(3))
        focusAt(3, 2, 3)
        tryVerify(() => cell(page, 2, 3).activeFocus)
        page.region = regionOf(3, { laterAction: "" })
        tryVerify(() => cell(page, 2, 3) !== null && cell(page, 2, 3).activeFocus)
    }

    function test_return_watches_once_per_press() {
        const page = makePage(regionOf(3))
        focusAt(3, 1, 2)
        const target = cell(page, 1, 2)
        tryVerify(() => target.activeFocus)
        keyClick(Qt.Key_Return)
        compare(watchSpy.count, 1)
        compare([watchSpy.signalArguments[0][0], watchSpy.signalArguments[0][1]], [1, 2])
        // A held Return's repeats neither watch again nor travel on.
        for (let i = 0; i < 5; ++i)
            testKeys.press(target, Qt.Key_Return, true)
        compare(watchSpy.count, 1)
        compare(page.passedKeys, [])
        keyClick(Qt.Key_Space)
        compare(watchSpy.count, 2)
        // Arrows are left to the window: the cell and the list take none.
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Right)
        compare(page.passedKeys, [Qt.Key_Down, Qt.Key_Right])
        compare(watchSpy.count, 2)
        verify(target.activeFocus)
    }

    function test_click_selects_and_watches() {
        const page = makePage(regionOf(3))
        focusAt(3, 0, 0)
        tryVerify(() => cell(page, 0, 0).activeFocus)
        const target = cell(page, 2, 3)
        mouseClick(target)
        verify(!FocusState.keyboardActive) // the pointer hides every ring
        verify(target.activeFocus)
        compare([page.selectedChannel, page.selectedProgramme], [2, 3])
        compare(watchSpy.count, 1)
        compare([watchSpy.signalArguments[0][0], watchSpy.signalArguments[0][1]], [2, 3])
        // Held without a ring: the selection's edge.
        compare(findChild(target, "body").border.width, 1.5)
        // Return on it afterwards watches again.
        keyClick(Qt.Key_Return)
        compare(watchSpy.count, 2)
    }

    function test_accessible_press_watches() {
        const page = makePage(regionOf(2))
        const body = findChild(cell(page, 1, 0), "body")
        compare(body.Accessible.role, Accessible.Button)
        // The accessible action is the click's: select, then watch.
        cell(page, 1, 0).activate()
        compare([page.selectedChannel, page.selectedProgramme], [1, 0])
        compare(watchSpy.count, 1)
    }

    // ---- the list

    function test_list_is_made_lazily() {
        const page = makePage(regionOf(2000), { height: 700 })
        const view = findChild(page, "channelView")
        compare(view.count, 2000)
        const made = madeRows(page)
        verify(made > 0)
        // A screenful (660 px of 66 px rows) and the few rows of the cache, not the 2,000.
        verify(made <= 20, made + " rows made")
        fuzzyCompare(view.contentHeight, 2000 * 66 - 6, 1)
        compare(row(page, 1).y - row(page, 0).y, 66)
        compare(row(page, 0).width, 738)
        compare(row(page, 0).height, 60)
    }

    function test_rows_ask_for_their_logos() {
        const model = createTemporaryObject(askingModelComponent, testCase)
        for (let i = 0; i < 300; ++i)
            model.append({ number: String(i + 1), name: "Channel " + (i + 1), logo: "", rowFlag: false, favourite: false,
                           programmes: [cellOf(0, 240, { title: "Channel " + (i + 1), timeText: "No guide information" })] })
        const page = makePage(regionOf(0, { channels: model }), { height: 500 })
        const asked = model.asked.slice()
        verify(asked.length > 0)
        verify(asked.length < 30, asked.length + " asked")
        verify(asked.indexOf(0) >= 0)
        // A row from a list model: its texts and its one cell read from the model's roles.
        compare(findChild(row(page, 3), "name").text, "Channel 4")
        compare(findChild(cell(page, 3, 0), "timeText").text, "No guide information")
        // Rows made by scrolling ask in their turn.
        findChild(page, "channelView").positionViewAtIndex(250, ListView.Beginning)
        tryVerify(() => model.asked.indexOf(250) >= 0)
    }

    // Rows scrolled out are handed the channels coming in: each row shown reads its own channel,
    // cells and all, and a row waiting to be reused answers to no row's name.
    function test_rows_reused_show_their_own_channel() {
        const r = regionOf(400)
        // Every fifth channel has fewer programmes: a row handed it makes its cells anew.
        for (let i = 0; i < 400; i += 5) r.channels[i].programmes = r.channels[i].programmes.slice(0, 2)
        for (let i = 0; i < 400; ++i) r.channels[i].programmes[0].title = "First on " + i
        const page = makePage(r, { height: 700 })
        const view = findChild(page, "channelView")
        for (const at of [37, 250, 5, 399, 0]) {
            view.positionViewAtIndex(at, ListView.Beginning)
            waitForRendering(page)
            for (let i = at; i < Math.min(at + 8, 400); ++i) {
                const shown = view.itemAtIndex(i)
                verify(shown !== null, "row " + i + " made")
                compare(row(page, i), shown, "row " + i + " by its name")
                compare(findChild(shown, "name").text, "Channel " + (i + 1))
                compare(findChild(shown, "title").text, "First on " + i)
                const cells = i % 5 === 0 ? 2 : 4
                verify(findChild(shown, "cell" + (cells - 1)) !== null, "row " + i + " has its last cell")
                compare(findChild(shown, "cell" + cells), null, "row " + i + " has no cell beyond")
                const c = findChild(shown, "cell1")
                compare([c.channelIndex, c.programmeIndex], [i, 1])
                fuzzyCompare(c.x, 60, 0.001) // 30 minutes in at 2 px a minute
                compare(findChild(c, "title").font.weight, 700) // channel i's programme on now
            }
            verify(madeRows(page) <= 20)
        }
    }

    // A focused cell whose row scrolls away keeps no keys while its row waits hidden (a held
    // Return watches nothing); the cell takes them again once its row is back.
    function test_focused_row_scrolled_away_and_back() {
        const page = makePage(regionOf(400), { height: 700 })
        const view = findChild(page, "channelView")
        focusAt(3, 2, 1)
        tryVerify(() => cell(page, 2, 1) !== null && cell(page, 2, 1).activeFocus)
        view.positionViewAtIndex(300, ListView.Beginning)
        waitForRendering(page)
        verify(view.itemAtIndex(2) === null)
        const holder = page.Window.activeFocusItem
        verify(!holder || !holder.programme, "no programme cell holds the keys")
        keyClick(Qt.Key_Return)
        compare(watchSpy.count, 0)
        view.positionViewAtIndex(0, ListView.Beginning)
        tryVerify(() => cell(page, 2, 1) !== null && cell(page, 2, 1).activeFocus)
        keyClick(Qt.Key_Return)
        compare(watchSpy.count, 1)
        compare([watchSpy.signalArguments[0][0], watchSpy.signalArguments[0][1]], [2, 1])
    }

    // The row's one pointer area: the cell under the pointer is hovered and takes the click; the
    // gap between two cells is no cell's (no hover, nothing watched, the plain cursor).
    function test_pointer_finds_the_cell_under_it() {
        const page = makePage(regionOf(2))
        const pointer = findChild(row(page, 1), "programmePointer")
        verify(pointer !== null)
        const first = cell(page, 1, 0), second = cell(page, 1, 1)
        // The first cell ends 4 px before the second begins (56 px wide at 2 px a minute).
        mouseMove(second, 5, 30)
        tryVerify(() => second.hovered)
        verify(!first.hovered)
        compare(pointer.cursorShape, Qt.PointingHandCursor)
        mouseMove(first, first.width + 2, 30)
        tryVerify(() => !second.hovered)
        verify(!first.hovered)
        compare(pointer.cursorShape, Qt.ArrowCursor)
        mouseClick(first, first.width + 2, 30)
        compare(watchSpy.count, 0)
        mouseClick(first, 3, 3)
        compare(watchSpy.count, 1)
        compare([watchSpy.signalArguments[0][0], watchSpy.signalArguments[0][1]], [1, 0])
        verify(first.activeFocus)
        mouseMove(page, 5, 690)
        tryVerify(() => !first.hovered)
    }

    function test_far_focused_cell_is_brought_in() {
        const page = makePage(regionOf(2000), { height: 700 })
        verify(row(page, 1500) === null)
        focusAt(3, 1500, 2)
        tryVerify(() => cell(page, 1500, 2) !== null && cell(page, 1500, 2).activeFocus)
        compare([page.selectedChannel, page.selectedProgramme], [1500, 2])
        verify(madeRows(page) <= 30)
        // A fresh channel model starts the list at its top; the focused cell is brought back.
        page.region = regionOf(2000, { laterAction: "" })
        tryVerify(() => cell(page, 1500, 2) !== null && cell(page, 1500, 2).activeFocus)
    }

    function test_more_channels_slot() {
        const page = makePage(regionOf(3, { hasMore: true }))
        const slot = findChild(page, "moreChannels")
        verify(slot !== null)
        compare(slot.width, 738)
        compare(slot.height, 48)
        const list = findChild(page, "channelList")
        // After the last row, 6 px on (the layout's spacing): the list's own height counts it.
        const last = row(page, 2)
        fuzzyCompare(slot.mapToItem(list, 0, 0).y, last.mapToItem(list, 0, 0).y + 60 + 6, 0.5)
        compare(list.implicitHeight, 3 * 66 - 6 + 6 + 48)
        page.region = regionOf(3, { hasMore: false })
        tryVerify(() => findChild(page, "moreChannels") === null)
        compare(list.implicitHeight, 3 * 66 - 6)
    }

    function test_scrolls_to_the_focused_row() {
        if (GuideLayout.listScroll(0, 0, 0, 100, 100, 1000, 10, 150, 60) === undefined)
            skip("the lists' scrolling rule is not in this build")
        const page = makePage(regionOf(200), { height: 500 })
        const view = findChild(page, "channelView")
        compare(view.contentY, 0)
        // Down to a row just below the list: it scrolls so that row's bottom sits 4 px above the edge.
        const visibleRows = Math.floor(view.height / 66)
        focusAt(3, visibleRows + 1, 0)
        const target = cell(page, visibleRows + 1, 0)
        tryVerify(() => target.activeFocus)
        tryVerify(() => view.contentY > 0)
        const bottom = target.mapToItem(view, 0, 0).y + 60
        fuzzyCompare(bottom, view.height - 4, 0.5)
        // Far down and back to the top row: its top sits 4 px under the list's top, never past the start.
        focusAt(3, 150, 0)
        tryVerify(() => cell(page, 150, 0) !== null && cell(page, 150, 0).activeFocus)
        tryVerify(() => {
            const y = cell(page, 150, 0).mapToItem(view, 0, 0).y
            return y >= 0 && y + 60 <= view.height
        })
        focusAt(3, 0, 0)
        tryVerify(() => cell(page, 0, 0) !== null && cell(page, 0, 0).activeFocus)
        tryCompare(view, "contentY", 0)
    }

    // Rows the list has not made yet: with its cache off not even the row just past an edge is
    // made, so every step that scrolls brings in a row the list only estimates (as under load,
    // when the cache's rows are still being made). Each step Down and Up and each far jump leaves
    // the focused row whole in view, and a step that scrolls brings the row in with the 4 px margin
    // at the edge it comes in from, as for a row already made: the ring is never cut by the edge.
    // The content's ends hold: the first row at the start, the last at the end.
    function test_unmade_rows_come_in_with_their_margin_data() {
        return [
            { tag: "cache off", cache: 0 },
            { tag: "the list's own cache", cache: -1 },
        ]
    }
    function test_unmade_rows_come_in_with_their_margin(data) {
        if (GuideLayout.listScroll(0, 0, 0, 100, 100, 1000, 10, 150, 60) === undefined)
            skip("the lists' scrolling rule is not in this build")
        const page = makePage(regionOf(200, { hasMore: true }), { height: 500 })
        const view = findChild(page, "channelView")
        if (data.cache >= 0) view.cacheBuffer = data.cache
        verify(testLayout.settle(page), "laid out")
        const h = view.height
        compare(h, 460)
        let unmadeSteps = 0
        // Moves the focus position to row r, column 0 (only the row changes, as a key does). The
        // row is then whole in view; when the list scrolled for it, it sits `margin` px from the
        // edge it came in from ("top" or "bottom"); a row the list had not made reports where it
        // came to lie, not where it was made.
        const reach = (r, edge, margin, what) => {
            const before = view.contentY
            const unmade = view.itemAtIndex(r) === null
            if (unmade) ++unmadeSteps
            FocusState.focusRow = r
            tryVerify(() => cell(page, r, 0) !== null && cell(page, r, 0).activeFocus, 5000, "row " + r + " takes the keys")
            verify(testLayout.settle(page), "laid out")
            const target = cell(page, r, 0)
            const top = target.mapToItem(view, 0, 0).y
            const how = what + " to row " + r + (unmade ? ", not made yet" : "") + ", at " + top
            verify(top >= 0 && top + 60 <= h, how + ": whole in view")
            const scrolled = Math.abs(view.contentY - before) > 0.5
            if (scrolled && edge === "bottom")
                fuzzyCompare(top + 60, h - margin, 0.5, how + ": its bottom " + margin + " px above the list's")
            if (scrolled && edge === "top")
                fuzzyCompare(top, margin, 0.5, how + ": its top " + margin + " px below the list's")
            if (unmade)
                fuzzyCompare(FocusState.shownY, target.mapToItem(null, 0, 0).y, 0.5, how + ": reported where it lies")
            return scrolled
        }
        focusAt(3, 0, 0)
        tryVerify(() => cell(page, 0, 0) !== null && cell(page, 0, 0).activeFocus)
        compare(view.contentY, 0)
        // Down, one row at a time: a row coming in at the bottom sits 4 px above the bottom edge.
        let scrolls = 0
        for (let r = 1; r <= 24; ++r)
            if (reach(r, "bottom", 4, "down")) ++scrolls
        verify(scrolls >= 17, scrolls + " scrolls")
        // Up again: a row coming in at the top sits 4 px below the top edge; the first at the start.
        scrolls = 0
        for (let r = 23; r >= 0; --r)
            if (reach(r, "top", Math.min(4, r * 66), "up")) ++scrolls
        verify(scrolls >= 17, scrolls + " scrolls")
        compare(view.contentY, 0)
        // Far jumps (a remembered row, a new region): down, then up, from rows far off.
        verify(reach(150, "bottom", 4, "far down"))
        verify(reach(100, "top", 4, "far up"))
        verify(reach(180, "bottom", 4, "far down"))
        verify(reach(3, "top", 4, "far up"))
        // The last row comes in 4 px above the edge; More channels below it, whole, with the list
        // at the content's end (its slot ends with the pill).
        verify(reach(199, "bottom", 4, "far down to the last row"))
        FocusState.focusGroup = 4
        FocusState.focusRow = 0
        const pill = findChild(page, "moreChannelsPill")
        tryVerify(() => pill.activeFocus)
        verify(testLayout.settle(page), "laid out")
        const pillTop = pill.mapToItem(view, 0, 0).y
        verify(pillTop >= 0 && pillTop + pill.height <= h + 0.5, "More channels whole in view, at " + pillTop)
        fuzzyCompare(view.contentY, view.contentHeight - h + view.originY, 0.5, "the list at its end")
        // And back up to the last row, already in view: the list stays.
        const end = view.contentY
        FocusState.focusRow = 199
        FocusState.focusGroup = 3
        tryVerify(() => cell(page, 199, 0) !== null && cell(page, 199, 0).activeFocus)
        compare(view.contentY, end)
        if (data.cache === 0)
            verify(unmadeSteps >= 30, unmadeSteps + " steps to rows not made yet")
    }

    // ---- screenshots (looked at by eye): the grid inside a guide page at three window sizes

    Component {
        id: shotComponent
        Rectangle {
            property alias page: guide
            color: Theme.bg
            GuidePage { id: guide; anchors.fill: parent }
        }
    }
    function test_screenshots_data() {
        return [
            { tag: "860x560", width: 860, height: 560 - Theme.topBarHeight, file: "/tmp/grid-860x560.png" },
            { tag: "1600x900", width: 1600, height: 900 - Theme.topBarHeight, file: "/tmp/grid-1600x900.png" },
            { tag: "1920x1080", width: 1920, height: 1080 - Theme.topBarHeight, file: "/tmp/grid-1920x1080.png" },
        ]
    }
    function test_screenshots(data) {
        const r = regionOf(14, { earlierAction: "", hasMore: true, nowOffsetMinutes: 50 })
        r.channels[0] = channelOf(0, { favourite: true })
        r.channels[2] = channelOf(2, { number: "", name: "A channel whose name is much too long for the tile" })
        r.channels[3].programmes = [cellOf(0, 240, { title: "Channel 4", timeText: "No guide information" })]
        r.channels[4].programmes.push(cellOf(0, 0, { title: "Gone", finished: true }))
        const shot = createTemporaryObject(shotComponent, testCase, { width: data.width, height: data.height })
        shot.page.region = r
        shot.page.previewPlaying = true
        shot.page.previewChannel = 1
        shot.page.start()
        focusAt(3, 5, 1)
        waitForRendering(shot)
        let done = false
        shot.grabToImage(result => { result.saveToFile(data.file); done = true })
        tryVerify(() => done)
    }
}
