import QtQuick
import Nortavine

// The short-lived label naming the live channel just tuned, at the top left: a dark pill that
// hugs its text, never wider than the overlay less its left margin on each side (a longer text is cut with an
// ellipsis). Lined up with the top bar when that shows, else 32 from the corner.
Rectangle {
    id: banner
    objectName: "channelBanner"

    property string text: ""
    property real areaWidth: 0

    x: 32
    y: 32
    width: Math.max(Math.min(areaWidth - 2 * x, label.implicitWidth + 36), 0)
    height: 52
    radius: 14
    color: "#E00B0C10"
    border.width: 1
    border.color: "#14FFFFFF"

    Text {
        id: label
        objectName: "bannerText"
        x: (banner.width - width) / 2
        width: Math.min(implicitWidth, Math.max(banner.width - 36, 0))
        anchors.verticalCenter: parent.verticalCenter
        text: banner.text
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pixelSize: 16
        font.weight: 650
        color: Theme.text
        Accessible.role: Accessible.StaticText
        Accessible.name: banner.text
    }
}
