import QtQuick
import Nortavine

// Creating the master account, the first account of the device and the only one with a password:
// a hairline, "Master account", the "Name" and "Password" fields, "QR code" and "Create". The
// fields fill from the on-screen entry, by typing or from the phone ("QR code" offers both to the
// phone as `master-name` and `master-password`; the password is never sent to it). "Create" hands
// both texts to the frame's `createAccount` as typed and empties the password; the name stays. The
// application judges them and says so; the form goes once a master account exists.
Item {
    id: form

    property Item frame: null
    readonly property alias nameField: nameField
    readonly property alias passwordField: passwordField
    readonly property alias qrButton: qrButton
    readonly property alias createButton: createButton

    // The phone form was opened from here and is still up.
    property bool phonePending: false

    implicitHeight: AccountPageRules.formHeight(title.height, row.height)

    function focusFirst() { nameField.focusField() }

    function phoneFields() {
        return [{ id: "master-name", label: "Name", value: nameField.text, secret: false },
                { id: "master-password", label: "Password", value: "", secret: true }]
    }
    function showPhoneForm() {
        form.phonePending = true
        PhoneInput.openPhoneForm("Master account", form.phoneFields())
    }
    function create() {
        const name = nameField.text
        const password = passwordField.text
        passwordField.clear()
        if (form.frame) form.frame.createAccount(name, password)
    }

    // Back from the phone: the keys return to "QR code".
    Connections {
        target: PhoneInput
        function onShownChanged() {
            if (PhoneInput.shown || !form.phonePending) return
            form.phonePending = false
            qrButton.forceActiveFocus()
        }
    }

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: title
        objectName: "masterTitle"
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        text: "Master account"
        textFormat: Text.PlainText
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: Theme.text
        wrapMode: Text.WordWrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Flow {
        id: row
        x: 20
        y: 16 + title.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: nameField
            objectName: "nameField"
            width: Math.min(300, parent.width)
            label: "Name"
            accessibleName: "Master account name"
            placeholder: "Name"
            phoneFieldId: "master-name"
        }
        SettingsTextField {
            id: passwordField
            objectName: "passwordField"
            width: Math.min(300, parent.width)
            label: "Password"
            accessibleName: "Master account password"
            placeholder: "Password"
            secret: true
            phoneFieldId: "master-password"
        }
        PillButton {
            id: qrButton
            objectName: "qrButton"
            label: "QR code"
            kind: "qr"
            onActivated: form.showPhoneForm()
        }
        PillButton {
            id: createButton
            objectName: "createButton"
            label: "Create"
            kind: "primary"
            onActivated: form.create()
        }
    }
}
