import QtQuick
import Nortavine

// An IMDb rating: the yellow "IMDb" mark, then the rating text as the app wrote it. `compact` is
// the smaller form.
Item {
    id: badge

    property string rating: ""
    property bool compact: false

    readonly property real markHeight: compact ? 17 : 22

    implicitWidth: mark.width + row.spacing + ratingText.implicitWidth
    implicitHeight: Math.max(markHeight, ratingText.implicitHeight)

    Accessible.role: Accessible.StaticText
    Accessible.name: "IMDb rating " + rating

    Row {
        id: row
        height: badge.height
        spacing: badge.compact ? 6 : 8

        Rectangle {
            id: mark
            objectName: "mark"
            width: markText.implicitWidth + (badge.compact ? 8 : 12)
            height: badge.markHeight
            y: Math.max(badge.height - height, 0) / 2
            radius: 4
            color: "#FFF5C518"
            Text {
                id: markText
                anchors.centerIn: parent
                text: "IMDb"
                font.pixelSize: badge.compact ? 9 : 11 // 9.35 rounded down: whole pixels
                font.weight: 900
                color: "#FF000000"
                Accessible.role: Accessible.StaticText
                Accessible.name: "IMDb"
            }
        }

        Text {
            id: ratingText
            objectName: "rating"
            height: badge.height
            text: badge.rating
            textFormat: Text.PlainText
            font.pixelSize: badge.compact ? 13 : 14 // 12.5 rounded: whole pixels
            font.weight: 700
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
