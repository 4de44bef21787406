import QtQuick
import Nortavine

// An entry of the account menu ("Add user", "Settings"): a pill 42 high with an icon and a label,
// at least 284 wide. It wears a ring while the menu's cursor is on it and keys are in use. A
// click raises `clicked`.
Item {
    id: entry

    property string label: ""
    property string icon: ""
    property bool highlighted: false
    signal clicked()

    readonly property bool ringShown: highlighted && FocusState.keyboardActive
    readonly property alias hovered: touch.containsMouse

    implicitWidth: Math.max(284, content.implicitWidth + 40)
    implicitHeight: 42
    width: implicitWidth
    height: 42

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    }

    Rectangle {
        objectName: "pill"
        anchors.fill: parent
        radius: height / 2
        color: entry.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: entry.label
        Accessible.onPressAction: entry.clicked()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: entry.width + 6
        height: 48
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: entry.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.clicked()
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        IconGlyph {
            name: entry.icon
            size: 18
            color: Theme.text
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            height: 42
            text: entry.label
            textFormat: Text.PlainText
            font.pixelSize: 14
            font.weight: Font.DemiBold
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: entry.label
        }
    }
}
