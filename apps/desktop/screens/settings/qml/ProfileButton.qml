import QtQuick
import Nortavine

// A pill of the profiles page (the kit's PillButton) as one Tab stop: Return or Space act once per
// press (a held key's repeats do nothing), other keys travel on to the frame. A click leaves
// keyboard mode, takes the focus and acts; the accessible press acts without moving the focus.
// Gaining the focus writes the pill's rectangle, and reports it while keys are in use.
Item {
    id: button

    property string label: ""
    // PillButton's kind: "primary", "secondary" or "qr".
    property string kind: "secondary"
    signal activated()

    readonly property alias focusTarget: scope
    readonly property alias pill: pill
    readonly property bool hasFocus: scope.activeFocus

    implicitWidth: pill.implicitWidth
    implicitHeight: pill.height

    PillButton {
        id: pill
        objectName: "pillButton"
        width: button.width
        label: button.label
        kind: button.kind
        highlighted: scope.activeFocus
        onClicked: {
            FocusState.keyboardActive = false
            scope.forceActiveFocus(Qt.MouseFocusReason)
        }
        onActivated: button.activated()
    }

    Item {
        id: scope
        objectName: "buttonScope"
        anchors.fill: pill
        activeFocusOnTab: true
        Keys.onPressed: event => {
            const answer = ProfilesPageRules.keyAnswer(event.key, event.isAutoRepeat)
            event.accepted = answer !== "pass"
            if (answer === "activate") button.activated()
        }
        onActiveFocusChanged: {
            if (!activeFocus) return
            Shared.writeFocusRect(pill, pill.width, pill.height)
            if (FocusState.keyboardActive) {
                const at = pill.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(at.x, at.y, pill.width, pill.height)
            }
        }
    }
}
