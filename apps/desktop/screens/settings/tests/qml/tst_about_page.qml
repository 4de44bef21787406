import QtQuick
import QtTest
import Nortavine

// The About page: the About card of the card list (its version line, its update check with the
// card's place in the full list, its privacy note), the installed modules one row each in the
// settings' order (the hairline above every row but the first, failure reasons as plain text,
// rows that grow with wrapped text), the heading and the note; in the real frame the card's
// button is the page's first focus stop.
TestCase {
    id: testCase
    name: "AboutPage"
    when: windowShown
    visible: true
    width: 1000
    height: 900

    Component {
        id: frameComponent
        Item {
            id: fakeFrame
            property var settingsState: ({})
            readonly property real contentWidth: Math.min(width, 900)
            property var calls: []
            readonly property alias page: page
            signal connectionAction(int card, string actionId)
            signal setConnectionField(string key, int card, string value)
            signal saveConnection(int card)
            signal openInBrowser(string address)
            onConnectionAction: (card, actionId) => calls = calls.concat([["connectionAction", card, actionId]])
            width: testCase.width
            height: testCase.height
            AboutPage {
                id: page
                frame: fakeFrame
                width: fakeFrame.contentWidth
            }
        }
    }

    Component {
        id: realFrameComponent
        SettingsFrame {
            width: testCase.width
            height: testCase.height
        }
    }

    Component {
        id: modelComponent
        ListModel {}
    }

    readonly property string privacy: "Privacy: Nortavine sends no analytics. It also checks updates.example for application updates every 15 minutes."

    function card(service, extra) {
        const row = {
            service: service, qrCode: "", signInAddress: "", signInCode: "",
            title: service.replace(/^Connection/, "").replace(/@\d+$/, ""), description: "What it does.",
            status: "Not connected", section: "services", connected: false,
            formRows: [], phoneRows: [], actionRows: [{ id: "disconnect", label: "Disconnect", main: false }]
        }
        for (const name in extra || {}) row[name] = extra[name]
        return row
    }
    function aboutCard(extra) {
        const row = card("ConnectionZAbout@1", {
            title: "About", status: "Nortavine 0.4.0. Updates are checked automatically.", description: testCase.privacy,
            connected: true, actionRows: [{ id: "check", label: "Check for updates", main: false }] })
        for (const name in extra || {}) row[name] = extra[name]
        return row
    }

    readonly property var threeModules: ["Accounts 0.1.0 \u2014 running", "Settings 0.1.0 \u2014 running",
                                         "Sources 0.1.0 \u2014 failed: storage error: disk full"]

    function makeFrame(settings) {
        const frame = createTemporaryObject(frameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = settings
        waitForRendering(frame)
        return frame
    }

    function cleanup() {
        FocusState.keyboardActive = false
        FocusState.holdRect = false
    }

    // The control under an item whose caption is `label`.
    function labelled(item, label) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.label === label) return child
            const found = labelled(child, label)
            if (found) return found
        }
        return null
    }

    function rowTexts(page) {
        const out = []
        for (let i = 0; i < page.modules.rowRepeater.count; ++i) out.push(page.modules.rowAt(i).detail)
        return out
    }

    // ---- the About card

    function test_the_about_card_is_found_in_the_full_list_data() {
        return [
            { tag: "last of three", cards: ["ConnectionTrakt@1", "ConnectionNortaAccount@1", "ConnectionZAbout@1"], place: 2 },
            { tag: "alone", cards: ["ConnectionZAbout@1"], place: 0 },
            { tag: "another major version", cards: ["ConnectionPlex@1", "ConnectionZAbout@2"], place: 1 },
            { tag: "as a list model", cards: ["ConnectionTrakt@1", "ConnectionZAbout@1"], place: 1, model: true },
        ]
    }
    function test_the_about_card_is_found_in_the_full_list(data) {
        let rows = data.cards.map(s => s.startsWith("ConnectionZAbout") ? aboutCard({ service: s }) : card(s))
        if (data.model) {
            const model = createTemporaryObject(modelComponent, testCase)
            for (const r of rows) model.append(r)
            rows = model
        }
        const frame = makeFrame({ serviceCards: rows, modules: threeModules })
        const page = frame.page
        verify(page.aboutCard !== null)
        compare(page.aboutCard.cardIndex, data.place)
        compare(page.aboutCard.title, "About")
        compare(page.aboutCard.status, "Nortavine 0.4.0. Updates are checked automatically.")
        compare(page.aboutCard.helpText.text, testCase.privacy)
        // The update check carries the card's place in the full list.
        mouseClick(labelled(page.aboutCard, "Check for updates"))
        compare(frame.calls, [["connectionAction", data.place, "check"]])
        // The modules sit 28 below the card.
        compare(page.modules.y, page.aboutCard.height + 28)
    }

    function test_without_an_about_card_only_the_modules_show() {
        const frame = makeFrame({ serviceCards: [card("ConnectionTrakt@1"), card("ConnectionZAboutX@1")],
                                  modules: threeModules })
        const page = frame.page
        compare(page.aboutCard, null)
        compare(page.modules.y, 0)
        compare(page.implicitHeight, page.modules.height)
        compare(page.focusFirst(), false)
        // Settings that name no card list at all.
        frame.settingsState = { modules: threeModules }
        compare(page.aboutCard, null)
    }

    function test_a_fresh_row_keeps_the_card_and_shows_the_new_status() {
        const frame = makeFrame({ serviceCards: [aboutCard()], modules: threeModules })
        const page = frame.page
        const shown = page.aboutCard
        frame.settingsState = { serviceCards: [card("ConnectionTrakt@1"), aboutCard({
            status: "Nortavine 0.4.0. Updates are checked automatically. Version 0.5.0 is available.",
            actionRows: [{ id: "check", label: "Check for updates", main: false },
                         { id: "install", label: "Install 0.5.0", main: true }] })], modules: threeModules }
        compare(page.aboutCard, shown, "the card is not made again")
        compare(page.aboutCard.cardIndex, 1)
        compare(page.aboutCard.status, "Nortavine 0.4.0. Updates are checked automatically. Version 0.5.0 is available.")
        mouseClick(labelled(page.aboutCard, "Install 0.5.0"))
        compare(frame.calls, [["connectionAction", 1, "install"]])
    }

    // ---- the installed modules

    function test_module_rows_data() {
        return [
            { tag: "three, in the settings' order", modules: ["Sources 0.1.0 \u2014 running", "Accounts 0.1.0 \u2014 unknown",
                                                             "About and updates 0.1.0 \u2014 running"] },
            { tag: "one", modules: ["Accounts 0.1.0 \u2014 running"] },
            { tag: "none installed", modules: ["No feature modules are installed."] },
            { tag: "a module listed twice", modules: ["Search 0.1.0 \u2014 running", "Search 0.1.0 \u2014 running"] },
        ]
    }
    function test_module_rows(data) {
        const frame = makeFrame({ serviceCards: [aboutCard()], modules: data.modules })
        const page = frame.page
        compare(rowTexts(page), data.modules)
        let top = 6
        for (let i = 0; i < data.modules.length; ++i) {
            const row = page.modules.rowAt(i)
            compare(findChild(row, "divider").visible, i > 0, "the hairline above every row but the first")
            compare(row.height, 48, "a one-line row is 48 high")
            compare(row.y, top)
            compare(row.width, page.width)
            top += row.height
        }
        compare(page.modules.moduleCard.height, top + 6)
    }

    function test_a_failure_reason_is_plain_text_and_wraps() {
        const reason = "Sources 0.1.0 \u2014 failed: <b>storage</b> error: &amp; " + "the disk is full again ".repeat(12)
        const frame = makeFrame({ serviceCards: [aboutCard()], modules: ["Accounts 0.1.0 \u2014 running", reason,
                                                                        "Settings 0.1.0 \u2014 running"] })
        const page = frame.page
        const row = page.modules.rowAt(1)
        compare(row.detailText.text, reason)
        compare(row.detailText.textFormat, Text.PlainText)
        verify(row.detailText.lineCount > 1, "a long reason wraps")
        compare(row.height, row.detailText.height + 28)
        compare(page.modules.rowAt(2).y, 6 + 48 + row.height)
        compare(page.modules.moduleCard.height, 12 + 48 + row.height + 48)
    }

    function test_heading_card_and_note() {
        const frame = makeFrame({ modules: [] })
        const page = frame.page
        const list = page.modules
        compare(list.headingText.text, "INSTALLED MODULES")
        compare(list.headingText.font.pixelSize, 12)
        fuzzyCompare(list.headingText.font.letterSpacing, 1.2, 0.02)
        compare(list.noteText.text, "Removed modules show as unavailable where they would appear.")
        // An empty list leaves an empty card 12 high between them, 10 apart.
        compare(list.moduleCard.height, 12)
        compare(list.moduleCard.y, list.headingText.height + 10)
        compare(list.noteText.y, list.moduleCard.y + 12 + 10)
        compare(list.moduleCard.radius, 18)
        compare(list.moduleCard.border.width, 1)
        compare(page.implicitHeight, list.headingText.height + 10 + 12 + 10 + list.noteText.height)
        // Above 900 every element is 900 wide.
        compare([list.headingText.width, list.moduleCard.width, list.noteText.width], [900, 900, 900])
    }

    // ---- in the real frame

    function test_the_update_check_is_the_first_focus_stop() {
        const frame = createTemporaryObject(realFrameComponent, testCase)
        verify(frame !== null)
        frame.settingsState = { sections: [{ group: "System", icon: "info", id: "about", title: "About" }],
                                serviceCards: [card("ConnectionTrakt@1"), aboutCard()], modules: threeModules }
        waitForRendering(frame)
        const page = frame.page
        compare(page.objectName, "aboutSectionPage")
        const actions = []
        frame.connectionAction.connect((c, id) => actions.push([c, id]))
        FocusState.keyboardActive = true
        frame.enterSection()
        const check = labelled(page.aboutCard, "Check for updates")
        tryVerify(() => check.hasFocus, 2000)
        keyClick(Qt.Key_Return)
        compare(actions, [[1, "check"]])
        // Every module row is a focus stop after it, ringed and reported, so that the frame
        // scrolls each into view; Tab from the last stays there.
        for (let i = 0; i < threeModules.length; ++i) {
            const before = FocusState.shownSerial
            keyClick(Qt.Key_Tab)
            tryVerify(() => page.modules.rowAt(i).activeFocus)
            verify(FocusState.shownSerial !== before, "reported")
            verify(findChild(page.modules, "moduleRing").visible)
        }
        // The last row's rectangle reaches the note's foot, so the frame scrolls the note into view.
        const last = page.modules.rowAt(threeModules.length - 1)
        const note = page.modules.noteText
        compare(FocusState.focusY + FocusState.focusHeight, note.mapToItem(null, 0, 0).y + note.height)
        keyClick(Qt.Key_Tab)
        tryVerify(() => last.activeFocus)
        compare(actions, [[1, "check"]], "a row sends nothing")
    }
}
