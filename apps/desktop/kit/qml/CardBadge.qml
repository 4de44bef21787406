import QtQuick
import Nortavine

// A small blue pill at the artwork's top-left corner with the card's badge text.
Rectangle {
    id: badge
    property Item card: null

    x: 8
    y: 8
    width: label.implicitWidth + 12
    height: 20
    radius: 6
    color: "#FF1E5BD8"

    Text {
        id: label
        objectName: "badgeText"
        x: (badge.width - width) / 2
        y: (20 - height) / 2
        text: badge.card ? badge.card.badge : ""
        textFormat: Text.PlainText
        font.pixelSize: 11
        font.weight: 800
        color: "#FFFFFFFF"
        maximumLineCount: 1
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
}
