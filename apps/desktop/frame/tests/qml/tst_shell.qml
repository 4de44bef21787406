import QtQuick
import QtTest
import Nortavine

// The root window's own rules: window settings, the content area and the chrome it leaves room
// for, the card columns, the background, the unavailable view, the notice and the slots that read
// their file when first opened.
TestCase {
    id: testCase
    name: "Shell"

    Component {
        id: shellComponent
        Shell {}
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function cleanup() {
        PreviewArea.active = false
        Theme.cardScale = 1.0
    }

    function slot(shell, name) { return findChild(shell.contentItem, name) }

    function test_window_title_and_sizes() {
        const shell = createTemporaryObject(shellComponent, null)
        verify(shell !== null)
        compare(shell.title, "Nortavine")
        compare([shell.minimumWidth, shell.minimumHeight], [860, 560])
        compare([shell.width, shell.height], [1280, 800])
        compare([shell.windowWidth, shell.windowHeight], [1280, 800])
    }

    // view, nav layout and full-screen viewing decide the chrome and the content area.
    function test_content_area_data() {
        return [
            { tag: "sidebar", set: {}, sidebar: true, topBar: false, area: [248, 0, 1032, 800] },
            { tag: "top bar", set: { navLayout: "top-bar" }, sidebar: false, topBar: true, area: [0, 68, 1280, 732] },
            { tag: "player", set: { view: "player" }, sidebar: false, topBar: false, area: [0, 0, 1280, 800] },
            { tag: "player with top bar", set: { view: "player", navLayout: "top-bar" }, sidebar: false,
              topBar: false, area: [0, 0, 1280, 800] },
            { tag: "full-screen viewing", set: { fullscreenView: true }, sidebar: false, topBar: false,
              area: [0, 0, 1280, 800] },
            { tag: "unknown layout", set: { navLayout: "" }, sidebar: false, topBar: false, area: [0, 0, 1280, 800] },
            { tag: "layout in other case", set: { navLayout: "Top-Bar" }, sidebar: false, topBar: false,
              area: [0, 0, 1280, 800] },
            { tag: "details", set: { view: "details" }, sidebar: true, topBar: false, area: [248, 0, 1032, 800] },
            { tag: "smaller window", set: { navLayout: "top-bar", width: 900, height: 600 }, sidebar: false,
              topBar: true, area: [0, 68, 900, 532] },
        ]
    }

    function test_content_area(row) {
        const shell = createTemporaryObject(shellComponent, null, row.set)
        compare([shell.contentX, shell.contentY, shell.contentWidth, shell.contentHeight], row.area)
        const area = slot(shell, "contentArea")
        compare([area.x, area.y, area.width, area.height], row.area)
        compare(shell.navVisible, !(row.set.view === "player" || row.set.fullscreenView === true))
        compare(shell.playerActive, row.set.view === "player")
        const sidebar = slot(shell, "sidebarSlot").item
        const topBar = slot(shell, "topBarSlot").item
        compare(sidebar !== null, row.sidebar)
        compare(topBar !== null, row.topBar)
        if (sidebar) compare([sidebar.x, sidebar.y, sidebar.width, sidebar.height], [0, 0, 248, shell.height])
        if (topBar) compare([topBar.x, topBar.y, topBar.width, topBar.height], [0, 0, shell.width, 68])
    }

    // Switching the layout swaps the chrome at once and never shows both.
    function test_layout_switch_rebuilds_the_chrome() {
        const shell = createTemporaryObject(shellComponent, null, { userName: "Ann" })
        const sidebarSlot = slot(shell, "sidebarSlot")
        const topBarSlot = slot(shell, "topBarSlot")
        const first = sidebarSlot.item
        shell.navLayout = "top-bar"
        compare(sidebarSlot.item, null)
        compare(topBarSlot.item.accountName, "Ann")
        shell.navLayout = "sidebar"
        verify(sidebarSlot.item !== null && sidebarSlot.item !== first, "a new sidebar")
        compare(topBarSlot.item, null)
        shell.height = 700
        compare(sidebarSlot.item.height, 700)
    }

    function test_chrome_follows_the_root_values() {
        const entries = [{ id: "for-you", label: "For you", available: true }]
        const shell = createTemporaryObject(shellComponent, null, { navItems: entries, pageId: "for-you" })
        const sidebar = slot(shell, "sidebarSlot").item
        compare(sidebar.accountName, "Guest")
        shell.userName = "Guest · Sign in"
        shell.pageId = "search"
        shell.navItems = entries.concat([{ id: "search", label: "Search", available: true }])
        compare(slot(shell, "sidebarSlot").item, sidebar, "not rebuilt")
        compare([sidebar.accountName, sidebar.currentPage, sidebar.entryCount], ["Guest · Sign in", "search", 2])
    }

    function test_chrome_activation_opens_the_page() {
        const shell = createTemporaryObject(shellComponent, null, { navLayout: "top-bar" })
        const opened = []
        shell.openPage.connect(id => opened.push(id))
        slot(shell, "topBarSlot").item.activate("report-bug")
        shell.navLayout = "sidebar"
        slot(shell, "sidebarSlot").item.activate("accounts")
        compare(opened, ["report-bug", "accounts"])
    }

    function test_grid_columns_data() {
        return [
            { tag: "1280 without sidebar", set: { navLayout: "top-bar" }, scale: 1.0, columns: 8 },
            { tag: "1280 with sidebar", set: {}, scale: 1.0, columns: 6 },
            { tag: "player hides the sidebar", set: { view: "player" }, scale: 1.0, columns: 8 },
            { tag: "extra small cards", set: { navLayout: "top-bar" }, scale: 0.7, columns: Math.floor(1206 / (0.7 * 123 + 22)) },
            { tag: "large cards", set: { navLayout: "top-bar" }, scale: 1.15, columns: Math.floor(1206 / (1.15 * 123 + 22)) },
            { tag: "narrower than one card", set: { width: 860 }, scale: 6.0, columns: 1 },
            { tag: "no room at all", set: {}, scale: -0.178861788617886, columns: 2147483647 },
        ]
    }

    function test_grid_columns(row) {
        Theme.cardScale = row.scale
        const shell = createTemporaryObject(shellComponent, null, row.set)
        compare(shell.gridColumns, row.columns)
    }

    function test_background_data() {
        return [
            { tag: "page", set: {}, preview: false, transparent: false, cutout: false },
            { tag: "player", set: { view: "player" }, preview: false, transparent: true, cutout: false },
            { tag: "preview on a page", set: {}, preview: true, transparent: true, cutout: true },
            { tag: "preview behind details", set: { view: "details" }, preview: true, transparent: false, cutout: false },
        ]
    }

    function test_background(row) {
        PreviewArea.active = row.preview
        const shell = createTemporaryObject(shellComponent, null, row.set)
        compare(shell.videoCutout, row.cutout)
        compare(shell.color, row.transparent ? Qt.rgba(0, 0, 0, 0) : Theme.bg)
    }

    function test_background_follows_the_skin() {
        const shell = createTemporaryObject(shellComponent, null)
        const before = Theme.bg
        Theme.bg = "#FF202020"
        compare(shell.color, Theme.bg)
        Theme.bg = before
    }

    // The unavailable view exists only while the view is "unavailable" and shows the three texts.
    function test_unavailable_view() {
        const shell = createTemporaryObject(shellComponent, null, {
            unavailableTitle: "Live TV isn't available", unavailableMessage: "It is turned off.",
            unavailableHint: "Other sections still work." })
        const unavailable = slot(shell, "unavailableSlot")
        compare(unavailable.item, null)
        shell.view = "unavailable"
        const card = findChild(unavailable.item, "unavailableCard")
        compare([card.title, card.message, card.detail, card.icon, card.actionLabel],
                ["Live TV isn't available", "It is turned off.", "Other sections still work.", "info", ""])
        compare([unavailable.item.width, unavailable.item.height], [shell.contentWidth, shell.contentHeight])
        const view = unavailable.item
        shell.unavailableHint = ""
        shell.unavailableMessage = "It failed to start."
        compare(unavailable.item, view, "updated in place")
        compare([card.message, card.detail], ["It failed to start.", ""])
        shell.navLayout = "top-bar"
        compare([unavailable.item.x, unavailable.item.y], [0, 0])
        compare([slot(shell, "contentArea").y, unavailable.item.height], [68, 732])
        shell.view = "page"
        compare(unavailable.item, null)
        shell.view = "unavailable"
        verify(unavailable.item !== view, "rebuilt")
        compare(findChild(unavailable.item, "unavailableCard").message, "It failed to start.")
    }

    function test_notice_shown_while_not_empty() {
        const shell = createTemporaryObject(shellComponent, null)
        const notice = slot(shell, "noticeSlot")
        compare(notice.item, null)
        shell.noticeText = " "
        verify(notice.item !== null, "a single space shows")
        shell.noticeText = "Signed out"
        const toast = notice.item
        compare(findChild(toast, "noticeText").text, "Signed out")
        compare(findChild(toast, "noticeCard").Accessible.name, "Signed out")
        shell.noticeText = ""
        compare(notice.item, null)
    }

    // A short message gets 28 of padding on each side and 14 above and below; the card sits 40
    // above the bottom edge, centred.
    function test_notice_short_message_geometry() {
        const shell = createTemporaryObject(shellComponent, null, { noticeText: "Signed out" })
        const card = findChild(slot(shell, "noticeSlot").item, "noticeCard")
        const text = findChild(card, "noticeText")
        verify(text.lineCount === 1)
        compare(card.width, text.width + 56)
        compare(card.height, text.height + 28)
        compare(card.x, (1280 - card.width) / 2)
        compare(card.y + card.height, 800 - 40)
        compare([text.x, text.y], [28, 14])
        shell.width = 1000
        shell.height = 600
        compare(card.x, (1000 - card.width) / 2)
        compare(card.y + card.height, 600 - 40)
    }

    // A long message wraps in a 540 column; the card stays 600 wide and grows upwards.
    function test_notice_long_message_geometry() {
        const shell = createTemporaryObject(shellComponent, null)
        shell.noticeText = "A long message. ".repeat(12)
        const card = findChild(slot(shell, "noticeSlot").item, "noticeCard")
        const text = findChild(card, "noticeText")
        compare([card.width, text.width, text.x], [600, 540, 30])
        verify(text.lineCount > 1)
        compare(card.height, text.height + 28)
        compare(card.y + card.height, 760)
        const oneLine = card.height
        shell.noticeText = "A long message. ".repeat(30)
        verify(card.height > oneLine)
        compare(card.y + card.height, 760)
    }

    // The focus ring standing where the card would (a page's lower field just given the keys):
    // the card stands 16 above the ring, and goes back down once the ring leaves.
    function test_notice_keeps_off_the_focus_ring() {
        const shell = createTemporaryObject(shellComponent, null, { noticeText: "Settings unlocked" })
        const card = findChild(slot(shell, "noticeSlot").item, "noticeCard")
        const was = [FocusState.keyboardActive, FocusState.holdRect, FocusState.shownX, FocusState.shownY,
                     FocusState.shownWidth, FocusState.shownHeight]
        try {
            FocusState.holdRect = false
            FocusState.keyboardActive = true
            FocusState.reportFocusRect(400, 740, 320, 44)
            compare(card.y + card.height, 740 - 16, "above the ring")
            FocusState.keyboardActive = false
            compare(card.y + card.height, 800 - 40, "no ring while the pointer is in use")
            FocusState.keyboardActive = true
            FocusState.reportFocusRect(400, 300, 320, 44)
            compare(card.y + card.height, 800 - 40, "the ring left the card's place")
        } finally {
            FocusState.keyboardActive = was[0]
            FocusState.holdRect = was[1]
            FocusState.reportFocusRect(was[2], was[3], was[4], was[5])
        }
    }

    function test_notice_is_above_the_content_and_takes_no_focus() {
        const shell = createTemporaryObject(shellComponent, null)
        const keyArea = findChild(shell.contentItem, "keyArea")
        shell.noticeText = "Saved"
        const notice = slot(shell, "noticeSlot")
        compare(keyArea.children[keyArea.children.length - 1], notice, "the topmost layer")
        verify(!notice.item.activeFocusOnTab)
    }

    // A slot that reads its file when first opened has no item until then; once opened, its item
    // follows the window's property and its request is the window's signal, with its arguments.
    function test_slot_made_when_opened_and_bound_to_the_window_data() {
        return [
            { tag: "details", open: { view: "details" }, slot: "detailsSlot", bound: "errorText",
              from: "detailsMessage", value: "Nothing here", request: "goBack", raised: "goBack", args: [] },
            { tag: "settings", open: { view: "settings" }, slot: "settingsSlot", bound: "topBarLayout",
              from: "navLayout", value: "top-bar", expected: true, request: "openInBrowser",
              raised: "openInBrowser", args: ["https://example.org/"] },
            { tag: "player", open: { view: "player" }, slot: "playerSlot", bound: "channelText",
              from: "liveChannelText", value: "12", request: "close", raised: "closePlayer", args: [] },
            { tag: "account menu", open: { accountMenuOpen: true }, slot: "accountMenuSlot", bound: "canAddUsers",
              from: "canAddUsers", value: true, request: "addUser", raised: "addUser", args: ["Bo"] },
            { tag: "bug report", open: { bugReportOpen: true }, slot: "bugReportSlot", bound: "statusText",
              from: "bugReportStatus", value: "Sent", request: "sendReport", raised: "sendBugReport", args: ["it froze"] },
            { tag: "title menu", open: { titleMenuOpen: true }, slot: "titleMenuSlot", bound: "heading",
              from: "titleMenuTitle", value: "Alien", request: "chosen", raised: "runTitleMenuAction", args: [1] },
            { tag: "source picker", open: { sourcePickerOpen: true }, slot: "sourcePickerSlot", bound: "title",
              from: "sourcePickerTitle", value: "Alien (1979)", request: "playLink", raised: "playLink",
              args: ["magnet:?xt=urn:btih:0"] },
            { tag: "file chooser", open: { fileChooserOpen: true }, slot: "fileChooserSlot", bound: "path",
              from: "fileChooserPath", value: "/media", request: "back", raised: "fileChooserBack", args: [] },
        ]
    }

    function test_slot_made_when_opened_and_bound_to_the_window(row) {
        const shell = createTemporaryObject(shellComponent, null)
        const loader = slot(shell, row.slot)
        compare(loader.item, null, "nothing made before it is opened")
        for (const name in row.open) shell[name] = row.open[name]
        verify(loader.item !== null, "made when opened")
        shell[row.from] = row.value
        compare(loader.item[row.bound], row.expected === undefined ? row.value : row.expected)
        const spy = createTemporaryObject(spyComponent, testCase, { target: shell, signalName: row.raised })
        loader.item[row.request](...row.args)
        compare(spy.count, 1)
        compare(Array.from(spy.signalArguments[0]), row.args)
    }

    // The player's overlay is made once and kept between playbacks; each playback starts it
    // afresh: menus closed, no control focused, the controls shown, the keys with the player.
    function test_player_overlay_starts_afresh_each_playback() {
        const shell = createTemporaryObject(shellComponent, null)
        shell.show()
        shell.requestActivate()
        tryVerify(() => shell.active)
        const playerSlot = slot(shell, "playerSlot")
        compare(playerSlot.item, null, "nothing made before anything plays")
        shell.view = "player"
        tryVerify(() => playerSlot.item !== null)
        const overlay = playerSlot.item
        verify(overlay.keyRegion.activeFocus)
        overlay.menuOpen = true
        overlay.focusedControl = 2
        overlay.endChoice = 1
        overlay.controlsVisible = false
        overlay.idleTicks = 2

        shell.view = "page"
        compare(playerSlot.item, overlay, "kept")
        verify(!playerSlot.visible)
        tryVerify(() => !overlay.keyRegion.activeFocus, 1000, "the keys leave the hidden overlay")

        shell.view = "player"
        compare(playerSlot.item, overlay, "the same overlay again")
        verify(playerSlot.visible)
        verify(!overlay.menuOpen)
        compare(overlay.focusedControl, -1)
        compare(overlay.endChoice, 0)
        verify(overlay.controlsVisible)
        compare(overlay.idleTicks, 0)
        verify(overlay.keyRegion.activeFocus)
    }
}
