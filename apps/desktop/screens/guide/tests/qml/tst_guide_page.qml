import QtQuick
import QtTest
import Nortavine

// The guide page's frame: where every area sits at the window sizes the app runs at (and the
// 1600 × 900 example), the grid width the minute axis hangs on, the notice line and the lists'
// heights, the selection, the keyboard focus handed over at start-up and when the position comes
// back, and the page inside the page host's guide slot with its seven requests reaching the
// host's signals.
TestCase {
    id: testCase
    name: "GuidePage"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    Component {
        id: pageComponent
        GuidePage {}
    }

    Component {
        id: hostComponent
        PageHost {
            width: 1672
            height: 1080
        }
    }

    Component {
        id: regionsComponent
        ListModel {}
    }

    // A stand-in for one of the page's focusables: it names its position like the pill buttons do.
    Component {
        id: focusableComponent
        FocusScope {
            property int focusGroup: 0
            property int focusRow: 0
            property int focusColumn: 0
            width: 100
            height: 42
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function programmesOf(channel) {
        return [
            { title: "Early " + channel, timeText: "20:00 – 21:00", category: "News", description: "", progress: 0,
              offsetMinutes: 0, lengthMinutes: 60, hasCatchUp: true, onAir: false, finished: true },
            { title: "Now " + channel, timeText: "21:00 – 22:30", category: "Film", description: "A film.", progress: 0.1,
              offsetMinutes: 60, lengthMinutes: 90, hasCatchUp: false, onAir: true, finished: false },
            { title: "Late " + channel, timeText: "22:30 – 00:00", category: "", description: "", progress: 0,
              offsetMinutes: 150, lengthMinutes: 90, hasCatchUp: false, onAir: false, finished: false },
        ]
    }

    function channelsOf(count) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push({ number: String(i + 1), name: "Channel " + (i + 1), logo: "", hasCatchUp: i % 2 === 0,
                        favourite: i === 1, rowFlag: false, programmes: programmesOf(i) })
        return rows
    }

    function regionOf(count, extra) {
        const region = {
            kind: "guide",
            channels: channelsOf(count),
            categories: [{ id: "*favourites", label: "Favourites", count: 1 }, { id: "news", label: "News", count: 4 }],
            timeLabels: ["20:00", "20:30", "21:00", "21:30", "22:00", "22:30", "23:00", "23:30"],
            selectedCategory: "news",
            searchText: "",
            earlierAction: "-2",
            laterAction: "2",
            emptyMessage: "",
            nowOffsetMinutes: 70,
            hasMore: false,
        }
        for (const key in extra || {}) region[key] = extra[key]
        return region
    }

    function makePage(w, h, region) {
        const page = createTemporaryObject(pageComponent, testCase, { width: w, height: h, region: region || regionOf(3) })
        verify(page)
        return page
    }

    function part(page, name) {
        const found = findChild(page, name)
        verify(found, name)
        return found
    }

    // An element's rectangle in the page's coordinates.
    function inPage(page, item) {
        const corner = item.mapToItem(page, 0, 0)
        return { x: corner.x, y: corner.y, width: item.width, height: item.height }
    }

    function compareRect(got, want, what) {
        for (const key of ["x", "y", "width", "height"])
            fuzzyCompare(got[key], want[key], 0.001, what + " " + key)
    }

    function resetFocus() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
    }

    function init() { resetFocus() }
    function cleanupTestCase() { resetFocus() }

    // ---- the frame

    function test_areas_data() {
        // Wide: inset 48, the preview pane 28..264 with its 420 x 236 box, the lower area from 284,
        // the category column 210 wide, the grid 20 further. Compact (a narrow or low page): inset
        // 24, the pane 12..138 with a 224 x 126 box, the lower area from 150, the category column
        // 150 wide, the grid 12 further, a 132 px tile and a two-hour window.
        return [
            { tag: "1600 x 900", w: 1600, h: 900, compact: false, content: 1504, info: 1060, lower: 596, grid: 1274 },
            { tag: "860 x 560 window, top bar", w: 860, h: 492, compact: true, content: 812, info: 572, lower: 330, grid: 650 },
            { tag: "1920 x 1080 window, top bar", w: 1920, h: 1012, compact: false, content: 1824, info: 1380, lower: 708, grid: 1594 },
            { tag: "1920 x 1080 window, side bar", w: 1672, h: 1080, compact: false, content: 1576, info: 1132, lower: 776, grid: 1346 },
        ]
    }

    function test_areas(row) {
        const page = makePage(row.w, row.h, regionOf(30))
        const m = row.compact ? { inset: 24, top: 12, pane: 126, box: 224, lowerY: 150, categories: 150, gap: 12 }
                              : { inset: 48, top: 28, pane: 236, box: 420, lowerY: 284, categories: 210, gap: 20 }
        compare(page.compact, row.compact)
        compare(page.contentWidth, row.content)
        compare(page.infoColumnWidth, row.info)
        compare(page.lowerAreaHeight, row.lower)
        compare(page.gridWidth, row.grid)
        compare(page.gridWidth, row.w - 2 * m.inset - m.categories - m.gap)
        compare(page.channelListWidth, row.grid)

        const gridX = m.inset + m.categories + m.gap
        compareRect(inPage(page, part(page, "guidePreviewPane")), { x: m.inset, y: m.top, width: row.content, height: m.pane }, "preview pane")
        compareRect(page.previewBox, { x: m.inset, y: m.top, width: m.box, height: m.pane }, "video box")
        compareRect(inPage(page, part(page, "guidePreviewBox")), page.previewBox, "the box drawn where the video goes")
        compareRect(inPage(page, part(page, "guideLowerArea")), { x: m.inset, y: m.lowerY, width: row.content, height: row.lower }, "lower area")
        compareRect(inPage(page, part(page, "guideCategoryColumn")), { x: m.inset, y: m.lowerY, width: m.categories, height: row.lower }, "categories")
        compareRect(inPage(page, part(page, "guideGrid")), { x: gridX, y: m.lowerY, width: row.grid, height: row.lower }, "grid")
        compareRect(inPage(page, part(page, "guideTimeBar")), { x: gridX, y: m.lowerY, width: row.grid, height: 32 }, "time bar")
        // Thirty rows do not fit: the list takes the rest of the grid below the time bar.
        compareRect(inPage(page, part(page, "guideChannelList")), { x: gridX, y: m.lowerY + 40, width: row.grid, height: row.lower - 40 },
                    "channel list")
        // What a household reads: at least four rows, and half-hour cells wide enough for a word
        // (the wide layout at 860 x 560 had two rows and cells of "…").
        verify(Math.floor((row.lower - 40 + 6) / 66) >= 4, "rows shown")
        const info = part(page, "guideProgrammeInfo")
        verify(info.childrenRect.height <= m.pane + 0.5, "the information column fits its pane: " + info.childrenRect.height)
        const cell = findChild(part(page, "guideChannelList"), "guideProgrammeCell")
        if (cell) verify(cell.width >= 60, "cell width " + cell.width)

        // Nothing of the frame reaches past the page.
        for (const name of ["guidePreviewPane", "guideLowerArea", "guideCategoryColumn", "guideGrid", "guideTimeBar",
                            "guideChannelList"]) {
            const r = inPage(page, part(page, name))
            verify(r.x >= 0 && r.y >= 0 && r.width >= 0 && r.height >= 0, name)
            verify(r.x + r.width <= row.w && r.y + r.height <= row.h, name + " inside the page")
        }
    }

    // Beside the sidebar at 860 x 560 the page is too narrow for the category column: it folds
    // into the chooser, in a bar over the grid with the search field, and the grid takes the
    // content's width below the bar (half-hour cells of over 100 px instead of 66).
    function test_folded_areas() {
        const page = makePage(612, 560, regionOf(30))
        verify(page.compact)
        verify(page.categoriesFolded)
        compare(page.contentWidth, 564)
        compare(page.lowerAreaHeight, 398)
        compare(page.gridWidth, 564)
        compareRect(inPage(page, part(page, "guideSearchField")), { x: 24, y: 150, width: 356, height: 42 }, "search field")
        const chooser = part(page, "guideCategoryChooser")
        verify(chooser.visible)
        compareRect(inPage(page, chooser), { x: 388, y: 150, width: 200, height: 42 }, "chooser")
        compare(chooser.label, "News")
        verify(!part(page, "categoryList").visible, "the list stays closed")
        compareRect(inPage(page, part(page, "guideGrid")), { x: 24, y: 200, width: 564, height: 348 }, "grid")
        compareRect(inPage(page, part(page, "guideChannelList")), { x: 24, y: 240, width: 564, height: 308 }, "channel list")
        verify(Math.floor((308 + 6) / 66) >= 4, "rows shown")
        const halfHour = GuideLayout.cellWidth(30, page.gridWidth, page.compact)
        verify(halfHour >= 100, "a half-hour cell " + halfHour)

        // A page wide enough keeps the column: no chooser, the list shown under the field.
        page.width = 860
        verify(!page.categoriesFolded)
        verify(!chooser.visible)
        verify(part(page, "categoryList").visible)
        compareRect(inPage(page, part(page, "guideCategoryColumn")), { x: 24, y: 150, width: 150, height: 398 }, "column")
    }

    // Row and column first, the group last, as the page writes a position.
    function moveFocusTo(group, row, column) {
        FocusState.focusRow = row
        FocusState.focusIndex = column
        FocusState.focusGroup = group
    }
    function comparePosition(group, row, column, what) {
        compare([FocusState.focusGroup, FocusState.focusRow, FocusState.focusIndex], [group, row, column], what)
    }

    // The chooser by keys: it holds the focus for the category rows while its list is closed,
    // opens the list at the region's category, walks it, chooses or closes it, and the focus comes
    // back to it each time; the bar's field, the chooser and the time steps reach one another as
    // they stand.
    function test_folded_chooser_by_keys() {
        const page = makePage(612, 560, regionOf(3))
        const chosen = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "selectCategory" })
        const chooser = part(page, "guideCategoryChooser")
        const list = part(page, "categoryList")
        const field = part(page, "guideSearchField")
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        moveFocusTo(3, 0, 0)
        moveFocusTo(1, 1, 0) // Left from the grid: the region's category
        tryVerify(() => chooser.focusScope.activeFocus, 1000, "the chooser holds the focus")
        verify(chooser.ringShown)
        verify(!list.visible)

        keyClick(Qt.Key_Return)
        tryVerify(() => list.visible && list.itemAtIndex(1) && list.itemAtIndex(1).focusScope.activeFocus, 1000,
                  "the list opens on the region's category")
        verify(part(page, "categoryPanel").visible)
        keyClick(Qt.Key_Up)
        comparePosition(1, 0, 0, "up the list")
        tryVerify(() => list.itemAtIndex(0).focusScope.activeFocus, 1000)
        keyClick(Qt.Key_Up)
        comparePosition(1, 0, 0, "the first row stays")
        keyClick(Qt.Key_Escape)
        verify(!list.visible, "Back closes the list")
        verify(chooser.focusScope.activeFocus, "the focus back on the chooser")
        compare(chosen.count, 0)

        keyClick(Qt.Key_Return)
        tryVerify(() => list.visible && list.itemAtIndex(1).focusScope.activeFocus, 1000, "opens at the region's category again")
        keyClick(Qt.Key_Up)
        tryVerify(() => list.itemAtIndex(0).focusScope.activeFocus, 1000)
        keyClick(Qt.Key_Return)
        compare(chosen.count, 1)
        compare(chosen.signalArguments[0][0], "*favourites")
        verify(!list.visible, "choosing closes the list")
        verify(chooser.focusScope.activeFocus, "the focus back on the chooser after a choice")

        // Around the bar.
        keyClick(Qt.Key_Left)
        comparePosition(5, 0, 0, "chooser, Left: the field")
        tryVerify(() => field.hasFocus, 1000)
        keyClick(Qt.Key_Right)
        comparePosition(1, 1, 0, "field, Right: the chooser at the region's category")
        tryVerify(() => chooser.focusScope.activeFocus, 1000)
        keyClick(Qt.Key_Down)
        comparePosition(2, 0, 1, "chooser, Down: Now")
        keyClick(Qt.Key_Up)
        comparePosition(5, 0, 0, "Now, Up: the field")
        keyClick(Qt.Key_Down)
        comparePosition(2, 0, 1, "field, Down: Now")
        moveFocusTo(1, 1, 0)
        tryVerify(() => chooser.focusScope.activeFocus, 1000)
        keyClick(Qt.Key_Up)
        comparePosition(0, 0, 0, "chooser, Up: the preview's first action")

        // The focus leaving the rows closes an open list.
        moveFocusTo(1, 1, 0)
        keyClick(Qt.Key_Return)
        tryVerify(() => list.visible, 1000)
        moveFocusTo(3, 0, 0)
        verify(!list.visible, "the focus left: the list closed")
    }

    // The chooser with the pointer: a click opens and closes it, a click on a category chooses
    // it, and a press anywhere outside the open list closes it without reaching what lies under it.
    function test_folded_chooser_by_pointer() {
        const page = makePage(612, 560, regionOf(30))
        const chosen = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "selectCategory" })
        const watched = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "watch" })
        const chooser = part(page, "guideCategoryChooser")
        const list = part(page, "categoryList")
        const channels = part(page, "guideChannelList")
        const view = part(page, "channelView")
        view.contentY = 132
        const scrolled = view.contentY
        mouseClick(chooser)
        tryVerify(() => list.visible, 1000, "a click opens the list")
        mouseClick(chooser)
        verify(!list.visible, "a second click closes it")
        mouseClick(chooser)
        tryVerify(() => list.visible, 1000)
        compare(view.contentY, scrolled, "the grid behind stays where it was")
        const outside = [[channels, 20, channels.height - 20], [part(page, "guidePreviewPane"), 10, 10]]
        for (const [item, x, y] of outside) {
            mouseClick(item, x, y)
            verify(!list.visible, "a click outside closes the list: " + item.objectName)
            mouseClick(chooser)
            tryVerify(() => list.visible, 1000)
        }
        compare(chosen.count + watched.count, 0, "nothing chosen or watched by the clicks outside")
        const row = list.itemAtIndex(0)
        mouseClick(row)
        compare(chosen.count, 1)
        verify(!list.visible, "choosing closes the list")
        compare(view.contentY, scrolled, "the grid behind stays where it was")
    }

    // Nothing but the preview pane's own box draws inside the video box: while a channel plays
    // there the window is see-through, and anything of the page over it would cover the video.
    function paintsInto(page, item, box, found) {
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const kid = kids[i]
            if (!kid.visible || kid.objectName === "guidePreviewPane") continue
            const r = inPage(page, kid)
            if (r.width > 0 && r.height > 0 && r.x < box.x + box.width && box.x < r.x + r.width && r.y < box.y + box.height
                && box.y < r.y + r.height)
                found.push(String(kid) + " " + kid.objectName)
            if (!kid.clip) paintsInto(page, kid, box, found)
        }
        return found
    }

    function test_nothing_over_the_video_box_data() {
        return [{ tag: "1600 x 900", w: 1600, h: 900 }, { tag: "860 x 492", w: 860, h: 492 }, { tag: "612 x 560", w: 612, h: 560 }]
    }

    function test_nothing_over_the_video_box(row) {
        const page = makePage(row.w, row.h, regionOf(30, { hasMore: true, emptyMessage: "No channels in this category." }))
        waitForRendering(page)
        compare(paintsInto(page, page, page.previewBox, []), [])
    }

    // Only the lower area follows the page's height; a resize moves nothing of the preview pane
    // but its width, and the grid width follows the page's width at once.
    function test_resizing() {
        const page = makePage(1600, 900, regionOf(30))
        const pane = part(page, "guidePreviewPane")
        page.height = 700
        compare(pane.y, 28)
        compare(pane.height, 236)
        compare(part(page, "guideLowerArea").height, 396)
        page.width = 1280
        compare(page.gridWidth, 954)
        compare(part(page, "guideChannelList").width, 954)
        compare(pane.width, 1184)
    }

    function test_channel_list_height_data() {
        return [
            // Few channels: as tall as the rows (60 each, 6 between); the space below stays empty.
            { tag: "three channels", rows: 3, extra: {}, y: 40, height: 192 },
            { tag: "three and More channels", rows: 3, extra: { hasMore: true }, y: 40, height: 246 },
            { tag: "no channel, More channels", rows: 0, extra: { hasMore: true }, y: 40, height: 48 },
            { tag: "no channel", rows: 0, extra: {}, y: 40, height: 0 },
            { tag: "many: the rest of the grid", rows: 2000, extra: {}, y: 40, height: 556 },
        ]
    }

    function test_channel_list_height(row) {
        const page = makePage(1600, 900, regionOf(row.rows, row.extra))
        const list = part(page, "guideChannelList")
        compare(list.y, row.y)
        compare(list.height, row.height)
        compare(page.moreShown, row.extra.hasMore === true)
    }

    // The notice line shows only while the region has a message; the channel list moves below it.
    function test_notice_line() {
        const page = makePage(1600, 900, regionOf(0, { emptyMessage: "No channels match that search." }))
        const notice = part(page, "guideNoticeLine")
        const list = part(page, "guideChannelList")
        verify(page.noticeShown)
        verify(notice.visible)
        compare(notice.y, 40)
        compare(list.y, 40 + notice.height + 8)
        page.region = regionOf(30)
        verify(!page.noticeShown)
        verify(!notice.visible)
        compare(list.y, 40)
        compare(list.height, 556)
        page.region = ({})
        verify(!page.noticeShown)
        compare(list.height, 0)
    }

    // ---- the selection

    function test_selection() {
        const page = makePage(1600, 900, regionOf(3))
        // Before a cell is chosen: the first channel's programme on air, not the one that ended.
        compare(page.selectedChannel, 0)
        compare(page.selectedProgramme, 1)
        compare(page.selectedChannelData.name, "Channel 1")
        compare(page.selectedProgrammeData.title, "Now 0")
        // The clock moved on (the guide's rows again): it follows the programme now on air.
        const later = regionOf(3)
        later.channels[0].programmes[1].onAir = false
        later.channels[0].programmes[1].finished = true
        later.channels[0].programmes[2].onAir = true
        page.region = later
        compare(page.selectedProgrammeData.title, "Late 0")
        // A channel whose programmes all ended: its first; one with none on air: the first to come.
        compare(GuideLayout.describedProgramme([{ onAir: false, finished: true }, { onAir: false, finished: true }]), 0)
        compare(GuideLayout.describedProgramme([{ onAir: false, finished: true }, { onAir: false, finished: false }]), 1)
        compare(GuideLayout.describedProgramme(undefined), 0)
        page.region = regionOf(3)
        page.select(2, 1)
        compare(page.selectedChannelData.name, "Channel 3")
        compare(page.selectedProgrammeData.title, "Now 2")
        // A new region keeps the indices: another row, or none (then the records are empty).
        page.region = regionOf(2)
        compare(page.selectedChannel, 2)
        compare(Object.keys(page.selectedChannelData).length, 0)
        compare(Object.keys(page.selectedProgrammeData).length, 0)
        page.select(1, 7)
        compare(page.selectedChannelData.name, "Channel 2")
        compare(Object.keys(page.selectedProgrammeData).length, 0)
        page.region = ({})
        compare(page.countOf(page.channels), 0)
        compare(Object.keys(page.selectedChannelData).length, 0)
    }

    // Another list of channels (a category chosen, a search made) holds nothing chosen yet: until
    // the ring enters it, the pane describes its first channel's programme on air, not whatever
    // channel now stands at the row chosen in the list before. The same list again keeps the choice.
    function test_anotherListForgetsTheSelection() {
        const page = makePage(1600, 900, regionOf(3))
        page.select(2, 0)
        compare(page.selectedProgrammeData.title, "Early 2")
        page.region = regionOf(3)
        compare(page.selectedChannel, 2, "the same list, read again")
        compare(page.selectedProgrammeData.title, "Early 2")
        const cases = [
            { name: "another category", extra: { selectedCategory: "*favourites" } },
            { name: "a search", extra: { selectedCategory: "*search", searchText: "channel" } },
            { name: "another search", extra: { selectedCategory: "*search", searchText: "chan" } },
        ]
        for (const c of cases) {
            page.select(2, 0)
            page.region = regionOf(3, c.extra)
            compare(page.selectedChannel, 0, c.name)
            compare(page.selectedProgrammeData.title, "Now 0", c.name)
            // and it follows the clock again until a cell is chosen
            const later = regionOf(3, c.extra)
            later.channels[0].programmes[1].onAir = false
            later.channels[0].programmes[1].finished = true
            later.channels[0].programmes[2].onAir = true
            page.region = later
            compare(page.selectedProgrammeData.title, "Late 0", c.name)
        }
    }

    // ---- keyboard focus

    function focusAt(group, row, column) {
        FocusState.zone = "content"
        FocusState.focusGroup = group
        FocusState.focusRow = row
        FocusState.focusIndex = column
        FocusState.keyboardActive = true
    }

    function holdsKeys(item) {
        for (let at = testCase.Window.activeFocusItem; at; at = at.parent)
            if (at === item) return true
        return false
    }

    function cellOf(page, row, column) {
        const channelRow = findChild(page, "row" + row)
        return channelRow ? findChild(channelRow, "cell" + column) : null
    }

    // A page made while the position names one of its focusables gives it the keys at start-up
    // (Back to the guide with the focus saved on "Now"); without keys in use, or with the focus
    // on the navigation, start-up leaves the focus alone.
    function test_start_up_focus_data() {
        return [
            { tag: "Now", at: [2, 0, 1], keys: true, zone: "content", element: "nowButton", taken: true },
            { tag: "Earlier", at: [2, 0, 0], keys: true, zone: "content", element: "earlierButton", taken: true },
            { tag: "the primary action", at: [0, 0, 0], keys: true, zone: "content", element: "watchButton", taken: true },
            { tag: "From start", at: [0, 0, 1], keys: true, zone: "content", element: "fromStartButton", taken: true },
            { tag: "the favourite button", at: [0, 0, 2], keys: true, zone: "content", element: "favouriteButton", taken: true },
            { tag: "the search field", at: [5, 0, 0], keys: true, zone: "content", element: "guideSearchField", taken: true },
            // the category list hands its row the keys on the next turn of the event loop
            { tag: "a category row", at: [1, 1, 0], keys: true, zone: "content", element: "categoryRow1", taken: true,
              later: true },
            { tag: "Later", at: [2, 0, 2], keys: true, zone: "content", element: "laterButton", taken: true },
            { tag: "a programme cell", at: [3, 4, 1], keys: true, zone: "content", element: "cell 4 1", taken: true },
            { tag: "pointer in use", at: [2, 0, 1], keys: false, zone: "content", element: "nowButton", taken: false },
            { tag: "on the navigation", at: [2, 0, 1], keys: true, zone: "nav", element: "nowButton", taken: false },
        ]
    }

    function test_start_up_focus(row) {
        focusAt(row.at[0], row.at[1], row.at[2])
        FocusState.keyboardActive = row.keys
        FocusState.zone = row.zone
        const page = makePage(1600, 900, regionOf(6))
        page.start()
        const element = row.element.startsWith("cell") ? cellOf(page, row.at[1], row.at[2]) : findChild(page, row.element)
        verify(element, row.element)
        if (row.later) tryVerify(() => holdsKeys(element), 1000)
        else compare(holdsKeys(element), row.taken)
    }

    // Any element of the page that names its position with `focusGroup`, `focusRow` and
    // `focusColumn` is found, at any depth, but not while hidden, and not at another position.
    function test_start_up_finds_the_named_position_data() {
        return [
            { tag: "at the position", element: [7, 1, 2], at: [7, 1, 2], visible: true, taken: true },
            { tag: "hidden", element: [7, 1, 2], at: [7, 1, 2], visible: false, taken: false },
            { tag: "another column", element: [7, 1, 1], at: [7, 1, 2], visible: true, taken: false },
            { tag: "another row", element: [7, 0, 2], at: [7, 1, 2], visible: true, taken: false },
        ]
    }

    function test_start_up_finds_the_named_position(row) {
        const page = makePage(1600, 900, regionOf(6))
        const target = createTemporaryObject(focusableComponent, part(page, "guideGrid"),
                                             { focusGroup: row.element[0], focusRow: row.element[1], focusColumn: row.element[2],
                                               visible: row.visible })
        focusAt(row.at[0], row.at[1], row.at[2])
        verify(!target.activeFocus)
        page.start()
        compare(target.activeFocus, row.taken)
    }

    // After start-up the keys follow the position to one of the seven, away to a programme cell
    // (which takes them itself), and back.
    function test_focus_comes_back_data() {
        return [
            { tag: "Now", at: [2, 0, 1], element: "nowButton", flag: "nowFocused" },
            { tag: "the favourite button", at: [0, 0, 2], element: "favouriteButton", flag: "favouriteFocused" },
            { tag: "the search field", at: [5, 0, 0], element: "guideSearchField", flag: "searchFocused" },
        ]
    }

    function test_focus_comes_back(row) {
        focusAt(3, 0, 1)
        const page = makePage(1600, 900, regionOf(6))
        page.start()
        const cell = cellOf(page, 0, 1)
        const element = findChild(page, row.element)
        verify(cell && element)
        verify(holdsKeys(cell))
        focusAt(row.at[0], row.at[1], row.at[2])
        verify(page[row.flag])
        verify(holdsKeys(element))
        focusAt(3, 0, 1)
        verify(holdsKeys(cell))
        verify(!holdsKeys(element))
        focusAt(row.at[0], row.at[1], row.at[2])
        verify(holdsKeys(element))
    }

    function test_focus_flags() {
        const page = makePage(1600, 900)
        const flags = ["watchFocused", "fromStartFocused", "favouriteFocused", "searchFocused", "earlierFocused",
                       "nowFocused", "laterFocused"]
        const at = [[0, 0, 0], [0, 0, 1], [0, 0, 2], [5, 0, 0], [2, 0, 0], [2, 0, 1], [2, 0, 2]]
        for (let i = 0; i < at.length; ++i) {
            focusAt(at[i][0], at[i][1], at[i][2])
            for (let j = 0; j < flags.length; ++j)
                compare(page[flags[j]], i === j, flags[i] + " / " + flags[j])
        }
        FocusState.keyboardActive = false
        for (const flag of flags) verify(!page[flag], flag + " without keys")
    }

    // ---- the video box

    Component {
        id: placedPageComponent
        Item {
            property alias page: placedPage
            x: 248
            y: 68
            width: 1672
            height: 1012
            GuidePage { id: placedPage; width: parent.width; height: parent.height }
        }
    }

    // The preview's video plays in the box's window rectangle: the page's inset and top, 420 × 236,
    // from start-up on, and it follows the page wherever the page moves.
    function test_video_box_in_the_window() {
        PreviewArea.x = 0
        PreviewArea.y = 0
        PreviewArea.width = 0
        PreviewArea.height = 0
        const holder = createTemporaryObject(placedPageComponent, testCase)
        holder.page.region = regionOf(3)
        holder.page.start()
        compare(PreviewArea.x, 248 + 48)
        compare(PreviewArea.y, 68 + 28)
        compare(PreviewArea.width, 420)
        compare(PreviewArea.height, 236)
        holder.x = 0
        holder.y = 0
        tryCompare(PreviewArea, "x", 48)
        tryCompare(PreviewArea, "y", 28)
        holder.height = 700
        holder.width = 1280
        waitForRendering(holder)
        compare(PreviewArea.x, 48)
        compare(PreviewArea.y, 28)
        compare(PreviewArea.width, 420)
        compare(PreviewArea.height, 236)
    }

    // ---- scrolling the lists to the shown focus

    function test_list_scroll_through_the_layout() {
        // The channel list of a 1600 × 900 page: a cell below it moves it by its overhang and the
        // margin; a cell inside, or the category column beside it, leaves it.
        compare(GuideLayout.listScroll(0, 278, 392, 1274, 548, 1974, 540, 930, 60), 54)
        compare(GuideLayout.listScroll(0, 278, 392, 1274, 548, 1974, 540, 500, 60), undefined)
        compare(GuideLayout.listScroll(300, 278, 392, 1274, 548, 1974, 48, 100, 42), undefined)
    }

    // Stepping down the channels and back up with the keys: the focused cell always shows whole
    // in the channel list, 4 px clear of the edge the list moved towards.
    function test_channel_list_follows_the_focus() {
        focusAt(3, 0, 1)
        const page = makePage(1600, 900, regionOf(30))
        page.start()
        const list = findChild(part(page, "guideChannelList"), "channelView")
        verify(list)
        const listTop = list.mapToItem(null, 0, 0).y
        const listBottom = listTop + list.height
        function check(row, towardsEnd) {
            // a moment between keys, as a user leaves: the list makes the rows beside the screen
            wait(30)
            focusAt(3, row, 1)
            const cell = cellOf(page, row, 1)
            verify(cell, "row " + row)
            tryVerify(() => holdsKeys(cell), 1000, "row " + row)
            const top = cell.mapToItem(null, 0, 0).y
            const bottom = top + cell.height
            verify(top >= listTop - 0.5 && bottom <= listBottom + 0.5, "row " + row + " shows whole")
            if (towardsEnd && list.contentY > 0) fuzzyCompare(bottom, listBottom - 4, 0.5, "row " + row + " bottom")
            if (!towardsEnd && list.contentY > 0) verify(top >= listTop + 4 - 0.5, "row " + row + " top")
        }
        for (let row = 1; row <= 14; ++row) check(row, true)
        verify(list.contentY > 0)
        for (let row = 13; row >= 0; --row) check(row, false)
        compare(list.contentY, 0)
    }

    // ---- inside the page host

    function guideRegions(count, extra) {
        const model = createTemporaryObject(regionsComponent, testCase)
        const region = regionOf(count, extra)
        delete region.timeLabels // a list model holds lists of records only
        model.append(region)
        return model
    }

    function hostedPage(host) {
        const slot = findChild(host, "guideSlot")
        verify(slot)
        tryVerify(() => slot.item !== null)
        return slot.item
    }

    function test_host_slot_binds_the_page() {
        const host = createTemporaryObject(hostComponent, testCase, { pageRegions: guideRegions(4) })
        const page = hostedPage(host)
        compare(page.objectName, "guidePage")
        compare(page.width, 1672)
        compare(page.height, 1080)
        compare(page.countOf(page.channels), 4)
        compare(page.countOf(page.categories), 2)
        compare(page.selectedChannelData.name, "Channel 1")
        compare(page.region.laterAction, "2")
        compare(page.gridWidth, 1346)

        host.pageLoading = true
        host.videoCutout = true
        host.guideIndex = 3
        host.nowPlayingTitle = "Channel 4"
        compare(page.loadingMore, true)
        compare(page.previewPlaying, true)
        compare(page.previewChannel, 3)
        compare(page.previewStatus, "Channel 4")

        host.width = 1280
        host.height = 720
        compare(page.width, 1280)
        compare(page.height, 720)
        compare(page.gridWidth, 954)

        // Another kind of page drops the guide.
        const slot = findChild(host, "guideSlot")
        host.pageRegions = createTemporaryObject(regionsComponent, testCase)
        host.pageRegions.append({ kind: "row", title: "Row", hasMore: false, wideCards: false, regionId: "", cards: [] })
        verify(!slot.active)
        compare(slot.item, null)
    }

    function test_requests_reach_the_host_data() {
        return [
            { tag: "a category", raise: p => p.selectCategory("news"), signal: "choosePageOption", args: ["group", "news"] },
            { tag: "Now", raise: p => p.stepTime("0"), signal: "choosePageOption", args: ["time", "0"] },
            { tag: "Later", raise: p => p.stepTime("2"), signal: "choosePageOption", args: ["time", "2"] },
            { tag: "watch", raise: p => p.watch(2, 1), signal: "liveCatchUp", args: [2, 1] },
            { tag: "from start", raise: p => p.watchFromStart(1, 0), signal: "liveWatchFromStart", args: [1, 0] },
            { tag: "favourite", raise: p => p.toggleFavourite(3), signal: "liveToggleFavourite", args: [3] },
            { tag: "More channels", raise: p => p.loadMore(), signal: "reloadCurrentPage", args: [0] },
            { tag: "search", raise: p => p.searchChannels("bbc one"), signal: "openSearchPage", args: ["bbc one"] },
        ]
    }

    // Each of the page's requests reaches the host's signal once, with the right arguments, and no
    // other of the host's guide signals.
    function test_requests_reach_the_host(row) {
        const host = createTemporaryObject(hostComponent, testCase, { pageRegions: guideRegions(4) })
        const page = hostedPage(host)
        const names = ["choosePageOption", "liveCatchUp", "liveWatchFromStart", "liveToggleFavourite", "reloadCurrentPage",
                       "openSearchPage", "liveSelectProgramme", "applySearchQuery"]
        const spies = {}
        for (const name of names)
            spies[name] = createTemporaryObject(spyComponent, testCase, { target: host, signalName: name })
        row.raise(page)
        for (const name of names)
            compare(spies[name].count, name === row.signal ? 1 : 0, name)
        compare(spies[row.signal].signalArguments[0].length, row.args.length)
        for (let i = 0; i < row.args.length; ++i)
            compare(spies[row.signal].signalArguments[0][i], row.args[i])
    }

    // The real pieces inside the host: a click on "Now", on "Later", on the favourite button and on
    // More channels reaches the host's signals.
    function test_clicks_reach_the_host_data() {
        return [
            { tag: "Now", element: "nowButton", signal: "choosePageOption", args: ["time", "0"] },
            { tag: "Later", element: "laterButton", signal: "choosePageOption", args: ["time", "2"] },
            { tag: "Earlier", element: "earlierButton", signal: "choosePageOption", args: ["time", "-2"] },
            { tag: "the favourite", element: "favouriteButton", signal: "liveToggleFavourite", args: [0] },
            { tag: "watch", element: "watchButton", signal: "liveCatchUp", args: [0, 0] },
            { tag: "More channels", element: "moreChannels", signal: "reloadCurrentPage", args: [0] },
        ]
    }

    function test_clicks_reach_the_host(row) {
        const host = createTemporaryObject(hostComponent, testCase, { pageRegions: guideRegions(4, { hasMore: true }) })
        const page = hostedPage(host)
        waitForRendering(page)
        const spy = createTemporaryObject(spyComponent, testCase, { target: host, signalName: row.signal })
        const element = findChild(page, row.element)
        verify(element, row.element)
        mouseClick(element)
        compare(spy.count, 1)
        compare(spy.signalArguments[0].length, row.args.length)
        for (let i = 0; i < row.args.length; ++i)
            compare(spy.signalArguments[0][i], row.args[i])
    }
}
