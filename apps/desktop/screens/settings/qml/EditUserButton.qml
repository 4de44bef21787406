import QtQuick
import Nortavine

// One of the Edit User page's buttons ("Save", "QR code"): a focus stop around the kit's pill.
// A click leaves keyboard mode, takes the focus and raises `activated`; Return or Space on the
// focused button raise it once per press (a held key's repeats, or a Return still held from the
// control before, do nothing); the accessible press raises it too. Every other key goes on to
// the frame. Gaining the focus reports the pill's rectangle.
Item {
    id: button

    property alias label: pill.label
    property alias kind: pill.kind
    signal activated()

    readonly property alias pill: pill

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.height
    width: implicitWidth
    height: implicitHeight
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat) button.activated()
    }
    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(button, button.width, button.height)
        if (!FocusState.keyboardActive) return
        const at = button.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(at.x, at.y, button.width, button.height)
    }

    PillButton {
        id: pill
        objectName: "pill"
        width: button.width
        activeFocusOnTab: false
        highlighted: button.activeFocus
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus(Qt.MouseFocusReason)
        }
        onActivated: button.activated()
    }
}
