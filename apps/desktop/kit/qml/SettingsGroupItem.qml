import QtQuick
import Nortavine

// One item of a settings group's grid: a pill 34 high showing the item's text, at least its
// cell's width and its label + 28, filled with the text colour while it is the group's value. A
// click leaves keyboard mode, takes the focus and raises `clicked`; Return or Space raise it once
// per press; other keys go on to the page. The tile never marks itself: the group's next record
// does. On gaining focus it writes its window rectangle, and reports it while keys are in use.
FocusScope {
    id: tile

    property int row: 0
    property int column: 0
    property int columns: 2
    property real cellWidth: 0
    // The item texts and, for each, the value it stands for (the text itself when not given).
    property var items: []
    property var values: []
    // The group's value: the item that stands for it is marked (while `marks`: a setting that is
    // its own single item marks nothing).
    property string current: ""
    property bool marks: true
    signal clicked()

    readonly property int itemIndex: PageStateLayout.settingsGridItem(row, column, columns)
    readonly property string text: items && itemIndex >= 0 && itemIndex < items.length ? String(items[itemIndex]) : ""
    readonly property string value: values && itemIndex >= 0 && itemIndex < values.length ? String(values[itemIndex]) : text
    readonly property bool isSelected: marks && value === current
    // The names the settings rows' tests and tools read.
    readonly property string label: text
    readonly property bool selected: isSelected
    readonly property alias focusTarget: focusArea
    readonly property alias hasFocus: focusArea.activeFocus
    readonly property bool ringShown: focusArea.activeFocus && FocusState.keyboardActive
    readonly property real tileWidth: isNaN(caption.implicitWidth) ? cellWidth : Math.max(cellWidth, caption.implicitWidth + 28)

    objectName: "option"
    width: tileWidth
    height: 34
    implicitWidth: caption.implicitWidth + 28
    implicitHeight: 34

    // The accent shadow behind the translucent body.
    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusPill
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    }

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 999
        color: tile.isSelected ? Theme.text : touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
        border.width: tile.isSelected ? 0 : 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
        Accessible.role: Accessible.Button
        Accessible.name: tile.text
        Accessible.onPressAction: tile.clicked()
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            focusArea.forceActiveFocus(Qt.MouseFocusReason)
            tile.clicked()
        }
    }

    Item {
        id: focusArea
        anchors.fill: parent
        focus: true
        activeFocusOnTab: true
        Keys.onPressed: event => {
            if (!Shared.isActivation(event)) {
                event.accepted = false
                return
            }
            event.accepted = true
            if (!event.isAutoRepeat)
                tile.clicked()
        }
        onActiveFocusChanged: {
            if (!activeFocus) return
            Shared.writeFocusRect(tile, tile.width, 34)
            if (FocusState.keyboardActive) {
                const p = tile.mapToItem(null, 0, 0)
                FocusState.reportFocusRect(p.x, p.y, tile.width, 34)
            }
        }
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: tile.width + 6
        height: 40
        radius: 999
        color: "transparent"
        border.color: Theme.text
        border.width: tile.ringShown ? 2 : 0
    }

    Text {
        id: caption
        objectName: "caption"
        anchors.centerIn: parent
        text: tile.text
        textFormat: Text.PlainText
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        font.weight: Font.DemiBold
        color: tile.isSelected ? "#FF100C0B" : Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: tile.text
    }
}
