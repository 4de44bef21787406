import QtQuick
import Nortavine

// The end of the accounts card: a hairline, "Add a user account", and a row with the kit's "Name"
// field and the primary "Add", which wraps when the card is narrow. "Add" hands the name on
// exactly as typed (the accounts service judges it) and empties the field at once; a confirmed
// on-screen entry or Return in the field only fills it.
Item {
    id: form

    signal addRequested(string name)
    readonly property alias field: nameField
    readonly property alias addButton: addButton

    implicitHeight: 16 + header.height + 12 + row.height + 16

    function add() {
        const name = nameField.text
        form.addRequested(name)
        nameField.clear()
    }

    Rectangle {
        objectName: "divider"
        x: 20
        y: 0
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: header
        objectName: "header"
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        text: "Add a user account"
        textFormat: Text.PlainText
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flow {
        id: row
        x: 20
        y: header.y + header.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: nameField
            objectName: "nameField"
            width: Math.min(300, parent.width)
            height: 42
            label: "Name"
            accessibleName: "New user account name"
            placeholder: "Name"
        }

        PillButton {
            id: addButton
            objectName: "addButton"
            label: "Add"
            kind: "primary"
            onActivated: form.add()
        }
    }
}
