import QtQuick
import Nortavine

// A compact action button: a pill 34 high with a centred caption, over an accent underlay that
// tints its translucent fill. The parent's layout gives the width; the button is at least its
// caption + 28 wide. `highlighted` is the menu's keyboard cursor on it: while keys are in use it
// wears a 2 px ring 3 px outside the pill. A click, or the accessible press, raises `activated`.
Item {
    id: button

    property string label: ""
    property color textColor: Theme.text
    property color borderColor: "#14FFFFFF"
    property bool highlighted: false
    // "compact" (this menu pill), "primary", "secondary" or "qr" (the settings forms' pills).
    property string kind: "compact"
    signal activated()
    // A click, before `activated`: the owner moves its cursor here and leaves keyboard mode.
    signal clicked()

    readonly property bool ringShown: highlighted && FocusState.keyboardActive
    readonly property alias hovered: touch.containsMouse

    implicitWidth: caption.implicitWidth + 28
    implicitHeight: 34
    height: 34

    // The accent underlay: the pill in the accent at 45 %.
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Qt.rgba(Theme.accent.r, Theme.accent.g, Theme.accent.b, 0.45)
    }

    Rectangle {
        id: pill
        objectName: "pill"
        anchors.fill: parent
        radius: height / 2
        color: button.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: button.borderColor
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.activated()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: button.width + 6
        height: 40
        radius: height / 2
        color: "transparent"
        border.color: Theme.text
        border.width: button.ringShown ? 2 : 0
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            button.clicked()
            button.activated()
        }
    }

    Text {
        id: caption
        objectName: "caption"
        anchors.centerIn: parent
        text: button.label
        textFormat: Text.PlainText
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: button.textColor
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: button.label
    }
}
