import QtQuick
import Nortavine

// "Delete" on a user account's row: the kit's compact PillButton (which takes no focus of its own)
// as a focus stop. Return or Space act once per press (a held
// key's repeats, or a Return still held from the control before, do nothing); a click leaves
// keyboard mode, takes the focus and acts; the accessible press acts without moving the focus.
// The ring shows while the button has the focus and keys are in use.
Item {
    id: control

    property string label: ""
    property color textColor: Theme.text
    property color borderColor: "#14FFFFFF"
    signal activated()

    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight
    activeFocusOnTab: true

    Keys.onPressed: event => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat)
            control.activated()
    }

    onActiveFocusChanged: {
        if (!activeFocus)
            return
        Shared.writeFocusRect(control, control.width, control.height)
        if (FocusState.keyboardActive) {
            const at = control.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(at.x, at.y, control.width, control.height)
        }
    }

    PillButton {
        id: button
        objectName: "button"
        anchors.fill: parent
        label: control.label
        textColor: control.textColor
        borderColor: control.borderColor
        highlighted: control.activeFocus
        onClicked: {
            FocusState.keyboardActive = false
            control.forceActiveFocus(Qt.MouseFocusReason)
        }
        onActivated: control.activated()
    }
}
