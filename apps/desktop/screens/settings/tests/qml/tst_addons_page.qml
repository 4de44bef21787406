import QtQuick
import QtTest
import Nortavine

// The add-ons page: its blocks in each state and their order, the list blocks' texts and what they
// hand their AddonList, the add-on sync link (what is sent, the password emptied, the e-mail kept,
// the phone form), busy buttons that keep the focus and send nothing, a held Return, the keys
// going back where they were after the sync card's content changed, the Tab walk, focus reports
// and outside text shown as plain text.
TestCase {
    id: testCase
    name: "AddonsPage"
    when: windowShown
    visible: true
    width: 1000
    height: 1000

    Component {
        id: hostComponent
        Item {
            id: frame
            property var settingsState: ({})
            property real contentWidth: 900
            property var seen: []
            property alias page: page
            // Keys the page let through.
            property var passedKeys: []
            width: 1000
            height: 1000
            Keys.onPressed: event => { passedKeys = passedKeys.concat([event.key]); event.accepted = true }

            signal installAddon(string kind, string address)
            signal removeAddon(string kind, int row)
            signal linkAddonSync(string email, string password)
            signal syncAddonsNow()
            signal unlinkAddonSync()
            signal connectionAction(int card, string actionId)
            signal setConnectionField(string key, int card, string value)
            signal saveConnection(int card)
            signal openInBrowser(string address)
            onLinkAddonSync: (email, password) => frame.seen = frame.seen.concat(["link " + email + " " + password])
            onSyncAddonsNow: frame.seen = frame.seen.concat(["sync"])
            onUnlinkAddonSync: frame.seen = frame.seen.concat(["unlink"])
            onConnectionAction: (card, actionId) => frame.seen = frame.seen.concat(["action " + card + " " + actionId])

            Rectangle {
                anchors.fill: parent
                color: Theme.bg
            }
            AddonsSectionPage {
                id: page
                x: 20
                y: 20
                frame: frame
                width: frame.contentWidth
            }
        }
    }

    readonly property var builtIn: ({ name: "Nortavine catalog", description: "Built-in movie and series catalogs and metadata.",
                                      address: "builtin://catalog", removable: false })
    readonly property var cinema: ({ name: "Cinema", description: "Films from the local add-on server.",
                                     address: "http://127.0.0.1:7000/manifest.json", removable: true })
    readonly property string status: "Linked as ada@example.org. Last synced 5 min ago; 3 add-on(s) managed by sync. Sync again after changing add-ons in Stremio."

    // C(atalogue service), S(ource service), Y (sync service), I (signed in), L(inked).
    function stateOf(c, s, y, i, l, extra) {
        const state = { catalogAddonsAvailable: c, sourceAddonsAvailable: s, addonSyncAvailable: y, signedIn: i,
                        addonSyncLinked: l, addonSyncBusy: false, addonSyncName: "Stremio",
                        addonSyncStatus: l ? status : "", catalogAddons: [builtIn, cinema], sourceAddons: [],
                        serviceCards: [] }
        return Object.assign(state, extra || {})
    }
    function makeHost(state, width) {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        if (width !== undefined) host.contentWidth = width
        host.settingsState = state
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }
    function present(page) {
        const sync = page.syncBlock
        return [page.catalogList ? "catalog" : "", page.sourceList ? "source" : "", sync ? "sync" : "",
                sync && sync.linkForm ? "form" : "", sync && sync.linkedPanel ? "panel" : "",
                sync && sync.linkedPanel && sync.linkedPanel.statusLine.visible ? "status" : "",
                sync && sync.note.visible ? "note" : ""].filter(x => x !== "")
    }
    function topOf(page, item) { return item.mapToItem(page, 0, 0).y }

    function test_blocks_of_each_state_data() {
        return [
            { tag: "nothing there", state: stateOf(false, false, false, false, false), pieces: [] },
            { tag: "only the source service", state: stateOf(false, true, false, true, false), pieces: ["source"] },
            { tag: "signed out", state: stateOf(true, true, true, false, false), pieces: ["catalog", "source"] },
            { tag: "signed in, no sync service", state: stateOf(true, true, false, true, false), pieces: ["catalog", "source"] },
            { tag: "not linked", state: stateOf(true, true, true, true, false), pieces: ["catalog", "source", "sync", "form", "note"] },
            { tag: "linked", state: stateOf(true, true, true, true, true), pieces: ["catalog", "source", "sync", "panel", "status"] },
            { tag: "linked, no status", state: stateOf(true, true, true, true, true, { addonSyncStatus: "" }),
              pieces: ["catalog", "source", "sync", "panel"] },
            // A state whose fields are missing altogether reads as all false.
            { tag: "empty state", state: ({}), pieces: [] },
        ]
    }
    function test_blocks_of_each_state(data) {
        const host = makeHost(data.state)
        compare(present(host.page), data.pieces)
        // The blocks in order, 28 apart; the add-ons cards take no place while they show none.
        const page = host.page
        const shown = [page.catalogList, page.sourceList, page.syncBlock].filter(x => x)
        // (the column lays itself out on the next frame)
        for (let i = 1; i < shown.length; ++i)
            tryVerify(() => topOf(page, shown[i]) === topOf(page, shown[i - 1]) + shown[i - 1].height + 28, 5000, "block " + i)
        compare(page.cardList.section, "addons")
        verify(!page.cardList.visible)
        const last = shown[shown.length - 1]
        tryVerify(() => page.implicitHeight === (shown.length === 0 ? 0 : topOf(page, last) + last.height))
    }

    function test_list_blocks_hand_their_list_kind_rows_and_texts() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const catalog = host.page.catalogList
        const source = host.page.sourceList
        compare(catalog.heading.text, "CATALOG ADD-ONS")
        compare(catalog.description.text, "Catalog add-ons provide rows, metadata and search results.")
        compare(catalog.list.kind, "catalog")
        compare(catalog.list.emptyText, "No catalog add-ons are installed.")
        compare(catalog.list.addons.length, 2)
        compare(catalog.list.addons[1].address, cinema.address)
        verify(catalog.list.frame === host)
        compare(source.heading.text, "SOURCE ADD-ONS")
        compare(source.description.text, "Bring your own sources: add-ons that provide playable streams. None are installed by default. You can always open local files or links from the play menu.")
        compare(source.list.kind, "source")
        compare(source.list.emptyText, "No source add-ons are installed.")
        compare(source.list.addons.length, 0)
        // The list sits in its card with 6 free above and below it.
        compare(catalog.list.y, 6)
        compare(catalog.card.height, catalog.list.height + 12)
        // A new state hands the new rows to the same list (it lays them over its rows itself).
        const list = catalog.list
        host.settingsState = stateOf(true, true, true, true, false, { catalogAddons: [builtIn] })
        verify(host.page.catalogList.list === list)
        compare(list.addons.length, 1)
    }

    function test_the_cards_of_the_addons_section_sit_between_the_lists_and_the_sync_block() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const page = host.page
        const order = []
        for (let i = 0; i < page.column.children.length; ++i) order.push(page.column.children[i].objectName)
        compare(order, ["catalogBlock", "sourceBlock", "addonsCards", "syncBlock"])
        verify(page.cardList.frame === host)
        compare(page.cardList.width, page.width)
    }

    // The website account's card (section "addons") between two cards of the services page.
    function cardOf(service, section, title) {
        return { service: service, section: section, title: title, description: "", status: "Not connected",
                 connected: false, qrCode: "", signInAddress: "", signInCode: "", formRows: [], phoneRows: [],
                 actionRows: [{ id: "link", label: "Link with a TV code", main: true }] }
    }
    function test_the_website_card_shows_here_with_its_index_in_the_full_list() {
        const cards = [cardOf("ConnectionTmdb@1", "services", "TMDB"),
                       cardOf("ConnectionNortaAccount@1", "addons", "Nortavine account"),
                       cardOf("ConnectionTrakt@1", "services", "Trakt")]
        const host = makeHost(stateOf(true, true, true, true, false, { serviceCards: cards }))
        const page = host.page
        const list = page.cardList
        tryVerify(() => list.count === 1 && list.visible)
        const card = list.cardAt(0)
        compare(card.cardIndex, 1)
        // Between the source list and the sync block, 28 from each.
        tryVerify(() => topOf(page, list) === topOf(page, page.sourceList) + page.sourceList.height + 28)
        tryVerify(() => topOf(page, page.syncBlock) === topOf(page, list) + list.height + 28)
        mouseClick(card.actionRow.actionRepeater.itemAt(0))
        compare(host.seen, ["action 1 link"])
        compare(page.focusedPiece, "cards")
    }

    function test_link_by_button_sends_both_and_empties_the_password() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const form = host.page.syncBlock.linkForm
        FocusState.keyboardActive = true
        form.emailField.focusField()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Email")
        verify(!TextEntry.password)
        TextEntry.setText("ada@example.org")
        TextEntry.closeTextEntry(true)
        compare(form.emailField.text, "ada@example.org")
        compare(host.seen, [], "a confirmed e-mail only fills its field")

        form.passwordField.text = "pw"
        form.linkButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen, ["link ada@example.org pw"])
        compare(form.passwordField.text, "", "the password is handed on once")
        compare(form.emailField.text, "ada@example.org", "the e-mail stays for another try")
        verify(form.linkButton.hasFocus)
        // Empty fields are handed on too: the application judges them.
        form.emailField.clear()
        mouseClick(form.linkButton)
        compare(host.seen, ["link ada@example.org pw", "link  "])
        verify(!FocusState.keyboardActive, "a click leaves keyboard mode")
    }

    function test_a_password_entered_links_at_once() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const form = host.page.syncBlock.linkForm
        form.emailField.text = "ada@example.org"
        FocusState.keyboardActive = true
        form.passwordField.focusField()
        keyClick(Qt.Key_Space)
        compare(TextEntry.label, "Password")
        verify(TextEntry.password)
        TextEntry.setText("s3cret")
        TextEntry.closeTextEntry(true)
        compare(host.seen, ["link ada@example.org s3cret"])
        compare(form.passwordField.text, "")
        compare(TextEntry.text, "", "the keyboard keeps no copy")
        verify(form.passwordField.focusScope.activeFocus)
        // A cancelled entry, and a confirmed empty one, send nothing.
        keyClick(Qt.Key_Return)
        TextEntry.setText("half")
        TextEntry.closeTextEntry(false)
        keyClick(Qt.Key_Return)
        TextEntry.setText("")
        TextEntry.closeTextEntry(true)
        compare(host.seen.length, 1)
        // Typed, then Return in the input.
        mouseClick(form.passwordField.box, 30, 20)
        keyClick("x")
        keyClick(Qt.Key_Return)
        compare(host.seen, ["link ada@example.org s3cret", "link ada@example.org x"])
        compare(form.passwordField.text, "")
    }

    function test_the_service_name_and_texts() {
        const host = makeHost(stateOf(true, true, true, true, false, { addonSyncName: "Stremio" }))
        const block = host.page.syncBlock
        compare(block.heading.text, "ADD-ON SYNC")
        compare(block.linkForm.title.text, "Link your Stremio account")
        compare(findChild(block.linkForm, "formDescription").text, "Imports its add-ons into the lists above.")
        compare(block.note.text, "Only add-ons are imported, one way. Your password is sent to Stremio once and never stored.")
        compare(block.linkForm.emailField.accessibleName, "Stremio email")
        compare(block.linkForm.passwordField.accessibleName, "Stremio password")
        compare(block.linkForm.linkButton.label, "Link and sync")
        verify(block.linkForm.passwordField.secret)
        // The note lies under the card, 10 below it.
        compare(topOf(host.page, block.note), topOf(host.page, block.card) + block.card.height + 10)
        // A name, a status and an e-mail from outside are shown as they are, tags included.
        host.settingsState = stateOf(true, true, true, true, false, { addonSyncName: "<b>Sync</b>" })
        compare(block.linkForm.title.textFormat, Text.PlainText)
        compare(block.linkForm.title.text, "Link your <b>Sync</b> account")
        compare(block.note.textFormat, Text.PlainText)
        host.settingsState = stateOf(true, true, true, true, true, { addonSyncStatus: "Linked as <i>ada</i>@example.org." })
        const panel = block.linkedPanel
        compare(panel.linkedTitle.text, "Linked")
        compare(panel.statusLine.textFormat, Text.PlainText)
        compare(panel.statusLine.text, "Linked as <i>ada</i>@example.org.")
        compare(panel.syncButton.label, "Sync add-ons now")
        compare(panel.unlinkButton.label, "Unlink")
        verify(!block.note.visible)
    }

    function test_sync_now_and_unlink() {
        const host = makeHost(stateOf(true, true, true, true, true))
        const panel = host.page.syncBlock.linkedPanel
        FocusState.keyboardActive = true
        panel.syncButton.forceActiveFocus()
        keyClick(Qt.Key_Escape)
        keyClick(Qt.Key_Down)
        compare(host.seen, [], "other keys are not its business")
        keyClick(Qt.Key_Return)
        panel.unlinkButton.forceActiveFocus()
        keyClick(Qt.Key_Space)
        compare(host.seen, ["sync", "unlink"])
        mouseClick(panel.syncButton)
        compare(host.seen, ["sync", "unlink", "sync"])
        verify(panel.syncButton.hasFocus)
        verify(!FocusState.keyboardActive)
    }

    function test_busy_buttons_keep_the_focus_and_send_nothing_data() {
        return [
            { tag: "sync", linked: true, target: block => block.linkedPanel.syncButton, label: "Syncing\u2026" },
            { tag: "unlink", linked: true, target: block => block.linkedPanel.unlinkButton, label: "Unlink" },
            { tag: "link", linked: false, target: block => block.linkForm.linkButton, label: "Linking\u2026" },
        ]
    }
    function test_busy_buttons_keep_the_focus_and_send_nothing(data) {
        const host = makeHost(stateOf(true, true, true, true, data.linked))
        const block = host.page.syncBlock
        const button = data.target(block)
        FocusState.keyboardActive = true
        button.forceActiveFocus()
        host.settingsState = stateOf(true, true, true, true, data.linked, { addonSyncBusy: true })
        verify(data.target(block) === button, "the button stays as it is")
        compare(button.label, data.label)
        compare(button.opacity, 0.4)
        verify(button.hasFocus)
        if (!data.linked) block.linkForm.passwordField.text = "pw"
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Space)
        compare(host.seen, [])
        verify(button.hasFocus, "the keys stay on the busy button")
        // The accessible press does nothing either.
        findChild(button, "pill").Accessible.pressAction()
        compare(host.seen, [])
        // A click goes nowhere: no action, no focus move, keyboard mode kept.
        const other = data.linked ? block.linkedPanel.syncButton : block.linkForm.qrButton
        other.forceActiveFocus()
        mouseClick(button)
        compare(host.seen, [])
        verify(other.hasFocus)
        verify(FocusState.keyboardActive)
        if (!data.linked) compare(block.linkForm.passwordField.text, "pw", "the typed password waits")
        // Once the run is over, the same button acts on one press.
        host.settingsState = stateOf(true, true, true, true, data.linked)
        compare(button.opacity, 1)
        button.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen.length, 1)
    }

    function test_a_password_return_while_busy_sends_nothing() {
        const host = makeHost(stateOf(true, true, true, true, false, { addonSyncBusy: true }))
        const form = host.page.syncBlock.linkForm
        form.emailField.text = "ada@example.org"
        FocusState.keyboardActive = true
        form.passwordField.focusField()
        keyClick(Qt.Key_Return)
        TextEntry.setText("pw")
        TextEntry.closeTextEntry(true)
        compare(host.seen, [])
        compare(form.passwordField.text, "pw")
        verify(form.passwordField.focusScope.activeFocus)
    }

    function test_a_held_return_acts_once_data() {
        return [
            { tag: "sync", linked: true, target: block => block.linkedPanel.syncButton },
            { tag: "unlink", linked: true, target: block => block.linkedPanel.unlinkButton },
            { tag: "link", linked: false, target: block => block.linkForm.linkButton },
            { tag: "email", linked: false, opens: true, target: block => block.linkForm.emailField.focusScope },
        ]
    }
    function test_a_held_return_acts_once(data) {
        const host = makeHost(stateOf(true, true, true, true, data.linked))
        FocusState.keyboardActive = true
        const target = data.target(host.page.syncBlock)
        target.forceActiveFocus()
        // A Return still held from the control before: its repeats only.
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Return, true)
        testKeys.press(target, Qt.Key_Space, true)
        compare(host.seen, [])
        verify(!TextEntry.open)
        testKeys.press(target, Qt.Key_Return, false)
        if (data.opens) verify(TextEntry.open)
        else compare(host.seen.length, 1)
    }

    SignalSpy { id: phoneSpy; target: PhoneInput; signalName: "openPhoneForm" }
    function test_qr_code_offers_the_form_to_the_phone() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const form = host.page.syncBlock.linkForm
        form.emailField.text = "ada@example.org"
        form.passwordField.text = "secret"
        phoneSpy.clear()
        FocusState.keyboardActive = true
        form.qrButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(phoneSpy.count, 1)
        compare(phoneSpy.signalArguments[0][0], "Stremio account")
        const fields = phoneSpy.signalArguments[0][1]
        compare(fields.length, 2)
        compare([fields[0].id, fields[0].label, fields[0].value, fields[0].secret], ["sync-email", "Email", "ada@example.org", false])
        compare([fields[1].id, fields[1].label, fields[1].value, fields[1].secret], ["sync-password", "Password", "", true])
        compare(form.emailField.phoneFieldId, "sync-email")
        compare(form.passwordField.phoneFieldId, "sync-password")
        // Back from the phone panel: the keys return to "QR code"; a panel opened elsewhere moves nothing.
        form.emailField.focusField()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(form.qrButton.hasFocus)
        form.emailField.focusField()
        PhoneInput.shown = true
        PhoneInput.shown = false
        verify(form.emailField.focusScope.activeFocus)
        compare(host.seen, [], "the phone form starts no link")
    }

    function test_after_link_and_unlink_the_keys_stay_in_the_sync_card() {
        const host = makeHost(stateOf(true, true, true, true, false))
        const page = host.page
        FocusState.keyboardActive = true
        page.syncBlock.linkForm.linkButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(page.focusedPiece, "sync")
        // The link went through: the panel takes the form's place and the lost keys come back there.
        host.settingsState = stateOf(true, true, true, true, true)
        verify(page.syncBlock.linkForm === null)
        verify(page.recoverFocus())
        verify(page.syncBlock.linkedPanel.syncButton.hasFocus)
        // Unlinked: a new, empty form; the keys go to its first field, not to the page's first control.
        page.syncBlock.linkedPanel.unlinkButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        host.settingsState = stateOf(true, true, true, true, false)
        verify(page.recoverFocus())
        verify(page.syncBlock.linkForm.emailField.focusScope.activeFocus)
        compare(page.syncBlock.linkForm.emailField.text, "")
        // The block itself gone (signed out): the frame enters the page from its start.
        host.settingsState = stateOf(true, true, true, false, false)
        verify(!page.recoverFocus())
    }

    // The linked panel's arrows: Right and Left between its buttons; Down beside "Unlink" is taken
    // and moves nothing (the panel ends the page; nothing below it to go to); Up leaves for the
    // block above, at its address box. On a narrow page, where "Unlink" wraps under "Sync add-ons
    // now", Down goes to it.
    function test_the_arrows_of_the_linked_panel_data() {
        return [{ tag: "wide", width: 900, downTo: "sync" }, { tag: "narrow", width: 140, downTo: "unlink" }]
    }
    function test_the_arrows_of_the_linked_panel(data) {
        const host = makeHost(stateOf(true, true, true, true, true), data.width)
        const panel = host.page.syncBlock.linkedPanel
        FocusState.keyboardActive = true
        panel.syncButton.forceActiveFocus()
        keyClick(Qt.Key_Down)
        verify((data.downTo === "sync" ? panel.syncButton : panel.unlinkButton).hasFocus, "Down")
        compare(host.passedKeys, [], "Down is taken")
        if (data.downTo === "unlink") return
        keyClick(Qt.Key_Right)
        verify(panel.unlinkButton.hasFocus, "Right")
        keyClick(Qt.Key_Down)
        verify(panel.unlinkButton.hasFocus, "Down beside nothing")
        keyClick(Qt.Key_Left)
        verify(panel.syncButton.hasFocus, "Left")
        compare(host.passedKeys, [])
        keyClick(Qt.Key_Up)
        compare(host.passedKeys, [], "Up goes to the block above")
        verify(host.page.sourceList.list.addressField.focusScope.activeFocus)
    }

    // Up and Down from one block to the next land on a control that undoes nothing, whatever
    // stands nearest: "Check connection" over "Unlink", the sync's e-mail under "Sign out of
    // website" on a narrow page, a list's address box under the "Remove" of the list above.
    readonly property var websiteSignedIn: ({
        service: "ConnectionNortaAccount@1", section: "addons", title: "Nortavine account", description: "",
        status: "Signed in as household@example.com.", connected: true, qrCode: "", signInAddress: "",
        signInCode: "", formRows: [], phoneRows: [],
        actionRows: [{ id: "restore", label: "Restore website data", main: true },
                     { id: "check", label: "Check connection", main: false },
                     { id: "disconnect", label: "Sign out of website", main: false }] })
    function test_crossing_to_the_next_block_lands_on_a_harmless_control_data() {
        return [
            { tag: "Down from Check connection to the linked sync", width: 900, linked: true, key: Qt.Key_Down,
              from: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(1),
              to: page => page.syncBlock.linkedPanel.syncButton.focusTarget, not: page => page.syncBlock.linkedPanel.unlinkButton.focusTarget },
            { tag: "Down from Sign out of website to the linked sync", width: 900, linked: true, key: Qt.Key_Down,
              from: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(2),
              to: page => page.syncBlock.linkedPanel.syncButton.focusTarget, not: page => page.syncBlock.linkedPanel.unlinkButton.focusTarget },
            { tag: "Up from the sync's e-mail, narrow", width: 460, linked: false, key: Qt.Key_Up,
              from: page => page.syncBlock.linkForm.emailField.focusScope,
              to: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(0).focusTarget,
              not: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(2).focusTarget },
            { tag: "Up from the sync's e-mail, wide", width: 900, linked: false, key: Qt.Key_Up,
              from: page => page.syncBlock.linkForm.emailField.focusScope,
              to: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(0).focusTarget,
              not: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(2).focusTarget },
            { tag: "Down from the catalogue's box over the source list's Remove", width: 900, linked: false, key: Qt.Key_Down,
              from: page => page.catalogList.list.addressField.focusScope,
              to: page => page.sourceList.list.addressField.focusScope,
              not: page => page.sourceList.list.row(0).removeButton },
            { tag: "Down from Install, narrow", width: 460, linked: false, key: Qt.Key_Down,
              from: page => page.catalogList.list.installButton.focusTarget,
              to: page => page.sourceList.list.addressField.focusScope,
              not: page => page.sourceList.list.row(0).removeButton },
            { tag: "Down from the source list to the website card", width: 900, linked: false, key: Qt.Key_Down,
              from: page => page.sourceList.list.addressField.focusScope,
              to: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(0).focusTarget,
              not: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(2).focusTarget },
            { tag: "Up from the website card to the source list", width: 900, linked: false, key: Qt.Key_Up,
              from: page => page.cardList.cardAt(0).actionRow.actionRepeater.itemAt(1).focusTarget,
              to: page => page.sourceList.list.addressField.focusScope,
              not: page => page.sourceList.list.row(0).removeButton },
        ]
    }
    function test_crossing_to_the_next_block_lands_on_a_harmless_control(data) {
        const host = makeHost(stateOf(true, true, true, true, data.linked,
                                      { sourceAddons: [extra], serviceCards: [testCase.websiteSignedIn] }), data.width)
        const page = host.page
        tryVerify(() => page.cardList.count === 1 && page.cardList.cardAt(0).actionRow.actionRepeater.count === 3)
        waitForRendering(host)
        FocusState.keyboardActive = true
        const from = data.from(page)
        if (from.focusField) from.focusField()
        else from.forceActiveFocus(Qt.TabFocusReason)
        verify(from.activeFocus)
        keyClick(data.key)
        verify(data.to(page).activeFocus, "the keys on the harmless control")
        verify(!data.not(page).activeFocus)
        compare(host.passedKeys, [])
        compare(host.seen, [], "nothing was pressed")
    }

    function test_focus_first_and_the_tab_walk() {
        const host = makeHost(stateOf(false, false, true, true, false))
        const form = host.page.syncBlock.linkForm
        FocusState.keyboardActive = true
        verify(host.page.focusFirst())
        verify(form.emailField.focusScope.activeFocus)
        // Tab walks the form's controls in order.
        const order = [form.passwordField.focusScope, form.linkButton.focusTarget, form.qrButton.focusTarget]
        for (const next of order) {
            keyClick(Qt.Key_Tab)
            verify(next.activeFocus, next.parent ? next.parent.objectName : "")
        }
        host.settingsState = stateOf(false, false, true, true, true)
        verify(host.page.focusFirst())
        const panel = host.page.syncBlock.linkedPanel
        verify(panel.syncButton.hasFocus)
        keyClick(Qt.Key_Tab)
        verify(panel.unlinkButton.hasFocus)
        // A page with nothing to focus answers false.
        host.settingsState = stateOf(false, false, false, false, false)
        verify(!host.page.focusFirst())
    }

    function test_focus_reports_data() {
        return [
            { tag: "sync button", linked: true, keys: true, target: b => b.linkedPanel.syncButton, shown: 1 },
            { tag: "sync button, pointer in use", linked: true, keys: false, target: b => b.linkedPanel.syncButton, shown: 0 },
            { tag: "link button", linked: false, keys: true, target: b => b.linkForm.linkButton, shown: 1 },
            // A field reports always.
            { tag: "email field, pointer in use", linked: false, keys: false, field: true,
              target: b => b.linkForm.emailField, shown: 1 },
        ]
    }
    function test_focus_reports(data) {
        const host = makeHost(stateOf(true, true, true, true, data.linked))
        const control = data.target(host.page.syncBlock)
        const item = data.field ? control.box : control
        FocusState.keyboardActive = data.keys
        const focusBefore = FocusState.focusSerial
        const shownBefore = FocusState.shownSerial
        if (data.field) control.focusField()
        else control.forceActiveFocus()
        const at = item.mapToItem(null, 0, 0)
        compare(FocusState.focusX, at.x)
        compare(FocusState.focusY, at.y)
        compare(FocusState.focusWidth, item.width)
        compare(FocusState.focusHeight, 42)
        compare(FocusState.focusSerial, focusBefore + 1 + data.shown)
        compare(FocusState.shownSerial, shownBefore + data.shown)
        if (!data.field) compare(findChild(control, "ring").border.width, data.keys ? 2 : 0)
    }

    function test_narrow_page_wraps_the_form_inside_its_card() {
        const host = makeHost(stateOf(true, true, true, true, false), 460)
        const block = host.page.syncBlock
        const form = block.linkForm
        compare(block.width, 460)
        for (const control of [form.emailField, form.passwordField, form.linkButton, form.qrButton]) {
            const at = control.mapToItem(block.card, 0, 0)
            verify(at.x >= 20 && at.x + control.width <= block.card.width - 20, control.objectName)
            verify(at.y + control.height <= block.card.height - 6 - 16, control.objectName)
        }
        host.contentWidth = 900
        // Wide enough: one line, the fields sharing what the buttons leave, inside the card.
        tryVerify(() => form.emailField.mapToItem(form, 0, 0).y === form.qrButton.mapToItem(form, 0, 0).y, 5000, "one line when it fits")
        compare(form.emailField.mapToItem(form, 0, 0).y, form.linkButton.mapToItem(form, 0, 0).y)
        verify(form.qrButton.mapToItem(block.card, 0, 0).x + form.qrButton.width <= block.card.width - 20)
        verify(form.emailField.width <= 300)
    }

    // The arrows walk the form's own controls in reading order: on the narrow page the fields
    // stand on lines of their own, so Down goes field by field; on the wide one Down leaves.
    function test_the_arrows_walk_the_link_form_data() {
        return [
            { tag: "narrow", width: 460, downs: ["emailField", "passwordField", "linkButton"] },
            { tag: "wide", width: 900, downs: ["emailField"] },
        ]
    }
    function test_the_arrows_walk_the_link_form(data) {
        const host = makeHost(stateOf(true, true, true, true, false), data.width)
        const form = host.page.syncBlock.linkForm
        tryVerify(() => data.width === 460 ? form.passwordField.y > form.emailField.y : form.qrButton.y === form.emailField.y)
        const focused = () => [form.emailField, form.passwordField, form.linkButton, form.qrButton]
                              .filter(c => c.activeFocus).map(c => c.objectName)
        FocusState.keyboardActive = true
        form.emailField.focusField()
        for (let i = 1; i < data.downs.length; ++i) {
            keyClick(Qt.Key_Down)
            compare(focused(), [data.downs[i]])
        }
        form.emailField.focusField()
        for (const name of ["passwordField", "linkButton", "qrButton", "qrButton"]) {
            keyClick(Qt.Key_Right)
            compare(focused(), [name], "Right walks on and stops at the last")
        }
        keyClick(Qt.Key_Left)
        compare(focused(), ["linkButton"])
        if (data.width === 460) {
            keyClick(Qt.Key_Up)
            compare(focused(), ["passwordField"], "Up goes to the line above")
        }
    }

    // The page in the real frame: the frame's Tab walk, and the focus it finds lost after a link
    // or an unlink (the control used went with the card's content) handed back by the page.
    Component {
        id: frameHostComponent
        Item {
            id: frameHost
            property alias frame: frame
            property var seen: []
            // Times the frame entered the page from its start (its anchor took the keys).
            property int entries: 0
            width: 1032
            height: 800
            Connections {
                target: frame.contentAnchor
                function onActiveFocusChanged() { if (frame.contentAnchor.activeFocus) frameHost.entries += 1 }
            }
            // The window's key area holds the frame and takes Tab itself, as the root window's does.
            Item {
                id: keyArea
                anchors.fill: parent
                focus: true
                activeFocusOnTab: true
                SettingsFrame {
                    id: frame
                    width: frameHost.width
                    height: frameHost.height
                    onLinkAddonSync: (email, password) => frameHost.seen = frameHost.seen.concat(["link " + email + " " + password])
                    onUnlinkAddonSync: frameHost.seen = frameHost.seen.concat(["unlink"])
                    onSyncAddonsNow: frameHost.seen = frameHost.seen.concat(["sync"])
                    onRemoveAddon: (kind, row) => frameHost.seen = frameHost.seen.concat(["remove " + kind + " " + row])
                }
            }
        }
    }
    readonly property var frameSections: [{ group: "SOURCES", icon: "puzzle", id: "addons", title: "Add-ons" }]
    // The catalogue list before the sync block: the page's first control is "Remove" on Cinema,
    // its first harmless one the address field under it.
    function inFrame(linked) {
        return stateOf(true, false, true, true, linked, { sections: frameSections, accountName: "Ada" })
    }

    function test_in_the_frame_the_keys_stay_where_they_were_used() {
        const host = createTemporaryObject(frameHostComponent, testCase)
        verify(host !== null)
        host.frame.settingsState = inFrame(false)
        tryVerify(() => host.frame.page !== null && host.frame.page.syncBlock !== null)
        const page = host.frame.page
        compare(page.objectName, "addonsSectionPage")
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        host.frame.enterSection()
        const list = page.catalogList.list
        const form = page.syncBlock.linkForm
        // The page opens on the address field, never on "Remove".
        tryVerify(() => list.addressField.focusScope.activeFocus)
        verify(!list.row(1).removeButton.activeFocus)
        // The frame's Tab walk: every control in order, and never out of the page.
        const walk = [list.installButton.focusTarget, form.emailField.focusScope,
                      form.passwordField.focusScope, form.linkButton.focusTarget, form.qrButton.focusTarget]
        for (const next of walk) {
            keyClick(Qt.Key_Tab)
            tryVerify(() => next.activeFocus, 5000, next.objectName)
        }
        keyClick(Qt.Key_Tab)
        verify(testLayout.idle(host), "the window settled")
        verify(form.qrButton.hasFocus)

        form.passwordField.text = "pw"
        form.linkButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen, ["link  pw"])
        // Linked: the form goes with the keys on it; they come back on "Sync add-ons now".
        host.frame.settingsState = inFrame(true)
        tryVerify(() => page.syncBlock.linkedPanel !== null && page.syncBlock.linkedPanel.syncButton.hasFocus)
        const panel = page.syncBlock.linkedPanel
        panel.unlinkButton.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.seen, ["link  pw", "unlink"])
        host.frame.settingsState = inFrame(false)
        tryVerify(() => page.syncBlock.linkForm !== null && page.syncBlock.linkForm.emailField.focusScope.activeFocus)
        compare(host.seen.length, 2, "nothing more was pressed on the way")
        compare(host.entries, 1, "the page placed the keys itself; the frame never entered it anew")
    }

    // A source add-on removed by keys: the keys stay in the source list, on its address box, never
    // on the "Remove" now in its place (the next press would remove another add-on) nor up the page
    // on the catalogue's box; the frame does not enter the page anew.
    function test_after_removing_a_source_addon_the_keys_stay_in_the_source_list() {
        const host = createTemporaryObject(frameHostComponent, testCase)
        verify(host !== null)
        const other = { name: "Other", description: "Streams.", address: "http://127.0.0.1:7002/manifest.json", removable: true }
        const withSources = rows => stateOf(true, true, true, true, false,
                                            { sections: frameSections, accountName: "Ada", sourceAddons: rows })
        host.frame.settingsState = withSources([extra, other])
        tryVerify(() => host.frame.page !== null && host.frame.page.sourceList !== null)
        const page = host.frame.page
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        host.frame.enterSection()
        tryVerify(() => page.catalogList.list.addressField.focusScope.activeFocus)
        const list = page.sourceList.list
        tryVerify(() => list.rowCount === 2)
        for (const rows of [[other], []]) {
            list.row(0).removeButton.forceActiveFocus(Qt.TabFocusReason)
            keyClick(Qt.Key_Return)
            compare(host.seen[host.seen.length - 1], "remove source 0")
            host.frame.settingsState = withSources(rows)
            tryVerify(() => list.rowCount === rows.length)
            tryVerify(() => list.addressField.focusScope.activeFocus, 2000, "the source list's box")
            // Whatever comes on the next turns (the frame's recovery) leaves it there.
            verify(testLayout.idle(host), "the window settled")
            verify(list.addressField.focusScope.activeFocus)
            verify(!page.catalogList.list.addressField.focusScope.activeFocus)
            if (rows.length > 0) verify(!list.row(0).removeButton.activeFocus)
        }
        compare(host.entries, 1, "the page was never entered anew")
    }

    // The password typed on the on-screen keyboard, its Done: the link goes out and the answer
    // comes with the lists above grown by what the sync brought. The keys are on "Sync add-ons
    // now" (never "Unlink"), its ring shows, and the page followed it down into its view.
    readonly property var extra: ({ name: "Details Catalog", description: "A movie and a series.",
                                    address: "http://127.0.0.1:7001/manifest.json", removable: true })
    function test_after_the_keyboards_done_the_focus_shows_on_what_the_link_made() {
        const host = createTemporaryObject(frameHostComponent, testCase, { height: 560 })
        verify(host !== null)
        host.frame.settingsState = inFrame(false)
        tryVerify(() => host.frame.page !== null && host.frame.page.syncBlock !== null)
        const page = host.frame.page
        FocusState.keyboardActive = true
        FocusState.holdRect = false
        host.frame.enterSection()
        const form = page.syncBlock.linkForm
        tryVerify(() => page.catalogList.list.addressField.focusScope.activeFocus)
        form.passwordField.focusField()
        tryVerify(() => form.passwordField.focusScope.activeFocus)
        keyClick(Qt.Key_Return)
        verify(TextEntry.open, "the on-screen keyboard")
        TextEntry.setText("pw")
        TextEntry.closeTextEntry(true)
        compare(host.seen, ["link  pw"])
        host.frame.settingsState = stateOf(true, true, true, true, true,
                                           { sections: frameSections, accountName: "Ada",
                                             catalogAddons: [builtIn, cinema, extra], sourceAddons: [extra] })
        tryVerify(() => page.syncBlock.linkedPanel !== null && page.syncBlock.linkedPanel.syncButton.hasFocus)
        const button = page.syncBlock.linkedPanel.syncButton
        verify(!page.syncBlock.linkedPanel.unlinkButton.hasFocus)
        const view = host.frame.scroller.mapToItem(null, 0, 0)
        const inView = () => {
            const at = button.mapToItem(null, 0, 0)
            return at.y >= view.y && at.y + button.height <= view.y + host.frame.scroller.height
        }
        tryVerify(inView, 5000, "the page followed the button into its view")
        verify(button.ringShown)
    }

    // The page drawn at the two content widths (860 x 560 and 1920 x 1080 windows), looked at by eye.
    function test_screenshots_data() {
        const rows = []
        for (const width of [460, 900]) {
            rows.push({ tag: "not linked " + width, width: width, state: stateOf(true, true, true, true, false),
                        file: "/tmp/addonspage-not-linked-" + width + ".png" })
            rows.push({ tag: "linked " + width, width: width, state: stateOf(true, true, true, true, true),
                        file: "/tmp/addonspage-linked-" + width + ".png" })
            rows.push({ tag: "website card " + width, width: width,
                        state: stateOf(true, true, true, true, false,
                                       { serviceCards: [cardOf("ConnectionNortaAccount@1", "addons", "Nortavine account")] }),
                        file: "/tmp/addonspage-card-" + width + ".png" })
            rows.push({ tag: "busy " + width, width: width, focus: true,
                        state: stateOf(true, true, true, true, true, { addonSyncBusy: true }),
                        file: "/tmp/addonspage-busy-" + width + ".png" })
        }
        return rows
    }
    function test_screenshots(data) {
        const host = makeHost(data.state, data.width)
        host.width = data.width + 40
        if (data.focus) {
            FocusState.keyboardActive = true
            host.page.syncBlock.linkedPanel.syncButton.forceActiveFocus()
        }
        wait(200) // the layout and the fills settle
        host.height = host.page.implicitHeight + 40
        wait(50)
        let done = false
        host.grabToImage(result => { result.saveToFile(data.file); done = true })
        tryVerify(() => done)
    }
}
