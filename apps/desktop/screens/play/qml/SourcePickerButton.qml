import QtQuick
import QtQuick.Layouts
import Nortavine

// "Play link" or "Open file…" in the picker's action row: a 42-high pill as wide as its label + 40.
// It takes the keyboard focus while it is the cell under the cursor; Return or Space (or a click)
// raise `activated`, every other key goes on to the picker.
Item {
    id: button

    property string label: ""
    property Item picker: null
    signal activated()

    readonly property bool focused: focusScope.activeFocus
    readonly property bool ringShown: focused && FocusState.keyboardActive

    implicitWidth: text.implicitWidth + 40
    implicitHeight: 42
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: implicitWidth
    Layout.preferredHeight: 42

    function takeFocus() { focusScope.forceActiveFocus() }

    Rectangle {
        id: face
        objectName: "face"
        anchors.fill: parent
        radius: 999
        color: touch.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: button.label
        Accessible.onPressAction: button.activated()
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            focusScope.forceActiveFocus()
            button.activated()
        }
    }

    FocusScope {
        id: focusScope
        objectName: "buttonFocus"
        anchors.fill: parent
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
                event.accepted = true
                button.activated()
                return
            }
            event.accepted = false
        }
        onActiveFocusChanged: if (activeFocus && button.picker) button.picker.noteFocus(button, button.width, 42)
    }

    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: button.width + 6
        height: 48
        radius: 999
        color: "#00000000"
        border.width: button.ringShown ? 2 : 0
        border.color: Theme.text
        visible: button.ringShown
    }

    Text {
        id: text
        objectName: "label"
        x: (button.width - width) / 2
        height: 42
        text: button.label
        font.pixelSize: 15
        font.weight: 600
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: button.label
    }
}
