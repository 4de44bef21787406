import QtQuick
import QtTest
import Nortavine

// The page host: which slots exist for the first regions and the page values, the one column
// count, the page cut into sections (a grid into lines, only those near the screen made), the
// callbacks passed on by the root's names, and scrolling to the focus.
TestCase {
    id: testCase
    name: "PageHost"
    when: windowShown
    visible: true
    width: 1672
    height: 1080

    Component {
        id: hostComponent
        PageHost {
            width: 1672
            height: 1080
        }
    }

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: regionsComponent
        ListModel {}
    }

    // A regions model: one entry per kind text ("grid:2000" is a grid of 2,000 cards, "row:12"
    // a row of 12, "grid+:10" a grid of 10 with more to load).
    function regionsOf(kinds) {
        const model = createTemporaryObject(regionsComponent, testCase)
        for (const entry of regionEntries(kinds)) model.append(entry)
        return model
    }

    // The entries of such a model, to append later.
    function regionEntries(kinds) {
        const entries = []
        for (const spec of kinds) {
            const parts = spec.split(":")
            const more = parts[0].endsWith("+")
            const kind = more ? parts[0].slice(0, -1) : parts[0]
            const cards = []
            for (let i = 0; i < Number(parts[1] || 0); ++i)
                cards.push({ title: "Title " + i, subtitle: "2024", image: "", hasImage: false, progress: 0, badge: "",
                             marker: "", nonTitle: false, hasMenu: true })
            entries.push({ kind: kind, title: kind === "grid" ? "All titles" : kind, hasMore: more, wideCards: false,
                           regionId: "", cards: cards })
        }
        return entries
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase, props)
        verify(host)
        return host
    }

    function slotShown(host, name) {
        const slot = findChild(host, name)
        verify(slot, name)
        return slot.active === undefined ? slot.visible : slot.active
    }

    Component {
        id: keyCatcherComponent
        FocusScope {
            property var keys: []
            width: 1672
            height: 1080
            Keys.onPressed: (event) => { keys.push(event.key); event.accepted = true }
            PageHost {
                objectName: "caughtHost"
                width: 1672
                height: 1080
            }
        }
    }

    // Arrow keys a focused piece does not take go on up to the window (where the controller's
    // focus moves); the page's list never takes them for its own current item.
    function test_arrow_keys_pass_the_page_list_on_their_way_up() {
        const catcher = createTemporaryObject(keyCatcherComponent, testCase)
        const host = findChild(catcher, "caughtHost")
        host.pageRegions = regionsOf(["grid:60"])
        host.pageTitle = "Discover"
        waitForRendering(host)
        const card = gridCards(host, []).filter(c => c.cardIndex === 0)[0]
        verify(card)
        card.forceActiveFocus()
        verify(card.activeFocus)
        for (const key of [Qt.Key_Down, Qt.Key_Up, Qt.Key_Right, Qt.Key_Left])
            keyClick(key)
        compare(catcher.keys, [Qt.Key_Down, Qt.Key_Up, Qt.Key_Right, Qt.Key_Left])
    }

    function test_slots_data() {
        return [
            { tag: "nothing: only the empty list", kinds: [], set: {}, shown: ["pageList"] },
            { tag: "loading For you: skeleton", kinds: [], set: { pageLoading: true, pageIsHome: true },
              shown: ["pageList", "placeholderSlot"] },
            { tag: "loading another page: spinner", kinds: [], set: { pageLoading: true }, shown: ["pageList", "loadingSlot"] },
            { tag: "rows while loading: no waiting page", kinds: ["row:3"], set: { pageLoading: true, pageIsHome: true },
              shown: ["pageList"] },
            { tag: "error on a hero page: error page only", kinds: ["hero", "row:3"], set: { pageMessage: "x" },
              shown: ["errorSlot"] },
            { tag: "filters then settings group", kinds: ["filters", "settings-group"], set: {}, shown: ["settingsSlot"] },
            { tag: "filters then a row", kinds: ["filters", "row:2"], set: {}, shown: ["pageList"] },
            { tag: "hero then rows: hero band and list", kinds: ["hero", "row:5", "row:5"], set: {},
              shown: ["homeSlot", "pageList"] },
            { tag: "hero then calendar: no list", kinds: ["hero", "calendar"], set: {}, shown: ["homeSlot"] },
            { tag: "guide: list hidden", kinds: ["guide"], set: {}, shown: [] },
            { tag: "Hero in other letters", kinds: ["Hero", "row:1"], set: {}, shown: ["pageList"] },
        ]
    }

    function test_slots(row) {
        const props = row.set
        props.pageRegions = regionsOf(row.kinds)
        const host = makeHost(props)
        for (const name of ["errorSlot", "settingsSlot", "homeSlot", "placeholderSlot", "loadingSlot", "pageList"])
            compare(slotShown(host, name), row.shown.indexOf(name) >= 0, name)
    }

    function test_regions_arriving_end_the_waiting_page() {
        const regions = regionsOf([])
        const host = makeHost({ pageRegions: regions, pageLoading: true, pageIsHome: true })
        verify(slotShown(host, "placeholderSlot"))
        regions.append({ kind: "row", title: "Row", hasMore: false, wideCards: false, regionId: "", cards: [] })
        verify(!slotShown(host, "placeholderSlot"))
        verify(!slotShown(host, "loadingSlot"))
    }

    // While For you's skeleton waits for the first page, the page's pieces are made once, hidden,
    // taking no focus; they go as soon as they are made, and a later skeleton makes none.
    function test_the_first_skeleton_rehearses_the_page_hidden_once() {
        const regions = regionsOf([])
        const host = makeHost({ pageRegions: regions, pageLoading: true, pageIsHome: true })
        const rehearsal = findChild(host, "rehearsalSlot")
        verify(rehearsal)
        // What it was when made (it goes right after).
        let seen = null
        rehearsal.loaded.connect(() => {
            const piece = rehearsal.item
            seen = { visible: piece.visible, enabled: piece.enabled,
                     banner: !!findChild(piece, "playButton"), menu: !!findChild(piece, "menuButton0"),
                     focused: !!host.Window.activeFocusItem && isUnder(host.Window.activeFocusItem, piece) }
        })
        tryVerify(() => seen !== null, 5000)
        compare(seen, { visible: false, enabled: false, banner: true, menu: true, focused: false })
        tryVerify(() => !rehearsal.active && rehearsal.item === null, 5000)

        host.pageLoading = false
        host.pageLoading = true
        verify(slotShown(host, "placeholderSlot"))
        verify(!rehearsal.active, "once only")
    }

    function test_a_page_arriving_ends_the_rehearsal() {
        const regions = regionsOf([])
        const host = makeHost({ pageRegions: regions, pageLoading: true, pageIsHome: true })
        const rehearsal = findChild(host, "rehearsalSlot")
        verify(rehearsal.active)
        regions.append({ kind: "row", title: "Row", hasMore: false, wideCards: false, regionId: "", cards: [] })
        verify(!rehearsal.active)
        compare(rehearsal.item, null)
    }

    function isUnder(item, ancestor) {
        for (let at = item; at; at = at.parent)
            if (at === ancestor) return true
        return false
    }

    function test_geometry_data() {
        return [
            { tag: "1920 x 1080 with the sidebar", w: 1672, h: 1080, kinds: ["hero", "row:4", "row:4"], columns: 11, hero: 407, top: 407 },
            { tag: "860 x 560 with the sidebar", w: 612, h: 560, kinds: ["hero", "row:4", "row:4"], columns: 3, hero: 230, top: 230 },
            // The results start level with the search field.
            { tag: "search page 1600 wide", w: 1600, h: 900, kinds: ["search", "grid:3"], columns: 7, hero: 0, top: 44 },
        ]
    }

    function test_geometry(row) {
        const host = makeHost({ width: row.w, height: row.h, pageRegions: regionsOf(row.kinds) })
        compare(host.gridColumns, row.columns)
        compare(host.sections.columns, row.columns)
        compare(host.heroAreaHeight, row.hero)
        const list = findChild(host, "pageList")
        compare(list.y, row.top)
        compare(list.height, row.h - row.top)
        compare(list.x, host.searchPanelWidth)
        compare(list.width, host.contentWidth)
    }

    function gridCards(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.cardIndex !== undefined && child.cards !== undefined) found.push(child)
            gridCards(child, found)
        }
        return found
    }

    function test_a_long_grid_makes_only_the_lines_near_the_screen() {
        const host = makeHost({ pageRegions: regionsOf(["grid+:2000"]), pageTitle: "Discover" })
        compare(host.sections.kinds().length, 1 + 1 + Math.ceil(2000 / host.gridColumns) + 1) // heading, header, lines, Load more
        waitForRendering(host)
        const made = gridCards(host, []).length
        verify(made > 0 && made <= 100, "cards made: " + made)
        // The cards of a line carry their rows.
        const first = gridCards(host, []).filter(card => card.cardIndex === 3)[0]
        compare(first.title, "Title 3")
        compare(first.x, 3 * 145)
    }

    function strips(item, found) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === "strip") found.push(child)
            strips(child, found)
        }
        return found
    }

    // A row whose title the first frame shows but whose cards would start below the bottom edge
    // makes its cards only once that frame is out.
    function test_the_first_frame_makes_no_cards_below_the_page() {
        const rows = ["row:20", "row:20", "row:20", "row:20"]
        const tall = makeHost({ pageRegions: regionsOf(rows) })
        waitForRendering(tall)
        const third = strips(tall, []).filter(strip => strip.parent.regionIndex === 2)[0]
        const stripTop = third.mapToItem(tall.list.contentItem, 0, 0).y
        const rowTop = third.parent.mapToItem(tall.list.contentItem, 0, 0).y
        verify(stripTop - rowTop > 20)
        tall.destroy()

        // A page that ends between the third row's title and its cards.
        const host = makeHost({ pageRegions: regionsOf(rows), height: stripTop - 8 })
        verify(!host.firstFrameShown)
        const made = strips(host, [])
        compare(made.map(strip => strip.parent.regionIndex).sort(), [0, 1, 2])
        for (const strip of made)
            compare(strip.count > 0, strip.parent.regionIndex < 2, "cards of row " + strip.parent.regionIndex)
        tryVerify(() => host.firstFrameShown, 2000)
        tryVerify(() => strips(host, []).every(strip => strip.count > 0), 2000)
    }

    function test_back_to_a_deep_card_makes_its_line() {
        const host = makeHost({ pageRegions: regionsOf(["grid:2000"]) })
        waitForRendering(host)
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusIndex = 4
        FocusState.focusRow = 150
        const deep = 150 * host.gridColumns + 4
        tryVerify(() => gridCards(host, []).some(card => card.cardIndex === deep), 2000)
        const card = gridCards(host, []).filter(c => c.cardIndex === deep)[0]
        const top = card.mapToItem(host, 0, 0).y
        verify(top >= 0 && top < host.height, "on screen: " + top)
        FocusState.keyboardActive = false
    }

    function test_load_more_adds_lines_and_keeps_the_others() {
        const regions = regionsOf(["grid+:10"])
        const host = makeHost({ pageRegions: regions, width: 1672 })
        compare(host.sections.sectionOf(0, 1), 2)
        const line0 = findChild(host, "section1")
        verify(line0)
        compare(PageLayout.loadMoreRow(10, 4), 3)
        const cards = regions.get(0).cards
        for (let i = 0; i < 10; ++i) cards.append({ title: "More " + i, subtitle: "", image: "", hasImage: false, progress: 0,
                                                  badge: "", marker: "", nonTitle: false, hasMenu: true })
        compare(host.sections.kinds(), ["gridHeader", "gridLine", "gridLine", "loadMore"])
        compare(findChild(host, "section1"), line0, "the first line kept its delegate")
    }

    function test_callbacks_reach_the_root_signals() {
        const host = makeHost({ pageRegions: regionsOf(["row:3"]) })
        const seen = []
        host.activateCard.connect((r, c) => seen.push(["activateCard", r, c]))
        host.reloadCurrentPage.connect(r => seen.push(["reloadCurrentPage", r]))
        host.heroSelectShow.connect((r, c, s) => seen.push(["heroSelectShow", r, c, s]))
        host.activateCard(1, 5)
        host.reloadCurrentPage(2)
        host.heroSelectShow(1, 0, false)
        compare(seen, [["activateCard", 1, 5], ["reloadCurrentPage", 2], ["heroSelectShow", 1, 0, false]])
    }

    // Every callback of the page host reaches the root signal of the same name, arguments unchanged.
    function test_the_root_slot_forwards_every_callback() {
        const shell = createTemporaryObject(shellComponent, null)
        const host = findChild(shell.contentItem, "pageHost")
        verify(host)
        const calls = [
            ["focusContentRow", 1, 2], ["refreshPageAt", 3, -1], ["activateCard", 4, 5], ["heroSelect", 6, 7],
            ["heroSelectShow", 1, 2, true], ["showTitleActions", 2, 3], ["heroActivate"], ["choosePageOption", "genre", "x"],
            ["liveWatchFromStart", 1, 2], ["liveSelectProgramme", 3], ["liveCatchUp", 4, 5], ["liveToggleFavourite", 6], ["openMenuEntry", 3],
            ["openPlayerForRoute", 3], ["reloadCurrentPage", 2], ["retryRoute"], ["loadHome", 1, "hide"],
            ["applySearchQuery", "a"], ["openSearchPage", "b"], ["pageForRoute", "c"], ["pageForRoute2", "d"],
            ["focusNextFrame", true], ["settingsFocusRequest", false], ["focusNavigation"],
        ]
        const seen = []
        for (const call of calls) {
            const name = call[0]
            shell[name].connect(function() { seen.push([name].concat(Array.prototype.slice.call(arguments))) })
        }
        for (const call of calls) host[call[0]].apply(host, call.slice(1))
        compare(seen, calls)
        // The root's column count is the page host's.
        compare(shell.gridColumns, host.gridColumns)
        compare(host.topBarLayout, shell.navLayout === "top-bar")
    }

    // The hero band: the whole page behind the rows, cut to the band while a card is previewed.
    function test_hero_band_height() {
        const host = makeHost({ height: 900, pageRegions: regionsOf(["hero", "row:3", "row:3"]) })
        const slot = findChild(host, "homeSlot")
        compare(slot.height, 900)
        compare(findChild(host, "pageList").y, host.heroHeight)
        host.heroShown = true
        compare(host.heroHeight, 400)
        compare(slot.height, 400)
    }

    function test_focus_follow_scrolls_the_list() {
        const host = makeHost({ pageRegions: regionsOf(["grid:400"]) })
        waitForRendering(host)
        const list = findChild(host, "pageList")
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        // A card whose bottom lies below the list's bottom margin: the list moves it up.
        FocusState.reportFocusRect(48, 1050, 123, 242.5)
        const wanted = list.originY + 1050 + 242.5 - (1080 - 40)
        tryVerify(() => Math.abs(list.contentY - wanted) <= 1, 1000, "contentY " + list.contentY)
        // The chrome: back to the top.
        FocusState.zone = "nav"
        tryCompare(list, "contentY", list.originY, 1000)
        FocusState.zone = "content"
        FocusState.keyboardActive = false
    }

    // On a hero page the focused row's header shows with its card, below the hero band, even on
    // a low window where a tall card would otherwise take the list's whole height. (The position
    // names no card of the row, so the rectangle reported here is the only one.)
    function test_focus_follow_keeps_the_rows_header_below_the_band() {
        const host = makeHost({ width: 612, height: 560,
                                pageRegions: regionsOf(["hero", "row:4", "row:4", "row:4", "row:4", "row:4", "row:4"]) })
        waitForRendering(host)
        const list = findChild(host, "pageList")
        // The card index first: on its way the position never names a card of the row.
        FocusState.focusIndex = 40
        FocusState.keyboardActive = true
        FocusState.zone = "content"
        FocusState.focusGroup = 2
        FocusState.focusRow = 0
        const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
        verify(section, "the row's section is made")
        const listTop = list.mapToItem(null, 0, 0).y
        // A card 50 below its section's top (its header above it), taller than the list leaves.
        FocusState.reportFocusRect(48, section.mapToItem(null, 0, 0).y + 50, 200, 300)
        tryVerify(() => Math.abs(section.mapToItem(null, 0, 0).y - listTop) <= 1, 1000,
                  "the header's top at the list's top: " + section.mapToItem(null, 0, 0).y + " / " + listTop)
        FocusState.zone = "nav"
        FocusState.zone = "content"
        FocusState.keyboardActive = false
    }

    function test_no_row_is_cut_under_the_hero_band_data() {
        return [{ tag: "1920x1080", w: 1920, h: 1012, bothFit: true }, { tag: "1280x720", w: 1280, h: 652, bothFit: false }]
    }

    // For you with the ring on the second row: no row is left cut by the list's top under the
    // hero band's title and buttons. At 1920 x 1080 both rows fit below the band and the list stays
    // at its top; at 1280 x 720 the second row goes to the list's top, the first gone whole.
    function test_no_row_is_cut_under_the_hero_band(page) {
        leaveFocus()
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regionsOf(["hero", "row:12", "row:12", "row:12"]) })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        verify(scroller)
        waitForRendering(host)
        const reports = FocusState.shownSerial
        focusOn(2, 0, 0)
        tryVerify(() => !!list.itemAtIndex(host.sections.sectionOf(2, 0)), 2000, "the focused row's section is made")
        const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
        const strip = findChild(section, "strip")
        tryVerify(() => strip.itemAtIndex(0) && strip.itemAtIndex(0).activeFocus, 2000, "the card has the focus")
        // The host decides where the list goes as the card reports where it stands.
        tryVerify(() => FocusState.shownSerial !== reports, 2000, "the card reported its place")
        if (page.bothFit) {
            verify(!scroller.running, "nothing to scroll: both rows show whole")
        } else {
            tryVerify(() => !scroller.running && Math.abs(windowTop(section) - windowTop(list)) <= 1, 2000,
                      "the focused row at the list's top: " + windowTop(section) + " / " + windowTop(list))
        }
        const top = windowTop(list)
        const first = list.itemAtIndex(host.sections.sectionOf(1, 0))
        if (first) {
            const firstTop = windowTop(first)
            verify(firstTop >= top - 0.5 || firstTop + first.height <= top + 0.5,
                   "the first row whole or gone: " + firstTop + ".." + (firstTop + first.height) + ", list from " + top)
        }
        if (page.bothFit) verify(first && windowTop(first) >= top - 0.5, "the first row shows whole")
        verify(windowTop(findChild(section, "rowTitle")) >= top, "the focused row's heading shows")
        leaveFocus()
    }

    function test_the_page_keeps_its_place_under_another_screens_focus_data() {
        return [{ tag: "a menu over the page", zone: "other", hidden: false },
                { tag: "a title's page", zone: "details", hidden: true },
                { tag: "Settings", zone: "other", hidden: true }]
    }

    // The account menu, a title's page or Settings report where their own focus stands: the page
    // under them or behind them stays where it was, so that coming back finds no row cut under the
    // hero band (For you at 1280 x 720 with the ring on its second row, the first gone whole).
    function test_the_page_keeps_its_place_under_another_screens_focus(screen) {
        const host = makeHost({ width: 1280, height: 652, pageRegions: regionsOf(["hero", "row:12", "row:12", "row:12"]) })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        waitForRendering(host)
        focusOn(2, 0, 0)
        tryVerify(() => !!list.itemAtIndex(host.sections.sectionOf(2, 0)), 2000, "the focused row's section is made")
        const strip = findChild(list.itemAtIndex(host.sections.sectionOf(2, 0)), "strip")
        tryVerify(() => strip.itemAtIndex(0) && strip.itemAtIndex(0).activeFocus, 2000, "the card has the focus")
        tryVerify(() => !scroller.running && list.contentY > 0, 2000, "the second row at the list's top")
        const before = list.contentY

        FocusState.zone = screen.zone
        if (screen.hidden) host.visible = false
        // The other screen's buttons, one after another, somewhere over the page's first row.
        for (const y of [341, 120, 600]) {
            FocusState.reportFocusRect(1000, y, 200, 42)
            wait(0)
            verify(!scroller.running, "no scroll for the other screen's focus at " + y)
            compare(list.contentY, before, "the page stays where it was")
        }
        host.visible = true
        leaveFocus()
    }

    function test_a_page_built_again_under_the_ring_keeps_its_place_data() {
        return [{ tag: "top bar at 1920 x 1080", w: 1920, h: 1012 },
                { tag: "sidebar at 1920 x 1080", w: 1672, h: 1080 },
                { tag: "top bar at 1280 x 720", w: 1280, h: 652 },
                { tag: "sidebar at 860 x 560", w: 612, h: 560 },
                { tag: "top bar at 860 x 560", w: 860, h: 492 }]
    }

    // Back to For you builds the page again: its first region alone, then its rows, the ring still
    // on the second card of the row it was on. The list stands where the page's own rule puts it
    // for that card (no row cut under the hero band), and the card the focus names takes it.
    function test_a_page_built_again_under_the_ring_keeps_its_place(page) {
        leaveFocus()
        // For you's rows, each with its buttons ("Move up", ...) over its cards.
        const forYou = () => regionEntries(["hero", "row:12", "row:12", "row:12"]).map((entry, i) => {
            if (i > 0) entry.regionId = "row" + i
            return entry
        })
        const regions = regionsOf([])
        for (const entry of forYou()) regions.append(entry)
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regions })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        waitForRendering(host)
        tryVerify(() => host.firstFrameShown, 2000)
        const reports = FocusState.shownSerial
        focusOn(2, 1, 1)
        tryVerify(() => FocusState.shownSerial !== reports, 2000, "the card reported its place")
        const focusedCard = () => {
            const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
            const strip = section ? findChild(section, "strip") : null
            const cards = []
            for (let i = 0; strip && i < strip.count; ++i)
                if (strip.itemAtIndex(i) && strip.itemAtIndex(i).activeFocus) cards.push(i)
            return cards
        }
        tryVerify(() => String(focusedCard()) === "1", 2000, "the second card has the focus: " + focusedCard())
        tryVerify(() => !scroller.running, 2000)
        const before = list.contentY
        // Built again, as Back to For you does.
        const entries = forYou()
        regions.clear()
        regions.append(entries[0])
        wait(0)
        for (const entry of entries.slice(1)) regions.append(entry)
        waitForRendering(host)
        tryVerify(() => String(focusedCard()) === "1", 2000, "the second card has the focus again: " + focusedCard())
        tryVerify(() => !scroller.running, 2000)
        verify(testLayout.idle(host), "the window settled")
        compare(list.contentY, before, "the list stands where it stood")
        const top = windowTop(list)
        for (const region of [1, 2]) {
            const row = list.itemAtIndex(host.sections.sectionOf(region, 0))
            verify(!row || windowTop(row) >= top - 0.5 || windowTop(row) + row.height <= top + 0.5,
                   "row " + region + " whole or gone: " + (row ? windowTop(row) : "") + ", list from " + top)
        }
        compare(String(focusedCard()), "1", "only the card the focus names has it")
        leaveFocus()
    }

    function test_back_to_a_deep_row_leaves_no_row_cut_under_the_hero_band_data() {
        return [{ tag: "top bar at 1920 x 1080, third row", w: 1920, h: 1012, region: 3 },
                { tag: "top bar at 1920 x 1080, fourth row", w: 1920, h: 1012, region: 4 },
                { tag: "top bar at 1280 x 720, third row", w: 1280, h: 652, region: 3 },
                { tag: "top bar at 1280 x 720, fourth row", w: 1280, h: 652, region: 4 },
                { tag: "sidebar at 1920 x 1080, fourth row", w: 1672, h: 1080, region: 4 }]
    }

    // Down from the hero to the third or fourth row, a title's page, Back: For you is built anew
    // (no regions, then its first region, then its rows) with the ring on a row whose section the
    // list has not made. The list stands as the page's own rule put it for that card, the rows
    // above it whole or gone: none cut under the hero band.
    function test_back_to_a_deep_row_leaves_no_row_cut_under_the_hero_band(page) {
        leaveFocus()
        const forYou = () => regionEntries(["hero", "row:12", "row:12", "row:12", "row:12", "row:12"]).map((entry, i) => {
            if (i > 0) entry.regionId = "row" + i
            if (i === 1) entry.wideCards = true
            return entry
        })
        const regions = regionsOf([])
        for (const entry of forYou()) regions.append(entry)
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regions })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        waitForRendering(host)
        tryVerify(() => host.firstFrameShown, 2000)
        // Down, one row after the other, as the remote goes.
        for (let region = 1; region <= page.region; ++region) {
            const reports = FocusState.shownSerial
            focusOn(region, 1, 0)
            tryVerify(() => FocusState.shownSerial !== reports, 2000, "row " + region + " reported its card")
            tryVerify(() => !scroller.running, 2000)
        }
        const focusedCard = () => {
            const section = list.itemAtIndex(host.sections.sectionOf(page.region, 1))
            const strip = section ? findChild(section, "strip") : null
            return strip && strip.itemAtIndex(0) && strip.itemAtIndex(0).activeFocus
        }
        tryVerify(focusedCard, 2000, "the row's first card has the focus")
        // Where the focused row stands in the list (the list's own offsets depend on the sizes it
        // guesses for the sections it has not made).
        const rowTop = () => {
            const row = list.itemAtIndex(host.sections.sectionOf(page.region, 0))
            return row ? windowTop(row) - windowTop(list) : NaN
        }
        const before = rowTop()
        const rowsWholeOrGone = (when) => {
            const top = windowTop(list)
            for (let region = 1; region <= page.region; ++region) {
                const row = list.itemAtIndex(host.sections.sectionOf(region, 0))
                verify(!row || windowTop(row) >= top - 0.5 || windowTop(row) + row.height <= top + 0.5,
                       when + ": row " + region + " whole or gone: " + (row ? windowTop(row) : "") + ", list from " + top)
            }
        }
        rowsWholeOrGone("before")

        // The title's page, then Back: the page shown anew under the ring.
        const entries = forYou()
        host.pageRegions = regionsOf([])
        wait(0)
        const again = regionsOf([])
        again.append(entries[0])
        host.pageRegions = again
        wait(0)
        for (const entry of entries.slice(1)) again.append(entry)
        waitForRendering(host)
        tryVerify(focusedCard, 2000, "the row's first card has the focus again")
        tryVerify(() => !scroller.running && Math.abs(rowTop() - before) <= 1, 2000,
                  "the row stands where it stood: " + rowTop() + " / " + before)
        rowsWholeOrGone("after Back")
        leaveFocus()
    }

    function test_back_to_popular_movies_as_the_controller_builds_it_data() {
        return [{ tag: "top bar at 1920 x 1080", w: 1920, h: 1012 },
                { tag: "sidebar at 1920 x 1080", w: 1672, h: 1080 },
                { tag: "top bar at 1280 x 720", w: 1280, h: 652 },
                { tag: "sidebar at 1280 x 720", w: 1032, h: 720 },
                { tag: "top bar at 860 x 560", w: 860, h: 492 },
                { tag: "sidebar at 860 x 560", w: 612, h: 560 }]
    }

    // For you as the controller shows it again after a title's page: the hero previewing each card
    // the ring comes to (its row and column set at once, the band still tall); under the title's
    // page the host is hidden, and the page shown anew has no regions while it loads (its title
    // over a plain empty list, no model), the focus put back on the card it was on; then one
    // fresh model with every region, and the host shown again. The hidden list kept its offset:
    // it makes "Popular Movies" there from the sizes it guesses for the rows above, then finds
    // their own sizes as it makes them (a section kept from another row changing its cards'
    // shape), and the row moves on under the ring after the page put it at the list's top. The
    // row ends at the list's top with nothing of the row above under the hero band, and stays so
    // once the card has grown into the featured card. (How the list makes the rows above depends
    // on the frames it gets: the row above grows once more below, whichever way it went.)
    function test_back_to_popular_movies_as_the_controller_builds_it(page) {
        leaveFocus()
        const forYou = () => regionEntries(["hero", "row:4", "row:16", "row:20", "row:20", "row:20"]).map((entry, i) => {
            if (i > 0) entry.regionId = "row" + i
            if (i === 1) entry.wideCards = true
            return entry
        })
        const model = () => {
            const fresh = regionsOf([])
            for (const entry of forYou()) fresh.append(entry)
            return fresh
        }
        const host = makeHost({ width: page.w, height: page.h, pageRegions: model(), pageTitle: "For you", pageIsHome: true })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        waitForRendering(host)
        tryVerify(() => host.firstFrameShown, 2000)
        const focusCard = (region) => {
            const reports = FocusState.shownSerial
            focusOn(region, 1, 0)
            host.heroRow = region
            host.heroColumn = 0
            tryVerify(() => FocusState.shownSerial !== reports, 2000, "row " + region + " reported its card")
        }
        for (let region = 1; region <= 3; ++region) {
            focusCard(region)
            tryVerify(() => !scroller.running, 2000)
        }
        const section = () => list.itemAtIndex(host.sections.sectionOf(3, 0))
        const card = () => {
            const strip = section() ? findChild(section(), "strip") : null
            return strip ? strip.itemAtIndex(0) : null
        }
        const rowsWholeOrGone = (when) => {
            const top = windowTop(list)
            for (let region = 1; region <= 3; ++region) {
                const row = list.itemAtIndex(host.sections.sectionOf(region, 0))
                if (!row) continue
                const pieceTop = windowTop(row) + row.gap
                verify(pieceTop >= top - 0.5 || windowTop(row) + row.height <= top + 0.5,
                       when + ": row " + region + " whole or gone: " + pieceTop + ".." + (windowTop(row) + row.height)
                       + ", list from " + top)
            }
        }
        rowsWholeOrGone("walked down")

        // A title's page, then Back.
        FocusState.zone = "details"
        host.visible = false
        host.heroShown = false
        host.heroRow = -1
        host.heroColumn = -1
        host.pageLoading = true
        host.pageRegions = []
        wait(0)
        focusOn(3, 1, 0)
        wait(50)
        host.pageLoading = false
        host.pageRegions = model()
        host.visible = true
        host.heroRow = 3
        host.heroColumn = 0
        tryVerify(() => card() && card().activeFocus, 2000, "the row's first card has the focus again")
        tryVerify(() => !scroller.running, 2000)
        verify(testLayout.idle(host), "the window settled")
        tryVerify(() => !scroller.running, 2000)
        rowsWholeOrGone("after Back")
        const rowTop = () => windowTop(section()) - windowTop(list)
        verify(Math.abs(rowTop()) <= 0.5, "the row at the list's top, as the walk down left it: " + rowTop())

        // Whichever way the list made the sections above, a row above the ring's row may still
        // take another size once the ring's row stands at the top (a section kept from another
        // row taking its own row's shape, its cards' strip growing): the ring's row moves down
        // under the ring. It goes back to the list's top, nothing of the row above under the band.
        // Made ahead of the view, it may come a few frames later: the list makes the rows it keeps
        // in reserve when the window has time for them.
        tryVerify(() => list.itemAtIndex(host.sections.sectionOf(2, 0)), 2000, "the row above is made")
        const library = list.itemAtIndex(host.sections.sectionOf(2, 0))
        const libraryRow = findChild(library, "strip").parent
        const grown = libraryRow.stripHeight + 26
        libraryRow.stripHeight = grown
        tryVerify(() => Math.abs(findChild(library, "strip").height - grown) < 0.01, 2000, "the row above grown")
        tryVerify(() => !scroller.running && Math.abs(rowTop()) <= 0.5, 2000, "the row back at the list's top: " + rowTop())
        verify(testLayout.idle(host), "the window settled")
        rowsWholeOrGone("a row above grown")

        // The hero expands: the band shrinks and the card grows into the featured card.
        host.heroShown = true
        tryVerify(() => card() && card().width === findChild(section(), "strip").parent.featuredWidth, 2000, "the card grown")
        tryVerify(() => !scroller.running, 2000)
        verify(testLayout.idle(host), "the window settled")
        rowsWholeOrGone("the card grown")
        leaveFocus()
    }

    function test_a_page_rebuilt_under_a_featured_card_stands_as_before_the_card_grew_data() {
        const cases = []
        // At 1280 x 720 the two rows do not fit under the band together: the library row already
        // stands at the list's top when the ring comes to it.
        for (const page of [{ name: "1920 x 1080", w: 1920, h: 1012, both: true }, { name: "1280 x 720", w: 1280, h: 652, both: false }]) {
            for (const [change, what] of [["removed", "the title left the row"], ["last", "the row's last title left it"],
                                          ["anew", "the row handed its cards anew"], ["none", "the preview over"]])
                cases.push({ tag: "top bar at " + page.name + ", " + what, w: page.w, h: page.h, both: page.both, change: change })
        }
        cases.push({ tag: "top bar at 1920 x 1080, the ring on to the next card", w: 1920, h: 1012, both: true, change: "right" })
        return cases
    }

    // For you: Continue watching (wide cards), From your library, then the catalogues' rows. Down
    // to a library card, which the hero then previews: the card grows into the featured card and
    // the page moves up to show it whole, Continue watching leaving above. "Remove from Library"
    // on it: the preview ends and the row is rebuilt in place under the ring, one title fewer
    // (the ring on the title beside it). The page stands as it did when the ring came to the row,
    // Continue watching whole under the hero band, the library row below it.
    function test_a_page_rebuilt_under_a_featured_card_stands_as_before_the_card_grew(page) {
        leaveFocus()
        const entries = regionEntries(["hero", "row:8", page.change === "last" ? "row:1" : "row:8", "row:12", "row:12", "row:12"])
        entries.forEach((entry, i) => {
            if (i > 0) entry.regionId = "row" + i
            if (i === 1) entry.wideCards = true
        })
        const regions = regionsOf([])
        for (const entry of entries) regions.append(entry)
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regions })
        const list = findChild(host, "pageList")
        const scroller = findChild(host, "pageScroller")
        waitForRendering(host)
        tryVerify(() => host.firstFrameShown, 2000)
        const column = page.change === "last" ? 0 : 2
        for (const [region, card] of [[1, 0], [2, column]]) {
            const reports = FocusState.shownSerial
            focusOn(region, 1, card)
            tryVerify(() => FocusState.shownSerial !== reports, 2000, "row " + region + " reported its card")
            tryVerify(() => !scroller.running, 2000)
        }
        const rowTop = (region) => {
            const row = list.itemAtIndex(host.sections.sectionOf(region, 0))
            return row ? windowTop(row) : NaN
        }
        const watching = rowTop(1)
        const library = rowTop(2)
        const listTop = windowTop(list)
        const watchingHeight = list.itemAtIndex(host.sections.sectionOf(1, 0)).height
        if (page.both) verify(watching >= listTop - 0.5, "Continue watching whole under the band: " + watching + ", list from " + listTop)
        else verify(watching + watchingHeight <= listTop + 0.5, "Continue watching gone above: " + watching + ", list from " + listTop)

        // The hero previews the card: it grows, and the page moves up to show it whole.
        host.heroRow = 2
        host.heroColumn = column
        host.heroShown = true
        const strip = () => {
            const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
            return section ? findChild(section, "strip") : null
        }
        tryVerify(() => strip() && strip().itemAtIndex(column) && strip().itemAtIndex(column).width === strip().parent.featuredWidth,
                  2000, "the card grown")
        if (page.both) tryVerify(() => !scroller.running && rowTop(1) < watching - 1, 2000, "the page moved up for the featured card")
        else tryVerify(() => !scroller.running, 2000)
        const grownWatching = rowTop(1)
        const grownLibrary = rowTop(2)

        // The page built again under the ring.
        host.heroShown = false
        host.heroRow = -1
        host.heroColumn = -1
        if (page.change === "removed") {
            regions.get(2).cards.remove(column)
        } else if (page.change === "last") {
            regions.remove(2)
            focusOn(2, 1, 0)
        } else if (page.change === "anew") {
            const again = regionEntries(["row:7"])[0]
            again.regionId = "row2"
            regions.set(2, again)
        }
        if (page.change === "right") {
            // Walking on along the row the page stands as it is: it does not go back and forth
            // with each card the hero previews.
            focusOn(2, 1, column + 1)
            tryVerify(() => strip().itemAtIndex(column + 1) && strip().itemAtIndex(column + 1).activeFocus, 2000,
                      "the ring on the next card")
            tryVerify(() => !scroller.running && strip().itemAtIndex(column).width === strip().parent.cardSize.width, 2000,
                      "the card shrunk back")
            compare(rowTop(1), grownWatching, "Continue watching where it stood")
            compare(rowTop(2), grownLibrary, "the library row where it stood")
        } else if (page.change === "last") {
            // The ring goes to the row that took the library row's place, which keeps the
            // library row's place; Continue watching stands as it did.
            tryVerify(() => !scroller.running && Math.abs(rowTop(1) - watching) <= 1 && Math.abs(rowTop(2) - library) <= 1, 2000,
                      "Continue watching at " + rowTop(1) + " / " + watching + ", the ring's row at " + rowTop(2) + " / " + library)
        } else {
            tryVerify(() => strip() && strip().itemAtIndex(column) && strip().itemAtIndex(column).activeFocus, 2000,
                      "the ring on the row's card")
            tryVerify(() => !scroller.running && Math.abs(rowTop(1) - watching) <= 1 && Math.abs(rowTop(2) - library) <= 1, 2000,
                      "Continue watching at " + rowTop(1) + " / " + watching + ", the library row at " + rowTop(2) + " / " + library)
        }
        leaveFocus()
    }

    // The page built again in place: the row's section stays and is handed its cards anew (a new
    // model for its strip). Only the card the focus names holds the keys, so Right goes on from it.
    function test_a_row_handed_its_cards_again_keeps_the_ring_on_its_card() {
        leaveFocus()
        const regions = regionsOf(["hero", "row:12", "row:12"])
        const host = makeHost({ width: 1672, height: 1080, pageRegions: regions })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        focusOn(2, 0, 1)
        tryVerify(() => !!list.itemAtIndex(host.sections.sectionOf(2, 0)), 2000, "the focused row's section is made")
        const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
        const strip = findChild(section, "strip")
        const focused = () => {
            const cards = []
            for (let i = 0; i < strip.count; ++i)
                if (strip.itemAtIndex(i) && strip.itemAtIndex(i).activeFocus) cards.push(i)
            return String(cards)
        }
        tryVerify(() => focused() === "1", 2000, "the second card has the focus")
        regions.set(2, regionEntries(["row:12"])[0])
        compare(list.itemAtIndex(host.sections.sectionOf(2, 0)), section, "the same section")
        tryVerify(() => strip.count === 12 && !!strip.itemAtIndex(1), 2000, "the cards made again")
        wait(0)
        compare(focused(), "1", "the second card keeps the focus")
        // A current item of the list's own takes the focus within it whenever the list makes it.
        compare(strip.currentIndex, -1, "no current card of the list's own")
        // The keys come back into the row (the list handing its section the focus): the card
        // the focus names takes them, no card the list chose.
        section.forceActiveFocus()
        strip.forceActiveFocus()
        compare(focused(), "1", "the second card takes the keys back")
        leaveFocus()
    }

    // ---- at 860 x 560: the focused element and its heading inside the visible page

    // The page area of an 860 x 560 window in each skin: beside the 248 px sidebar, or under the
    // 68 px top bar.
    function smallPages() {
        return [{ tag: "sidebar", w: 612, h: 560, roomy: true }, { tag: "top bar", w: 860, h: 492, roomy: false }]
    }

    function focusOn(group, row, item) {
        FocusState.focusIndex = item
        FocusState.focusRow = row
        FocusState.focusGroup = group
        FocusState.keyboardActive = true
        FocusState.zone = "content"
    }

    function leaveFocus() {
        FocusState.zone = "nav"
        FocusState.zone = "content"
        FocusState.keyboardActive = false
    }

    function windowTop(item) { return item.mapToItem(null, 0, 0).y }

    function test_for_you_row_heading_and_card_in_view_data() { return smallPages() }

    // The focus goes down from a row whose card the hero previews to the next row: the preview
    // ends, the featured card above shrinks back and the hero band grows again. The new row's
    // heading and its focused card end up inside the list, below the band. (Under the top bar
    // the band leaves 262 px: the heading and the card's picture show, its captions may not.)
    function test_for_you_row_heading_and_card_in_view(page) {
        const host = makeHost({ width: page.w, height: page.h,
                                pageRegions: regionsOf(["hero", "row:8", "row:8", "row:8", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        host.heroRow = 1
        host.heroColumn = 0
        host.heroShown = true
        focusOn(1, 0, 0)
        const above = list.itemAtIndex(host.sections.sectionOf(1, 0))
        verify(above, "the featured row's section is made")
        const aboveRow = findChild(above, "strip").parent
        tryVerify(() => aboveRow.stripHeight === CardLayout.stripHeight(Theme.cardScale, false, true, aboveRow.featuredWidth),
                  2000, "the featured row grown")
        // Down: the next row's first card takes the focus and reports; then the preview ends.
        focusOn(2, 0, 0)
        tryVerify(() => !!list.itemAtIndex(host.sections.sectionOf(2, 0)), 2000, "the focused row's section is made")
        const section = list.itemAtIndex(host.sections.sectionOf(2, 0))
        const strip = findChild(section, "strip")
        tryVerify(() => strip.itemAtIndex(0) && strip.itemAtIndex(0).activeFocus, 2000, "the card has the focus")
        wait(0)
        host.heroShown = false
        tryVerify(() => aboveRow.stripHeight === CardLayout.stripHeight(Theme.cardScale, false, false, aboveRow.featuredWidth),
                  2000, "the row above shrunk back")
        const heading = findChild(section, "rowTitle")
        const card = strip.itemAtIndex(0)
        const inView = () => {
            const top = windowTop(list)
            const shown = page.roomy ? card.height : 184.5 * Theme.cardScale
            return windowTop(heading) >= top + 8 && windowTop(card) + shown <= top + list.height
        }
        tryVerify(inView, 2000, "heading at " + windowTop(heading) + ", card " + windowTop(card) + ".."
                  + (windowTop(card) + card.height) + ", list " + windowTop(list) + ".." + (windowTop(list) + list.height))
        leaveFocus()
    }

    // Right from the featured card to the next, which the hero then previews: the first card
    // shrinks back as the second grows, and the strip ends with the featured card leading it,
    // the card before it wholly out of view rather than cut at the strip's left edge.
    function test_the_featured_card_crops_no_card_before_it() {
        const host = makeHost({ width: 612, height: 560, pageRegions: regionsOf(["hero", "row:8", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        host.heroRow = 1
        host.heroColumn = 0
        host.heroShown = true
        focusOn(1, 0, 0)
        const section = list.itemAtIndex(host.sections.sectionOf(1, 0))
        verify(section, "the row's section is made")
        const strip = findChild(section, "strip")
        const row = strip.parent
        tryVerify(() => strip.itemAtIndex(0) && strip.itemAtIndex(0).width === row.featuredWidth, 2000, "the first card grown")
        focusOn(1, 0, 1)
        tryVerify(() => strip.itemAtIndex(1) && strip.itemAtIndex(1).activeFocus, 2000, "the second card has the focus")
        wait(0)
        host.heroColumn = 1
        const first = strip.itemAtIndex(0)
        const second = strip.itemAtIndex(1)
        tryVerify(() => second.width === row.featuredWidth && first.width === row.cardSize.width, 2000, "the cards resized")
        const left = strip.mapToItem(null, 0, 0).x
        const firstRight = () => first.mapToItem(null, 0, 0).x + first.width
        tryVerify(() => firstRight() <= left + 0.5 && second.mapToItem(null, 0, 0).x >= left, 1000,
                  "the first card ends at " + firstRight() + ", the strip begins at " + left)
        leaveFocus()
    }

    function test_the_featured_card_shows_whole_with_its_heading_data() { return smallPages() }

    // The hero previews the focused card: it grows into the featured card, whose panel ends in
    // the Play button. Under the top bar at 860 x 560 the list under the hero band is 412 high,
    // where the 400 px card and the row's heading needed 449: the card is sized to the list, and
    // the heading and the whole card show with a margin above and below.
    function test_the_featured_card_shows_whole_with_its_heading(page) {
        const host = makeHost({ width: page.w, height: page.h,
                                pageRegions: regionsOf(["hero", "row:8", "row:8", "row:8", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        focusOn(2, 0, 0)
        // Found anew each time: the list hands a section scrolled away to another.
        const section = () => list.itemAtIndex(host.sections.sectionOf(2, 0))
        const strip = () => section() ? findChild(section(), "strip") : null
        const card = () => strip() ? strip().itemAtIndex(0) : null
        tryVerify(() => card() && card().activeFocus, 2000, "the card has the focus")
        wait(0)
        host.heroRow = 2
        host.heroColumn = 0
        host.heroShown = true
        const row = () => strip().parent
        tryVerify(() => card() && card().width === row().featuredWidth
                        && row().stripHeight === CardLayout.stripHeight(Theme.cardScale, false, true, row().featuredWidth),
                  2000, "the card grown")
        const cardHeight = () => CardLayout.featuredSize(row().featuredWidth).height
        const heading = () => findChild(section(), "rowTitle")
        const inView = () => {
            if (!card()) return false
            const top = windowTop(list)
            return windowTop(heading()) >= top + 8 && windowTop(card()) + cardHeight() <= top + list.height - 8
        }
        tryVerify(inView, 2000, "heading at " + windowTop(heading()) + ", card " + windowTop(card()) + ".."
                  + (windowTop(card()) + cardHeight()) + ", list " + windowTop(list) + ".." + (windowTop(list) + list.height))
        verify(row().featuredWidth >= 240, "still a featured card: " + row().featuredWidth)
        leaveFocus()
    }

    function test_a_featured_card_far_along_leads_data() { return smallPages() }

    // The hero previews a card far along a row, past the right edge: it grows and leads the
    // strip, the card before it wholly out of view, once the hero band and the card have their
    // sizes.
    function test_a_featured_card_far_along_leads(page) {
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regionsOf(["hero", "row:12", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        const section = list.itemAtIndex(host.sections.sectionOf(1, 0))
        const strip = findChild(section, "strip")
        const row = strip.parent
        for (let i = 0; i <= 6; ++i) {
            focusOn(1, 0, i)
            tryVerify(() => strip.itemAtIndex(i) && strip.itemAtIndex(i).activeFocus, 2000, "card " + i + " has the focus")
        }
        wait(0)
        host.heroRow = 1
        host.heroColumn = 6
        host.heroShown = true
        const card = strip.itemAtIndex(6)
        const before = strip.itemAtIndex(5)
        tryVerify(() => card.width === row.featuredWidth && row.featuredWidth > 0, 2000, "the card grown")
        const left = strip.mapToItem(null, 0, 0).x
        const beforeRight = () => before.mapToItem(null, 0, 0).x + before.width
        tryVerify(() => beforeRight() <= left + 0.5 && Math.abs(card.mapToItem(null, 0, 0).x - (left + 8)) < 1, 2000,
                  "the card before ends at " + beforeRight() + ", the featured card begins at " + card.mapToItem(null, 0, 0).x
                  + ", the strip at " + left)
        wait(600)
        verify(beforeRight() <= left + 0.5, "still whole out of view: " + beforeRight() + " / " + left)
        leaveFocus()
    }

    // A row of two cards, the second featured: it leads the strip (the room after it grows), so
    // the first card is wholly out of view rather than cut at the left edge.
    function test_a_two_card_rows_featured_second_card_leads() {
        const host = makeHost({ width: 612, height: 560, pageRegions: regionsOf(["hero", "row:2", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        focusOn(1, 0, 1)
        const section = list.itemAtIndex(host.sections.sectionOf(1, 0))
        verify(section, "the row's section is made")
        const strip = findChild(section, "strip")
        const row = strip.parent
        tryVerify(() => strip.itemAtIndex(1) && strip.itemAtIndex(1).activeFocus, 2000, "the second card has the focus")
        wait(0)
        host.heroRow = 1
        host.heroColumn = 1
        host.heroShown = true
        const first = strip.itemAtIndex(0)
        const second = strip.itemAtIndex(1)
        tryVerify(() => second.width === row.featuredWidth, 2000, "the second card grown")
        const left = strip.mapToItem(null, 0, 0).x
        const firstRight = () => first.mapToItem(null, 0, 0).x + first.width
        tryVerify(() => firstRight() <= left + 0.5 && second.mapToItem(null, 0, 0).x >= left, 1000,
                  "the first card ends at " + firstRight() + ", the strip begins at " + left)
        verify(second.mapToItem(null, 0, 0).x + second.width <= left + strip.width + 0.5, "the featured card whole")
        leaveFocus()
    }

    // Right along a row to a card past its right edge, then down: the row the focus left rests on
    // a whole card, none cut at its left edge.
    function test_a_row_the_focus_left_rests_on_a_whole_card() {
        const host = makeHost({ width: 860, height: 492, pageRegions: regionsOf(["hero", "row:12", "row:8"]) })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        focusOn(1, 0, 0)
        const section = list.itemAtIndex(host.sections.sectionOf(1, 0))
        verify(section, "the row's section is made")
        const strip = findChild(section, "strip")
        for (let i = 1; i <= 6; ++i) {
            focusOn(1, 0, i)
            tryVerify(() => strip.itemAtIndex(i) && strip.itemAtIndex(i).activeFocus, 2000, "card " + i + " has the focus")
        }
        const left = strip.mapToItem(null, 0, 0).x
        const cutAtTheLeft = () => {
            for (let i = 0; i < 12; ++i) {
                const card = strip.itemAtIndex(i)
                if (!card) continue
                const x = card.mapToItem(null, 0, 0).x
                if (x < left - 0.5 && x + card.width > left + 0.5) return i
            }
            return -1
        }
        // Following the card to the right edge, the strip cuts a card at the left one.
        tryVerify(() => cutAtTheLeft() >= 0, 2000, "the strip followed the card to the right edge")
        // Down, as the focus engine writes it: the group first.
        FocusState.focusGroup = 2
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        tryVerify(() => cutAtTheLeft() < 0, 2000, "card " + cutAtTheLeft() + " cut at the left edge")
        wait(400)
        compare(cutAtTheLeft(), -1, "at rest")
        verify(strip.contentX - strip.originX > 0, "resting on a whole card, not back at the start")
        leaveFocus()
    }

    function test_discover_title_shows_with_its_filters_data() { return smallPages() }

    // Up from the grid onto the filters, the first region: the page's heading above them shows
    // whole with them, not cut at the list's top.
    function test_discover_title_shows_with_its_filters(page) {
        const host = makeHost({ width: page.w, height: page.h, pageRegions: regionsOf(["filters", "grid:40"]),
                                pageTitle: "Discover" })
        const list = findChild(host, "pageList")
        waitForRendering(host)
        const filters = list.itemAtIndex(host.sections.sectionOf(0, 0))
        verify(list.itemAtIndex(0) && filters, "the heading and the filters are made")
        compare(list.itemAtIndex(0).sectionKind, "message")
        // Scrolled down so that the filters sit 30 below the list's top, the heading cut above.
        const filtersTop = filters.y + filters.gap
        verify(filtersTop > 30, "the filters lie below a heading: " + filtersTop)
        list.contentY = list.originY + filtersTop - 30
        waitForRendering(host)
        focusOn(0, 0, 0)
        FocusState.reportFocusRect(48, windowTop(filters) + filters.gap, 200, 56)
        // (The heading's section, scrolled off, may have been handed to another: asked anew.)
        const headingTop = () => list.itemAtIndex(0) ? windowTop(list.itemAtIndex(0)) : -1e9
        tryVerify(() => Math.abs(headingTop() - windowTop(list)) <= 1, 1000,
                  "the heading's top at the list's top: " + headingTop() + " / " + windowTop(list))
        leaveFocus()
    }

    // Paints the sections and grid cards (the pieces are still empty here) and saves the page.
    Component {
        id: outline
        Rectangle { color: "#00000000"; border.color: "#FF7C6CFF"; border.width: 1 }
    }
    Component {
        id: cardOutline
        Rectangle { color: "#FF1B1E26"; border.color: "#FF9AA1AD"; border.width: 1; radius: 12 }
    }
    Component {
        id: frame
        Rectangle { color: "#FF0B0C10" }
    }

    function paintSections(host, overlay) {
        const list = findChild(host, "pageList")
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const section = list.contentItem.children[i]
            if (!section.objectName.startsWith("section")) continue
            const p = section.mapToItem(host, 0, section.gap)
            outline.createObject(overlay, { x: p.x + 1, y: p.y, width: section.width - 2, height: section.pieceHeight })
        }
        for (const card of gridCards(host, [])) {
            const p = card.mapToItem(host, 0, 0)
            cardOutline.createObject(overlay, { x: p.x, y: p.y, width: 123 * Theme.cardScale, height: 184.5 * Theme.cardScale })
        }
    }

    function test_look_data() {
        return [
            { tag: "for-you-1920", w: 1672, h: 1080, kinds: ["hero", "row:12", "row:12", "grid+:23"] },
            { tag: "discover-860", w: 612, h: 560, kinds: ["filters", "grid+:23"], title: "Discover" },
            { tag: "library-1920", w: 1672, h: 1080, kinds: ["filters", "grid:40"], title: "Library" },
            { tag: "for-you-860", w: 612, h: 560, kinds: ["hero", "row:12", "grid+:7"], scroll: 400 },
        ]
    }

    function test_look(row) {
        const back = createTemporaryObject(frame, testCase, { width: row.w, height: row.h })
        const host = hostComponent.createObject(back, { width: row.w, height: row.h, pageRegions: regionsOf(row.kinds),
                                                        pageTitle: row.title || "" })
        if (row.scroll) findChild(host, "pageList").contentY = row.scroll
        waitForRendering(back)
        const overlay = createTemporaryObject(frame, back, { width: row.w, height: row.h, color: "#00000000" })
        paintSections(host, overlay)
        waitForRendering(back)
        let saved = false
        back.grabToImage(result => { saved = result.saveToFile("/tmp/host-" + row.tag + ".png") })
        tryVerify(() => saved, 3000)
    }
}
