import QtQuick
import Nortavine

// The button row at the bottom of a connection card's box: a hairline, then at the right "Save"
// and "QR code" (while the card has form fields) and one button per action of the card, in the
// service's order, the main action in the accent look; "Save" takes the accent look while the card
// has no actions. The buttons stay on one line while they fit and go on further lines, right-
// aligned, when the card is too narrow, so none runs off its edge; a button wider than the whole
// line (a long title's "Delete <title>") takes the line and cuts its caption. While one of the card's actions
// runs (`busy`) its action buttons are drawn dimmed and act on nothing, keeping the focus (the
// add-ons page's busy buttons). The row itself takes no focus.
Item {
    id: row

    // Rows of {rowId, label, main}, laid over in place by the card.
    property ListModel actions: null
    property bool save: false
    property bool savePrimary: false
    property bool qrButton: false
    property bool busy: false

    signal saveRequested()
    signal phoneRequested()
    signal actionRequested(string actionId)

    readonly property alias saveButton: saveButton
    readonly property alias qrCodeButton: qrCodeButton
    readonly property alias actionRepeater: actionRepeater
    // Bumped when a button comes, goes or changes its width, so the layout is worked out again.
    property int revision: 0

    function relayout() { row.revision = Shared.nextCount(row.revision) }
    // The line the buttons stand on.
    readonly property real lineWidth: Math.max(row.width - 40, 0)
    // The buttons shown, left to right.
    function buttons() {
        revision
        const out = []
        if (row.save) out.push(saveButton)
        if (row.qrButton) out.push(qrCodeButton)
        for (let i = 0; i < actionRepeater.count; ++i) {
            const item = actionRepeater.itemAt(i)
            if (item) out.push(item)
        }
        return out
    }
    function placeOf(item) {
        const list = row.buttons()
        const at = list.indexOf(item)
        return at >= 0 && at < layout.places.length ? layout.places[at] : { x: 0, y: 0, line: 0 }
    }
    readonly property var layout: {
        const list = row.buttons()
        return ServiceCardRules.buttonRowLayout(list.map(b => b.width), list.map(b => b.implicitHeight),
                                                row.lineWidth)
    }

    implicitHeight: layout.rowHeight
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(row.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    PillButton {
        id: saveButton
        objectName: "saveButton"
        visible: row.save
        kind: row.savePrimary ? "primary" : "secondary"
        label: ServiceCardRules.saveLabel
        width: Math.min(implicitWidth, row.lineWidth)
        x: 20 + row.placeOf(saveButton).x
        y: 14 + row.placeOf(saveButton).y
        onWidthChanged: row.revision = Shared.nextCount(row.revision)
        onActivated: row.saveRequested()
    }

    PillButton {
        id: qrCodeButton
        objectName: "qrButton"
        visible: row.qrButton
        kind: "qr"
        label: ServiceCardRules.qrButtonLabel
        width: Math.min(implicitWidth, row.lineWidth)
        x: 20 + row.placeOf(qrCodeButton).x
        y: 14 + row.placeOf(qrCodeButton).y
        onWidthChanged: row.revision = Shared.nextCount(row.revision)
        onActivated: row.phoneRequested()
    }

    Repeater {
        id: actionRepeater
        model: row.actions
        onItemAdded: row.revision = Shared.nextCount(row.revision)
        onItemRemoved: row.revision = Shared.nextCount(row.revision)

        AddonSyncButton {
            id: actionButton
            objectName: "actionButton"
            required property string rowId
            required label
            required property bool main
            readonly property string actionId: rowId
            // "disconnect" undoes the household's work: a card never opens on it.
            readonly property string focusAction: rowId
            kind: main ? "primary" : "secondary"
            busy: row.busy
            width: Math.min(implicitWidth, row.lineWidth)
            x: 20 + row.placeOf(actionButton).x
            y: 14 + row.placeOf(actionButton).y
            onWidthChanged: row.revision = Shared.nextCount(row.revision)
            onTriggered: row.actionRequested(actionButton.rowId)
        }
    }
}
