import QtQuick
import Nortavine

// A pill button of the account page's forms as one focus stop: the kit's PillButton (`kind`
// "primary" for "Sign in", "Create" and "Unlock", "qr" for "QR code") drawn with its ring while
// it has the keys. Return and Space act once per press: the repeats of a held key do nothing. A
// click leaves keyboard mode, gives it the keys, then acts. On taking the keys it writes its
// rectangle, and reports it while keys are in use.
Item {
    id: pill

    property string label: ""
    property string kind: "primary"
    signal activated()

    readonly property alias button: button

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat) pill.activated()
    }
    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(pill, pill.width, pill.height)
        if (FocusState.keyboardActive) {
            const at = pill.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(at.x, at.y, pill.width, pill.height)
        }
    }

    PillButton {
        id: button
        objectName: "pillButton"
        anchors.fill: parent
        label: pill.label
        kind: pill.kind
        highlighted: pill.activeFocus
        onClicked: {
            FocusState.keyboardActive = false
            pill.forceActiveFocus(Qt.MouseFocusReason)
        }
        onActivated: pill.activated()
    }
}
