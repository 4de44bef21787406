import QtQuick
import Nortavine

// One connection card: the service's name, "Connected" / "Not connected" and its status line, a
// device-code sign-in (code, address, QR code) while one is pending, the form with "Save" and
// "QR code", the things the card lists (a download each: its text with its own buttons, one row
// each, ServiceEntryRow), the card's other actions and its help text.
//
// The card raises the frame's connection requests itself with `cardIndex` (its place in the full
// `settingsState.serviceCards` list; -1 sends nothing): every change the user makes to a field
// goes to `setConnectionField(fieldId, cardIndex, text)` (a field nobody touched sends nothing),
// "Save", Return in a field and a confirmed on-screen entry to `saveConnection(cardIndex)`, after
// which the typed secrets empty; an action to `connectionAction(cardIndex, actionId)`; "Open
// sign-in page" to `openInBrowser(address)`. A fresh `service` row for the same card (the same
// `service` key) is laid over the fields, entries and actions shown, by their ids: rows that stay keep
// their delegates, typed text and focus; a row of another service starts the card afresh. The arrow keys move between the card's rows (Up, Down) and buttons (Left, Right) and
// travel on at its edges. When the focused control went away (an action replaced after a rebuild)
// `recoverFocus()` puts the focus back on the same control, else on the card's first one.
FocusScope {
    id: card
    objectName: "serviceCard"
    property Item frame: null
    // The card's row of `serviceCards` (ServiceRow) and its index in that full list.
    property var service: null
    property int cardIndex: -1
    // Where phone values come from and where "QR code" opens the phone form (tests give a stand-in
    // with submitCount, shown, hasValue(id), valueOf(id) and openPhoneForm(title, fields)).
    property var phone: PhoneInput
    // The frame keeps the card's heading in view with the focused control (SettingsFrame).
    readonly property bool leadsFocus: true

    readonly property alias header: header
    readonly property alias signInPanel: signInPanel
    readonly property alias actionRow: actionRow
    readonly property alias helpText: helpText
    readonly property alias fieldRepeater: fieldRepeater
    readonly property alias fieldModel: fieldModel
    readonly property alias actionModel: actionModel
    readonly property alias entryRepeater: entryRepeater
    readonly property alias entryModel: entryModel

    function textOf(name) {
        const s = card.service
        return s && s[name] !== undefined && s[name] !== null ? String(s[name]) : ""
    }
    readonly property string title: textOf("title")
    readonly property string status: textOf("status")
    readonly property string description: textOf("description")
    readonly property string signInAddress: textOf("signInAddress")
    readonly property string signInCode: textOf("signInCode")
    readonly property string qrCode: textOf("qrCode")
    readonly property bool connected: !!(card.service && card.service.connected)
    // Whether the card has a connection to show (the rows say; one that does not say has).
    readonly property bool hasBadge: !(card.service && card.service.hasBadge === false)
    readonly property var pieces: ServiceCardRules.pieces({ title: card.title, status: card.status,
                                                            description: card.description,
                                                            signInAddress: card.signInAddress,
                                                            signInCode: card.signInCode, qrCode: card.qrCode,
                                                            connected: card.connected, hasBadge: card.hasBadge,
                                                            fields: fieldModel.count,
                                                            actions: actionModel.count })

    implicitHeight: ServiceCardRules.cardHeight(header.height + (signInPanel.visible ? signInPanel.height : 0)
                                                + fieldColumn.height + entryColumn.height
                                                + (actionRow.visible ? actionRow.height : 0),
                                                card.pieces.help, helpText.implicitHeight)

    // ---- the rows of the service's lists, as arrays of plain records
    function listRows(list) {
        const out = []
        if (!list) return out
        const n = Array.isArray(list) ? list.length : (typeof list.count === "number" ? list.count : 0)
        for (let i = 0; i < n; ++i) {
            const r = Array.isArray(list) ? list[i] : list.get(i)
            if (r) out.push(r)
        }
        return out
    }
    function record(r) {
        const t = name => r[name] !== undefined && r[name] !== null ? String(r[name]) : ""
        return { id: t("id"), label: t("label"), placeholder: t("placeholder"), value: t("value"),
                 secret: !!r.secret, main: !!r.main }
    }
    // An entry as a row to lay over: its id and text (its buttons are laid over by its own row).
    function entryRecord(r) {
        return { id: r.id !== undefined && r.id !== null ? String(r.id) : "",
                 label: r.text !== undefined && r.text !== null ? String(r.text) : "",
                 placeholder: "", value: "", secret: false, main: false }
    }
    // The entry's actions as the service gives them now.
    function entryActions(entryId) {
        const s = card.service
        for (const r of card.listRows(s ? s.entryRows : null))
            if (String(r.id) === entryId) return card.listRows(r.actionRows)
        return []
    }
    function shownRows(model) {
        const out = []
        for (let i = 0; i < model.count; ++i) {
            const r = model.get(i)
            out.push({ id: r.rowId, label: r.label, placeholder: r.placeholder, value: r.value, secret: r.secret,
                       main: r.main })
        }
        return out
    }
    function modelRow(r) {
        return { rowId: r.id, label: r.label, placeholder: r.placeholder, value: r.value, secret: r.secret,
                 main: r.main }
    }
    function layOver(model, fresh) {
        const edits = ServiceCardRules.rowEdits(card.shownRows(model), fresh.map(card.record))
        for (const edit of edits) {
            switch (edit.op) {
            case "remove": model.remove(edit.at, 1); break
            case "move": model.move(edit.from, edit.at, 1); break
            case "insert": model.insert(edit.at, card.modelRow(edit.row)); break
            case "change": model.set(edit.at, card.modelRow(edit.row)); break
            }
        }
        return edits.length > 0
    }
    // The capability key of the row shown: another service's row is never laid over this one's.
    property string shownService: ""
    function applyService() {
        const s = card.service
        const identity = s && s.service !== undefined && s.service !== null ? String(s.service) : ""
        if (identity !== card.shownService) {
            // Another card: nothing typed for the one before may stay on screen or be sent.
            card.shownService = identity
            card.phonePending = false
            fieldModel.clear()
            entryModel.clear()
            actionModel.clear()
        }
        card.layOver(fieldModel, card.listRows(s ? s.formRows : null))
        card.layOver(entryModel, card.listRows(s ? s.entryRows : null).map(card.entryRecord))
        if (card.layOver(actionModel, card.listRows(s ? s.actionRows : null))) actionRow.relayout()
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i)
            if (row) row.refresh()
        }
    }
    onServiceChanged: applyService()
    Component.onCompleted: applyService()
    // Lists given as list models may also change in place under the same row.
    function modelOf(name) {
        const s = card.service
        const list = s ? s[name] : null
        return list && !Array.isArray(list) && typeof list.count === "number" ? list : null
    }
    Connections {
        target: card.modelOf("formRows")
        ignoreUnknownSignals: true
        function onCountChanged() { card.applyService() }
        function onDataChanged() { card.applyService() }
        function onRowsMoved() { card.applyService() }
    }
    Connections {
        target: card.modelOf("actionRows")
        ignoreUnknownSignals: true
        function onCountChanged() { card.applyService() }
        function onDataChanged() { card.applyService() }
        function onRowsMoved() { card.applyService() }
    }

    ListModel { id: fieldModel }
    ListModel { id: entryModel }
    ListModel { id: actionModel }

    // ---- requests
    function fieldEdited(fieldId, value) {
        if (card.frame && ServiceCardRules.indexUsable(card.cardIndex))
            card.frame.setConnectionField(fieldId, card.cardIndex, value)
    }
    function save() {
        if (!card.frame || !ServiceCardRules.indexUsable(card.cardIndex)) return
        // The application lets go of a card's typed values at each submit: what the fields still
        // show as typed since an earlier Save (a refused address, a user name) is handed over
        // again, so a second Save sends what the user sees.
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i)
            if (!row || !row.touched) continue
            if (row.handedOver) card.fieldEdited(row.fieldId, row.field.text)
            row.handedOver = true
        }
        card.frame.saveConnection(card.cardIndex)
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i)
            if (row) row.clearSecret()
        }
    }
    function runAction(actionId) {
        if (card.frame && ServiceCardRules.indexUsable(card.cardIndex))
            card.frame.connectionAction(card.cardIndex, actionId)
    }
    function openSignIn(address) {
        if (card.frame) card.frame.openInBrowser(address)
    }

    // ---- a code that just came shows whole: while the keys are in the card, the page scrolls to
    // the panel (its code, address and QR code) once it is laid out.
    Connections {
        target: signInPanel
        function onVisibleChanged() { if (signInPanel.visible) signInShown.restart() }
    }
    Timer {
        id: signInShown
        interval: 60
        onTriggered: {
            if (!signInPanel.visible || !card.activeFocus || !FocusState.keyboardActive) return
            const p = signInPanel.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(p.x, p.y, signInPanel.width, signInPanel.height)
        }
    }

    // ---- the phone: "QR code" hands the form over; when the panel it opened closes, the keys
    // come back to "QR code".
    property bool phonePending: false
    function openPhone() {
        card.phonePending = true
        const s = card.service
        const rows = card.listRows(s ? s.phoneRows : null).map(r => {
            const t = name => r[name] !== undefined && r[name] !== null ? String(r[name]) : ""
            return { id: t("id"), label: t("label"), value: t("value"), secret: !!r.secret }
        })
        card.phone.openPhoneForm(card.title, ServiceCardRules.phoneRows(rows))
    }
    Connections {
        target: card.phone
        ignoreUnknownSignals: true
        function onShownChanged() {
            if (!card.phonePending) return
            if (card.phone.shown) {
                // The panel opened for another form (this card's link never started): not ours.
                const title = card.phone.title
                if (title !== undefined && title !== null && String(title) !== card.title) card.phonePending = false
                return
            }
            card.phonePending = false
            if (actionRow.visible && actionRow.qrCodeButton.visible) actionRow.qrCodeButton.forceActiveFocus()
        }
    }

    // ---- focus stops, top to bottom
    function stops() {
        const buttons = buttonItems()
        const entries = []
        for (let i = 0; i < entryRepeater.count; ++i) {
            const entry = entryRepeater.itemAt(i)
            const own = entry ? entry.buttons() : []
            entries.push({ actions: own.map(b => String(b.actionId)), lines: own.map(b => entry.placeOf(b).line) })
        }
        return { signIn: signInPanel.visible, fields: fieldRepeater.count, buttons: buttons.length,
                 buttonActions: buttons.map(b => b.focusAction !== undefined ? String(b.focusAction) : ""),
                 buttonLines: buttons.map(b => actionRow.placeOf(b).line), entries: entries }
    }
    // The buttons of the entry at `entry`, left to right; none while its row is not made.
    function entryButtons(entry) {
        const row = entryRepeater.itemAt(entry)
        return row ? row.buttons() : []
    }
    function entryButton(entry, button) { return card.entryButtons(entry)[button] || null }
    function buttonItems() { return actionRow.visible ? actionRow.buttons() : [] }
    function stopItem(stop) {
        if (stop.part === "signIn") return signInPanel.visible ? signInPanel.openButton : null
        if (stop.part === "field") return fieldRepeater.itemAt(stop.index)
        if (stop.part === "entry") return card.entryButton(stop.index, stop.button)
        if (stop.part === "button") return buttonItems()[stop.index] || null
        return null
    }
    function focusStop(stop) {
        const item = card.stopItem(stop)
        if (!item) return false
        if (stop.part === "field") item.focusField()
        else item.forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function currentStop() {
        if (signInPanel.visible && signInPanel.openButton.hasFocus) return { part: "signIn", index: 0 }
        for (let i = 0; i < fieldRepeater.count; ++i) {
            const row = fieldRepeater.itemAt(i)
            if (row && row.field.activeFocus) return { part: "field", index: i }
        }
        for (let e = 0; e < entryRepeater.count; ++e) {
            const own = card.entryButtons(e)
            for (let b = 0; b < own.length; ++b)
                if (own[b].hasFocus) return { part: "entry", index: e, button: b }
        }
        const buttons = buttonItems()
        for (let i = 0; i < buttons.length; ++i)
            if (buttons[i].hasFocus) return { part: "button", index: i }
        return { part: "none", index: -1 }
    }
    // What a stop is, so that it can be found again after the rows moved.
    function stopIdentity(stop) {
        const item = card.stopItem(stop)
        if (!item) return null
        if (stop.part === "field") return { part: "field", id: item.fieldId }
        if (stop.part === "entry")
            return { part: "entry", id: item.actionId }
        if (item === actionRow.saveButton) return { part: "save", id: "" }
        if (item === actionRow.qrCodeButton) return { part: "qr", id: "" }
        if (stop.part === "button") return { part: "action", id: item.actionId }
        return { part: stop.part, id: "" }
    }
    function findIdentity(identity) {
        if (!identity) return null
        if (identity.part === "signIn") return signInPanel.visible ? { part: "signIn", index: 0 } : null
        if (identity.part === "field") {
            for (let i = 0; i < fieldRepeater.count; ++i)
                if (fieldRepeater.itemAt(i) && fieldRepeater.itemAt(i).fieldId === identity.id)
                    return { part: "field", index: i }
            return null
        }
        if (identity.part === "entry") {
            for (let e = 0; e < entryRepeater.count; ++e) {
                const own = card.entryButtons(e)
                for (let b = 0; b < own.length; ++b)
                    if (own[b].actionId === identity.id) return { part: "entry", index: e, button: b }
            }
            return null
        }
        const buttons = buttonItems()
        for (let i = 0; i < buttons.length; ++i) {
            const b = buttons[i]
            if ((identity.part === "save" && b === actionRow.saveButton)
                    || (identity.part === "qr" && b === actionRow.qrCodeButton)
                    || (identity.part === "action" && b.actionId === identity.id))
                return { part: "button", index: i }
        }
        return null
    }

    function focusFirst() { return card.focusStop(ServiceCardRules.firstStop(card.stops())) }
    // The keys to the card's last row (its buttons, entered at the first of their last line), for Up
    // from the card below.
    function focusLast() { return card.focusStop(ServiceCardRules.lastStop(card.stops())) }

    // The keys were last on one of this card's controls (the list asks the card that had them).
    property bool hadFocus: false
    property var lastIdentity: null
    function recoverFocus() {
        if (!card.hadFocus) return false
        const again = card.findIdentity(card.lastIdentity)
        if (again && card.focusStop(again)) return true
        return card.focusFirst()
    }
    function inCard(item) {
        for (let p = item; p; p = p.parent)
            if (p === card) return true
        return false
    }
    function holdsCard(item) {
        for (let p = card; p; p = p.parent)
            if (p === item) return true
        return false
    }
    function focusMoved() {
        const w = card.Window.window
        const f = w ? w.activeFocusItem : null
        if (f && card.inCard(f)) {
            const stop = card.currentStop()
            if (stop.part === "none") return // the card itself, after its control went away
            card.hadFocus = true
            card.lastIdentity = card.stopIdentity(stop)
            return
        }
        // Nowhere, or on what holds the card (its list, the page, the frame): the control was lost,
        // not left; anything else took the keys.
        if (!f || card.holdsCard(f)) return
        card.hadFocus = false
    }
    // Watches the window only while the card lives (its teardown moves the focus too).
    property bool alive: true
    Component.onDestruction: alive = false
    Connections {
        target: card.Window.window
        enabled: card.alive
        ignoreUnknownSignals: true
        function onActiveFocusItemChanged() { card.focusMoved() }
    }

    Keys.onPressed: event => {
        const key = event.key === Qt.Key_Up ? "up" : event.key === Qt.Key_Down ? "down"
                  : event.key === Qt.Key_Left ? "left" : event.key === Qt.Key_Right ? "right" : ""
        if (key === "" || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))) {
            event.accepted = false
            return
        }
        const target = ServiceCardRules.keyTarget(card.stops(), card.currentStop(), key)
        if (target.part === "none") {
            event.accepted = false
            return
        }
        FocusState.keyboardActive = true
        event.accepted = card.focusStop(target)
    }

    // ---- the card
    Rectangle {
        id: box
        objectName: "cardBox"
        width: card.width
        height: content.height + 12
        color: Theme.surface
        radius: 18
        border.width: 1
        border.color: "#14FFFFFF"

        Column {
            id: content
            y: 6
            width: card.width

            ServiceCardHeader {
                id: header
                width: card.width
                title: card.title
                status: card.pieces.status ? card.status : ""
                connected: card.connected
                badgeLabel: card.pieces.badge
            }

            DeviceSignInPanel {
                id: signInPanel
                visible: card.pieces.signIn
                width: card.width
                address: card.signInAddress
                code: card.signInCode
                qrCode: card.pieces.qrPicture ? card.qrCode : ""
                onOpenRequested: address => card.openSignIn(address)
            }

            Column {
                id: fieldColumn
                width: card.width

                Repeater {
                    id: fieldRepeater
                    model: fieldModel

                    ServiceFieldRow {
                        id: fieldRow
                        required property string rowId
                        required label
                        required placeholder
                        required value
                        required secret
                        fieldId: rowId
                        width: card.width
                        cardTitle: card.title
                        phone: card.phone
                        onEdited: text => card.fieldEdited(fieldRow.fieldId, text)
                        onAccepted: card.save()
                    }
                }
            }

            Column {
                id: entryColumn
                width: card.width

                Repeater {
                    id: entryRepeater
                    model: entryModel

                    ServiceEntryRow {
                        id: entryRow
                        required property string rowId
                        required property string label
                        entryId: rowId
                        text: label
                        width: card.width
                        actions: card.entryActions(rowId)
                        busy: !!(card.service && card.service.busy)
                        onActionRequested: actionId => card.runAction(actionId)
                    }
                }
            }

            ServiceActionRow {
                id: actionRow
                visible: card.pieces.actionRow
                width: card.width
                actions: actionModel
                save: card.pieces.save
                savePrimary: card.pieces.savePrimary
                qrButton: card.pieces.qrButton
                busy: !!(card.service && card.service.busy)
                onSaveRequested: card.save()
                onPhoneRequested: card.openPhone()
                onActionRequested: actionId => card.runAction(actionId)
            }
        }
    }

    ServiceCardHelp {
        id: helpText
        visible: card.pieces.help
        y: box.height + 10
        width: card.width
        text: card.description
    }
}
