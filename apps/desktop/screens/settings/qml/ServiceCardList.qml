import QtQuick
import Nortavine

// The cards of one section ("addons": the cards whose `section` is "addons"; "downloads": the
// card whose `section` is "downloads"; "services": every other card), stacked in the order of `settingsState.serviceCards`. Each card keeps its index in
// the full list. The cards are laid over by the card's `service` (its capability key), so a
// rebuild that changes nothing keeps every card, its typed text and the focus: the rows shown are
// mirrored into a list model of this list's own (ServicesPageRules.edits), a changed card gets its
// row rewritten where it stands, a new one is made, a gone one dropped, and the indexes follow.
FocusScope {
    id: list
    objectName: "serviceCardList"
    property Item frame: null
    property string section: "services"
    // Between two cards (the services page's 28; the add-ons page's card column stands them 0 apart).
    property real spacing: ServicesPageRules.cardSpacing(section)
    readonly property var source: frame && frame.settingsState && frame.settingsState.serviceCards !== undefined
                                  ? frame.settingsState.serviceCards : null
    // The cards shown, and whether the settings named a card list at all (before the first
    // gathering they name none).
    readonly property int count: slots.count
    readonly property bool listed: !!source
    // Cards made since this list was (tests and the benchmark read it: a refresh that changes no
    // card makes none).
    property int cardsMade: 0
    implicitHeight: column.implicitHeight

    function cardAt(i) { return i >= 0 && i < repeater.count ? repeater.itemAt(i) : null }

    // ---- reading the settings' list (an array of maps, or a model with `count` and `get(row)`)

    function isModel(value) { return !!value && typeof value === "object" && typeof value.get === "function" && typeof value.count === "number" }

    // A row as plain data: lists of either kind become arrays, so the card always gets arrays and
    // two equal rows give equal texts.
    function plain(value, depth) {
        if (value === null || value === undefined || typeof value !== "object") return value
        if (depth > 6) return null
        if (Array.isArray(value)) return value.map(v => plain(v, depth + 1))
        if (isModel(value)) {
            const out = []
            for (let i = 0; i < value.count; ++i) out.push(plain(value.get(i), depth + 1))
            return out
        }
        const out = {}
        for (const name of Object.keys(value).sort()) {
            const v = value[name]
            if (typeof v === "function" || name === "objectName") continue
            out[name] = plain(v, depth + 1)
        }
        return out
    }

    function sourceRows() {
        const src = list.source
        if (!src) return []
        if (Array.isArray(src)) return src.map(r => plain(r, 0))
        if (isModel(src)) return plain(src, 0)
        return []
    }

    // ---- the cards shown, kept in place

    ListModel { id: slots }
    property string appliedText: ""
    property string lostService: ""
    property int lostPlace: -1

    function shownSlots() {
        const out = []
        for (let i = 0; i < slots.count; ++i) {
            const s = slots.get(i)
            out.push({ service: s.key, cardIndex: s.cardIndex, content: s.content })
        }
        return out
    }

    function text(value) { return value === undefined || value === null ? "" : String(value) }

    function sync() {
        // A new array of the same cards (a change elsewhere in the settings): nothing to do. The
        // controller's rows are plain maps already (with sorted names), so their text is taken as
        // they are; list models are read into arrays first.
        const src = list.source
        const direct = Array.isArray(src)
        const rows = direct ? null : sourceRows()
        const whole = JSON.stringify(direct ? src : rows)
        if (whole === appliedText) return
        appliedText = whole
        syncRows(direct ? sourceRows() : rows)
    }

    function syncRows(rows) {
        const entries = rows.map(r => ({ service: text(r ? r.service : ""), section: text(r ? r.section : ""),
                                         content: JSON.stringify(r === undefined ? null : r) }))
        const edits = ServicesPageRules.edits(shownSlots(), entries, list.section)
        if (edits.length === 0) return
        noteFocusedCard()
        for (const edit of edits) {
            switch (edit.op) {
            case "remove": slots.remove(edit.at, 1); break
            case "move": slots.move(edit.from, edit.at, 1); break
            case "insert":
                slots.insert(edit.at, { key: edit.slot.service, cardIndex: edit.slot.cardIndex, content: edit.slot.content })
                break
            case "change": {
                const now = slots.get(edit.at)
                if (now.cardIndex !== edit.slot.cardIndex) slots.setProperty(edit.at, "cardIndex", edit.slot.cardIndex)
                if (now.content !== edit.slot.content) slots.setProperty(edit.at, "content", edit.slot.content)
                break
            }
            }
        }
    }

    onSourceChanged: sync()
    onSectionChanged: { appliedText = ""; sync() }
    Component.onCompleted: sync()
    // A list model changed in place under the same `source` is read again as well.
    Connections {
        target: list.isModel(list.source) ? list.source : null
        ignoreUnknownSignals: true
        function onDataChanged() { list.sync() }
        function onRowsInserted() { list.sync() }
        function onRowsRemoved() { list.sync() }
        function onRowsMoved() { list.sync() }
        function onModelReset() { list.sync() }
    }

    // ---- focus

    // The first card with a focus stop takes the keys; false when none has one.
    function focusFirst() {
        for (let i = 0; i < repeater.count; ++i) {
            const card = repeater.itemAt(i)
            if (card && typeof card.focusFirst === "function" && card.focusFirst()) return true
        }
        return false
    }

    // The card of `service` (its capability key) takes the keys at its first stop; false when no
    // such card is shown or it has no stop.
    function focusCard(service) {
        for (let i = 0; i < slots.count && i < repeater.count; ++i) {
            if (slots.get(i).key !== service) continue
            const card = repeater.itemAt(i)
            return !!card && card.focusFirst()
        }
        return false
    }

    function holds(outer, item) {
        for (let p = item; p; p = p.parent)
            if (p === outer) return true
        return false
    }

    // Where the focus is now, remembered before the cards change and whenever a card takes it, so
    // the card (or its place) is known once its control or the card itself is gone.
    function noteFocusedCard() {
        for (let i = 0; i < repeater.count; ++i) {
            const card = repeater.itemAt(i)
            if (card && card.activeFocus) {
                lostService = slots.get(i).key
                lostPlace = i
                return
            }
        }
    }

    // The card places the focus itself (where its lost control stood, else its first stop); a card
    // that cannot gets it on its first control in the tab order.
    function offerFocus(card) {
        if (!card) return false
        if (typeof card.recoverFocus === "function" && card.recoverFocus()) return true
        if (typeof card.focusFirst === "function" && card.focusFirst()) return true
        const first = card.nextItemInFocusChain(true)
        if (!first || first === card || !holds(card, first)) return false
        first.forceActiveFocus(Qt.TabFocusReason)
        return first.activeFocus
    }

    // Called when the focused control went away: true when a card took the focus. The card the
    // control was in takes it back; when the whole card went, the card now in its place, else the
    // one above (and then the nearest that has a control). False when the focus was not in these
    // cards, or no card can take it.
    function recoverFocus() {
        if (!list.activeFocus) return false
        const w = list.Window.window
        const focused = w ? w.activeFocusItem : null
        const services = []
        for (let i = 0; i < slots.count; ++i) services.push(slots.get(i).key)
        let service = lostService
        let place = lostPlace
        for (let i = 0; i < repeater.count; ++i) {
            const card = repeater.itemAt(i)
            if (card && focused && holds(card, focused)) {
                service = services[i]
                place = i
                break
            }
        }
        for (const i of ServicesPageRules.focusOrder(services, service, place))
            if (offerFocus(repeater.itemAt(i))) return true
        return false
    }

    // The keys from the block above (the first card that can take them, at its first stop that
    // undoes nothing) or below (the last such card, at its last harmless stop).
    function enterFrom(below) {
        for (let n = 0; n < repeater.count; ++n) {
            const card = repeater.itemAt(below ? repeater.count - 1 - n : n)
            if (card && (below ? card.focusLast() : card.focusFirst())) return true
        }
        return false
    }

    // Up and Down that leave a card go to the card above or below, its last or first row (never a
    // control that undoes something while the card has another), so the focus stays among the
    // cards (and the page follows it) until the list ends; then they travel on.
    Keys.onPressed: event => {
        const down = event.key === Qt.Key_Down
        if ((!down && event.key !== Qt.Key_Up) || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)))
            return
        let at = -1
        for (let i = 0; i < repeater.count; ++i)
            if (repeater.itemAt(i) && repeater.itemAt(i).activeFocus) at = i
        if (at < 0) return
        for (let i = at + (down ? 1 : -1); i >= 0 && i < repeater.count; i += down ? 1 : -1) {
            const next = repeater.itemAt(i)
            if (next && (down ? next.focusFirst() : next.focusLast())) {
                FocusState.keyboardActive = true
                event.accepted = true
                return
            }
        }
    }

    Column {
        id: column
        width: list.width
        spacing: list.spacing

        Repeater {
            id: repeater
            model: slots
            delegate: ServiceCard {
                id: card
                required property var model
                required property int index
                frame: list.frame
                width: column.width
                cardIndex: model.cardIndex
                // Parsed again only when the card's own row changed.
                service: model.content ? JSON.parse(model.content) : null
                onActiveFocusChanged: if (activeFocus) { list.lostService = model.key; list.lostPlace = index }
                Component.onCompleted: list.cardsMade = list.cardsMade + 1
            }
        }
    }
}
