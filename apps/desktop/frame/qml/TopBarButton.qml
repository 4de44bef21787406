import QtQuick
import Nortavine

// A button of the top bar (account, report bug): icon and label, 44 high. A click clears the
// keyboard mode and focuses it; the focus position (`focusWanted`) focuses it too, also at creation.
Rectangle {
    id: button
    property string iconName: ""
    // A picture (the account's own, one character or emoji) drawn in place of the icon; "" for
    // the icon.
    property string picture: ""
    property string label: ""
    // Account button only: the settings page is on screen.
    property bool highlighted: false
    property bool showsIndicator: false
    property bool focusWanted: false

    readonly property color foreground: highlighted ? Theme.text : Theme.textMuted

    signal activated()
    // Asks the bar for its window rectangle once the focus arrived under keyboard navigation.
    signal focusGained()

    implicitWidth: 14 + 20 + 12 + labelText.implicitWidth + 14
    implicitHeight: 44
    radius: 12
    color: highlighted ? "#24FFFFFF" : touchArea.containsMouse ? "#14FFFFFF" : "#00000000"
    Behavior on color { ColorAnimation { duration: Theme.durationFast } }

    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: label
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
    onActiveFocusChanged: if (activeFocus && FocusState.keyboardActive) focusGained()

    MouseArea {
        id: touchArea
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: {
            FocusState.keyboardActive = false
            button.forceActiveFocus()
            button.activated()
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        color: "transparent"
        radius: 12
        // Every control's focus look: the accent marks the page shown (the indicator), not the focus.
        border.color: Theme.text
        border.width: button.activeFocus && FocusState.keyboardActive ? 2 : 0
    }

    Rectangle {
        x: 0
        width: 3
        height: button.showsIndicator && button.highlighted ? 20 : 0
        y: (44 - height) / 2
        radius: 2
        color: Theme.accent
        Behavior on height {
            NumberAnimation { duration: Theme.durationSlow; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }
    }

    IconGlyph {
        objectName: "icon"
        x: 14
        y: 12
        visible: button.picture === ""
        name: button.iconName
        size: 20
        color: button.foreground
    }

    Text {
        objectName: "picture"
        x: 14 - 4
        y: 0
        width: 20 + 8
        height: 44
        visible: button.picture !== ""
        text: button.picture
        textFormat: Text.PlainText
        font.pixelSize: 19
        // A colour emoji keeps its own colours; a picture the font draws as an outline takes the
        // label's.
        color: button.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    Text {
        id: labelText
        objectName: "label"
        x: 14 + 20 + 12
        width: Math.max(0, button.width - x - 14)
        // Elision needs room: a text of no width would draw whole, over its neighbour.
        visible: width > 0
        height: 44
        text: button.label
        textFormat: Text.PlainText
        font.family: "Inter"
        font.pixelSize: 14
        font.weight: button.highlighted ? 650 : 500
        color: button.foreground
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
