import QtQuick
import Nortavine

// The skip button at the lower right, above the control bar, while the play head is in an intro,
// a recap or the credits ("Skip intro", "Skip recap", "Skip credits"). Off the control bar it is
// the accented default action, ringed, and Return on the player skips; on the bar it turns into a
// quiet translucent pill. A click skips too. It stays while the controls hide.
Item {
    id: button
    objectName: "skipButton"

    property Item overlay: null

    readonly property string label: overlay.skipLabel
    readonly property bool offBar: overlay.focusedControl < 0
    readonly property color textColor: offBar ? Theme.accentText : Theme.text
    readonly property bool hovered: touch.containsMouse

    // Its right edge 48 from the overlay's, its bottom 190 above the bottom edge, clear of the
    // control bar; 48 high with a 17 label, to be read from across the room.
    x: overlay.width - width - 48
    y: overlay.height - height - 190
    width: content.implicitWidth + 48
    height: 48

    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.overlay.skip()

    SoftShadow {
        anchors.fill: parent
        radius: Theme.radiusPill
        blur: button.offBar && button.hovered ? 18 : 0
        color: Brushes.withAlpha(Theme.accent, 0.45)
        Behavior on blur { NumberAnimation { duration: Theme.durationFast } }
    }
    AccentFill {
        objectName: "skipAccent"
        anchors.fill: parent
        radius: Theme.radiusPill
        visible: button.offBar
    }
    Rectangle {
        anchors.fill: parent
        radius: height / 2
        visible: !button.offBar
        color: button.hovered ? "#24FFFFFF" : "#14FFFFFF"
        border.width: 1
        border.color: "#14FFFFFF"
        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
    }
    Rectangle {
        objectName: "focusRing"
        x: -3
        y: -3
        width: parent.width + 6
        height: parent.height + 6
        radius: height / 2
        color: "transparent"
        border.width: 2
        border.color: Theme.text
        // Return skips only while the picture has the keys (not under the end panel).
        visible: button.offBar && button.overlay.keyHolder === "picture"
    }

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        IconGlyph {
            anchors.verticalCenter: parent.verticalCenter
            name: "skip"
            size: 22
            strokeWidth: 2
            color: button.textColor
        }
        Text {
            objectName: "skipText"
            anchors.verticalCenter: parent.verticalCenter
            height: 48
            verticalAlignment: Text.AlignVCenter
            text: button.label
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: button.textColor
        }
    }

    MouseArea {
        id: touch
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.overlay.skip()
    }
}
