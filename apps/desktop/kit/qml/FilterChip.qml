import QtQuick
import Nortavine

// One option of a page filter as a pill. The option in force is filled in the accent
// (`Brushes.buttonLooks.chosen`), a mark apart from the white focus ring. Takes the keyboard focus
// when the focus position names it (zone "content",
// (region, filter, option)) and reports its rectangle; Return, Space or a click raises `chosen`.
Item {
    id: chip

    property string label: ""
    property bool selected: false
    property int focusGroup: -1
    property int focusRow: 0
    property int focusIndex: 0

    signal chosen()

    readonly property bool requested: FocusState.keyboardActive && FocusState.zone === "content"
                                      && FocusState.focusGroup === focusGroup && FocusState.focusRow === focusRow
                                      && FocusState.focusIndex === focusIndex && focusGroup >= 0
    readonly property bool hovered: touchArea.containsMouse

    y: 4
    height: 34
    activeFocusOnTab: true

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: chip.chosen()

    Keys.onPressed: (event) => {
        event.accepted = Shared.isActivation(event)
        if (event.accepted) chip.chosen()
    }

    onRequestedChanged: if (requested) forceActiveFocus()
    Component.onCompleted: if (requested) forceActiveFocus()
    onActiveFocusChanged: {
        if (!activeFocus || !FocusState.keyboardActive) return
        const corner = mapToItem(null, 0, 0)
        FocusState.reportFocusRect(corner.x, corner.y, width, 34)
    }

    Rectangle {
        id: body
        objectName: "body"
        width: chip.width
        height: 34
        radius: height / 2
        color: chip.selected ? Brushes.buttonLooks.chosen.fill : chip.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: chip.selected ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }

        Text {
            objectName: "label"
            anchors.fill: parent
            text: chip.label
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: 600
            color: chip.selected ? Brushes.buttonLooks.chosen.caption : Theme.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            maximumLineCount: 1
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    MouseArea {
        id: touchArea
        anchors.fill: body
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            chip.forceActiveFocus()
            chip.chosen()
        }
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: chip.width + 6
        height: 40
        radius: height / 2
        color: "#00000000"
        border.color: Theme.text
        border.width: chip.activeFocus && FocusState.keyboardActive ? 2 : 0
    }
}
