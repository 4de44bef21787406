import QtQuick
import Nortavine

// A button of the sidebar's bottom row (account, report a bug). A pointer click only activates it;
// the keyboard focus comes from the focus position (`focusWanted`), also when the button is created
// while the position already names it.
Rectangle {
    id: button
    property bool focusWanted: false
    default property alias content: contentHolder.data

    signal activated()

    height: 58
    radius: 14
    color: touchArea.containsMouse ? "#24FFFFFF" : "#14FFFFFF"
    border.width: activeFocus && FocusState.keyboardActive ? 2 : 1
    border.color: activeFocus && FocusState.keyboardActive ? Theme.text : "#14FFFFFF"

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.onPressAction: button.activated()

    // Return and Space activate; every other key goes on to the window. Qt moves the focus on Tab
    // right here, before the window sees the key, so the window's Tab rule is applied here too.
    Keys.onPressed: (event) => {
        event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space
        if (event.accepted) button.activated()
        else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) FocusState.keyboardActive = true
    }

    onFocusWantedChanged: if (focusWanted) forceActiveFocus()
    Component.onCompleted: if (focusWanted) forceActiveFocus()

    MouseArea {
        id: touchArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.activated()
    }

    Item {
        id: contentHolder
        anchors.fill: parent
    }
}
