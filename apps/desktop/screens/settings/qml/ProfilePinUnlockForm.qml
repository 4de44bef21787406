import QtQuick
import Nortavine

// The PIN of the profile waiting for it, under the chips: a hairline, "Enter the profile's PIN",
// a masked field and "Unlock". "Unlock", Return typed in the field and a confirmed on-screen entry
// all send the text as it is (empty included) and empty the field before any answer; the
// controller checks it. A PIN typed for one profile is dropped when another one starts waiting.
Item {
    id: form

    property Item frame: null
    // The row of the profile waiting for its PIN (the page's pinProfileIndex).
    property int waitingRow: -1

    readonly property alias field: pinField
    readonly property alias unlockButton: unlockButton

    implicitHeight: body.implicitHeight

    onWaitingRowChanged: pinField.clear()

    function submit() {
        const pin = pinField.text
        pinField.clear()
        if (form.frame) form.frame.unlockProfile(pin)
    }

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(form.width - 40, 0)
        height: 1
        color: Theme.tint8
    }

    Column {
        id: body
        x: 20
        width: Math.max(form.width - 40, 0)
        topPadding: 16
        bottomPadding: 16
        spacing: 12

        Text {
            objectName: "heading"
            width: body.width
            text: "Enter the profile's PIN"
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Flow {
            width: body.width
            spacing: 8

            SettingsTextField {
                id: pinField
                objectName: "unlockPinField"
                width: Math.min(300, parent.width)
                height: 42
                label: "PIN"
                placeholder: "PIN"
                secret: true
                onAccepted: if (ProfilesPageRules.submitsOnAccept("unlockPin")) form.submit()
            }

            PillButton {
                id: unlockButton
                objectName: "unlockButton"
                label: "Unlock"
                kind: "primary"
                onActivated: form.submit()
            }
        }
    }
}
