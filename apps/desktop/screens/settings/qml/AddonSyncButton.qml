import QtQuick
import Nortavine

// A button of the add-ons page (the add-on sync block's, and "Install"): the kit's PillButton that,
// while a link, a sync or an install runs (`busy`), is drawn at 0.4 and acts on nothing: it keeps the focus, Return and Space are still
// taken (once per press, the kit's rule) and do nothing, a click neither acts nor moves the focus,
// and the accessible press does nothing either. `triggered()` is the button's action.
PillButton {
    id: button

    property bool busy: false
    signal triggered()

    opacity: AddonsPageRules.buttonOpacity(busy)
    onActivated: if (AddonsPageRules.buttonsAct(button.busy)) button.triggered()

    // While busy a click lands here and goes no further (no focus move, no keyboard-mode change).
    MouseArea {
        objectName: "busyShield"
        anchors.fill: parent
        enabled: button.busy
        visible: enabled
        acceptedButtons: Qt.AllButtons
        cursorShape: Qt.ArrowCursor
    }
}
