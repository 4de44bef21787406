import QtQuick
import Nortavine

// "Sign out" in the account page's header row: a translucent pill 42 high, its label + 40 wide,
// brighter under the pointer. It asks the frame to sign out and changes nothing itself; the page
// drops it once the settings say nobody is signed in. Return and Space act once per press.
Item {
    id: button

    property Item frame: null
    readonly property bool hovered: touch.containsMouse
    readonly property bool ringShown: activeFocus && FocusState.keyboardActive

    implicitWidth: caption.implicitWidth + 40
    implicitHeight: 42
    width: implicitWidth
    height: 42
    activeFocusOnTab: true

    function activate() { if (button.frame) button.frame.signOut() }

    Keys.onPressed: (event) => {
        if (!Shared.isActivation(event)) {
            event.accepted = false
            return
        }
        event.accepted = true
        if (!event.isAutoRepeat) button.activate()
    }
    onActiveFocusChanged: {
        if (!activeFocus) return
        Shared.writeFocusRect(button, button.width, 42)
        if (FocusState.keyboardActive) {
            const at = button.mapToItem(null, 0, 0)
            FocusState.reportFocusRect(at.x, at.y, button.width, 42)
        }
    }

    Rectangle {
        objectName: "body"
        anchors.fill: parent
        radius: Theme.radiusPill
        color: button.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast; easing.type: Easing.Linear } }
        Accessible.role: Accessible.Button
        Accessible.name: "Sign out"
        Accessible.onPressAction: button.activate()
    }

    Rectangle {
        objectName: "ring"
        x: -3
        y: -3
        width: button.width + 6
        height: 48
        radius: Theme.radiusPill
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
            FocusState.keyboardActive = false
            button.forceActiveFocus(Qt.MouseFocusReason)
            button.activate()
        }
    }

    Text {
        id: caption
        anchors.centerIn: parent
        text: "Sign out"
        textFormat: Text.PlainText
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
