import QtQuick
import Nortavine

// One row of the title menu, 48 high: a label on a rounded body that fills while the row is the
// menu's choice (whatever the input) and wears a ring while keys are in use, so the choice is
// seen from across the room. A click raises `clicked`.
Item {
    id: row

    property string label: ""
    property bool highlighted: false
    property bool muted: false // the "Cancel" row
    signal clicked()

    readonly property bool ringShown: highlighted && FocusState.keyboardActive
    readonly property alias hovered: touch.containsMouse

    implicitHeight: 48
    height: 48

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 12
        color: row.highlighted ? "#24FFFFFF" : (row.hovered ? "#14FFFFFF" : "#00000000")
        border.color: Theme.text
        border.width: row.ringShown ? 2 : 0
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: row.label
        Accessible.onPressAction: row.clicked()
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }

    Text {
        id: text
        objectName: "label"
        x: 16
        y: (48 - height) / 2
        width: row.width - 32
        text: row.label
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: row.muted ? Theme.textMuted : Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: row.label
    }
}
