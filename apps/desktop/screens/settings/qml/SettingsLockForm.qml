import QtQuick
import Nortavine

// The settings lock of the account page: a hairline, "Settings are locked" with why, a masked
// "Master password" field and "Unlock". A confirmed on-screen entry, or Return typed into the
// field, unlocks at once; "Unlock" sends what the field holds. The password goes to the frame's
// `unlockSettings` as typed and the field is emptied after every attempt; the application says
// whether it was right.
Item {
    id: form

    property Item frame: null
    readonly property alias field: field
    readonly property alias button: button

    implicitHeight: AccountPageRules.formHeight(header.height, row.height)

    function focusFirst() { field.focusField() }

    function unlock(password) {
        field.clear()
        if (form.frame) form.frame.unlockSettings(password)
    }

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: header
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        spacing: 3

        Text {
            objectName: "lockTitle"
            width: header.width
            text: "Settings are locked"
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "lockExplanation"
            width: header.width
            text: "They are managed by the master account. Enter the master password to change them."
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Flow {
        id: row
        x: 20
        y: 16 + header.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: field
            objectName: "unlockField"
            width: Math.min(300, parent.width)
            label: "Master password"
            placeholder: "Master password"
            secret: true
            onAccepted: form.unlock(field.text)
        }
        PillButton {
            id: button
            objectName: "unlockButton"
            label: "Unlock"
            kind: "primary"
            onActivated: form.unlock(field.text)
        }
    }
}
