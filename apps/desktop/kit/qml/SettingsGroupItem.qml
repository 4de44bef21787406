import QtQuick
import Nortavine

// One item of a settings group's grid: a pill 34 high showing the item's text, at least its
// cell's width and its label + 28. While it is the group's value it wears the chosen mark, never
// the focus look: the accent fill of `Brushes.buttonLooks.chosen`, a check mark before its label
// (18 more) and the label in bold. A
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
    // The check mark and its gap, before the chosen item's label.
    readonly property real markWidth: isSelected ? 14 + 4 : 0
    readonly property real tileWidth: isNaN(restingCaption.implicitWidth) ? cellWidth : Math.max(cellWidth, restingCaption.implicitWidth + markWidth + 28)

    objectName: "option"
    width: tileWidth
    height: 34
    implicitWidth: restingCaption.implicitWidth + markWidth + 28
    implicitHeight: 34

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 999
        color: tile.isSelected ? Brushes.buttonLooks.chosen.fill : touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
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

    // The label as it rests, which gives the width.
    Text {
        id: restingCaption
        visible: false
        text: tile.text
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }

    Row {
        objectName: "content"
        anchors.centerIn: parent
        spacing: 4

        IconGlyph {
            objectName: "check"
            visible: tile.isSelected
            anchors.verticalCenter: parent.verticalCenter
            name: "check"
            size: 14
            strokeWidth: 2.4
            color: caption.color
        }

        Text {
            id: caption
            objectName: "caption"
            anchors.verticalCenter: parent.verticalCenter
            text: tile.text
            textFormat: Text.PlainText
            font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
            font.weight: tile.isSelected ? Font.Bold : Font.DemiBold
            color: tile.isSelected ? Brushes.buttonLooks.chosen.caption : Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: tile.text
        }
    }
}
