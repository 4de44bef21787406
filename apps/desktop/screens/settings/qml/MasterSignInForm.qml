import QtQuick
import Nortavine

// The password sign-in of the account page, for the account picked in the chooser (in practice
// the master account, the only one with a password): a hairline, "Master password", a masked
// field and "Sign in". A confirmed on-screen entry, or Return typed into the field, signs in at
// once; "Sign in" sends what the field holds, empty included. The password goes to the frame's
// `signIn` with the chosen row, as typed, and the field is emptied after every attempt. Nothing is
// sent while no row is chosen.
Item {
    id: form

    property Item frame: null
    readonly property alias field: field
    readonly property alias button: button

    implicitHeight: AccountPageRules.formHeight(caption.height, row.height)

    // Keys into the form land on the password field.
    function focusFirst() { field.focusField() }

    function accountCount() {
        const accounts = form.frame && form.frame.settingsState ? form.frame.settingsState.accounts : null
        if (!accounts) return 0
        return accounts.count !== undefined ? accounts.count : (accounts.length || 0)
    }
    function signIn(password) {
        const request = AccountPageRules.signInRequest(form.frame ? form.frame.chosenAccountIndex : -1, form.accountCount())
        field.clear()
        if (request.send) form.frame.signIn(request.row, password)
    }

    Rectangle {
        objectName: "divider"
        x: 20
        width: Math.max(form.width - 40, 0)
        height: 1
        color: "#14FFFFFF"
    }

    Text {
        id: caption
        objectName: "caption"
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        text: "Master password"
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
        y: 16 + caption.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: field
            objectName: "passwordField"
            width: Math.min(300, parent.width)
            label: "Master password"
            placeholder: "Master password"
            secret: true
            onAccepted: form.signIn(field.text)
        }
        PillButton {
            id: button
            objectName: "signInButton"
            label: "Sign in"
            kind: "primary"
            onActivated: form.signIn(field.text)
        }
    }
}
