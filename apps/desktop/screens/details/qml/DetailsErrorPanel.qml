import QtQuick
import Nortavine

// The details page when the title cannot be shown: the message card "Couldn't open this title"
// with the reason and "Back". Back takes the keyboard focus when the panel shows (unless the keys
// are in the navigation) and whenever the focus comes back to the details zone.
Item {
    id: panel
    property Item view: null
    readonly property string errorText: view ? view.errorText : ""
    readonly property alias card: card
    readonly property Item backButton: card.button

    function focusBack() {
        if (!card.button) return
        card.button.focusTarget.forceActiveFocus()
        if (FocusState.keyboardActive) {
            const corner = card.button.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(corner.x, corner.y, card.button.width, card.button.height)
        }
    }

    Component.onCompleted: if (!(FocusState.keyboardActive && FocusState.zone === "nav")) focusBack()

    Connections {
        target: FocusState
        function onZoneChanged() { if (FocusState.zone === "details") panel.focusBack() }
    }

    MessageCard {
        id: card
        objectName: "errorCard"
        width: panel.width
        height: panel.height
        icon: "info"
        title: "Couldn't open this title"
        message: panel.errorText
        actionLabel: "Back"
        onAction: if (panel.view) panel.view.goBack()
    }
}
