import QtQuick
import Nortavine

// The seek row of the control bar: the position, the bar, the length. A click on the bar seeks
// there; a drag moves the knob and seeks where it is let go. What cannot seek (no length
// reported, or a live channel) has an empty bar that does not seek; a live channel shows "LIVE"
// instead of its position.
Item {
    id: row

    property Item overlay: null

    readonly property bool seekable: overlay.seekable
    property bool dragging: false
    property real dragFraction: 0
    readonly property real fraction: dragging ? dragFraction : PlayerKeys.seekFraction(overlay.position, overlay.duration)

    height: 28

    Text {
        id: positionText
        objectName: "positionText"
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.overlay.live
        text: row.overlay.positionText
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.text
    }

    Rectangle {
        id: liveBadge
        objectName: "liveBadge"
        anchors.verticalCenter: parent.verticalCenter
        visible: row.overlay.live
        width: liveText.implicitWidth + 20
        height: 26
        radius: 6
        color: Theme.danger
        Text {
            id: liveText
            anchors.centerIn: parent
            text: "LIVE"
            font.pixelSize: 13
            font.weight: Font.Black
            font.letterSpacing: 1
            color: "#FFFFFFFF"
        }
    }

    Text {
        id: durationText
        objectName: "durationText"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: !row.overlay.live
        text: row.overlay.durationText
        textFormat: Text.PlainText
        font.pixelSize: 17
        font.weight: Font.DemiBold
        color: Theme.text
        opacity: 0.85
    }

    Item {
        id: bar
        objectName: "seekBar"
        // A live channel has nothing to seek in: its badge stands alone.
        visible: !row.overlay.live
        x: (row.overlay.live ? liveBadge.width : positionText.width) + 18
        width: Math.max(row.width - x - (row.overlay.live ? 0 : durationText.width + 18), 0)
        height: row.height

        Rectangle {
            id: track
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width
            height: touch.containsMouse || row.dragging ? 8 : 6
            radius: height / 2
            color: "#59FFFFFF"
        }
        Rectangle {
            objectName: "seekFill"
            anchors.verticalCenter: parent.verticalCenter
            width: track.width * row.fraction
            height: track.height
            radius: height / 2
            color: Theme.accent
        }
        Rectangle {
            objectName: "seekKnob"
            visible: row.seekable
            width: touch.containsMouse || row.dragging ? 20 : 14
            height: width
            radius: width / 2
            x: track.width * row.fraction - width / 2
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.text
        }

        MouseArea {
            id: touch
            objectName: "seekTouch"
            // A taller target than the thin bar.
            anchors.fill: parent
            anchors.topMargin: -8
            anchors.bottomMargin: -8
            enabled: row.seekable
            hoverEnabled: true
            preventStealing: true
            cursorShape: Qt.PointingHandCursor
            function follow(x) { row.dragFraction = PlayerKeys.seekFraction(x, bar.width) }
            onPressed: (mouse) => {
                row.overlay.pointerUsed()
                row.dragging = true
                follow(mouse.x)
            }
            onPositionChanged: (mouse) => {
                if (!row.dragging) return
                row.overlay.wake()
                follow(mouse.x)
            }
            onReleased: (mouse) => {
                row.dragging = false
                const target = PlayerKeys.seekTarget(mouse.x, bar.width, row.overlay.duration)
                if (target >= 0) row.overlay.seekTo(target)
            }
            onCanceled: row.dragging = false
        }
    }
}
