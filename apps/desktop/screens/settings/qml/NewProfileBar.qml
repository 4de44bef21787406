import QtQuick
import Nortavine

// The add area's row: the new profile's name, "Add", "Add kids profile" and "QR code". The name is
// typed directly after a click, on the on-screen keyboard, or on the phone ("profile-name"). Return
// typed in the field and the keyboard's Done add an ordinary profile at once, as "Add" does; a
// phone value only fills the field. "Add" and "Add kids profile" send the name as it is (the
// controller checks it) and empty the field. "QR code" asks the page to open its phone form. The
// row wraps when the section is narrow.
Flow {
    id: bar

    property Item frame: null
    signal phoneRequested()

    readonly property alias nameField: nameField
    readonly property alias addButton: addButton
    readonly property alias addKidsButton: addKidsButton
    readonly property alias qrButton: qrButton

    spacing: 8

    function add(kids) {
        const name = nameField.text
        nameField.clear()
        if (bar.frame) bar.frame.createProfile(name, kids)
    }

    SettingsTextField {
        id: nameField
        objectName: "newProfileNameField"
        width: Math.min(300, parent.width)
        height: 42
        label: "New profile name"
        placeholder: "New profile name"
        phoneFieldId: "profile-name"
        onAccepted: if (ProfilesPageRules.submitsOnAccept("newProfileName")) bar.add(false)
    }

    PillButton {
        id: addButton
        objectName: "addProfileButton"
        label: "Add"
        kind: "primary"
        onActivated: bar.add(false)
    }

    PillButton {
        id: addKidsButton
        objectName: "addKidsProfileButton"
        label: "Add kids profile"
        kind: "secondary"
        onActivated: bar.add(true)
    }

    PillButton {
        id: qrButton
        objectName: "qrButton"
        label: "QR code"
        kind: "qr"
        onActivated: bar.phoneRequested()
    }
}
