import QtQuick
import Nortavine

// One page tab of the top bar: a label without icon, dimmed while its page is unavailable, bold and
// bright while its page is on screen. Takes the keyboard focus when `focusWanted` turns true.
Item {
    id: tab
    property string label: ""
    property bool available: true
    property bool active: false
    property bool focusWanted: false

    readonly property string accessibleLabel: available ? label : label + ", unavailable"

    signal clicked()

    implicitWidth: labelText.implicitWidth + 20
    implicitHeight: 40
    height: Theme.topBarHeight - 28

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleLabel
    Accessible.onPressAction: tab.clicked()

    // Return and Space activate; every other key goes on to the window. Qt moves the focus on Tab
    // right here, before the window sees the key, so the window's Tab rule is applied here too.
    Keys.onPressed: (event) => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        if (event.accepted) tab.clicked()
        else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) FocusState.keyboardActive = true
    }

    onFocusWantedChanged: if (focusWanted) forceActiveFocus()
    Component.onCompleted: if (focusWanted) forceActiveFocus()

    MouseArea {
        id: touchArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            tab.forceActiveFocus()
            tab.clicked()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        color: "transparent"
        radius: 4
        border.color: Theme.text
        border.width: tab.activeFocus && FocusState.keyboardActive ? 2 : 0
    }

    Text {
        id: labelText
        x: (tab.width - width) / 2
        y: (tab.height - height) / 2
        opacity: tab.available ? 1.0 : 0.5
        text: tab.label
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: 14
        font.weight: tab.active ? 700 : 500
        color: tab.active || touchArea.containsMouse || tab.activeFocus ? Theme.text : Theme.textMuted
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
