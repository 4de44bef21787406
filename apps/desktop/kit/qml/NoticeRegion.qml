import QtQuick
import Nortavine

// A notice region: a rounded card 48 in from the section's left edge, at most 760 wide, with an
// information badge on the left and the region's title over its wrapped text. It takes no focus
// and raises nothing.
Item {
    id: notice

    property Item host: null
    property int regionIndex: -1
    property var region: ({})

    readonly property string heading: region && region.title !== undefined && region.title !== null ? String(region.title) : ""
    readonly property string message: region && region.description !== undefined && region.description !== null
                                      ? String(region.description) : ""
    readonly property real cardWidth: PageStateLayout.noticeWidth(width - 96)
    readonly property real textWidth: Math.max(cardWidth - 22 - 22 - 40 - 16, 0)
    readonly property real cardHeight: PageStateLayout.noticeHeight(headingText.height, messageText.height)
    readonly property alias card: card

    implicitHeight: cardHeight
    height: cardHeight

    Rectangle {
        id: card
        objectName: "card"
        x: 48
        width: notice.cardWidth
        height: notice.cardHeight
        color: Theme.surface
        border.width: 1
        border.color: "#14FFFFFF"
        radius: 18

        Rectangle {
            id: badge
            objectName: "badge"
            x: 22
            y: 22
            width: 40
            height: 40
            radius: 20
            color: "#14FFFFFF"

            IconGlyph {
                x: 10
                y: 10
                name: "info"
                size: 20
                color: Theme.textMuted
            }
        }

        Text {
            id: headingText
            objectName: "heading"
            x: 22 + 40 + 16
            y: 22
            width: notice.textWidth
            text: notice.heading
            textFormat: Text.PlainText
            font.pixelSize: 17
            font.weight: Font.Bold
            color: Theme.text
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            id: messageText
            objectName: "message"
            x: headingText.x
            y: headingText.y + headingText.height + 4
            width: notice.textWidth
            text: notice.message
            textFormat: Text.PlainText
            font.pixelSize: 14
            color: Theme.textMuted
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
