import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "Cards"
    when: windowShown
    visible: true
    width: 1280
    height: 800

    // The page host as a row or a grid card sees it: the hero's preview and the callbacks.
    Component {
        id: hostComponent
        Item {
            property bool heroShown: false
            property int heroRow: -1
            property int heroColumn: -1
            property var heroItem: ({})
            property real contentWidth: 1280
            property int gridColumns: 6
            signal activateCard(int row, int column)
            signal refreshPageAt(int row, int column)
            signal showTitleActions(int row, int column)
            signal heroSelect(int row, int column)
            signal heroSelectShow(int row, int column, bool shown)
            signal heroActivate()
            signal loadHome(int row, string action)
        }
    }

    Component {
        id: rowComponent
        ContentRow {}
    }

    Component {
        id: headerComponent
        RowHeader {}
    }

    Component {
        id: gridCardComponent
        GridCard {}
    }

    Component {
        id: cardModel
        ListModel {
            property var wanted: []
            function want(i) { wanted.push(i) }
        }
    }

    SignalSpy { id: activateSpy; signalName: "activateCard" }
    SignalSpy { id: menuSpy; signalName: "showTitleActions" }
    SignalSpy { id: favouriteSpy; signalName: "refreshPageAt" }
    SignalSpy { id: loadHomeSpy; signalName: "loadHome" }
    SignalSpy { id: heroSelectSpy; signalName: "heroSelect" }
    SignalSpy { id: heroActivateSpy; signalName: "heroActivate" }

    function cardRecord(i, extra) {
        const record = { title: "Title " + i, subtitle: "Movie", image: "", hasImage: false, progress: 0, badge: "",
                         marker: "", nonTitle: false, hasMenu: false }
        for (const key in extra)
            record[key] = extra[key]
        return record
    }

    function makeModel(count, extra) {
        const model = createTemporaryObject(cardModel, testCase)
        for (let i = 0; i < count; ++i)
            model.append(cardRecord(i, extra))
        return model
    }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase, props || {})
        for (const spy of [activateSpy, menuSpy, favouriteSpy, loadHomeSpy, heroSelectSpy, heroActivateSpy]) {
            spy.target = host
            spy.clear()
        }
        return host
    }

    // A row of region 2 with `count` cards, 1000 wide, at (x, y) of the test window.
    function makeRow(host, count, regionProps, rowProps) {
        const region = { kind: "row", title: "Trending", regionId: "", wideCards: false, cards: makeModel(count, {}) }
        for (const key in regionProps)
            region[key] = regionProps[key]
        const props = { host: host, regionIndex: 2, region: region, width: 1000 }
        for (const key in rowProps)
            props[key] = rowProps[key]
        const row = createTemporaryObject(rowComponent, testCase, props)
        verify(row !== null)
        waitForRendering(row)
        return row
    }

    function args(spy, i) { return Array.prototype.slice.call(spy.signalArguments[i]) }

    function cardAt(row, i) { return row.strip.itemAtIndex(i) }
    // What a card's piece shows (the item of its Loader), or null while it shows none: a card
    // makes its optional pieces only while one of them shows. Searched among the card's shown
    // items: pieces let go of wait for their deletion outside them.
    function shownChild(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name) return child
            const found = shownChild(child, name)
            if (found) return found
        }
        return null
    }
    function piece(card, name) {
        const loader = shownChild(card, name)
        return loader ? loader.item : null
    }

    function focusCard(row, i) {
        FocusState.zone = row.focusZone
        FocusState.focusGroup = row.focusGroup
        FocusState.focusRow = row.cardsFocusRow
        FocusState.focusIndex = i
        FocusState.keyboardActive = true
    }

    function init() {
        Theme.cardScale = 1.0
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
        PreviewArea.x = 0
        PreviewArea.y = 0
        PreviewArea.width = 0
        PreviewArea.height = 0
    }

    function cleanup() { init() }

    function test_card_sizes_per_scale_data() {
        return [
            { tag: "0.7 poster", scale: 0.7, wide: false, w: 86.1, h: 129.15 },
            { tag: "0.85 poster", scale: 0.85, wide: false, w: 104.55, h: 156.825 },
            { tag: "1 poster", scale: 1.0, wide: false, w: 123, h: 184.5 },
            { tag: "1.15 poster", scale: 1.15, wide: false, w: 141.45, h: 212.175 },
            { tag: "0.7 wide", scale: 0.7, wide: true, w: 157.5, h: 88.725 },
            { tag: "1 wide", scale: 1.0, wide: true, w: 225, h: 126.75 },
            { tag: "1.15 wide", scale: 1.15, wide: true, w: 258.75, h: 145.7625 },
        ]
    }

    function test_card_sizes_per_scale(data) {
        Theme.cardScale = data.scale
        const row = makeRow(makeHost(), 3, { wideCards: data.wide })
        const card = cardAt(row, 1)
        fuzzyCompare(card.artWidth, data.w, 1e-4)
        fuzzyCompare(card.artHeight, data.h, 1e-4)
        tryVerify(() => Math.abs(card.width - data.w) < 1e-4 && Math.abs(card.height - (data.h + 58)) < 1e-4)
        fuzzyCompare(card.x, data.w + 18, 1e-4)
        tryVerify(() => Math.abs(row.stripHeight - (data.h + 70)) < 1e-4)
        if (!data.wide) {
            const grid = createTemporaryObject(gridCardComponent, testCase, { host: makeHost(), regionIndex: 4, cardIndex: 7 })
            fuzzyCompare(grid.implicitWidth, data.w, 1e-4)
            fuzzyCompare(grid.implicitHeight, data.h + 58, 1e-4)
        }
    }

    function test_grid_card_focus_position_and_callbacks() {
        const host = makeHost({ gridColumns: 3 })
        const card = createTemporaryObject(gridCardComponent, testCase,
                                           { host: host, regionIndex: 4, cardIndex: 7, hasMenu: true, title: "Seven" })
        compare([card.place.line, card.place.column], [2, 1])
        FocusState.zone = "content"
        FocusState.focusGroup = 4
        FocusState.focusRow = 2
        FocusState.focusIndex = 1
        FocusState.keyboardActive = true
        tryVerify(() => card.activeFocus)
        keyClick(Qt.Key_Menu)
        compare(menuSpy.count, 1)
        compare(args(menuSpy, 0), [4, 7])
        keyClick(Qt.Key_Return)
        compare(activateSpy.count, 1, "a short press activates on release")
        compare(args(activateSpy, 0), [4, 7])
    }

    // The strip follows the shown focus rectangle: a card ending 1100 px into a 1000 px strip
    // scrolls it left by 148 px (to 48 px inside the right edge); one starting 30 px left of the
    // strip scrolls it back right by 38 px (to 8 px inside the left edge).
    function test_strip_follows_the_focus() {
        const row = makeRow(makeHost(), 30, {}, { x: 48, y: 100 })
        compare(row.strip.width, 1000)
        const corner = row.strip.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x + 977, corner.y, 123, 242.5)
        tryCompare(row.strip, "contentX", 148)
        FocusState.reportFocusRect(corner.x - 30, corner.y, 123, 242.5)
        tryCompare(row.strip, "contentX", 110)
        // Above the strip (the row's buttons) or below it: the strip stays.
        FocusState.reportFocusRect(corner.x + 977, corner.y - 40, 123, 34)
        FocusState.reportFocusRect(corner.x + 977, corner.y + row.strip.height, 123, 242.5)
        wait(300)
        compare(row.strip.contentX, 110)
    }

    function test_short_and_empty_rows_never_scroll() {
        const row = makeRow(makeHost(), 3, {}, { x: 48, y: 100 })
        compare(row.strip.width, 3 * 123 + 2 * 18 + 48)
        focusCard(row, 2)
        tryVerify(() => cardAt(row, 2).activeFocus)
        wait(300)
        compare(row.strip.contentX, 0)
        const empty = makeRow(makeHost(), 0, {})
        compare(empty.strip.width, 48)
        compare(empty.implicitHeight, findChild(empty, "rowHeader").height + 6 + 254.5)
    }

    function test_titles_stay_on_one_line() {
        const longTitle = "A very long row title that goes on and on and on well past what any row could show"
        const row = makeRow(makeHost(), 3, { title: longTitle, regionId: "x" }, { width: 500 })
        const title = findChild(row, "rowTitle")
        verify(title.truncated)
        compare(title.lineCount, 1)
        const hide = findChild(row, "menuButton2")
        compare(hide.x + hide.width + hide.parent.x, 500 - 48, "the buttons keep their width and the page margin")
        const header = createTemporaryObject(headerComponent, testCase, { title: longTitle, width: 300, height: 30 })
        verify(findChild(header, "headerTitle").truncated)
    }

    function test_focus_far_along_the_row_makes_and_focuses_the_card() {
        const row = makeRow(makeHost(), 40, {}, { x: 48, y: 100 })
        verify(cardAt(row, 35) === null, "not made yet")
        focusCard(row, 35)
        tryVerify(() => cardAt(row, 35) !== null && cardAt(row, 35).activeFocus)
        verify(row.cards.wanted.indexOf(35) >= 0, "the new card asked for its picture")
        const card = cardAt(row, 35)
        // In view with the 48 px right margin once the report has been followed.
        tryVerify(() => {
            const p = card.mapToItem(row.strip, 0, 0)
            return p.x >= 0 && p.x + card.width <= row.strip.width - 48 + 0.5
        })
    }

    // The window made narrower (out of full screen, a smaller window): the focused card, far
    // along the row, is brought back into view.
    function test_a_narrower_row_keeps_the_focused_card_in_view() {
        const row = makeRow(makeHost(), 30, {}, { x: 48, y: 100 })
        focusCard(row, 6)
        // Made (again, when the narrower list let it go), focused and in view with the 48 px
        // right margin.
        const shown = () => {
            const card = cardAt(row, 6)
            if (!card || !card.activeFocus) return false
            const p = card.mapToItem(row.strip, 0, 0)
            return p.x >= 0 && p.x + card.width <= row.strip.width - 48 + 0.5
        }
        tryVerify(shown)
        row.width = 500
        tryVerify(shown)
        row.width = 300
        tryVerify(shown)
    }

    // Made narrower while the strip is still scrolling to the focused card: the card, let go with
    // the list's shorter reach, is made again where it lies, and the scroll under way does not
    // carry the strip back off it.
    function test_a_row_narrowed_while_it_scrolls_keeps_the_focused_card() {
        const row = makeRow(makeHost(), 30, {}, { x: 48, y: 100 })
        focusCard(row, 6)
        // The scroll to the card (0 to 17 px over 260 ms) has begun.
        tryVerify(() => row.strip.contentX > 0)
        row.width = 300
        wait(400)
        // The scroll under way has ended (a loaded machine may be late with its last steps): the
        // strip holds still between two looks.
        let last = NaN
        tryVerify(() => {
            const now = row.strip.contentX
            const still = now === last
            last = now
            return still
        }, 5000, "the strip comes to rest")
        const card = cardAt(row, 6)
        verify(card && card.activeFocus)
        const p = card.mapToItem(row.strip, 0, 0)
        verify(p.x >= 0 && p.x + card.width <= row.strip.width - 48 + 0.5)
    }

    function test_focus_calls_the_hero_and_customisable_rows_shift_the_cards() {
        const host = makeHost()
        const row = makeRow(host, 5, { regionId: "trending" })
        compare(row.cardsFocusRow, 1)
        focusCard(row, 2)
        tryVerify(() => cardAt(row, 2).activeFocus)
        compare(heroSelectSpy.count, 1)
        compare(args(heroSelectSpy, 0), [2, 2])
    }

    // One card looks chosen: with keys in use the focused card has the accent ring, and a card
    // the resting pointer lies on only lifts; with the pointer in use the pointed card has it.
    function test_one_card_has_the_accent_ring() {
        const row = makeRow(makeHost(), 4, {})
        focusCard(row, 0)
        tryVerify(() => cardAt(row, 0).activeFocus)
        const pointed = cardAt(row, 2)
        mouseMove(pointed, 20, 20)
        tryVerify(() => findChild(pointed, "ring") !== null)
        tryVerify(() => findChild(cardAt(row, 0), "ring") !== null)
        verify(Qt.colorEqual(findChild(cardAt(row, 0), "ring").border.color, Theme.accent))
        verify(!Qt.colorEqual(findChild(pointed, "ring").border.color, Theme.accent))
        FocusState.keyboardActive = false
        verify(Qt.colorEqual(findChild(pointed, "ring").border.color, Theme.accent))
        mouseMove(testCase, 1, 700)
    }

    // A card its list has let go of (the page replaced, its delegate on its way out) makes none
    // of its pieces any more, whatever still changes on it before it is gone.
    function test_a_card_let_go_of_makes_no_pieces() {
        const row = makeRow(makeHost(), 4, {})
        const card = cardAt(row, 1)
        verify(card !== null)
        row.strip.model = makeModel(4, { title: "Other" })
        card.progress = 0.5
        card.badge = "NEW"
        wait(50)
    }

    function test_row_menu_actions() {
        const host = makeHost()
        const row = makeRow(host, 5, { regionId: "trending", wideCards: true })
        const labels = [findChild(row, "menuButton0").label, findChild(row, "menuButton1").label,
                        findChild(row, "menuButton2").label]
        compare(labels, ["Move up", "Posters", "Hide"])
        mouseClick(findChild(row, "menuButton0"))
        mouseClick(findChild(row, "menuButton1"))
        FocusState.zone = "content"
        FocusState.focusGroup = 2
        FocusState.focusRow = 0
        FocusState.focusIndex = 2
        FocusState.keyboardActive = true
        tryVerify(() => findChild(row, "menuButton2").activeFocus)
        keyClick(Qt.Key_Return)
        compare(loadHomeSpy.count, 3)
        compare([args(loadHomeSpy, 0), args(loadHomeSpy, 1), args(loadHomeSpy, 2)],
                [[2, "up"], [2, "wide"], [2, "hide"]])
        const plain = makeRow(host, 5, {})
        compare(findChild(plain, "menuButton0"), null)
    }

    // A held key's auto-repeats reach the card as events with isAutoRepeat set; the card hands the
    // flag on, so a card without a menu activates once per press (a channel would start again on
    // every repeat otherwise).
    function test_return_held_activates_once() {
        const host = makeHost()
        const row = makeRow(host, 3, {})
        focusCard(row, 0)
        const card = cardAt(row, 0)
        tryVerify(() => card.activeFocus)
        const press = (repeat) => card.keyPressed(Qt.Key_Return, repeat)
        verify(press(false))
        verify(press(true), "repeats are taken, so they go no further")
        verify(press(true))
        compare(activateSpy.count, 1)
        compare(args(activateSpy, 0), [2, 0])
        keyClick(Qt.Key_Space)
        compare(activateSpy.count, 2, "a new press activates again")
    }

    function test_long_press_opens_the_menu() {
        const host = makeHost()
        const row = makeRow(host, 3, { cards: makeModel(3, { hasMenu: true }) })
        focusCard(row, 1)
        const card = cardAt(row, 1)
        tryVerify(() => card.activeFocus)
        keyPress(Qt.Key_Return)
        tryCompare(menuSpy, "count", 1, 2000)
        compare(args(menuSpy, 0), [2, 1])
        keyRelease(Qt.Key_Return)
        compare(activateSpy.count, 0, "the release after the menu does not activate")
        keyClick(Qt.Key_Return)
        compare(activateSpy.count, 1, "a short press activates on release")

        mousePress(card, 40, 60)
        tryCompare(menuSpy, "count", 2, 2000)
        mouseRelease(card, 40, 60)
        compare(activateSpy.count, 1, "the click ending a long press is swallowed")
        mouseClick(card, 40, 60)
        compare(activateSpy.count, 2)
        verify(!FocusState.keyboardActive, "the pointer hides the focus rings")
    }

    // The pointer's other ways: a right click opens a card's menu at once; a press the strip takes
    // over to flick it activates nothing, and the next click on a card does.
    function test_right_click_and_a_press_the_strip_takes_over() {
        const host = makeHost()
        const row = makeRow(host, 30, { cards: makeModel(30, { hasMenu: true }) }, { x: 48, y: 100 })
        const card = cardAt(row, 1)
        mouseClick(card, 40, 60, Qt.RightButton)
        compare(menuSpy.count, 1)
        compare(args(menuSpy, 0), [2, 1])
        compare(activateSpy.count, 0)

        // Moved on the strip: the card goes out of view and may be let go under the pointer.
        const start = card.mapToItem(row.strip, 40, 60)
        mousePress(row.strip, start.x, start.y)
        for (let dx = 20; dx <= 320; dx += 20) mouseMove(row.strip, start.x - dx, start.y, -1, Qt.LeftButton)
        mouseRelease(row.strip, start.x - 320, start.y)
        verify(row.strip.contentX > 0, "the strip was flicked")
        compare(activateSpy.count, 0, "the press the strip took activates nothing")
        compare(menuSpy.count, 1)
        tryVerify(() => !row.strip.moving)
        const shown = row.strip.indexAt(row.strip.contentX + 200, 60)
        verify(shown > 1)
        mouseClick(cardAt(row, shown), 40, 60)
        compare(activateSpy.count, 1)
        compare(args(activateSpy, 0), [2, shown])
    }

    function test_marker_toggles_the_favourite_only() {
        const host = makeHost()
        const row = makeRow(host, 3, { cards: makeModel(3, { marker: "★" }) })
        const marker = piece(cardAt(row, 1), "marker")
        compare(marker.Accessible.name, "Remove from favourites")
        compare(findChild(marker, "markerText").color, "#f2b84b")
        mouseClick(marker)
        compare(favouriteSpy.count, 1)
        compare(args(favouriteSpy, 0), [2, 1])
        compare(activateSpy.count, 0)
    }

    function test_badge_progress_and_placeholder() {
        const row = makeRow(makeHost(), 2, { cards: makeModel(2, { badge: "NEW", progress: 0.5 }) })
        const card = cardAt(row, 0)
        const badge = piece(card, "badge")
        compare(badge.color, "#1e5bd8")
        compare([badge.x, badge.y, badge.height], [8, 8, 20])
        const track = findChild(card, "track")
        compare([track.x, track.y, track.width], [10, 172.5, 103])
        compare(findChild(card, "fill").width, 51.5)
        verify(piece(card, "placeholder") !== null)
        verify(!findChild(card, "artwork").visible)
        row.cards.setProperty(0, "hasImage", true)
        compare(piece(card, "placeholder"), null)
        verify(findChild(card, "artwork").visible)
    }

    // A picture that cannot be had (no longer held, and its server out of reach, as offline): the
    // card shows its fill with the title, as one whose picture has not come, never an empty frame.
    function test_a_picture_that_cannot_load_leaves_the_title_on_the_fill() {
        ignoreWarning(new RegExp("Cannot open: file:///nowhere/gone.png"))
        const row = makeRow(makeHost(), 1, { cards: makeModel(1, { hasImage: true, image: "file:///nowhere/gone.png" }) })
        const card = cardAt(row, 0)
        tryCompare(findChild(card, "artwork"), "status", Image.Error)
        verify(piece(card, "placeholder") !== null, "the title over the fill")
        compare(findChild(card, "placeholderText").text, "Title 0")
        verify(findChild(card, "frame").filled, "the card's fill")
    }

    // A picture is decoded at the card's resting size: growing into the featured card (or a new
    // card scale animating) must not decode it again at every step.
    function test_pictures_are_decoded_once_while_cards_grow() {
        const host = makeHost({ heroItem: { title: "Dune", meta: "Movie", overview: "", backdrop: "", backdropLoaded: true } })
        const row = makeRow(host, 3, { cards: makeModel(3, { hasImage: true }) })
        const card = cardAt(row, 1)
        const picture = findChild(card, "artwork")
        compare([picture.sourceSize.width, picture.sourceSize.height], [123, 185])
        host.heroRow = 2
        host.heroColumn = 1
        host.heroShown = true
        const backdrop = findChild(piece(card, "cover"), "backdrop")
        // Checked as soon as the growing shows, however late a loaded machine starts it.
        tryVerify(() => card.width > 123, 5000, "the card grows")
        verify(card.width < 400, "still growing")
        compare([picture.sourceSize.width, picture.sourceSize.height], [123, 185])
        compare([backdrop.sourceSize.width, backdrop.sourceSize.height], [400, 225])
    }

    // Titles and the rest come from outside: markup shows as typed and loads nothing.
    function test_outside_text_is_plain() {
        const markup = "<b>Bold</b> <img src=\"http://127.0.0.1:9/x.png\"> &amp;"
        const host = makeHost({ heroShown: true, heroRow: 2, heroColumn: 0,
                                heroItem: { title: markup, meta: markup, overview: markup } })
        const row = makeRow(host, 1, { title: markup,
                                       cards: makeModel(1, { title: markup, subtitle: markup, badge: markup, marker: markup }) })
        row.host.heroShown = false
        const card = cardAt(row, 0)
        row.host.heroShown = true
        const featured = piece(card, "cover")
        verify(featured !== null)
        const texts = [findChild(row, "rowTitle"), findChild(card, "titleLine"), findChild(card, "subtitleLine"),
                       findChild(card, "placeholderText"), findChild(card, "badgeText"), findChild(card, "markerText"),
                       findChild(featured, "featuredTitle"), findChild(featured, "featuredKind"),
                       findChild(featured, "featuredOverview")]
        for (const text of texts) {
            verify(text !== null)
            compare(text.text, markup)
            compare(text.textFormat, Text.PlainText, text.objectName)
        }
    }

    function test_featured_card_while_previewed() {
        const host = makeHost({ contentWidth: 1280 })
        const row = makeRow(host, 5, {})
        const card = cardAt(row, 1)
        compare(piece(card, "cover"), null)
        host.heroItem = { title: "Dune", meta: "Movie · 2021", overview: "Sand.", noBackdrop: false }
        host.heroRow = 2
        host.heroColumn = 1
        host.heroShown = true
        const featured = piece(card, "cover")
        verify(featured !== null)
        verify(!findChild(card, "frame").visible && !findChild(card, "titleLine").visible)
        tryCompare(card, "width", 400)
        compare(card.height, 409)
        tryCompare(row, "stripHeight", 429)
        compare(featured.Accessible.name, "Dune preview")
        compare(findChild(featured, "playPill").Accessible.name, "Play Dune")
        compare(findChild(featured, "backdropArea").height, 225)
        // Activating the featured card plays the hero's item.
        focusCard(row, 1)
        tryVerify(() => card.activeFocus)
        keyClick(Qt.Key_Return)
        compare(heroActivateSpy.count, 1)
        compare(activateSpy.count, 0)
        // Back collapses the preview: the controller clears heroShown and heroRow.
        host.heroShown = false
        host.heroRow = -1
        host.heroColumn = -1
        compare(piece(card, "cover"), null)
        verify(findChild(card, "frame").visible && findChild(card, "titleLine").visible)
        tryCompare(card, "width", 123)
        tryCompare(row, "stripHeight", 254.5)
    }

    // A featured card made while its item already plays behind the window publishes its picture
    // area at once, where it stands: 100 px above the window, written as it is.
    function test_live_featured_card_publishes_when_created() {
        const host = makeHost({ heroShown: true, heroRow: 2, heroColumn: 0,
                                heroItem: { title: "Trailer", meta: "Movie", overview: "", noBackdrop: true } })
        const row = createTemporaryObject(rowComponent, testCase, {
            host: host, regionIndex: 2, width: 1000, featuredWidth: 500,
            region: { kind: "row", title: "Trending", regionId: "", wideCards: false, cards: makeModel(3, {}) } })
        row.y = -100 - row.strip.y
        const card = cardAt(row, 0)
        verify(piece(card, "cover") !== null)
        tryCompare(PreviewArea, "y", -100)
        compare([PreviewArea.x, PreviewArea.width, PreviewArea.height], [0, 500, 281.25])
        // And it follows the card as the row moves.
        row.x = 40
        tryCompare(PreviewArea, "x", 40)
    }

    function test_not_live_writes_nothing() {
        const host = makeHost({ heroShown: true, heroRow: 2, heroColumn: 0,
                                heroItem: { title: "Dune", meta: "Movie", overview: "", noBackdrop: false } })
        makeRow(host, 3, {}, { x: 48, y: 100 })
        wait(50)
        compare([PreviewArea.x, PreviewArea.y, PreviewArea.width, PreviewArea.height], [0, 0, 0, 0])
    }
}
