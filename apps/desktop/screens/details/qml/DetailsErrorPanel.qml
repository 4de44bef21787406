import QtQuick
import Nortavine

// The details page when the title cannot be shown: the message card "Couldn't open this title"
// with the reason, the failure's way on when it has one (`view.wayOnLabel`, "Open Add-ons") and
// "Back". The buttons are the view's one row of focus positions (the way on first): the one the
// focus position names takes the keyboard focus, the first when the panel shows (unless the keys
// are in the navigation) and whenever the focus comes back to the details zone.
Item {
    id: panel
    property Item view: null
    readonly property string errorText: view ? view.errorText : ""
    readonly property string wayOnLabel: view ? view.wayOnLabel : ""
    readonly property alias card: card
    readonly property Item wayOnButton: wayOnLabel !== "" ? card.button : null
    readonly property Item backButton: wayOnLabel !== "" ? card.secondButton : card.button

    function buttonAt(index) { return index === 1 && wayOnLabel !== "" ? card.secondButton : card.button }

    function focusButton(index) {
        const button = buttonAt(index)
        if (!button) return
        button.focusTarget.forceActiveFocus()
        if (FocusState.keyboardActive) {
            const corner = button.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(corner.x, corner.y, button.width, button.height)
        }
    }
    function focusNamed() {
        focusButton(FocusState.zone === "details" && FocusState.focusGroup === 0 ? FocusState.focusIndex : 0)
    }

    Component.onCompleted: if (!(FocusState.keyboardActive && FocusState.zone === "nav")) focusNamed()

    Connections {
        target: FocusState
        function onZoneChanged() { if (FocusState.zone === "details") panel.focusNamed() }
        function onFocusIndexChanged() {
            if (FocusState.zone === "details" && FocusState.focusGroup === 0 && FocusState.focusIndex >= 0)
                panel.focusNamed()
        }
    }

    MessageCard {
        id: card
        objectName: "errorCard"
        width: panel.width
        height: panel.height
        icon: "info"
        title: "Couldn't open this title"
        message: panel.errorText
        actionLabel: panel.wayOnLabel !== "" ? panel.wayOnLabel : "Back"
        secondLabel: panel.wayOnLabel !== "" ? "Back" : ""
        onAction: if (panel.view) { if (panel.wayOnLabel !== "") panel.view.openWayOn(); else panel.view.goBack() }
        onSecondAction: if (panel.view) panel.view.goBack()
    }
}
