import QtQuick
import Nortavine

// A finished episode's mark in its card's first line: a green check and "Watched". The green is
// fixed, whatever the skin.
Row {
    id: badge
    property real lineHeight: 17

    spacing: 4
    height: lineHeight

    Item {
        width: 15
        height: Math.max(badge.lineHeight, 15)
        IconGlyph {
            objectName: "check"
            y: Math.max(badge.lineHeight - 15, 0) / 2
            name: "check"
            size: 15
            color: "#FF48D597"
        }
    }

    Text {
        objectName: "label"
        height: badge.lineHeight
        text: "Watched"
        font.pixelSize: 13 // 12.5 rounded: Qt sizes fonts in whole pixels
        color: "#FF48D597"
        verticalAlignment: Text.AlignVCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
