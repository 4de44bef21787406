import QtQuick
import Nortavine

// The PIN of the active profile, at the top of the manage card: "PIN for this profile", its hint,
// a masked field (also filled from the phone as "profile-pin") and "Set PIN". Only "Set PIN" sends
// the text, as it is: an empty one removes the PIN. Return typed in the field and a confirmed
// on-screen entry only fill it. The field is emptied after every request, before any answer.
Item {
    id: form

    property Item frame: null

    readonly property alias field: pinField
    readonly property alias setButton: setButton

    implicitHeight: body.implicitHeight

    function submit() {
        const pin = pinField.text
        pinField.clear()
        if (form.frame) form.frame.setProfilePin(pin)
    }

    Column {
        id: body
        x: 20
        width: Math.max(form.width - 40, 0)
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Column {
            width: body.width
            spacing: 3

            Text {
                objectName: "heading"
                width: parent.width
                text: "PIN for this profile"
                textFormat: Text.PlainText
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: Theme.text
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Text {
                objectName: "hint"
                width: parent.width
                text: "4 to 12 digits. Leave it empty to remove the PIN."
                textFormat: Text.PlainText
                font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
                color: Theme.textMuted
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Flow {
            width: body.width
            spacing: 8

            SettingsTextField {
                id: pinField
                objectName: "newPinField"
                width: Math.min(300, parent.width)
                height: 42
                label: "New PIN"
                placeholder: "New PIN"
                secret: true
                phoneFieldId: "profile-pin"
                onAccepted: if (ProfilesPageRules.submitsOnAccept("newPin")) form.submit()
            }

            PillButton {
                id: setButton
                objectName: "setPinButton"
                label: "Set PIN"
                kind: "secondary"
                onActivated: form.submit()
            }
        }
    }
}
