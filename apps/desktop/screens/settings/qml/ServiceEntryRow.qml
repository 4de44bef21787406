import QtQuick
import Nortavine

// One thing a connection card lists (a download): a hairline along its top, its line of text
// (plain, wrapping) and its own buttons, one row of the card with the next entry below. The
// buttons stand beside the text at the right while they take at most half the row, else under
// it, right-aligned and on further lines when they do not fit; a button wider than the row (a
// long title's "Delete <title>") takes a line of its own and cuts its caption, inside the card
// (ServiceCardRules.entryLayout). While one of the card's actions runs (`busy`) the buttons are
// drawn dimmed and act on nothing, keeping the focus. The row itself takes no focus.
Item {
    id: row

    property string entryId: ""
    property string text: ""
    // The entry's actions, an array of {id, label, main} in the card's order, laid over the
    // buttons shown by id: a button that stays keeps its delegate and the focus.
    property var actions: []
    property bool busy: false

    signal actionRequested(string actionId)

    readonly property alias textItem: textItem
    readonly property alias actionRepeater: actionRepeater
    // Bumped when a button comes, goes or changes its width, so the layout is worked out again.
    property int revision: 0

    function relayout() { row.revision = Shared.nextCount(row.revision) }
    readonly property real lineWidth: Math.max(row.width - 40, 0)
    // The buttons shown, left to right.
    function buttons() {
        revision
        const out = []
        for (let i = 0; i < actionRepeater.count; ++i) {
            const item = actionRepeater.itemAt(i)
            if (item) out.push(item)
        }
        return out
    }
    function placeOf(item) {
        const list = row.buttons()
        const at = list.indexOf(item)
        const places = row.layout.places
        return at >= 0 && at < places.length ? places[at] : { x: 0, y: 0, line: 0 }
    }
    readonly property var layout: {
        const list = row.buttons()
        return ServiceCardRules.entryLayout(list.map(b => Math.min(b.implicitWidth, row.lineWidth)),
                                            list.map(b => b.implicitHeight), row.lineWidth)
    }
    readonly property var places: ServiceCardRules.entryPlaces(row.layout, textItem.implicitHeight)

    implicitHeight: places.height
    height: implicitHeight

    ListModel { id: actionModel }
    function layOver() {
        const fresh = (row.actions || []).map(a => ({ id: String(a.id), label: String(a.label), placeholder: "",
                                                      value: "", secret: false, main: !!a.main }))
        const shown = []
        for (let i = 0; i < actionModel.count; ++i) {
            const r = actionModel.get(i)
            shown.push({ id: r.rowId, label: r.label, placeholder: "", value: "", secret: false, main: r.main })
        }
        const edits = ServiceCardRules.rowEdits(shown, fresh)
        for (const edit of edits) {
            const r = { rowId: edit.row.id, label: edit.row.label, main: edit.row.main }
            switch (edit.op) {
            case "remove": actionModel.remove(edit.at, 1); break
            case "move": actionModel.move(edit.from, edit.at, 1); break
            case "insert": actionModel.insert(edit.at, r); break
            case "change": actionModel.set(edit.at, r); break
            }
        }
        if (edits.length > 0) row.relayout()
    }
    onActionsChanged: layOver()
    Component.onCompleted: layOver()

    Rectangle {
        objectName: "divider"
        x: 20
        width: row.lineWidth
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: textItem
        objectName: "entryText"
        x: 20
        y: row.places.textY
        width: row.layout.textWidth
        text: row.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: row.text
    }

    Repeater {
        id: actionRepeater
        model: actionModel
        onItemAdded: row.relayout()
        onItemRemoved: row.relayout()

        AddonSyncButton {
            id: actionButton
            objectName: "entryButton"
            required property string rowId
            required label
            required property bool main
            readonly property string actionId: rowId
            readonly property string focusAction: rowId
            kind: main ? "primary" : "secondary"
            busy: row.busy
            width: Math.min(implicitWidth, row.lineWidth)
            x: 20 + row.layout.buttonsX + row.placeOf(actionButton).x
            y: row.places.buttonsY + row.placeOf(actionButton).y
            onImplicitWidthChanged: row.relayout()
            onTriggered: row.actionRequested(actionButton.rowId)
        }
    }
}
