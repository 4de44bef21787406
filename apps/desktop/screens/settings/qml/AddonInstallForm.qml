import QtQuick
import Nortavine

// The end of an add-on list: a hairline, "Install an add-on" over "Paste the add-on's manifest
// address." (both wrapping), then the kit's address field (300 wide, narrower only when the column
// leaves no room for the button; no phone entry) and the primary "Install", 8 apart. "Install",
// Return typed into the field and a confirmed on-screen entry all raise `installRequested` with the
// text exactly as it stands; what happens to the text afterwards is the list's.
Item {
    id: form

    signal installRequested(string address)
    readonly property alias field: addressField
    readonly property alias installButton: installButton

    implicitHeight: 16 + headings.height + 12 + Math.max(addressLine.height, 42) + 16

    function install() { form.installRequested(addressField.text) }

    Rectangle {
        objectName: "divider"
        x: 20
        y: 0
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Column {
        id: headings
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        spacing: 3

        Text {
            objectName: "heading"
            width: parent.width
            text: AddonListRules.installHeading
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            objectName: "hint"
            width: parent.width
            text: AddonListRules.installHint
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // The box and "Install" on one line; on a column too narrow for both, "Install" goes under it.
    Flow {
        id: addressLine
        objectName: "addressLine"
        x: 20
        y: headings.y + headings.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: addressField
            objectName: "addressField"
            width: AddonListRules.fieldWidth(form.width, installButton.implicitWidth)
            height: 42
            label: AddonListRules.addressPlaceholder
            accessibleName: AddonListRules.addressName
            placeholder: AddonListRules.addressPlaceholder
            onAccepted: form.install()
        }

        PillButton {
            id: installButton
            objectName: "installButton"
            width: implicitWidth
            label: AddonListRules.installLabel
            kind: "primary"
            onActivated: form.install()
        }
    }
}
