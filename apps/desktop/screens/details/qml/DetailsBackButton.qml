import QtQuick
import Nortavine

// The round Back button at the header's top left: a dark disc (a light film under the pointer)
// with the back arrow. Pointer and accessibility only; Escape and Back reach the root window.
Rectangle {
    id: back
    property Item view: null

    objectName: "backButton"
    x: 40
    y: 28
    width: 44
    height: 44
    radius: 22
    color: touch.containsMouse ? "#24FFFFFF" : "#66000000"
    border.width: 1
    border.color: "#14FFFFFF"

    Accessible.role: Accessible.Button
    Accessible.name: "Back"
    Accessible.onPressAction: if (back.view) back.view.goBack()

    IconGlyph {
        x: 11
        y: 11
        name: "back"
        size: 22
        color: Theme.text
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: if (back.view) back.view.goBack()
    }
}
