import QtQuick
import Nortavine

// One tile of the icon grid: the icon on its colour, brighter under the pointer or the focus,
// a check mark in an accent badge at its top right while it is the shown icon (its own sign, not
// a ring: the ring is the focus, shown while keys are in use). A click, or
// Return or Space once per press, or the accessible press, picks it (nothing is saved). Arrows
// move the focus within the grid's eight columns (EditUserRules.gridKey); the keys it does not
// take go on to the frame.
Item {
    id: cell

    property string icon: ""
    property color tileColor: "transparent"
    property int gridIndex: 0
    property int iconCount: 0
    property bool selected: false
    property real size: 84
    property real emojiSize: 46
    signal picked(string icon)
    signal focusRequested(int index)

    readonly property alias hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    width: size
    height: size
    activeFocusOnTab: true

    Keys.onPressed: (event) => {
        const step = EditUserRules.gridKey(event.key, event.isAutoRepeat, cell.gridIndex, cell.iconCount)
        if (step.keyboardMode) FocusState.keyboardActive = true
        event.accepted = step.consumed
        if (step.pick) cell.picked(cell.icon)
        if (step.target >= 0) cell.focusRequested(step.target)
    }
    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(cell, cell.size, cell.size)
        if (!FocusState.keyboardActive) return
        const at = cell.mapToItem(null, 0, 0)
        FocusState.reportFocusRect(at.x, at.y, cell.size, cell.size)
    }

    Rectangle {
        id: tile
        objectName: "tile"
        anchors.fill: parent
        radius: 10
        color: cell.hovered || cell.activeFocus ? Theme.brighten(cell.tileColor, 0.15) : cell.tileColor
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: EditUserRules.cellLabel(cell.icon)
        Accessible.checkable: true
        Accessible.checked: cell.selected
        Accessible.onPressAction: cell.picked(cell.icon)
    }

    MouseArea {
        id: touch
        objectName: "touch"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            cell.forceActiveFocus(Qt.MouseFocusReason)
            cell.picked(cell.icon)
        }
    }

    Text {
        objectName: "emoji"
        anchors.centerIn: parent
        text: cell.icon
        textFormat: Text.PlainText
        font.family: EditUserRules.emojiFont
        font.pixelSize: Math.max(Math.round(cell.emojiSize), 1)
        color: "#FFFFFF"
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: cell.icon
    }

    Rectangle {
        objectName: "chosenBadge"
        visible: cell.selected
        x: cell.size - width - 5
        y: 5
        width: 24
        height: 24
        radius: 12
        color: Brushes.buttonLooks.chosen.fill
        // A dark edge parts it from a tile of the same colour.
        border.width: 2
        border.color: "#99000000"

        IconGlyph {
            objectName: "check"
            anchors.centerIn: parent
            name: "check"
            size: 16
            strokeWidth: 2.4
            color: Brushes.buttonLooks.chosen.caption
        }
    }

    Rectangle {
        objectName: "ring"
        x: -5
        y: -5
        width: cell.size + 10
        height: cell.size + 10
        radius: 14
        color: "transparent"
        border.color: Theme.text
        border.width: cell.ringShown ? 2 : 0
        visible: cell.ringShown
    }
}
