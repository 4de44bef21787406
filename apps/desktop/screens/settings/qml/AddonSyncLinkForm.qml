import QtQuick
import Nortavine

// The add-on sync card while nothing is linked: "Link your <service> account", "Imports its
// add-ons into the lists above.", the e-mail and the masked password fields, "Link and sync"
// (primary) and "QR code". The fields fill from the on-screen entry, by typing or from the phone
// ("QR code" offers both as `sync-email` and `sync-password`; the password is never sent to it).
// "Link and sync" hands both texts to the frame's `linkAddonSync` as typed; Return typed into the
// password, or a confirmed on-screen entry of it, links at once when there is a password. The
// password is emptied after each link request, the e-mail stays. While a link or sync runs the
// button reads "Linking…", is dimmed and, like the password's Return, sends nothing (the typed
// password then stays for the next try). The form checks nothing: the application does.
Item {
    id: form

    property Item frame: null
    readonly property var settingsState: frame ? frame.settingsState : null
    readonly property bool busy: !!(settingsState && settingsState.addonSyncBusy)
    readonly property string serviceName: settingsState && settingsState.addonSyncName !== undefined
                                          && settingsState.addonSyncName !== null
                                          ? String(settingsState.addonSyncName) : ""
    readonly property alias title: title
    readonly property alias emailField: emailField
    readonly property alias passwordField: passwordField
    readonly property alias linkButton: linkButton
    readonly property alias qrButton: qrButton

    // The phone form was opened from here and is still up.
    property bool phonePending: false

    implicitHeight: 16 + texts.height + 12 + row.height + 16

    function focusFirst() {
        emailField.focusField()
        return true
    }

    function phoneFields() {
        return [{ id: "sync-email", label: "Email", value: emailField.text, secret: false },
                { id: "sync-password", label: "Password", value: "", secret: true }]
    }
    function showPhoneForm() {
        form.phonePending = true
        PhoneInput.openPhoneForm(AddonsPageRules.phoneTitle(form.serviceName), form.phoneFields())
    }
    // `way` is "button" or "password" (Return in it, or a confirmed entry of it).
    function submit(way) {
        const email = emailField.text
        const password = passwordField.text
        const request = AddonsPageRules.linkRequest(way, form.busy, password)
        if (request.clearPassword) passwordField.clear()
        if (request.send && form.frame) form.frame.linkAddonSync(email, password)
    }

    // The arrows between the form's own controls, in reading order: Left and Right to the one
    // before or after, Up and Down to the line above or below (the fields wrap onto lines of their
    // own on a narrow page). A key with nowhere to go in the form travels on.
    Keys.onPressed: event => {
        const order = [emailField, passwordField, linkButton, qrButton]
        const at = order.findIndex(c => c.activeFocus)
        if (at < 0) return
        const here = order[at].y
        let next = -1
        if (event.key === Qt.Key_Right) next = at + 1 < order.length ? at + 1 : -1
        else if (event.key === Qt.Key_Left) next = at - 1
        else if (event.key === Qt.Key_Down) next = order.findIndex((c, i) => i > at && c.y > here)
        else if (event.key === Qt.Key_Up) {
            for (let i = at - 1; i >= 0; --i)
                if (order[i].y < here) { next = i; break }
        } else return
        if (next < 0) return
        if (order[next] === emailField || order[next] === passwordField) order[next].focusField()
        else order[next].forceActiveFocus(Qt.TabFocusReason)
        event.accepted = true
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

    Column {
        id: texts
        x: 20
        y: 16
        width: Math.max(form.width - 40, 0)
        spacing: 3

        Text {
            id: title
            objectName: "formTitle"
            width: parent.width
            text: AddonsPageRules.formTitle(form.serviceName)
            textFormat: Text.PlainText
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: Theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Text {
            objectName: "formDescription"
            width: parent.width
            text: AddonsPageRules.formDescription
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            color: Theme.textMuted
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    // One line on a wide page, the two fields sharing what the buttons leave (300 at most); on a
    // narrow one (460 at 860 x 560) the cells wrap instead of running out of the card.
    TextMetrics {
        id: linkCaption
        text: AddonsPageRules.linkLabel(false)
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }
    readonly property real fieldWidth: {
        const buttons = Math.ceil(linkCaption.advanceWidth) + 40 + qrButton.implicitWidth
        const shared = Math.floor((row.width - buttons - 3 * row.spacing) / 2)
        return shared >= 240 ? Math.min(300, shared) : Math.min(300, row.width)
    }
    Flow {
        id: row
        x: 20
        y: texts.y + texts.height + 12
        width: Math.max(form.width - 40, 0)
        spacing: 8

        SettingsTextField {
            id: emailField
            objectName: "emailField"
            width: form.fieldWidth
            label: "Email"
            accessibleName: AddonsPageRules.emailLabel(form.serviceName)
            placeholder: "Email"
            phoneFieldId: "sync-email"
        }
        SettingsTextField {
            id: passwordField
            objectName: "passwordField"
            width: form.fieldWidth
            label: "Password"
            accessibleName: AddonsPageRules.passwordLabel(form.serviceName)
            placeholder: "Password"
            secret: true
            phoneFieldId: "sync-password"
            onAccepted: form.submit("password")
        }
        AddonSyncButton {
            id: linkButton
            objectName: "linkButton"
            kind: "primary"
            label: AddonsPageRules.linkLabel(form.busy)
            busy: form.busy
            onTriggered: form.submit("button")
        }
        PillButton {
            id: qrButton
            objectName: "qrButton"
            label: "QR code"
            kind: "qr"
            onActivated: form.showPhoneForm()
        }
    }
}
