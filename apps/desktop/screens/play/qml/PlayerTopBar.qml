import QtQuick
import Nortavine

// The player's top bar, over a scrim that darkens the picture towards the top edge: a back
// control that closes the player, and the title of what plays.
Item {
    id: bar

    property Item overlay: null
    property bool shown: true

    readonly property real sideMargin: width < 1200 ? 32 : 48
    // The bottom of what the bar shows (the back control), for what is placed under it.
    readonly property real contentBottom: back.y + back.height

    height: 150
    opacity: shown ? 1 : 0
    visible: opacity > 0
    Behavior on opacity { NumberAnimation { duration: 200 } }

    // Not over the end panel, which darkens the whole picture itself.
    BrushFill {
        anchors.fill: parent
        visible: !bar.overlay.showEndPanel
        brush: Brushes.playerTopScrim
    }

    Item {
        id: back
        objectName: "backControl"
        x: bar.sideMargin
        y: 28
        width: 52
        height: 52
        Accessible.role: Accessible.Button
        Accessible.name: "Close player"
        Accessible.onPressAction: bar.overlay.close()

        BrushFill {
            anchors.fill: parent
            radius: height / 2
            brush: Brushes.playerControlFill(0)
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: backTouch.containsMouse ? "#24FFFFFF" : "#00FFFFFF"
            border.width: 1
            border.color: "#1FFFFFFF"
        }
        IconGlyph {
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: -1
            name: "back"
            size: 26
            strokeWidth: 2.2
            color: Theme.text
        }
        MouseArea {
            id: backTouch
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                FocusState.keyboardActive = false
                bar.overlay.close()
            }
        }
    }

    Text {
        objectName: "title"
        x: back.x + back.width + 18
        width: Math.max(bar.width - x - bar.sideMargin, 0)
        anchors.verticalCenter: back.verticalCenter
        text: bar.overlay.mediaTitle
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 24
        font.weight: Font.Bold
        color: Theme.text
        style: Text.Raised
        styleColor: "#66000000"
    }
}
