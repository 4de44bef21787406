import QtQuick
import Nortavine

// One of a customisable row's three pill buttons ("Move up", "Wide cards" / "Posters", "Hide"):
// hands its action to the row. Focus position: the row's zone, group and first line, item
// `menuItem`.
Rectangle {
    id: button
    property Item row: null
    property int menuItem: 0
    property string label: ""
    property string actionId: ""

    readonly property bool focusTarget: !!row && FocusState.keyboardActive && FocusState.zone === row.focusZone
                                        && FocusState.focusGroup === row.focusGroup
                                        && FocusState.focusRow === row.focusRow && FocusState.focusIndex === menuItem

    width: caption.implicitWidth + 28
    height: 34
    radius: Theme.radiusPill
    color: touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
    Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    border.width: 1
    border.color: "#14FFFFFF"

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: activate()

    function activate() { if (row) row.menuAction(actionId) }

    Keys.onPressed: (event) => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        if (event.accepted) activate()
    }

    onFocusTargetChanged: if (focusTarget) forceActiveFocus()
    Component.onCompleted: if (focusTarget) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, 34)
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus()
            button.activate()
        }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: button.width + 6
        height: 40
        radius: Theme.radiusPill
        color: "#00000000"
        border.color: Theme.text
        border.width: button.activeFocus && FocusState.keyboardActive ? 2 : 0
    }

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        height: 34
        text: button.label
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: 600
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
