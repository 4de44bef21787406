import QtQuick
import QtTest
import Nortavine

TestCase {
    id: testCase
    name: "PageStates"
    when: windowShown
    visible: true
    width: 1920
    height: 1080

    // The page host as the pieces see it: its page values and the callbacks they raise.
    Component {
        id: hostComponent
        Item {
            id: host
            property var pageRegions: null
            property string pageTitle: ""
            property string pageSubtitle: ""
            property string pageMessage: ""
            property bool pageLoading: false
            property bool pageIsHome: false
            property bool topBarLayout: false
            property int gridColumns: 4
            property real contentWidth: width
            property int keysReachingHost: 0
            signal reloadCurrentPage(int region)
            signal retryRoute()
            signal choosePageOption(string kind, string value)
            signal focusNextFrame(bool forward)
            signal settingsFocusRequest(bool forward)
            signal focusNavigation()
            width: 1672
            height: 1080
            Keys.onPressed: event => {
                if (event.key !== Qt.Key_Shift)
                    host.keysReachingHost += 1
                event.accepted = true
            }
        }
    }

    Component { id: loadMoreComponent; LoadMoreButton {} }
    Component { id: noticeComponent; NoticeRegion {} }
    Component { id: messageComponent; MessagePage {} }
    Component { id: errorComponent; ErrorPage {} }
    Component { id: loadingComponent; LoadingPage {} }
    Component { id: placeholderComponent; PlaceholderPage {} }
    Component { id: settingsComponent; SettingsHeaderPage {} }
    Component { id: listModel; ListModel {} }

    SignalSpy { id: reloadSpy; signalName: "reloadCurrentPage" }
    SignalSpy { id: retrySpy; signalName: "retryRoute" }
    SignalSpy { id: optionSpy; signalName: "choosePageOption" }
    SignalSpy { id: nextFrameSpy; signalName: "focusNextFrame" }
    SignalSpy { id: settingsFocusSpy; signalName: "settingsFocusRequest" }
    SignalSpy { id: navigationSpy; signalName: "focusNavigation" }

    function makeHost(props) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        for (const key in props)
            host[key] = props[key]
        for (const spy of [reloadSpy, retrySpy, optionSpy, nextFrameSpy, settingsFocusSpy, navigationSpy]) {
            spy.target = host
            spy.clear()
        }
        return host
    }

    // A piece inside the host, sized as the host sizes it.
    function makePiece(component, host, props) {
        const piece = createTemporaryObject(component, host, Object.assign({ host: host, width: host.width }, props))
        verify(piece !== null)
        return piece
    }

    function cards(n) {
        const model = createTemporaryObject(listModel, testCase)
        for (let i = 0; i < n; ++i)
            model.append({ title: "Title " + i })
        return model
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.zone = "content"
        FocusState.focusGroup = 0
        FocusState.focusRow = 0
        FocusState.focusIndex = 0
        FocusState.holdRect = false
        FocusState.focusSerial = 0
        FocusState.shownSerial = 0
        Theme.cardScale = 1.0
        Theme.accent = "#FF7C6CFF"
    }

    function focusAt(group, row, index) {
        FocusState.zone = "content"
        FocusState.focusGroup = group
        FocusState.focusRow = row
        FocusState.focusIndex = index
        FocusState.keyboardActive = true
    }

    // ---- Load more

    function test_load_more_focus_row_data() {
        return [
            { tag: "10 in 4", cards: 10, columns: 4, row: 3 },
            { tag: "8 in 4", cards: 8, columns: 4, row: 2 },
            { tag: "none", cards: 0, columns: 4, row: 0 },
            { tag: "5 in 1", cards: 5, columns: 1, row: 5 },
        ]
    }

    function test_load_more_focus_row(data) {
        const host = makeHost({ gridColumns: data.columns })
        const button = makePiece(loadMoreComponent, host, { regionIndex: 2, region: { kind: "grid", hasMore: true, cards: cards(data.cards) } })
        compare(button.focusRow, data.row)
        focusAt(2, data.row, 0)
        verify(button.focusTarget)
        tryVerify(() => button.focused)
        // The focus report: the pill's window rectangle, shown too since keys are in use.
        const p = button.face.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [p.x, p.y, button.buttonWidth, 42])
        compare([FocusState.shownX, FocusState.shownY], [p.x, p.y])
        verify(findChild(button, "ring").visible)

        // Return and Space ask for the region's next titles; other keys go on to the host.
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(reloadSpy.count, 2)
        compare(reloadSpy.signalArguments[0][0], 2)
        keyClick(Qt.Key_Down)
        compare(reloadSpy.count, 2)
        compare(host.keysReachingHost, 1)
    }

    function test_load_more_takes_the_focus_on_creation() {
        const host = makeHost({ gridColumns: 4 })
        focusAt(1, 3, 0)
        const button = makePiece(loadMoreComponent, host, { regionIndex: 1, region: { kind: "grid", hasMore: true, cards: cards(10) } })
        tryVerify(() => button.focused)
        // Another region's position does not.
        const other = makePiece(loadMoreComponent, host, { regionIndex: 4, region: { kind: "grid", hasMore: true, cards: cards(10) } })
        verify(!other.focusTarget)
    }

    function test_load_more_follows_new_cards_and_columns() {
        const host = makeHost({ gridColumns: 4 })
        const model = cards(8)
        const button = makePiece(loadMoreComponent, host, { regionIndex: 0, region: { kind: "grid", cards: model } })
        compare(button.focusRow, 2)
        model.append({ title: "more" })
        compare(button.focusRow, 3)
        host.gridColumns = 9
        compare(button.focusRow, 1)
    }

    function test_load_more_pointer_and_loading() {
        const host = makeHost({})
        const button = makePiece(loadMoreComponent, host, { regionIndex: 3, region: { kind: "grid", cards: cards(10) } })
        compare(findChild(button, "label").text, "Load more")
        FocusState.keyboardActive = true
        mouseClick(button.face)
        compare(reloadSpy.count, 1)
        compare(reloadSpy.signalArguments[0][0], 3)
        verify(!FocusState.keyboardActive)
        verify(button.focused)
        verify(!findChild(button, "ring").visible, "no ring after a pointer click")

        host.pageLoading = true
        compare(findChild(button, "label").text, "Loading\u2026")
        compare(findChild(button, "group").opacity, 0.4)
        mouseClick(button.face)
        button.activate()
        compare(reloadSpy.count, 1, "nothing while the page loads")
        host.pageLoading = false
        button.activate()
        compare(reloadSpy.count, 2)
    }

    function test_load_more_geometry_and_colour() {
        const host = makeHost({})
        const button = makePiece(loadMoreComponent, host, { regionIndex: 0, region: { kind: "grid", cards: cards(3) } })
        const label = findChild(button, "label")
        compare(button.height, 42)
        compare(button.buttonWidth, label.implicitWidth + 40)
        const group = findChild(button, "group")
        fuzzyCompare(group.x, 48 + (host.width - 96 - button.buttonWidth) / 2, 0.001)
        // A section narrower than the pill: it starts at the section's left edge.
        button.width = 120
        compare(group.x, 48)
        // One colour under "Load more": the accent at alpha 0.45, following the skin.
        Theme.accent = "#FF336699"
        const fill = findChild(button, "fill").color
        fuzzyCompare(fill.a, 115 / 255, 0.002)
        fuzzyCompare(fill.r, 0x33 / 255, 0.002)
        fuzzyCompare(fill.b, 0x99 / 255, 0.002)
    }

    // ---- notice region

    function test_notice_shows_title_and_text_plainly() {
        const host = makeHost({})
        const notice = makePiece(noticeComponent, host, { regionIndex: 0,
            region: { kind: "notice", title: "Nothing here yet", description: "There is nothing to show on this page right now." } })
        const heading = findChild(notice, "heading")
        const message = findChild(notice, "message")
        compare(heading.text, "Nothing here yet")
        compare(message.text, "There is nothing to show on this page right now.")
        compare(heading.textFormat, Text.PlainText)
        compare(message.textFormat, Text.PlainText)
        compare(notice.card.x, 48)
        compare(notice.card.width, 760, "capped on a wide page")
        compare(notice.implicitHeight, 22 + Math.max(40, heading.height + 4 + message.height) + 22)
        verify(notice.implicitHeight >= 84)
        verify(!notice.activeFocusOnTab)

        notice.region = { kind: "notice", title: "<b>Bold</b>", description: "<img src=\"x.png\">" + "word ".repeat(200) }
        compare(heading.text, "<b>Bold</b>")
        verify(notice.implicitHeight > 84, "a long text wraps and the card grows")
        compare(notice.implicitHeight, 22 + heading.height + 4 + message.height + 22)
        notice.width = 600
        compare(notice.card.width, 504)
        verify(message.width <= 504 - 22 - 22 - 40 - 16)
    }

    // On a page with nothing else to act on the notice is the one focus position: it takes the
    // keys when the position names it, rings, reports its card, and lets every key go on up.
    function test_notice_holds_the_focus_it_is_given() {
        const host = makeHost({})
        const notice = makePiece(noticeComponent, host, { regionIndex: 1,
            region: { kind: "notice", title: "No IPTV provider", description: "Add your playlist in Settings." } })
        const ring = findChild(notice, "ring")
        verify(!notice.focusScope.activeFocus)
        verify(!ring.visible)

        focusAt(1, 0, 0)
        tryVerify(() => notice.focusScope.activeFocus)
        verify(ring.visible)
        compare(ring.border.color, Theme.text)
        compare(ring.border.width, 2)
        const p = notice.card.mapToItem(null, 0, 0)
        compare([FocusState.focusX, FocusState.focusY, FocusState.focusWidth, FocusState.focusHeight],
                [p.x, p.y, notice.card.width, notice.card.height])

        const before = host.keysReachingHost
        keyClick(Qt.Key_Down)
        compare(host.keysReachingHost, before + 1, "the arrows are the window's")

        FocusState.keyboardActive = false
        verify(!ring.visible, "no ring under the pointer")
        focusAt(0, 0, 0)
        verify(!notice.focusTarget, "another region's position")
    }

    // OK on the notice (Return, Enter, Space) loads the page again: a page that said "Couldn't
    // load catalogs" shows what came once the connection is back.
    function test_ok_on_the_notice_loads_the_page_again() {
        const host = makeHost({})
        const notice = makePiece(noticeComponent, host, { regionIndex: 0,
            region: { kind: "notice", title: "Couldn't load catalogs", description: "The connection timed out." } })
        focusAt(0, 0, 0)
        tryVerify(() => notice.focusScope.activeFocus)
        const before = host.keysReachingHost
        for (const key of [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space])
            keyClick(key)
        compare(retrySpy.count, 3)
        compare(host.keysReachingHost, before, "OK is the notice's")
    }

    // ---- page heading

    function test_message_page_heading() {
        const host = makeHost({ pageTitle: "Discover", pageSubtitle: "" })
        const heading = makePiece(messageComponent, host, {})
        compare(heading.titleText.text, "Discover")
        compare(heading.titleText.x, 48)
        compare(heading.titleText.y, 44)
        compare(heading.titleText.width, host.width - 96)
        compare(heading.subtitleText, null)
        compare(heading.implicitHeight, 44 + heading.titleText.height)
        const alone = heading.implicitHeight

        host.pageSubtitle = "<i>Movies</i> & more"
        verify(heading.subtitleText !== null)
        compare(heading.subtitleText.text, "<i>Movies</i> & more")
        compare(heading.subtitleText.textFormat, Text.PlainText)
        compare(heading.titleText.textFormat, Text.PlainText)
        compare(heading.implicitHeight, alone + 6 + heading.subtitleText.height)
        host.pageSubtitle = ""
        compare(heading.implicitHeight, alone)
    }

    // ---- error page

    function test_error_page_retry_by_keys_and_pointer() {
        const host = makeHost({ pageMessage: "Sign in to see this page." })
        FocusState.keyboardActive = true
        const page = makePiece(errorComponent, host, { height: host.height })
        const button = page.retryButton
        verify(button !== null)
        tryVerify(() => button.hasFocus, 1000, "Retry takes the focus when the page shows")
        compare(findChild(page, "message").text, "Sign in to see this page.")
        compare(findChild(page, "title").text, "Something went wrong")
        compare(findChild(page, "detail").text, "Check your connection, then try again.")
        compare(page.card.Accessible.name, "Something went wrong. Sign in to see this page.")
        verify(findChild(button, "ring").visible)

        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(retrySpy.count, 2)
        mouseClick(button.pill)
        compare(retrySpy.count, 3)
        verify(!FocusState.keyboardActive)

        host.pageMessage = "<b>Server</b> said no"
        compare(findChild(page, "message").text, "<b>Server</b> said no")
        compare(findChild(page, "message").textFormat, Text.PlainText)
    }

    function test_error_page_leaves_the_navigation_its_focus() {
        const host = makeHost({ pageMessage: "Failed." })
        FocusState.keyboardActive = true
        FocusState.zone = "nav"
        const page = makePiece(errorComponent, host, { height: host.height })
        wait(20)
        verify(!page.retryButton.hasFocus)
        FocusState.zone = "content"
        tryVerify(() => page.retryButton.hasFocus)
    }

    // ---- loading and placeholder pages

    function test_loading_page_centres_its_spinner_data() {
        return [
            { tag: "1280x720", w: 1280, h: 720, x: 618, y: 338 },
            { tag: "300x200", w: 300, h: 200, x: 128, y: 78 },
        ]
    }

    function test_loading_page_centres_its_spinner(data) {
        const host = makeHost({})
        const page = makePiece(loadingComponent, host, { width: data.w, height: data.h })
        compare([page.spinner.x, page.spinner.y, page.spinner.width, page.spinner.height], [data.x, data.y, 44, 44])
        verify(page.spinner.running)
        compare(page.color, Theme.bg)
    }

    function test_placeholder_geometry_data() {
        return [
            { tag: "860x560 sidebar", w: 612, h: 560, scale: 1.0, hero: 420 },
            { tag: "860x560 top bar", w: 860, h: 492, scale: 1.0, hero: 420 },
            { tag: "1920x1080", w: 1672, h: 1080, scale: 1.0, hero: 756 },
            { tag: "1000 high, large cards", w: 1672, h: 1000, scale: 1.15, hero: 700 },
            { tag: "500 high, extra small", w: 1672, h: 500, scale: 0.7, hero: 420 },
        ]
    }

    function test_placeholder_geometry(data) {
        Theme.cardScale = data.scale
        const host = makeHost({ pageIsHome: true, pageLoading: true })
        const page = makePiece(placeholderComponent, host, { width: data.w, height: data.h })
        verify(page.clip, "what does not fit is cut off by the page")
        compare(page.hero.height, data.hero)
        compare(page.hero.width, data.w)
        // The bars: 48 in, 420, 260 and 520 wide, the last 56 above the hero's bottom.
        const bars = findChild(page, "bars")
        const widths = []
        for (let i = 0; i < 3; ++i) {
            const bar = bars.children[i]
            compare(bar.x, 48)
            compare(bar.height, 22)
            widths.push(bar.width)
        }
        compare(widths, [420, 260, 520])
        compare(bars.y + bars.height, data.hero - 56)
        // Three rows 36 apart under the hero, each a title bar and nine poster-sized cards.
        for (let r = 0; r < 3; ++r) {
            const row = page.rowAt(r)
            const y = row.mapToItem(page, 0, 0).y
            fuzzyCompare(y, data.hero + 36 + r * (20 + 14 + data.scale * 184.5 + 36), 0.01)
            compare(row.strip.children.length, 10) // nine cards and their Repeater
            const card = row.strip.children[0]
            fuzzyCompare(card.width, data.scale * 123, 0.001)
            fuzzyCompare(card.height, data.scale * 184.5, 0.001)
            fuzzyCompare(row.strip.width, PageStateLayout.skeletonStripWidth(data.scale), 0.001)
        }
        // Nothing of the hero and its bars is cut off: the whole hero block fits the page, and the
        // widest bar fits the page's width at both window sizes.
        verify(page.hero.height <= data.h || data.h < 420)
        verify(48 + 520 <= data.w)
        // The first row starts inside the page, so the skeleton reads as rows even in a small window.
        verify(page.rowAt(0).mapToItem(page, 0, 0).y + 20 < Math.max(data.h, 456 + 20))
    }

    function test_placeholder_follows_the_card_scale() {
        const host = makeHost({})
        const page = makePiece(placeholderComponent, host, { height: 1000 })
        const card = page.rowAt(0).strip.children[0]
        compare(card.width, 123)
        Theme.cardScale = 1.15
        fuzzyCompare(card.width, 141.45, 0.001)
        fuzzyCompare(card.height, 212.175, 0.001)
        fuzzyCompare(page.rowAt(0).height, 20 + 14 + 212.175, 0.001)
    }

    // ---- settings header page

    function settingsRegions(rows) {
        const model = createTemporaryObject(listModel, testCase)
        for (const r of rows)
            model.append(r)
        return model
    }

    function filtersRegion() {
        return { kind: "filters", title: "", description: "", icon: "", regionId: "",
                 filterRows: [
                     { id: "type", label: "Type", options: [{ id: "movie", label: "Movies" }, { id: "series", label: "Series" }] },
                     { id: "sort", label: "Sort", options: [{ id: "recent", label: "<b>Recent</b>" }] },
                 ] }
    }

    function groupRegion(title) {
        return { kind: "settings-group", title: title, description: title + " options", icon: "settings",
                 regionId: title.toLowerCase(), settingsEntries: [{ id: title.toLowerCase() + "-0", value: "v0" }] }
    }

    function test_settings_header_page_relays_to_the_host() {
        const host = makeHost({ pageTitle: "Library", pageSubtitle: "Saved on this device." })
        host.pageRegions = settingsRegions([filtersRegion(), groupRegion("Playback")])
        const slot = makePiece(settingsComponent, host, { height: host.height })
        const page = slot.page
        compare(page.pageTitle, "Library")
        compare(page.pageWidth, host.width)
        compare(page.regionCount, 2, "the whole model, the filters region included")
        compare(page.firstGroup, 1)
        verify(page.footer !== null, "the filter column under the tabs")
        compare(page.noticeText, "Saved on this device.")

        page.rowActivated("type", "series")
        compare(optionSpy.count, 1)
        compare([optionSpy.signalArguments[0][0], optionSpy.signalArguments[0][1]], ["type", "series"])
        page.groupStep(true)
        page.groupStep(false)
        compare([nextFrameSpy.count, nextFrameSpy.signalArguments[0][0], nextFrameSpy.signalArguments[1][0]], [2, true, false])
        page.contentFocusRequested(true)
        compare([settingsFocusSpy.count, settingsFocusSpy.signalArguments[0][0]], [1, true])
        page.leave()
        compare(navigationSpy.count, 1)

        host.pageTitle = "Library 2"
        compare(page.pageTitle, "Library 2")
        host.topBarLayout = true
        verify(page.topBarLayout)
    }

    function test_settings_rows_choose_their_options() {
        const host = makeHost({ pageTitle: "Settings" })
        host.pageRegions = settingsRegions([{ kind: "settings-group", title: "Appearance", description: "", icon: "settings",
            regionId: "appearance", settingsEntries: [
                { id: "card-size", label: "Card size", description: "<i>How large</i>", value: "medium",
                  options: [{ value: "small", label: "Small" }, { value: "medium", label: "Medium" }] },
                { id: "skin", label: "Skin", description: "", value: "midnight", options: [] }] }])
        const slot = makePiece(settingsComponent, host, { height: host.height })
        const options = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === "option" && c.visible)
                    options.push(c)
                walk(c)
            }
        }
        tryVerify(() => { options.length = 0; walk(slot); return options.length === 3 })
        compare(options.map(o => o.label), ["Small", "Medium", "midnight"])
        compare(options.map(o => o.selected), [false, true, false])
        // The option in force wears its own mark (the accent fill, a check, a bold label), not
        // the focus ring's colour.
        compare(options.map(o => findChild(o, "check").visible), [false, true, false])
        compare(options.map(o => findChild(o, "caption").font.weight), [Font.DemiBold, Font.Bold, Font.DemiBold])
        tryVerify(() => Qt.colorEqual(findChild(options[1], "body").color, Brushes.buttonLooks.chosen.fill))
        verify(!Qt.colorEqual(findChild(options[1], "body").color, Theme.text))
        // The positioners place the pills on the next frame.
        tryVerify(() => options[2].mapToItem(null, 0, 0).y > options[0].mapToItem(null, 0, 0).y + 34)
        mouseClick(options[0])
        compare([optionSpy.signalArguments[0][0], optionSpy.signalArguments[0][1]], ["card-size", "small"])
        FocusState.keyboardActive = true
        options[2].focusTarget.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(optionSpy.count, 2)
        compare([optionSpy.signalArguments[1][0], optionSpy.signalArguments[1][1]], ["skin", "midnight"])
        const description = findChild(slot, "description")
        compare(description.text, "<i>How large</i>")
        compare(description.textFormat, Text.PlainText)
    }
}
