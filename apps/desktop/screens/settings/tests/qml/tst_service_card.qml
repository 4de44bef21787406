import QtQuick
import QtTest
import Nortavine

// The connection card: its blocks per state, plain texts, the on-screen entry and the phone taken
// only for their own field, secrets never shown or exposed, a refresh that keeps typed text and
// focus, the requests with the card's index, a held Return acting once, the arrow keys, focus
// recovery and reports; and screenshots of three cards at two widths.
TestCase {
    id: testCase
    name: "ServiceCard"
    when: windowShown
    visible: true
    width: 1000
    height: 1400

    Component {
        id: hostComponent
        Item {
            id: host
            property alias card: card
            property alias other: other
            property alias frame: frame
            property alias phone: phone
            property var keysSeen: []
            width: 1000
            height: 1400
            // The keys the card lets through.
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) return
                host.keysSeen = host.keysSeen.concat([event.key])
                event.accepted = true
            }

            // Records the frame's requests in the order they came.
            Item {
                id: frame
                property var calls: []
                function note(call) { calls = calls.concat([call]) }
                function setConnectionField(key, card, value) { note(["field", key, card, value]) }
                function saveConnection(card) { note(["save", card]) }
                function connectionAction(card, actionId) { note(["action", card, actionId]) }
                function openInBrowser(address) { note(["open", address]) }
                function of(kind) { return calls.filter(c => c[0] === kind) }
            }

            // Stands in for the phone panel's global.
            QtObject {
                id: phone
                property int submitCount: 0
                property bool shown: false
                property string title: ""
                // The next link does not come up (the panel stays shut).
                property bool failNext: false
                property var values: ({})
                property var opened: []
                function hasValue(id) { return Object.prototype.hasOwnProperty.call(values, id) }
                function valueOf(id) { return hasValue(id) ? values[id] : "" }
                function openPhoneForm(title, fields) {
                    opened = opened.concat([{ title: title, fields: fields }])
                    if (failNext) {
                        failNext = false
                        return
                    }
                    phone.title = title
                    shown = true
                }
                function send(id, value) {
                    const next = Object.assign({}, values)
                    next[id] = value
                    values = next
                    submitCount += 1
                }
            }

            Column {
                width: 900
                spacing: 16
                ServiceCard {
                    id: card
                    width: parent.width
                    frame: frame
                    phone: phone
                    cardIndex: 3
                }
                ServiceCard {
                    id: other
                    width: parent.width
                    frame: frame
                    phone: phone
                    cardIndex: 5
                }
            }
        }
    }

    // ---- rows
    function tmdb(extra) {
        return Object.assign({
            service: "ConnectionTmdb@1", title: "TMDB", status: "Not connected", connected: false,
            description: "Get a key at themoviedb.org.", section: "services", qrCode: "", signInAddress: "",
            signInCode: "",
            formRows: [{ id: "key", label: "API key", placeholder: "Paste your TMDB key", value: "", secret: true }],
            phoneRows: [{ id: "TMDB/key", label: "API key", value: "", secret: true }],
            actionRows: []
        }, extra || {})
    }
    function plex(extra) {
        return Object.assign({
            service: "ConnectionPlex@1", title: "Plex", status: "Not connected", connected: false,
            description: "", section: "services", qrCode: "", signInAddress: "", signInCode: "",
            formRows: [{ id: "url", label: "Server address", placeholder: "http://plex.local:32400", value: "", secret: false },
                       { id: "token", label: "Token", placeholder: "Saved (enter a new one to replace)", value: "", secret: true }],
            phoneRows: [{ id: "Plex/url", label: "Server address", value: "", secret: false },
                        { id: "Plex/token", label: "Token", value: "", secret: true }],
            actionRows: [{ id: "connect", label: "Connect", main: true }, { id: "disconnect", label: "Disconnect", main: false }]
        }, extra || {})
    }
    function trakt(extra) {
        return Object.assign({
            service: "ConnectionTrakt@1", title: "Trakt", status: "Waiting for you to approve this device on Trakt\u2026",
            connected: false, description: "", section: "services", qrCode: "",
            signInAddress: "https://trakt.tv/activate", signInCode: "AB12CD34",
            formRows: [], phoneRows: [], actionRows: [{ id: "cancel", label: "Cancel", main: false }]
        }, extra || {})
    }

    // The downloads' card with three downloads: one ready (Open, Delete), one on its way
    // (Cancel), one cancelled (Clear); `title` names the ready one.
    function downloads(title, extra) {
        const t = title || "Heat"
        const entries = [
            { id: "download:3", text: t + ": ready offline",
              actionRows: [{ id: "open:3", label: "Open " + t, main: false },
                           { id: "delete:3", label: "Delete " + t, main: false }] },
            { id: "download:2", text: "Ronin: 38% of 1.2 GB", actionRows: [{ id: "cancel:2", label: "Cancel Ronin", main: false }] },
            { id: "download:1", text: "Alien: cancelled", actionRows: [{ id: "delete:1", label: "Clear Alien", main: false }] },
        ]
        return Object.assign({
            service: "ConnectionDownloads@1", title: "Downloads", status: "", connected: true, hasBadge: false,
            description: "Use Download in the play menu to save a title.", section: "downloads", qrCode: "",
            signInAddress: "", signInCode: "", formRows: [], phoneRows: [], actionRows: [], entryRows: entries
        }, extra || {})
    }
    // Every item under `root` (the root too) that `match` accepts.
    function itemsUnder(root, match) {
        const out = []
        const visit = item => {
            if (!item) return
            if (match(item)) out.push(item)
            for (let i = 0; i < item.children.length; ++i) visit(item.children[i])
        }
        visit(root)
        return out
    }
    function shownText(card, text) {
        return itemsUnder(card, i => i.visible && i.text === text && i.font !== undefined && i.label === undefined)[0] || null
    }
    function labelledButton(card, label) {
        return itemsUnder(card, i => i.visible && i.label === label && typeof i.forceActiveFocus === "function"
                                     && i.hasFocus !== undefined)[0] || null
    }

    function makeHost() {
        const host = createTemporaryObject(hostComponent, testCase)
        verify(host !== null)
        return host
    }
    function cleanup() {
        FocusState.keyboardActive = false
        if (TextEntry.open) TextEntry.closeTextEntry(false)
        TextEntry.setText("")
    }
    function part(item, name) { return findChild(item, name) }
    function fieldRow(card, i) { return card.fieldRepeater.itemAt(i) }
    function actionButton(card, i) { return card.actionRow.actionRepeater.itemAt(i) }
    function typeInto(row, text) {
        row.field.startTyping()
        for (const c of text) keyClick(c)
    }

    // ---- what shows

    function test_blocks_per_state_data() {
        return [
            { tag: "key form: primary Save and QR code", row: tmdb(), panel: false, fields: 1, actionRow: true,
              save: "primary", qr: true, actions: 0, help: true, badge: "Not connected", shownStatus: "" },
            { tag: "form and actions: secondary Save", row: plex(), panel: false, fields: 2, actionRow: true,
              save: "secondary", qr: true, actions: 2, help: false, badge: "Not connected", shownStatus: "" },
            { tag: "a code waiting", row: trakt(), panel: true, fields: 0, actionRow: true, save: "", qr: false,
              actions: 1, help: false, badge: "Not connected" },
            { tag: "an address without a code", row: trakt({ signInCode: "" }), panel: false, fields: 0,
              actionRow: true, save: "", qr: false, actions: 1, help: false, badge: "Not connected" },
            { tag: "connected, nothing to do", row: trakt({ signInCode: "", actionRows: [], connected: true,
              status: "Connected as ada" }), panel: false, fields: 0, actionRow: false, save: "", qr: false,
              actions: 0, help: false, badge: "Connected" },
        ]
    }
    function test_blocks_per_state(data) {
        const host = makeHost()
        const card = host.card
        card.service = data.row
        compare(card.signInPanel.visible, data.panel)
        compare(card.fieldRepeater.count, data.fields)
        compare(card.actionRow.visible, data.actionRow)
        compare(card.actionRow.saveButton.visible, data.save !== "")
        if (data.save !== "") compare(card.actionRow.saveButton.kind, data.save)
        compare(card.actionRow.qrCodeButton.visible, data.qr)
        compare(card.actionRow.actionRepeater.count, data.actions)
        compare(card.helpText.visible, data.help)
        waitForRendering(card)
        compare(card.header.badgeText.text, data.badge)
        // A status that only repeats the badge is not said twice.
        compare(card.header.statusText.text, data.shownStatus !== undefined ? data.shownStatus : data.row.status)
        // The card's height adds up its blocks, and the help paragraph only while there is one.
        const blocks = card.header.height + (data.panel ? card.signInPanel.height : 0)
                       + 70 * data.fields + (data.actionRow ? card.actionRow.height : 0)
        compare(card.implicitHeight, 12 + blocks + (data.help ? 10 + card.helpText.implicitHeight : 0))
        if (data.panel) {
            compare(card.signInPanel.instructionText.text, "Open https://trakt.tv/activate and enter this code")
            compare(card.signInPanel.codeText.text, "AB12CD34")
            compare(card.signInPanel.codeText.Accessible.name, "Sign-in code AB12CD34")
            compare(card.signInPanel.qrPicture.Accessible.name, "Scan to open the sign-in page")
            verify(!card.signInPanel.qrPicture.smooth)
            compare(card.signInPanel.height, 16 + card.signInPanel.instructionText.implicitHeight + 12 + 160 + 16)
        }
    }

    // A card with nothing to connect (Home, Downloads, About) shows no badge, connected or not,
    // and its texts take the header's whole width; a service's card gets its badge back.
    function test_a_card_with_nothing_to_connect_has_no_badge() {
        const host = makeHost()
        const card = host.card
        for (const connected of [false, true]) {
            card.service = tmdb({ service: "ConnectionHome@1", title: "Home", status: "Default rows.",
                                  hasBadge: false, connected: connected })
            waitForRendering(card)
            verify(!card.header.badge.visible, "connected: " + connected)
            compare(card.header.badgeText.text, "")
            compare(card.header.statusText.width, card.header.width - 40)
        }
        card.service = tmdb({ hasBadge: true, connected: true })
        waitForRendering(card)
        verify(card.header.badge.visible)
        compare(card.header.badgeText.text, "Connected")
        compare(card.header.statusText.width, card.header.width - 40 - 24 - card.header.badge.width)
    }

    function test_outside_texts_are_plain() {
        const host = makeHost()
        const card = host.card
        card.service = trakt({ title: "<b>Trakt</b>", status: "<i>as</i> ada", description: "<a href='x'>help</a>",
                               signInCode: "<u>C</u>", signInAddress: "<b>x</b>" })
        const texts = [card.header.titleText, card.header.statusText, card.helpText, card.signInPanel.codeText,
                       card.signInPanel.instructionText, card.header.badgeText]
        for (const t of texts) compare(t.textFormat, Text.PlainText)
        compare(card.header.titleText.text, "<b>Trakt</b>")
        compare(card.header.titleText.Accessible.name, "<b>Trakt</b>")
        compare(card.signInPanel.instructionText.text, "Open <b>x</b> and enter this code")
        card.service = plex({ formRows: [{ id: "url", label: "<b>Server</b>", placeholder: "<i>p</i>", value: "", secret: false }] })
        const row = fieldRow(card, 0)
        compare(row.listRow.titleText.text, "<b>Server</b>")
        compare(row.listRow.titleText.textFormat, Text.PlainText)
        compare(part(row.field, "placeholder").textFormat, Text.PlainText)
        compare(actionButton(card, 0).label, "Connect")
    }

    // ---- fields

    function test_on_screen_entry_is_taken_only_for_its_own_field_data() {
        return [
            { tag: "confirmed", confirm: true, calls: [["field", "url", 3, "http://nas:32400"], ["save", 3]] },
            { tag: "cancelled", confirm: false, calls: [] },
        ]
    }
    function test_on_screen_entry_is_taken_only_for_its_own_field(data) {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        const url = fieldRow(card, 0)
        const token = fieldRow(card, 1)
        FocusState.keyboardActive = true
        url.focusField()
        keyClick(Qt.Key_Return)
        verify(TextEntry.open)
        compare(TextEntry.label, "Server address", "the heading names the field, not its example")
        verify(!TextEntry.password)
        const mine = url.field.entryRequest

        // The token's entry, opened and confirmed meanwhile, is the token's alone.
        token.focusField()
        keyClick(Qt.Key_Space)
        verify(TextEntry.password)
        TextEntry.setText("tok")
        TextEntry.closeTextEntry(true)
        compare(url.field.text, "")
        compare(url.field.entryRequest, mine, "the url field still waits for nothing it opened")
        compare(host.frame.calls, [["field", "token", 3, "tok"], ["save", 3]])
        compare(token.field.text, "", "the secret empties after the card was saved")
        host.frame.calls = []

        // An entry closing for another request changes nothing.
        TextEntry.openTextEntry("", "Search", false)
        TextEntry.setText("Dune")
        TextEntry.closeTextEntry(true)
        compare(url.field.text, "")
        compare(host.frame.calls, [])

        url.focusField()
        keyClick(Qt.Key_Return)
        TextEntry.setText("http://nas:32400")
        TextEntry.closeTextEntry(data.confirm)
        compare(host.frame.calls, data.calls)
        compare(url.field.text, data.confirm ? "http://nas:32400" : "")
        verify(url.field.focusScope.activeFocus, "the keys come back to the field")
    }

    function test_typing_reports_each_change_and_return_saves() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        const url = fieldRow(card, 0)
        typeInto(url, "ab")
        compare(host.frame.calls, [["field", "url", 3, "a"], ["field", "url", 3, "ab"]])
        keyClick(Qt.Key_Return)
        compare(host.frame.of("save"), [["save", 3]])
        compare(url.field.text, "ab", "a plain field keeps its text after Save")
    }

    function test_untouched_fields_are_not_sent() {
        const host = makeHost()
        const card = host.card
        // A saved guide link: the address shows, its user name and password are masked and empty.
        card.service = plex({ title: "Live TV",
            formRows: [{ id: "url", label: "Playlist", placeholder: "", value: "http://tv.local/list.m3u", secret: false },
                       { id: "user", label: "User name", placeholder: "Saved", value: "ada", secret: true },
                       { id: "password", label: "Password", placeholder: "Saved", value: "hunter2", secret: true }],
            phoneRows: [{ id: "Live TV/url", label: "Playlist", value: "http://tv.local/list.m3u", secret: false },
                        { id: "Live TV/user", label: "User name", value: "ada", secret: true },
                        { id: "Live TV/password", label: "Password", value: "hunter2", secret: true }] })
        compare(fieldRow(card, 0).field.text, "http://tv.local/list.m3u")
        for (const i of [1, 2]) {
            const f = fieldRow(card, i).field
            compare(f.text, "", "a saved secret is never shown")
            verify(f.secret)
            compare(f.input.echoMode, TextInput.Password)
            verify(part(f, "placeholder").visible)
            compare(f.box.Accessible.description, "")
            compare(f.input.Accessible.description, "")
        }
        card.actionRow.saveButton.press()
        compare(host.frame.calls, [["save", 3]], "nothing typed, nothing sent but the save")

        // "QR code" offers the phone the address but no secret.
        card.actionRow.qrCodeButton.press()
        compare(host.phone.opened.length, 1)
        compare(host.phone.opened[0].title, "Live TV")
        const fields = host.phone.opened[0].fields
        compare(fields.map(f => f.id), ["Live TV/url", "Live TV/user", "Live TV/password"])
        compare(fields.map(f => f.value), ["http://tv.local/list.m3u", "", ""])
    }

    function test_typed_secret_is_masked_and_empties_after_save() {
        const host = makeHost()
        const card = host.card
        card.service = tmdb()
        const key = fieldRow(card, 0)
        typeInto(key, "k3y")
        compare(key.field.text, "k3y")
        compare(key.field.box.Accessible.description, "")
        compare(key.field.input.Accessible.description, "")
        compare(key.field.input.displayText, "\u25CF\u25CF\u25CF")
        card.actionRow.saveButton.press()
        compare(host.frame.calls[host.frame.calls.length - 2], ["field", "key", 3, "k3y"])
        compare(host.frame.calls[host.frame.calls.length - 1], ["save", 3])
        compare(key.field.text, "")
        verify(part(key.field, "placeholder").visible)
        compare(host.frame.calls.length, 4, "emptying the field sends nothing")
    }

    // The application drops a card's typed values at each submit: a second Save after a refusal
    // hands over again what the fields still show as typed, and nothing for an emptied secret.
    function test_a_second_save_sends_what_the_fields_still_show() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        typeInto(fieldRow(card, 0), "http://nas")
        typeInto(fieldRow(card, 1), "t0k")
        card.actionRow.saveButton.press()
        host.frame.calls = []
        card.service = plex() // the refusal's rebuild: the same row again
        card.actionRow.saveButton.press()
        compare(host.frame.calls, [["field", "url", 3, "http://nas"], ["save", 3]])
    }

    function test_phone_values_are_taken_by_title_and_id_once() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        host.other.service = tmdb({ formRows: [{ id: "url", label: "Address", placeholder: "", value: "", secret: false }] })
        const url = fieldRow(card, 0)
        host.phone.send("Plex/url", "http://nas:32400")
        compare(url.field.text, "http://nas:32400")
        compare(fieldRow(host.other, 0).field.text, "", "another card's field of the same id takes nothing")
        compare(host.frame.calls, [["field", "url", 3, "http://nas:32400"]], "a phone value edits, it does not save")
        // The phone resends every field with each message: a repeated value is not taken again.
        host.phone.send("Plex/token", "t0k")
        compare(host.frame.calls, [["field", "url", 3, "http://nas:32400"], ["field", "token", 3, "t0k"]])
        compare(fieldRow(card, 1).field.text, "t0k")
        card.actionRow.saveButton.press()
        compare(fieldRow(card, 1).field.text, "")
        host.phone.send("Plex/url", "http://nas:32400")
        compare(fieldRow(card, 1).field.text, "", "a secret already handed on never comes back")
        compare(host.frame.of("field").length, 2)
    }

    function test_qr_code_opens_the_phone_and_the_keys_come_back_once() {
        const host = makeHost()
        host.card.service = plex()
        host.other.service = tmdb()
        FocusState.keyboardActive = true
        const qr = host.card.actionRow.qrCodeButton
        qr.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.phone.opened.length, 1)
        compare(host.phone.opened[0].title, "Plex")
        compare(host.phone.opened[0].fields.map(f => f.id), ["Plex/url", "Plex/token"])
        // The panel has the keys meanwhile; when it closes they return to this card's "QR code".
        fieldRow(host.other, 0).focusField()
        host.phone.shown = false
        verify(qr.hasFocus)
        verify(!host.other.actionRow.qrCodeButton.hasFocus)
        fieldRow(host.card, 0).focusField()
        host.phone.shown = true
        host.phone.shown = false
        verify(fieldRow(host.card, 0).field.activeFocus, "only the panel this button opened gives it the keys")

        // The card's link never came up; the panel later opened for another form is not the card's.
        host.phone.failNext = true
        qr.forceActiveFocus()
        keyClick(Qt.Key_Return)
        compare(host.phone.opened.length, 2)
        verify(!host.phone.shown)
        fieldRow(host.card, 0).focusField()
        host.phone.openPhoneForm("Type", [{ id: "keyboard", label: "Text", value: "", secret: false }])
        host.phone.shown = false
        verify(fieldRow(host.card, 0).field.activeFocus, "another form's panel gives the card nothing")
    }

    Component {
        id: listModelComponent
        ListModel {}
    }
    function test_lists_given_as_list_models() {
        const host = makeHost()
        const model = rows => {
            const m = createTemporaryObject(listModelComponent, testCase)
            for (const r of rows) m.append(r)
            return m
        }
        const row = plex()
        const forms = model(row.formRows)
        host.card.service = Object.assign(row, { formRows: forms, phoneRows: model(row.phoneRows),
                                                 actionRows: model(row.actionRows) })
        compare(host.card.fieldRepeater.count, 2)
        compare(actionButton(host.card, 1).label, "Disconnect")
        const url = fieldRow(host.card, 0)
        forms.setProperty(0, "label", "Address")
        compare(fieldRow(host.card, 0), url)
        compare(url.listRow.titleText.text, "Address")
        host.card.actionRow.qrCodeButton.press()
        compare(host.phone.opened[0].fields.map(f => f.id), ["Plex/url", "Plex/token"])
        compare(host.phone.opened[0].fields.map(f => f.secret), [false, true])
    }

    function test_refresh_of_the_same_row_keeps_delegates_typed_text_and_focus() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        const url = fieldRow(card, 0)
        const connect = actionButton(card, 0)
        typeInto(url, "nas")
        verify(url.field.activeFocus)
        host.frame.calls = []

        card.service = plex() // every list a new array, nothing changed
        compare(fieldRow(card, 0), url, "the field row is not made again")
        compare(actionButton(card, 0), connect)
        compare(url.field.text, "nas")
        verify(url.field.typing, "still typing")
        compare(host.frame.calls, [])

        // Only the status changed, and the token's placeholder: the rows are changed in place.
        card.service = plex({ status: "Checking\u2026",
            formRows: [{ id: "url", label: "Server address", placeholder: "http://plex.local:32400", value: "", secret: false },
                       { id: "token", label: "Token", placeholder: "Saved", value: "", secret: true }] })
        compare(fieldRow(card, 0), url)
        compare(url.field.text, "nas")
        compare(fieldRow(card, 1).field.placeholder, "Saved")
        compare(host.frame.calls, [])

        // The service reports another address: it is shown, and the application is told.
        card.service = plex({ formRows: [{ id: "url", label: "Server address", placeholder: "", value: "http://plex:1", secret: false },
                                         { id: "token", label: "Token", placeholder: "", value: "", secret: true }] })
        compare(fieldRow(card, 0), url)
        compare(url.field.text, "http://plex:1")
        compare(host.frame.calls, [["field", "url", 3, "http://plex:1"]])
    }

    function test_another_service_in_the_card_starts_afresh() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        const url = fieldRow(card, 0)
        typeInto(url, "nas")
        host.frame.calls = []
        card.service = plex({ service: "ConnectionJellyfin@1", title: "Jellyfin" })
        verify(fieldRow(card, 0) !== url, "another service's fields are made anew")
        compare(fieldRow(card, 0).field.text, "")
        compare(fieldRow(card, 0).field.phoneFieldId, "Jellyfin/url")
        compare(host.frame.calls, [], "nothing typed for Plex is sent for Jellyfin")
    }

    // ---- requests

    function test_requests_carry_the_card_index_and_a_held_return_acts_once() {
        const host = makeHost()
        const card = host.card
        card.service = plex()
        FocusState.keyboardActive = true
        const connect = actionButton(card, 0)
        connect.forceActiveFocus()
        testKeys.press(connect, Qt.Key_Return, false)
        testKeys.press(connect, Qt.Key_Return, true)
        testKeys.press(connect, Qt.Key_Return, true)
        compare(host.frame.calls, [["action", 3, "connect"]])
        mouseClick(actionButton(card, 1))
        compare(host.frame.calls[1], ["action", 3, "disconnect"])
        verify(!FocusState.keyboardActive, "a click leaves keyboard mode")

        const save = card.actionRow.saveButton
        save.forceActiveFocus()
        testKeys.press(save, Qt.Key_Space, false)
        testKeys.press(save, Qt.Key_Space, true)
        compare(host.frame.of("save"), [["save", 3]])

        // Reordered actions: the buttons move with them and each runs the id now at its place.
        const disconnect = actionButton(card, 1)
        card.service = plex({ actionRows: [{ id: "disconnect", label: "Disconnect", main: false },
                                           { id: "connect", label: "Connect", main: true }] })
        compare(actionButton(card, 0), disconnect)
        host.frame.calls = []
        actionButton(card, 0).press()
        actionButton(card, 1).press()
        compare(host.frame.calls, [["action", 3, "disconnect"], ["action", 3, "connect"]])
        verify(actionButton(card, 0).x < actionButton(card, 1).x)

        card.service = trakt()
        card.signInPanel.openButton.press()
        compare(host.frame.of("open"), [["open", "https://trakt.tv/activate"]])

        // Without a place in the list the card sends nothing.
        card.service = plex()
        card.cardIndex = -1
        host.frame.calls = []
        actionButton(card, 0).press()
        card.actionRow.saveButton.press()
        typeInto(fieldRow(card, 0), "x")
        compare(host.frame.calls.filter(c => c[0] !== "open"), [])
    }

    // While one of its actions runs the card's action buttons are dimmed and act on nothing, by
    // key, click or press, but keep the focus; "Save" and the fields stay as they are.
    function test_a_busy_card_takes_no_action_until_it_is_done() {
        const host = makeHost()
        const card = host.card
        card.service = plex({ busy: true })
        FocusState.keyboardActive = true
        const connect = actionButton(card, 0)
        connect.forceActiveFocus()
        testKeys.press(connect, Qt.Key_Return, false)
        connect.press()
        mouseClick(actionButton(card, 1))
        compare(host.frame.of("action"), [])
        verify(connect.hasFocus, "the focus stays on the button pressed")
        compare(connect.opacity, 0.4)
        compare(card.actionRow.saveButton.opacity, 1)
        card.actionRow.saveButton.press()
        compare(host.frame.of("save"), [["save", 3]])

        card.service = plex({ busy: false })
        compare(actionButton(card, 0), connect, "the same button, done")
        compare(connect.opacity, 1)
        verify(connect.hasFocus)
        testKeys.press(connect, Qt.Key_Return, false)
        compare(host.frame.of("action"), [["action", 3, "connect"]])
    }

    // ---- keys and focus

    function test_arrow_keys_move_inside_the_card_and_leave_at_its_edges() {
        const host = makeHost()
        const card = host.card
        card.service = plex({ signInAddress: "https://plex.tv/link", signInCode: "WXYZ" })
        verify(card.focusFirst())
        verify(card.signInPanel.openButton.hasFocus)
        keyClick(Qt.Key_Down)
        verify(fieldRow(card, 0).field.activeFocus)
        verify(FocusState.keyboardActive)
        keyClick(Qt.Key_Down)
        verify(fieldRow(card, 1).field.activeFocus)
        keyClick(Qt.Key_Down)
        verify(card.actionRow.saveButton.hasFocus)
        keyClick(Qt.Key_Right)
        verify(card.actionRow.qrCodeButton.hasFocus)
        keyClick(Qt.Key_Right)
        keyClick(Qt.Key_Right)
        verify(actionButton(card, 1).hasFocus)
        compare(host.keysSeen, [])
        keyClick(Qt.Key_Right) // the last button: on to the page
        keyClick(Qt.Key_Down)
        verify(actionButton(card, 1).hasFocus)
        compare(host.keysSeen, [Qt.Key_Right, Qt.Key_Down])
        keyClick(Qt.Key_Up)
        verify(fieldRow(card, 1).field.activeFocus)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Up)
        keyClick(Qt.Key_Up)
        verify(card.signInPanel.openButton.hasFocus)
        keyClick(Qt.Key_Up)
        compare(host.keysSeen, [Qt.Key_Right, Qt.Key_Down, Qt.Key_Left, Qt.Key_Up])
        // While typing, Left and Right move the cursor; Up leaves the field with its text.
        fieldRow(card, 1).field.startTyping()
        keyClick("a")
        keyClick(Qt.Key_Left)
        verify(fieldRow(card, 1).field.typing)
        keyClick(Qt.Key_Up)
        verify(fieldRow(card, 0).field.activeFocus)
        compare(fieldRow(card, 1).field.text, "a")
        compare(host.keysSeen, [Qt.Key_Right, Qt.Key_Down, Qt.Key_Left, Qt.Key_Up])
        host.card.service = trakt({ signInCode: "", actionRows: [] })
        verify(!card.focusFirst(), "no stop, no focus")
    }

    // In a card as narrow as an 860 x 560 window's in the sidebar skin the buttons stand on several
    // lines: Down and Up walk them line by line (each line's first button that undoes nothing), a
    // line of only "Disconnect" is passed over (Right reaches it along the row, as every button),
    // and Up from the card below enters the lowest line with a harmless button.
    function test_a_wrapped_button_row_is_walked_line_by_line_data() {
        return [
            { tag: "Save, QR code and two actions", row: plex(), passesOver: true },
            { tag: "two actions, no fields", passesOver: false, row: plex({ formRows: [], phoneRows: [],
                  actionRows: [{ id: "connect", label: "Connect", main: true },
                               { id: "forget", label: "Remove app keys", main: false }] }) },
        ]
    }
    function test_a_wrapped_button_row_is_walked_line_by_line(data) {
        const host = makeHost()
        const card = host.card
        card.width = 860 - 248 - 272 - 96 - 32
        card.service = data.row
        const row = card.actionRow
        const buttons = row.buttons()
        const lines = buttons.map(b => row.placeOf(b).line)
        const lastLine = lines[lines.length - 1]
        verify(lastLine > 0, "the buttons wrap: " + lines)
        const undoes = b => ["sign-out", "disconnect", "unlink", "delete", "remove"].indexOf(String(b.focusAction || "")) >= 0
        const harmlessOn = line => buttons.find((b, i) => lines[i] === line && !undoes(b)) || null
        const walked = []
        for (let line = 0; line <= lastLine; ++line)
            if (harmlessOn(line)) walked.push(line)
        compare(walked.length < lastLine + 1, data.passesOver, "a line of only Disconnect: " + lines)
        if (card.fieldRepeater.count > 0) {
            fieldRow(card, card.fieldRepeater.count - 1).field.focusField()
            keyClick(Qt.Key_Down)
        } else {
            verify(card.focusStop({ part: "button", index: 0 }))
        }
        verify(harmlessOn(walked[0]).hasFocus)
        for (let k = 1; k < walked.length; ++k) {
            keyClick(Qt.Key_Down)
            verify(harmlessOn(walked[k]).hasFocus, "Down to line " + walked[k])
        }
        compare(host.keysSeen, [])
        keyClick(Qt.Key_Down) // the last line with a harmless button: on to the page
        compare(host.keysSeen, [Qt.Key_Down])
        for (let k = walked.length - 2; k >= 0; --k) {
            keyClick(Qt.Key_Up)
            verify(harmlessOn(walked[k]).hasFocus, "Up to line " + walked[k])
        }
        // Right still walks every button in order, across the lines.
        for (let i = buttons.indexOf(harmlessOn(walked[0])) + 1; i < buttons.length; ++i) {
            keyClick(Qt.Key_Right)
            verify(buttons[i].hasFocus, "Right to button " + i)
        }
        // Up from below enters the lowest line with a button that undoes nothing, at its first
        // such button: "Disconnect" alone on the last line is passed over.
        let entered = null
        for (let line = lastLine; line >= 0 && !entered; --line)
            entered = buttons.find((b, i) => lines[i] === line && !undoes(b)) || null
        verify(card.focusLast())
        verify(entered.hasFocus, "Up from below enters the lowest line's first harmless button")
    }

    // The downloads' card: each download is one row, its text with its own buttons, the next
    // download below; no button of a row stands in another's band, and none leaves the card, in a
    // wide card and in one beside the sidebar at 860 x 560 with a long title.
    function test_each_download_is_one_row_with_its_own_buttons_data() {
        return [
            { tag: "wide", width: 900, title: "Heat" },
            { tag: "wide, a long title", width: 900,
              title: "The Lord of the Rings: The Fellowship of the Ring (Extended Edition)" },
            { tag: "beside the sidebar at 860 x 560", width: 860 - 248 - 272 - 96 - 32,
              title: "The Lord of the Rings: The Fellowship of the Ring (Extended Edition)" },
        ]
    }
    function test_each_download_is_one_row_with_its_own_buttons(data) {
        const host = makeHost()
        const card = host.card
        card.width = data.width
        card.service = downloads(data.title)
        const rows = card.service.entryRows
        tryVerify(() => rows.every(r => shownText(card, r.text) !== null), 2000, "each download has a line of its own")
        waitForRendering(card)
        const top = item => item.mapToItem(card, 0, 0).y
        const texts = rows.map(r => shownText(card, r.text))
        for (let i = 0; i < rows.length; ++i) {
            // The row's band: from just above its text (a row's text stands at most 22 below the
            // row's top, centred on buttons beside it) to just above the next row's text (the
            // card's end for the last).
            const from = top(texts[i]) - 22
            const to = i + 1 < rows.length ? top(texts[i + 1]) - 22 : card.height
            verify(from < to, "the rows stand in order: " + from + " " + to)
            for (const action of rows[i].actionRows) {
                const button = labelledButton(card, action.label)
                verify(button !== null, action.label)
                const y = top(button)
                verify(y >= from && y + button.height <= to,
                       action.label + " within its row: " + y + "-" + (y + button.height) + " of " + from + "-" + to)
                const left = button.mapToItem(card, 0, 0).x
                verify(left >= 20 - 0.5 && left + button.width <= card.width - 20 + 0.5,
                       action.label + " inside the card: " + left + "+" + button.width + " of " + card.width)
            }
            verify(texts[i].mapToItem(card, texts[i].width, 0).x <= card.width - 20 + 0.5, "the text inside the card")
        }
        // The card's status does not repeat the rows, and the card holds them all.
        verify(!card.header.statusText.visible)
        const last = texts[rows.length - 1]
        verify(top(last) + last.height <= card.implicitHeight)
    }

    // Up and Down move the ring from row to row, Left and Right between a row's own buttons;
    // at the card's edges the keys travel on. A refresh keeps the button and the ring.
    function test_the_ring_moves_row_by_row_between_downloads() {
        const host = makeHost()
        const card = host.card
        card.service = downloads()
        const open = () => labelledButton(card, "Open Heat")
        tryVerify(() => open() !== null && labelledButton(card, "Clear Alien") !== null)
        verify(card.focusFirst())
        verify(open().hasFocus)
        keyClick(Qt.Key_Right)
        verify(labelledButton(card, "Delete Heat").hasFocus)
        keyClick(Qt.Key_Right) // the row's last button: on to the page, not into the next row
        verify(labelledButton(card, "Delete Heat").hasFocus)
        compare(host.keysSeen, [Qt.Key_Right])
        keyClick(Qt.Key_Down)
        verify(labelledButton(card, "Cancel Ronin").hasFocus)
        keyClick(Qt.Key_Down)
        verify(labelledButton(card, "Clear Alien").hasFocus)
        keyClick(Qt.Key_Down)
        compare(host.keysSeen, [Qt.Key_Right, Qt.Key_Down])
        keyClick(Qt.Key_Up)
        verify(labelledButton(card, "Cancel Ronin").hasFocus)
        keyClick(Qt.Key_Left)
        keyClick(Qt.Key_Up)
        verify(open().hasFocus)
        keyClick(Qt.Key_Up)
        compare(host.keysSeen, [Qt.Key_Right, Qt.Key_Down, Qt.Key_Left, Qt.Key_Up])
        verify(card.focusLast())
        verify(labelledButton(card, "Clear Alien").hasFocus, "Up from below enters the last row")

        // The progress moves on: the same button keeps the ring.
        keyClick(Qt.Key_Up)
        const cancel = labelledButton(card, "Cancel Ronin")
        verify(cancel.hasFocus)
        const fresh = downloads()
        fresh.entryRows[1].text = "Ronin: 40% of 1.2 GB"
        card.service = fresh
        tryVerify(() => shownText(card, "Ronin: 40% of 1.2 GB") !== null)
        compare(labelledButton(card, "Cancel Ronin"), cancel)
        verify(cancel.hasFocus)
        keyClick(Qt.Key_Return)
        compare(host.frame.of("action"), [["action", 3, "cancel:2"]])
    }

    // A download's long title makes a "Delete <title>" wider than a card beside the sidebar at
    // 860 x 560: the button takes the line and cuts its caption, inside the card; a short one
    // keeps its own width and whole caption.
    function test_a_long_button_is_cut_inside_the_card() {
        const host = makeHost()
        const card = host.card
        card.width = 860 - 248 - 272 - 96 - 32
        const label = "Delete The Lord of the Rings: The Fellowship of the Ring (Extended Edition)"
        card.service = tmdb({ formRows: [], phoneRows: [],
                              actionRows: [{ id: "delete:7", label: label, main: false },
                                           { id: "delete:8", label: "Delete Heat", main: false }] })
        const wide = actionButton(card, 0)
        const narrow = actionButton(card, 1)
        tryVerify(() => wide !== null && narrow !== null)
        const wideCaption = part(wide, "caption")
        tryVerify(() => wideCaption.truncated, 2000, "the long caption is cut")
        const right = b => b.mapToItem(card, b.width, 0).x
        verify(right(wide) <= card.width - 20 + 0.5, "inside the card: " + right(wide) + " of " + card.width)
        verify(wideCaption.mapToItem(wide, wideCaption.width, 0).x <= wide.width, "the caption inside its button")
        compare(wide.label, label)
        compare(wideCaption.Accessible.name, label)
        verify(!part(narrow, "caption").truncated)
        compare(narrow.width, narrow.implicitWidth)
        verify(right(narrow) <= card.width - 20 + 0.5)
        verify(card.actionRow.placeOf(narrow).line > card.actionRow.placeOf(wide).line, "the short one on a line of its own")
    }

    function test_focus_reports_of_fields_and_buttons_data() {
        return [
            { tag: "field", item: c => fieldRow(c, 0).field, focus: i => i.focusField(), width: 340, height: 42 },
            { tag: "Save", item: c => c.actionRow.saveButton, focus: i => i.forceActiveFocus(), height: 42 },
            { tag: "QR code", item: c => c.actionRow.qrCodeButton, focus: i => i.forceActiveFocus(), height: 34 },
            { tag: "action", item: c => actionButton(c, 0), focus: i => i.forceActiveFocus(), height: 42 },
        ]
    }
    function test_focus_reports_of_fields_and_buttons(data) {
        const host = makeHost()
        host.card.service = plex()
        FocusState.keyboardActive = true
        const item = data.item(host.card)
        const serial = FocusState.shownSerial
        data.focus(item)
        const at = item.mapToItem(null, 0, 0)
        compare(FocusState.shownSerial, serial + 1)
        compare(FocusState.shownX, at.x)
        compare(FocusState.shownY, at.y)
        compare(FocusState.shownWidth, data.width !== undefined ? data.width : item.width)
        compare(FocusState.shownHeight, data.height)
        if (data.tag !== "field") compare(part(item, "ring").border.width, 2)
    }

    function test_focus_comes_back_to_the_card_when_its_control_went_away() {
        const host = makeHost()
        const card = host.card
        card.service = plex({ formRows: [], phoneRows: [] })
        host.other.service = tmdb()
        FocusState.keyboardActive = true
        actionButton(card, 0).forceActiveFocus() // "Connect"
        keyClick(Qt.Key_Return)
        // The rebuild replaces "Connect" by "Cancel": the focused button is gone.
        card.service = plex({ formRows: [], phoneRows: [], signInAddress: "https://plex.tv/link", signInCode: "WXYZ",
                              actionRows: [{ id: "cancel", label: "Cancel", main: false }] })
        verify(!actionButton(card, 0).hasFocus)
        verify(!host.other.recoverFocus(), "the other card never had the keys")
        verify(card.recoverFocus())
        verify(card.signInPanel.openButton.hasFocus, "on the card's first control")

        // A control that is still there takes the focus again.
        card.service = plex({ formRows: [], phoneRows: [] })
        actionButton(card, 1).forceActiveFocus() // "Disconnect"
        card.service = plex({ formRows: [], phoneRows: [], actionRows: [{ id: "disconnect", label: "Disconnect", main: false }] })
        verify(actionButton(card, 0).hasFocus, "a kept button keeps the keys")
        fieldRow(host.other, 0).focusField()
        verify(!card.recoverFocus(), "the keys went on to another card")
    }

    // ---- screenshots

    Component {
        id: shotComponent
        Rectangle {
            id: shot
            property alias cards: column
            property alias qrSource: qrSource
            color: Theme.bg
            width: 940
            height: column.height + 40
            // A stand-in QR picture: 21 x 21 modules at 4 px with a 4-module white border.
            Grid {
                id: qrSource
                x: 0
                y: 0
                columns: 29
                Repeater {
                    model: 29 * 29
                    Rectangle {
                        required property int index
                        readonly property int cx: index % 29 - 4
                        readonly property int cy: Math.floor(index / 29) - 4
                        readonly property bool inside: cx >= 0 && cy >= 0 && cx < 21 && cy < 21
                        readonly property bool finder: (cx < 7 || cx > 13) && cy < 7 || cx < 7 && cy > 13
                        readonly property bool finderDark: finder && (Math.max(Math.abs((cx % 14) - 3), Math.abs((cy % 14) - 3)) !== 2)
                        width: 4
                        height: 4
                        color: !inside ? "white" : finder ? (finderDark ? "black" : "white")
                               : ((cx * 7 + cy * 13 + cx * cy) % 3 === 0 ? "black" : "white")
                    }
                }
            }
            Column {
                id: column
                x: 20
                y: 20
                spacing: 16
            }
        }
    }
    Component {
        id: shotCard
        ServiceCard {}
    }

    // The two built-in skins' tokens.
    readonly property var defaultSkin: ({ bg: "#0b0c10", surface: "#121419", surfaceRaised: "#1b1e26", text: "#f5f7f8",
                                          textMuted: "#9aa1ad", accent: "#7c6cff", accentText: "#ffffff" })
    readonly property var starterSkin: ({ bg: "#141414", surface: "#181818", surfaceRaised: "#232323", text: "#ffffff",
                                          textMuted: "#b3b3b3", accent: "#e50914", accentText: "#ffffff" })
    function applySkin(skin) {
        for (const name in skin) Theme[name] = skin[name]
    }

    function test_screenshots_data() {
        return [{ tag: "460", width: 460, skin: defaultSkin, file: "/tmp/card-460.png" },
                { tag: "900", width: 900, skin: defaultSkin, file: "/tmp/card-900.png" },
                { tag: "460 starter skin", width: 460, skin: starterSkin, file: "/tmp/card-460-starter.png" },
                { tag: "900 starter skin", width: 900, skin: starterSkin, file: "/tmp/card-900-starter.png" }]
    }
    function test_screenshots(data) {
        applySkin(data.skin)
        const shot = createTemporaryObject(shotComponent, testCase)
        let qrUrl = ""
        shot.qrSource.grabToImage(result => {
            verify(result.saveToFile("/tmp/card-qr-sample.png"))
            qrUrl = "file:///tmp/card-qr-sample.png"
        })
        tryVerify(() => qrUrl !== "")
        shot.qrSource.visible = false
        const rows = [
            tmdb({ status: "Connected", connected: true,
                   formRows: [{ id: "key", label: "API key", placeholder: "Saved (enter a new one to replace)", value: "", secret: true }] }),
            trakt({ qrCode: qrUrl }),
            plex({ status: "The server answered with error 401.", description: "Sign in with your Plex account, or enter a server address and token." }),
        ]
        const cards = []
        for (const row of rows) {
            const c = createTemporaryObject(shotCard, shot.cards, { width: data.width, service: row, cardIndex: 0, phone: null })
            cards.push(c)
        }
        shot.width = data.width + 40
        FocusState.keyboardActive = true
        actionButton(cards[1], 0).forceActiveFocus()
        waitForRendering(shot)
        // Nothing runs off a card: every button lies inside it.
        for (const c of cards) {
            for (const b of c.actionRow.buttons()) {
                const at = b.mapToItem(c, 0, 0)
                verify(at.x >= 0 && at.x + b.width <= c.width, "a button inside the card at " + data.width)
            }
            const code = c.signInPanel.openButton.mapToItem(c, 0, 0)
            if (c.signInPanel.visible) verify(code.x + c.signInPanel.openButton.width <= c.width)
        }
        let done = false
        shot.grabToImage(result => { result.saveToFile(data.file); done = true })
        tryVerify(() => done)
        applySkin(defaultSkin)
    }
}
