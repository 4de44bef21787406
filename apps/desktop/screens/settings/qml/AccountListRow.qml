import QtQuick
import Nortavine

// One account of the accounts on this device: its name (wrapping, as plain text) over "Master
// account" or "User account", and "Delete" at the top right of a user account's row. Every row
// but the first has a hairline along its top. A row is at least 64 high; the texts are centred
// between 14 above and below, the button stays at the top. The row does not mark who is signed
// in. "Delete" raises `deleteRequested`; the owner reads the row's index at that moment.
Item {
    id: row

    property string name: ""
    property bool master: false
    property int rowIndex: 0
    signal deleteRequested()

    readonly property bool deletable: AccountListRules.deletable(master)
    readonly property Item deleteButton: actions.item
    readonly property real actionsWidth: actions.item ? actions.item.width : 0
    readonly property real columnWidth: Math.max(width - 40 - 24 - actionsWidth, 0)

    implicitHeight: AccountListRules.rowHeight(texts.implicitHeight, deletable)
    height: implicitHeight

    Rectangle {
        objectName: "divider"
        visible: row.rowIndex > 0
        x: 20
        y: 0
        width: Math.max(row.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: texts
        x: 20
        y: 14 + Shared.centreIn(row.height - 28, implicitHeight)
        width: row.columnWidth
        spacing: 3

        Text {
            objectName: "name"
            visible: row.name !== ""
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: row.name
        }

        Text {
            objectName: "kind"
            width: parent.width
            text: AccountListRules.kindText(row.master)
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Loader {
        id: actions
        active: row.deletable
        x: row.width - 20 - width
        y: 14
        sourceComponent: AccountsOnDeviceButton {
            objectName: "deleteButton"
            readonly property string focusAction: "delete"
            label: "Delete"
            textColor: Theme.danger
            borderColor: Shared.withAlpha(Theme.danger, 0.5)
            onActivated: row.deleteRequested()
        }
    }
}
