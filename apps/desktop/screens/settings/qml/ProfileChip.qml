import QtQuick
import Nortavine

// One chip of the profiles card (the kit's ChoiceChip, filled while `active`): a profile's label
// with " (PIN)" for a profile that has one, or "Account default". It is its label plus 20 on each
// side, 42 high, and one Tab stop: Return or Space act once per press, other keys travel on; a
// click leaves keyboard mode, takes the focus and acts. The ring shows only while keys are in use.
Item {
    id: chip

    property string label: ""
    property bool active: false
    property bool hasPin: false
    signal activated()

    readonly property string shownLabel: ProfilesPageRules.chipLabel(label, hasPin)
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    implicitWidth: ProfilesPageRules.chipWidth(measure.advanceWidth)
    implicitHeight: 42
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: shownLabel
    Accessible.onPressAction: chip.activated()

    TextMetrics {
        id: measure
        text: chip.shownLabel
        font.pixelSize: 14
        font.weight: Font.DemiBold
    }

    ChoiceChip {
        id: face
        objectName: "choiceChip"
        anchors.fill: parent
        label: chip.shownLabel
        selected: chip.active
        activeFocusOnTab: false
    }

    MouseArea {
        objectName: "chipTouch"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            chip.forceActiveFocus(Qt.MouseFocusReason)
            chip.activated()
        }
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: chip.width + 6
        height: 48
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: chip.ringShown ? 2 : 0
        visible: border.width > 0
    }

    Keys.onPressed: event => {
        const answer = ProfilesPageRules.keyAnswer(event.key, event.isAutoRepeat)
        event.accepted = answer !== "pass"
        if (answer === "activate") chip.activated()
    }

    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(chip, chip.width, 42)
        if (FocusState.keyboardActive) {
            const at = chip.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(at.x, at.y, chip.width, 42)
        }
    }
}
