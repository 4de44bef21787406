import QtQuick
import Nortavine

// One key of the on-screen keyboard: a rounded key with its label in the middle. The highlighted
// key wears a thick border in the text colour and a fill lighter than a key under the pointer, so
// the highlight is seen from across the room; a latched key (Shift, symbols) is lit, and while
// it is highlighted too a ring just outside it shows the highlight, which its own light border
// would not.
// A click or the accessible press raises `activate`; the key keeps no state of its own.
Item {
    id: key

    property int index: 0
    property string keyText: ""
    property string label: keyText
    property bool focused: false
    property bool latched: false
    signal activate()

    readonly property alias hovered: touch.containsMouse
    readonly property color fill: latched ? Brushes.withAlpha(Theme.text, 0.85)
                                          : (focused ? "#33FFFFFF" : (hovered ? "#24FFFFFF" : "#14FFFFFF"))

    height: 56

    Rectangle {
        id: body
        objectName: "body"
        anchors.fill: parent
        radius: 10
        color: key.fill
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }

        Accessible.role: Accessible.Button
        Accessible.name: key.label
        Accessible.onPressAction: key.activate()
    }

    Rectangle {
        id: outline
        objectName: "outline"
        anchors.fill: parent
        radius: 10
        color: "#00000000"
        border.width: key.focused ? 3 : 1
        border.color: key.focused ? Theme.text : "#14FFFFFF"
        Behavior on border.color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
    }

    Rectangle {
        objectName: "latchedRing"
        visible: key.focused && key.latched
        x: -4
        y: -4
        width: key.width + 8
        height: key.height + 8
        radius: 14
        color: "#00000000"
        border.width: 2
        border.color: Theme.text
    }

    Text {
        objectName: "label"
        x: (key.width - width) / 2
        y: (key.height - height) / 2
        text: key.label
        textFormat: Text.PlainText
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: key.latched ? "#FF0B0C10" : Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: key.label
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: key.activate()
    }
}
