import QtQuick
import Nortavine

// Why the channel in the preview does not play (the player's own sentence, as its full screen
// says it under "Playback stopped"), centred in the preview box on a plate of the surface colour,
// clear of the status line at its foot. At most three lines; a longer sentence is elided.
Item {
    id: message
    objectName: "guidePreviewMessage"

    property string text: ""

    width: GuidePreviewRules.previewWidth
    height: GuidePreviewRules.previewHeight

    // The box less the status line (26 high, 10 from the foot) below it.
    readonly property real areaHeight: Math.max(height - 36, 0)

    Rectangle {
        id: plate
        objectName: "messagePlate"
        width: Math.min(label.implicitWidth, message.width - 56) + 28
        height: label.height + 20
        x: (message.width - width) / 2
        y: Math.max((message.areaHeight - height) / 2, 0)
        radius: 10
        color: Qt.rgba(Theme.surface.r, Theme.surface.g, Theme.surface.b, 0.88)
        border.width: 1
        border.color: "#14FFFFFF"

        Text {
            id: label
            objectName: "messageText"
            x: 14
            y: 10
            width: plate.width - 28
            text: message.text
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            maximumLineCount: 3
            elide: Text.ElideRight
            font.pixelSize: message.height < 200 ? 13 : 15
            font.weight: Font.DemiBold
            color: Theme.text
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
